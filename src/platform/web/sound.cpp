// Sound in the browser page: each sound is read with the game's own WAV reader and handed once
// to WebAudio as a buffer; a request starts a buffer source, a hold keeps a looping one going.
// A page without WebAudio, or one the browser keeps silent, plays nothing and changes nothing.
// The page only lets sound start after the player has touched it, so the first key or click
// wakes the audio, and M mutes it, beside whatever the game makes of the key.
#include <emscripten.h>

#include <vector>

#include "platform/internal/wav.h"
#include "platform/platform.h"

namespace {

// clang-format off
EM_JS(void, sound_page_load, (int slot, const int16_t* samples, int count, int rate), {
  if (typeof AudioContext === 'undefined') return;
  let z = Module.zorblaxSound;
  if (!z) {
    let context;
    try { context = new AudioContext(); } catch (e) { return; }
    z = Module.zorblaxSound = { context, buffers: [], voices: [], loops: [], held: [] };
    z.out = context.createGain();
    z.out.connect(context.destination);
    const wake = () => { if (context.state === 'suspended') context.resume(); };
    window.addEventListener('pointerdown', wake);
    window.addEventListener('keydown', (event) => {
      wake();
      if (event.code === 'KeyM' && !event.repeat) z.out.gain.value = z.out.gain.value > 0 ? 0 : 1;
    });
    // A loop stops once it has not been held for a moment.
    setInterval(() => {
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

}  // namespace

bool load_sound(int sound, std::string_view game_path) {
  if (!is_slot(sound)) return false;
  std::vector<int16_t> samples;
  if (read_wav(host_path(game_path), samples).fault != WavFault::kNone) return false;
  sound_page_load(sound, samples.data(), static_cast<int>(samples.size()), kSoundRate);
  return true;
}

void play_sound(int sound) {
  if (is_slot(sound)) sound_page_play(sound, 0, 0);
}

void hold_sound(int sound) {
  if (is_slot(sound)) sound_page_play(sound, 1, kSoundHoldSeconds * 1000);
}
