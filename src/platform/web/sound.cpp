// Sound in the browser page: each sound is read with the game's own WAV reader, or rendered from
// its text source with the game's own synthesizer, and handed once to WebAudio as a buffer; a
// request starts a buffer source, a hold keeps a looping one going. A page without WebAudio, or
// one the browser keeps silent, plays nothing and changes nothing. The page only lets sound
// start after the player has touched it, so the first key, click or tap wakes the audio, and M
// mutes it, beside whatever the game makes of the key. The music is sequenced by the shared
// player, pulled by a script processor while the game yields, and N turns it off and on; both
// switches glide over a few milliseconds.
#include <emscripten.h>

#include <string>
#include <vector>

#include "platform/internal/files.h"
#include "platform/internal/music.h"
#include "platform/internal/synth.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"

namespace {

// What the page's music node pulls from: read at the first request, then only played from.
struct WebMusic {
  bool read = false;
  MusicLibrary library;
  MusicPlayer player;
  std::vector<float> block;
};

WebMusic web_music;

}  // namespace

// The page's script processor asks for the next `frames` samples of the music; the address of
// a buffer that holds them comes back.
extern "C" EMSCRIPTEN_KEEPALIVE float* zorblax_render_music(int frames) {
  web_music.block.assign(static_cast<size_t>(frames > 0 ? frames : 0), 0.0f);
  web_music.player.mix(web_music.block.data(), web_music.block.size());
  for (float& sample : web_music.block) sample /= 32768.0f;
  return web_music.block.data();
}

namespace {

// clang-format off
EM_JS(void, sound_page_load, (int slot, const int16_t* samples, int count, int rate), {
  if (typeof AudioContext === 'undefined') return;
  // Each game has its audio context, which its end closes; the page knows the running game's
  // as globalThis.zorblaxSound.
  let z = Module.zorblaxSound;
  if (!z) {
    let context;
    try { context = new AudioContext({ sampleRate: rate }); } catch (e) {
      try { context = new AudioContext(); } catch (e2) { return; }
    }
    z = Module.zorblaxSound = { context, buffers: [], voices: [], loops: [], held: [] };
    z.out = context.createGain();
    z.out.connect(context.destination);
    z.musicGain = context.createGain();
    z.musicGain.connect(z.out);
    z.muted = false;
    z.musicOff = false;
    // The music is made at the mixing rate, so a page whose context runs at another plays none.
    if (context.sampleRate === rate && context.createScriptProcessor) {
      z.music = context.createScriptProcessor(2048, 0, 1);
      z.music.onaudioprocess = (event) => {
        const out = event.outputBuffer.getChannelData(0);
        const at = _zorblax_render_music(out.length) >> 2;
        out.set(HEAPF32.subarray(at, at + out.length));
        // The loudest sample of the last block, for the page's test.
        z.musicPeak = out.reduce((peak, s) => Math.max(peak, Math.abs(s)), 0);
      };
      z.music.connect(z.musicGain);
    }
    // A switch glides to its level (a time constant of 2 ms) instead of stepping.
    const glide = (gain, on) => gain.gain.setTargetAtTime(on ? 1 : 0, context.currentTime, 0.002);
    const wake = () => { if (context.state === 'suspended') context.resume(); };
    const keys = (event) => {
      wake();
      if (event.repeat) return;
      if (event.code === 'KeyM') { z.muted = !z.muted; glide(z.out, !z.muted); }
      if (event.code === 'KeyN') { z.musicOff = !z.musicOff; glide(z.musicGain, !z.musicOff); }
    };
    window.addEventListener('pointerdown', wake);
    window.addEventListener('touchend', wake);
    window.addEventListener('keydown', keys);
    // A game after the last keeps its switches.
    if (globalThis.zorblaxSound) {
      z.muted = globalThis.zorblaxSound.muted;
      z.musicOff = globalThis.zorblaxSound.musicOff;
      z.out.gain.value = z.muted ? 0 : 1;
      z.musicGain.gain.value = z.musicOff ? 0 : 1;
    }
    globalThis.zorblaxSound = z;
    // A loop stops once it has not been held for a moment. Once the game has ended and closed
    // its context, its listeners go.
    const tick = setInterval(() => {
      if (context.state === 'closed') {
        clearInterval(tick);
        window.removeEventListener('pointerdown', wake);
        window.removeEventListener('touchend', wake);
        window.removeEventListener('keydown', keys);
        return;
      }
      const now = performance.now();
      for (let s = 0; s < z.loops.length; ++s) {
        if (z.loops[s] && now > z.held[s]) { z.loops[s].stop(); z.loops[s] = null; }
      }
    }, 20);
  }
  const buffer = z.context.createBuffer(1, count, rate);
  const data = buffer.getChannelData(0);
  for (let i = 0; i < count; ++i) data[i] = HEAP16[(samples >> 1) + i] / 32768;
  z.buffers[slot] = buffer;
});
EM_JS(void, sound_page_play, (int slot, int loop, double hold_ms), {
  const z = Module.zorblaxSound;
  if (!z || !z.buffers[slot] || z.context.state !== 'running') return;
  if (loop) {
    z.held[slot] = performance.now() + hold_ms;
    if (z.loops[slot]) return;
  }
  const source = z.context.createBufferSource();
  source.buffer = z.buffers[slot];
  source.loop = loop !== 0;
  source.connect(z.out);
  source.start();
  if (loop) { z.loops[slot] = source; return; }
  // As many voices as the desktop mixer has: a new sound takes the place of the oldest.
  z.voices.push(source);
  source.onended = () => { const at = z.voices.indexOf(source); if (at >= 0) z.voices.splice(at, 1); };
  if (z.voices.length > 16) z.voices.shift().stop();
});
// clang-format on

bool is_slot(int sound) {
  return sound >= 0 && sound < kSoundSlots;
}

// A sound's samples: its WAV file where there is one (a modder's), else the text source beside
// it (NAME.txt for NAME.wav) rendered with the game's own synthesizer, as the asset compiler
// renders it into that WAV file. The page carries the sources, a small part of the weight.
bool read_samples(const std::string& path, std::vector<int16_t>& samples) {
  if (read_wav(path, samples).fault == WavFault::kNone) return true;
  constexpr std::string_view kWav = ".wav";
  if (path.size() <= kWav.size() || path.compare(path.size() - kWav.size(), kWav.size(), kWav) != 0)
    return false;
  const std::string source_path = path.substr(0, path.size() - kWav.size()) + ".txt";
  std::string text;
  if (read_regular_file(source_path, text) != FileRefusal::kNone) return false;
  SoundSource source;
  std::string error;
  if (!parse_sound_source(source_path, text, source, error)) return false;
  samples = render_sound(source);
  return !samples.empty();
}

}  // namespace

void play_music(std::string_view track) {
  if (!web_music.read) {
    web_music.library = load_music_library();
    web_music.read = true;
  }
  web_music.player.play(track.empty() ? nullptr : web_music.library.find(track));
}

bool load_sound(int sound, std::string_view game_path) {
  if (!is_slot(sound)) return false;
  std::vector<int16_t> samples;
  if (!read_samples(host_path(game_path), samples)) return false;
  sound_page_load(sound, samples.data(), static_cast<int>(samples.size()), kSoundRate);
  return true;
}

void play_sound(int sound) {
  if (is_slot(sound)) sound_page_play(sound, 0, 0);
}

void hold_sound(int sound) {
  if (is_slot(sound)) sound_page_play(sound, 1, kSoundHoldSeconds * 1000);
}
