// Reading music: the track format, the music list and the library the platform plays from.
// Every fault names the file and line, because whoever meets it is editing that file by hand;
// the game itself only hears that a track is missing and plays silence for it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "platform/internal/files.h"
#include "platform/internal/music.h"
#include "platform/internal/synth_words.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"

namespace {

// Turns the text of a track into notes with sample positions and gathers the tracks a list names
// into one library. load_music_library reads the list, then passes each file's text to
// parse_music_track, which strips comments and feeds the lines to a TrackReader. The reader works
// in two stages: read_line stores settings, instruments, patterns and voice lines as they come,
// and finish resolves names and lays the notes out in steps. place_notes runs last, because a
// step's position in samples depends on the final tempo and steps per beat.
constexpr size_t kMaxMusicName = 64;
constexpr size_t kMaxListBytes = size_t{16} << 10;

// A note or rest as written in a pattern, kept with its line until the voices are put
// together, when every instrument it names is known.
struct WrittenNote {
  int key = -1;  // -1 for a rest, -2 for an instrument change
  // Counted in steps. An instrument change leaves it at 1, but build_voice skips such an entry
  // before any step is added.
  uint32_t length = 1;
  // Filled only for an instrument change, where it is the name after the '@'; build_voice looks it
  // up.
  std::string instrument;
  int line = 0;
};

// A pattern's notes carry no positions, since the same pattern may play in several voices, at
// several steps and transpositions.
struct Pattern {
  std::vector<WrittenNote> notes;
  // The length of a note written without ":N"; a "pattern" line that gives no length leaves it at
  // 1.
  uint32_t default_length = 1;
};

// A "voice" line held as text until finish, so it may stand above the instruments and patterns it
// names.
struct VoiceLine {
  std::string instrument;
  // The patterns in playing order, still in the "name+3*4" form that read_part takes apart.
  std::vector<std::string> parts;
  int line = 0;
};

std::string where(std::string_view path, int line) {
  return std::string(path) + ":" + std::to_string(line) + ": ";
}

bool is_name_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}

bool is_name(std::string_view name) {
  return !name.empty() && name.size() <= kMaxMusicName &&
         std::all_of(name.begin(), name.end(), is_name_character);
}

// A whole number of `text` within [low, high].
bool read_whole(std::string_view text, long low, long high, long& value) {
  // Nine digits make at most 999999999, which fits even a 32-bit long, so the sum below cannot
  // overflow. A sign is refused as a non-digit, which is why callers that allow one strip it
  // first. On failure `value` keeps what it held.
  if (text.empty() || text.size() > 9) return false;
  long number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  if (number < low || number > high) return false;
  value = number;
  return true;
}

// "c4", "f#5", "bb2": a MIDI key number, or -1 for what is no note.
int read_key(std::string_view text) {
  static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  // Two characters are a letter and an octave, three have a sharp or flat between them; capitals
  // are refused.
  if (text.size() < 2 || text.size() > 3 || text[0] < 'a' || text[0] > 'g') return -1;
  int semitone = kLetters[text[0] - 'a'];
  size_t at = 1;
  if (text.size() == 3) {
    // A 'b' here is a flat, while a 'b' in first place is the note, so "bb2" is b flat: 11 - 1 =
    // 10, and 12 * 3 + 10 gives key 46.
    if (text[1] == '#')
      ++semitone;
    else if (text[1] == 'b')
      --semitone;
    else
      return -1;
    at = 2;
  }
  if (text[at] < '0' || text[at] > '8') return -1;
  // Octave 4 starts at 12 * 5 = 60, so "c4" is 60 and "f#5" is 72 + 6 = 78. The accidental does
  // not change the octave digit: "cb4" is 59, the same key as "b3".
  const int key = 12 * (text[at] - '0' + 1) + semitone;
  return key >= 0 && key <= 127 ? key : -1;
}

// One token of a pattern; returns what is wrong, or "".
std::string read_note(const std::string& token, uint32_t default_length, WrittenNote& note) {
  // Looking at the first character needs a token that is not empty, which holds because tokens
  // come from stream extraction.
  if (token[0] == '@') {
    note.key = -2;
    note.instrument = token.substr(1);
    return is_name(note.instrument) ? "" : "'" + token + "' names no instrument";
  }
  const size_t colon = token.find(':');
  const std::string pitch = token.substr(0, colon);
  note.length = default_length;
  // A colon must be followed by a length: "c4:" passes an empty string to read_whole and is
  // refused rather than given the default.
  if (colon != std::string::npos) {
    long length = 0;
    if (!read_whole(std::string_view(token).substr(colon + 1), 1, 256, length))
      return "bad length in '" + token + "': a note lasts 1 to 256 steps";
    note.length = static_cast<uint32_t>(length);
  }
  if (pitch == "r") {
    note.key = -1;
    return "";
  }
  note.key = read_key(pitch);
  return note.key >= 0 ? ""
                       : "unknown note '" + pitch + "' (a note is a to g, # or b, octave 0 to 8)";
}

// One line of an instrument; returns what is wrong, or "".
std::string read_instrument_line(const std::string& word, std::istringstream& rest,
                                 MusicInstrument& instrument) {
  if (word == "wave") {
    std::string name;
    std::string extra;
    if (!(rest >> name) || !read_wave(name, instrument.wave) || (rest >> extra))
      return "wave must be sine, square, triangle, saw or noise";
    return "";
  }
  // A true return means the word was one of the shared settings, and `why` is then the answer even
  // when it is "", so a good line stops here and does not fall through to the unknown keyword.
  if (std::string why; read_voice_setting(word, rest, instrument, why)) return why;
  if (word == "glide") {
    // One pair of bounds covers both numbers, so the seconds are also held to 48, and the test
    // after it removes the negative half of their range.
    if (!read_numbers(rest, {&instrument.glide, &instrument.glide_time}, -48, 48) ||
        instrument.glide_time < 0)
      return "glide takes semitones (-48 to 48) and seconds";
    return "";
  }
  if (word == "arpeggio") {
    double step = 0;
    // Written as a negated range so that a value that compares false with everything, such as NaN,
    // is refused too.
    if (!(rest >> step) || !(step > 0 && step <= 10))
      return "arpeggio takes a note length in seconds and semitone steps";
    instrument.arpeggio_step = static_cast<float>(step);
    // A second arpeggio line replaces the steps of the first instead of adding to them.
    instrument.arpeggio.clear();
    std::string token;
    while (rest >> token) {
      long semitones = 0;
      // read_whole knows no sign, so the minus is cut off here and put back when the step is
      // stored: "-12" is read as 12 and kept as -12. A lone "-" leaves nothing to read and is
      // refused.
      const bool negative = token[0] == '-';
      if (!read_whole(std::string_view(token).substr(negative ? 1 : 0), 0, 48, semitones) ||
          instrument.arpeggio.size() >= 16)
        return "arpeggio steps are up to 16 whole semitones within 48";
      instrument.arpeggio.push_back(static_cast<int>(negative ? -semitones : semitones));
    }
    return instrument.arpeggio.empty() ? "arpeggio needs at least one semitone step" : "";
  }
  return "unknown keyword '" + word + "'";
}

// "name", "name+3", "name-2*4": a pattern, its transposition and how many times it plays.
bool read_part(const std::string& text, std::string& name, int& transpose, int& times) {
  // The name ends at a '-', since that sign begins a transposition: "lead-2*4" gives the name
  // "lead", transpose -2 and times 4. begin_pattern refuses names with a '-' for the same reason.
  size_t end = 0;
  while (end < text.size() && is_name_character(text[end]) && text[end] != '-') ++end;
  name = text.substr(0, end);
  transpose = 0;
  times = 1;
  std::string_view rest = std::string_view(text).substr(end);
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    const bool down = rest[0] == '-';
    size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    long semitones = 0;
    // A sign without digits yields an empty string and fails here.
    if (!read_whole(rest.substr(1, digits - 1), 0, 48, semitones)) return false;
    transpose = static_cast<int>(down ? -semitones : semitones);
    rest = rest.substr(digits);
  }
  // What is left must be '*' and a count up to the end of the text, so "lead*2+3" is refused: the
  // transposition has to come before the count.
  if (!rest.empty()) {
    long count = 0;
    if (rest[0] != '*' || !read_whole(rest.substr(1), 1, 256, count)) return false;
    times = static_cast<int>(count);
  }
  return is_name(name);
}

// Reads one track into the MusicTrack it is given. Call read_line for the lines in order, stop at
// the first error, and call finish once after the last line. The track is written to as lines are
// read and may be half filled after an error, so the caller should pass one it can throw away.
class TrackReader {
 public:
  TrackReader(std::string_view path, MusicTrack& track) : path_(path), track_(track) {}

  // Takes one line; returns what is wrong, or "".
  std::string read_line(const std::string& word, std::istringstream& rest, int line) {
    // The keywords are tested before the section, so they close an open instrument or pattern
    // wherever they stand. None of them can be read as a note, so a pattern's notes are not
    // mistaken for them.
    if (word == "tempo") {
      long tempo = 0;
      std::string text;
      std::string extra;
      if (!(rest >> text) || !read_whole(text, 40, 400, tempo) || (rest >> extra))
        return "tempo takes 40 to 400 beats a minute";
      track_.tempo = static_cast<int>(tempo);
      return end_section();
    }
    if (word == "steps") {
      long steps = 0;
      std::string text;
      std::string extra;
      if (!(rest >> text) || !read_whole(text, 1, 16, steps) || (rest >> extra))
        return "steps takes 1 to 16 steps a beat";
      track_.steps_per_beat = static_cast<int>(steps);
      return end_section();
    }
    // Inside an instrument "volume" is that instrument's own and goes on to read_instrument_line;
    // elsewhere it sets the level of the whole track.
    if (word == "volume" && section_ != Section::kInstrument) {
      if (!read_numbers(rest, {&track_.volume}, 0, 1)) return "volume takes a level of 0 to 1";
      return end_section();
    }
    if (word == "loop") {
      track_.loops = true;
      std::string text;
      std::string extra;
      long step = 0;
      // The step is optional: a bare "loop" leaves it at 0 and goes back to the start. Whether it
      // lies within the track is left to check_lengths, as the length is not known until the
      // voices are built.
      if ((rest >> text) && !read_whole(text, 0, kMusicMaxSteps, step))
        return "loop takes the step it goes back to";
      if (rest >> extra) return "loop takes the step it goes back to";
      track_.loop_step = static_cast<uint32_t>(step);
      return end_section();
    }
    if (word == "instrument") return begin_instrument(rest);
    if (word == "pattern") return begin_pattern(rest);
    if (word == "voice") return read_voice(rest, line);
    // back() has an element here, because the section becomes kInstrument only after
    // begin_instrument has added one.
    if (section_ == Section::kInstrument)
      return read_instrument_line(word, rest, track_.instruments.back());
    if (section_ == Section::kPattern) return read_notes(word, rest, line);
    return "unknown keyword '" + word + "'";
  }

  // Puts the voices together; returns what is wrong, with its line, or "".
  std::string finish(int last_line) {
    if (voice_lines_.empty()) return where(path_, last_line) + "a track needs at least one voice";
    for (const VoiceLine& voice : voice_lines_) {
      std::string why = build_voice(voice);
      if (!why.empty()) return why;
    }
    return check_lengths(last_line);
  }

 private:
  enum class Section { kNone, kInstrument, kPattern };

  // Returns the empty "no error" string so that a finished setting can end its section and report
  // success in one statement.
  std::string end_section() {
    section_ = Section::kNone;
    return "";
  }

  std::string begin_instrument(std::istringstream& rest) {
    std::string name;
    std::string extra;
    if (!(rest >> name) || !is_name(name) || (rest >> extra))
      return "instrument takes a name (letters, digits, '_' or '-')";
    if (find_instrument(name) >= 0) return "instrument '" + name + "' is defined twice";
    if (track_.instruments.size() >= static_cast<size_t>(kMusicInstruments))
      return "a track has at most " + std::to_string(kMusicInstruments) + " instruments";
    track_.instruments.emplace_back();
    track_.instruments.back().name = name;
    section_ = Section::kInstrument;
    return "";
  }

  std::string begin_pattern(std::istringstream& rest) {
    std::string name;
    std::string length_text;
    std::string extra;
    if (!(rest >> name) || !is_name(name) || name.find('-') != std::string::npos)
      return "pattern takes a name (letters, digits or '_') and optionally a note length";
    if (patterns_.count(name) != 0) return "pattern '" + name + "' is defined twice";
    Pattern pattern;
    if (rest >> length_text) {
      long length = 0;
      if (!read_whole(length_text, 1, 256, length) || (rest >> extra))
        return "bad length '" + length_text + "': a note lasts 1 to 256 steps";
      pattern.default_length = static_cast<uint32_t>(length);
    }
    // The pointer stays good while more patterns are added, because inserting into a std::map does
    // not move its elements.
    current_pattern_ = &(patterns_[name] = std::move(pattern));
    section_ = Section::kPattern;
    return "";
  }

  std::string read_notes(const std::string& first, std::istringstream& rest, int line) {
    // The line's first word was already taken from the stream to look for a keyword, so it is
    // handled as the first note before the rest are extracted. Notes are appended, so a pattern
    // may run over many lines.
    std::string token = first;
    do {
      WrittenNote note;
      note.line = line;
      std::string why = read_note(token, current_pattern_->default_length, note);
      if (!why.empty()) return why;
      current_pattern_->notes.push_back(std::move(note));
    } while (rest >> token);
    return "";
  }

  std::string read_voice(std::istringstream& rest, int line) {
    section_ = Section::kNone;
    VoiceLine voice;
    voice.line = line;
    if (!(rest >> voice.instrument) || !is_name(voice.instrument))
      return "voice takes an instrument and the patterns it plays";
    std::string part;
    while (rest >> part) voice.parts.push_back(part);
    if (voice.parts.empty()) return "voice takes an instrument and the patterns it plays";
    if (voice_lines_.size() >= static_cast<size_t>(kMusicVoices))
      return "a track has at most " + std::to_string(kMusicVoices) + " voices";
    voice_lines_.push_back(std::move(voice));
    return "";
  }

  int find_instrument(const std::string& name) const {
    for (size_t i = 0; i < track_.instruments.size(); ++i) {
      if (track_.instruments[i].name == name) return static_cast<int>(i);
    }
    return -1;
  }

  // Lays a voice's patterns end to end, with `step` as the running position. For example, a
  // pattern of "c4:4 r:4" played twice puts notes at steps 0 and 8 and makes the voice 16 steps
  // long.
  std::string build_voice(const VoiceLine& line) {
    const std::string at = where(path_, line.line);
    const int voice_instrument = find_instrument(line.instrument);
    if (voice_instrument < 0) return at + "no instrument '" + line.instrument + "'";
    std::vector<MusicNote> notes;
    uint32_t step = 0;
    for (const std::string& text : line.parts) {
      std::string name;
      int transpose = 0;
      int times = 1;
      if (!read_part(text, name, transpose, times))
        return at + "'" + text + "' is no pattern (NAME, NAME+N or NAME-N, then *TIMES)";
      const auto found = patterns_.find(name);
      if (found == patterns_.end()) return at + "no pattern '" + name + "'";
      for (int time = 0; time < times; ++time) {
        // Reset for each repetition, so an '@' change lasts to the end of that playing and does
        // not leak into the next one or the next pattern.
        int instrument = voice_instrument;
        for (const WrittenNote& written : found->second.notes) {
          if (written.key == -2) {
            instrument = find_instrument(written.instrument);
            if (instrument < 0)
              return where(path_, written.line) + "no instrument '" + written.instrument + "'";
            continue;
          }
          // Tested before the step moves on and for rests too, so `step` never passes
          // kMusicMaxSteps, even when a short pattern is repeated 256 times.
          if (step + written.length > kMusicMaxSteps)
            return at + "the voice is longer than " + std::to_string(kMusicMaxSteps) + " steps";
          if (written.key >= 0) {
            const int key = written.key + transpose;
            // The pattern's key was valid as written, but transposing can push it out: "c8" is
            // 108, and with +24 it would be 132.
            if (key < 0 || key > 127)
              return at + "'" + text + "' moves a note out of the keyboard's range";
            if (notes_ >= kMusicMaxNotes)
              return at + "the track has more than " + std::to_string(kMusicMaxNotes) + " notes";
            ++notes_;
            // The two zeros are placeholders; the tempo may still have been unset when the voice
            // was written, so place_notes fills in the sample positions.
            notes.push_back({step, written.length, key, instrument, 0, 0});
          }
          step += written.length;
        }
      }
    }
    // The next three vectors grow together, so index v means the same voice in each; check_lengths
    // relies on that.
    track_.voices.push_back(std::move(notes));
    voice_lengths_.push_back(step);
    voice_line_numbers_.push_back(line.line);
    track_.length = std::max(track_.length, step);
    return "";
  }

  // A loop must come round at the same step in every voice, and no note may hold across the
  // step it goes back to, or the seam would cut it.
  std::string check_lengths(int last_line) {
    if (track_.length == 0) return where(path_, last_line) + "the track has no length";
    // Without a loop, voices may differ in length, and the track lasts as long as its longest one.
    if (!track_.loops) return "";
    for (size_t v = 0; v < track_.voices.size(); ++v) {
      const std::string at = where(path_, voice_line_numbers_[v]);
      if (voice_lengths_[v] != track_.length)
        return at + "bad length: the voice lasts " + std::to_string(voice_lengths_[v]) +
               " steps and the track " + std::to_string(track_.length) +
               ", but a looping track needs every voice as long";
      for (const MusicNote& note : track_.voices[v]) {
        // A note may end exactly on the loop's step. With a loop to 16, a note at step 12 lasting
        // 4 is accepted, while one at 14 lasting 4 ends at 18 and is refused.
        if (note.step < track_.loop_step && note.step + note.length > track_.loop_step)
          return at + "a note holds across the loop's step " + std::to_string(track_.loop_step);
      }
    }
    // A loop back to the end itself would have no steps to repeat, so equality is refused as well.
    if (track_.loop_step >= track_.length)
      return where(path_, last_line) + "the loop's step " + std::to_string(track_.loop_step) +
             " lies past the track's end at " + std::to_string(track_.length);
    return "";
  }

  // A view, not a copy: the path's characters must outlive the reader.
  std::string_view path_;
  MusicTrack& track_;
  Section section_ = Section::kNone;
  std::map<std::string, Pattern, std::less<>> patterns_;
  // Set by begin_pattern before the section becomes kPattern, so read_notes can use it without a
  // test.
  Pattern* current_pattern_ = nullptr;
  std::vector<VoiceLine> voice_lines_;
  std::vector<uint32_t> voice_lengths_;
  std::vector<int> voice_line_numbers_;
  // Counts the notes of all voices together, repetitions included, against kMusicMaxNotes; rests
  // are not counted.
  size_t notes_ = 0;
};

// A comment runs from a '#' that begins a word to the line's end; inside a word '#' is a sharp.
size_t comment_start(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return i;
  }
  return std::string::npos;
}

// Sample positions of every note and of the loop, once the tempo is known.
void place_notes(MusicTrack& track) {
  for (std::vector<MusicNote>& voice : track.voices) {
    for (MusicNote& note : voice) {
      note.first_sample = music_step_sample(track, note.step);
      note.end_sample = music_step_sample(track, note.step + note.length);
    }
    // Finds the first note to play after jumping back. This needs the notes in step order, which
    // build_voice gives them; a voice with no note from that step on stores its own size.
    const auto first = std::find_if(voice.begin(), voice.end(), [&](const MusicNote& note) {
      return note.step >= track.loop_step;
    });
    track.loop_notes.push_back(static_cast<size_t>(first - voice.begin()));
  }
  track.length_samples = music_step_sample(track, track.length);
  track.loop_sample = music_step_sample(track, track.loop_step);
}

}  // namespace

// Works from the track's start and divides last, so rounding does not build up over steps. At
// tempo 140 with 4 steps a beat, step 1 falls at 5142 and step 7 at exactly 36000, where seven
// rounded steps would reach only 35994. The tempo and steps per beat must not be zero.
uint64_t music_step_sample(const MusicTrack& track, uint64_t step) {
  const auto steps_a_minute = static_cast<uint64_t>(track.tempo) * track.steps_per_beat;
  return step * kSoundRate * 60 / steps_a_minute;
}

bool parse_music_track(std::string_view path, std::string_view text, MusicTrack& track,
                       std::string& error) {
  // Parsing fills a local track, so on failure the caller's `track` is left as it was.
  MusicTrack parsed;
  TrackReader reader(path, parsed);
  std::istringstream lines{std::string(text)};
  std::string raw;
  int number = 0;
  while (std::getline(lines, raw)) {
    // Counted before blank and comment lines are skipped, so the numbers in messages match the
    // file.
    ++number;
    raw = raw.substr(0, comment_start(raw));
    std::istringstream rest(raw);
    std::string word;
    if (!(rest >> word)) continue;
    const std::string why = reader.read_line(word, rest, number);
    if (!why.empty()) {
      error = where(path, number) + why;
      return false;
    }
  }
  const std::string why = reader.finish(std::max(number, 1));
  if (!why.empty()) {
    error = why;
    return false;
  }
  place_notes(parsed);
  track = std::move(parsed);
  error.clear();
  return true;
}

std::vector<std::string> read_music_list(std::string_view text) {
  std::vector<std::string> names;
  std::string token;
  // Trims one entry and drops it if it is blank or begins with "//". Spaces inside an entry stay,
  // so "a b" remains one name, which is_music_name later refuses.
  auto end_token = [&] {
    const size_t first = token.find_first_not_of(" \t\r");
    const size_t last = token.find_last_not_of(" \t\r");
    if (first != std::string::npos) {
      std::string name = token.substr(first, last - first + 1);
      if (name.rfind("//", 0) != 0) names.push_back(std::move(name));
    }
    token.clear();
  };
  for (const char c : text) {
    if (c == ',' || c == '\n')
      end_token();
    else
      token += c;
  }
  // The last entry may have no comma or line break after it.
  end_token();
  return names;
}

// The permitted characters include no dot, slash or backslash, so a name that passes gives a file
// directly in the music folder when music_file_name builds its path.
bool is_music_name(std::string_view name) {
  return is_name(name);
}

std::string music_file_name(std::string_view name) {
  return "music\\" + std::string(name) + ".txt";
}

bool read_music_text(const std::string& host_path, size_t limit, std::string& text,
                     std::string& why) {
  FileRefusal refusal = FileRefusal::kNone;
  const OpenedFile file = open_regular_file(host_path, "rb", &refusal);
  if (!file) {
    why = describe_file_refusal(refusal);
    return false;
  }
  // One byte past the limit tells a file that is too large from one that just fits.
  std::string bytes(limit + 1, '\0');
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
  // A short read can mean the end of the file or an error, and only ferror tells them apart;
  // without it a partly read file would pass as a whole one.
  if (std::ferror(file.get()) != 0) {
    why = "cannot be read";
    return false;
  }
  if (got > limit) {
    why = "larger than " + std::to_string(limit / 1024) + " KiB";
    return false;
  }
  bytes.resize(got);
  text = std::move(bytes);
  return true;
}

// Returns a pointer into the library's own tracks, or null when no track has the name, so it is
// good only as long as that track stays in place.
const MusicTrack* MusicLibrary::find(std::string_view name) const {
  for (const MusicTrack& track : tracks) {
    if (track.name == name) return &track;
  }
  return nullptr;
}

MusicLibrary load_music_library() {
  MusicLibrary library;
  std::string list;
  std::string why;
  // Without a readable list the library is simply empty.
  if (!read_music_text(host_path("data\\music.txt"), kMaxListBytes, list, why)) return library;
  for (const std::string& name : read_music_list(list)) {
    // Only tracks that loaded count toward the limit, since a failed one is never added.
    if (library.tracks.size() >= kMusicMaxTracks) break;
    // The first loaded track of a name wins, and later entries with that name are skipped.
    if (!is_music_name(name) || library.find(name) != nullptr) continue;
    const std::string path = music_file_name(name);
    std::string text;
    MusicTrack track;
    std::string error;
    // One bad track does not stop the others: its message is dropped and the loop moves on to the
    // next name.
    if (!read_music_text(host_path(path), kMusicMaxFileBytes, text, why) ||
        !parse_music_track(path, text, track, error))
      continue;
    // The track's text holds no name of its own, so it takes the one from the list, which find
    // then compares against.
    track.name = name;
    library.tracks.push_back(std::move(track));
  }
  return library;
}
