// zorblax-tool check: reads a content directory exactly as the game does and lists every break
// of the limits the game trusts its data to keep, so a modder learns of a fault from one line
// naming the file and the place, not from a game that draws nothing or reads past a table. Every
// limit and name comes from the game's own headers, so the two cannot disagree.
#include "zorblax_tool/check.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "assets/data_file.h"
#include "assets/music.h"
#include "assets/rounding.h"
#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "assets/text.h"
#include "assets/weapons.h"
#include "platform/internal/bmp.h"
#include "platform/internal/files.h"
#include "platform/internal/music.h"
#include "platform/internal/wav.h"
#include "platform/platform.h"
#include "play/level.h"
#include "playfield/formation.h"
#include "zorblax_tool/commands.h"
#include "zorblax_tool/token_text.h"

namespace {

namespace fs = std::filesystem;

// Checks the content in the working directory with the game's own readers and gathers what is
// wrong as lines of text. The order follows the references: the sprite list yields a Catalogue,
// the weapon table is checked against it, and the levels are checked against both. While reading
// levels, the check notes which weapons aliens carry, so weapon damage can be judged only after
// the last level; sounds depend on none of this. Findings adds faults and warnings to one shared
// ContentReport, TokenReader supplies the places they name, and run_check prints the report and
// turns it into an exit status.
std::string mib(size_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

// %g drops trailing zeros, so 0.05 appears as "0.05" where std::to_string would give "0.050000".
std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// Writes into a report it does not own, so the report must outlive it. An empty place is left out
// along with its colon: "a.txt", "token 3", "bad" gives "a.txt: token 3: bad", and without a place
// "a.txt: bad".
struct Findings {
  ContentReport& report;
  void fault(const std::string& file, const std::string& where, const std::string& what) {
    report.faults.push_back(line(file, where, what));
  }
  void warn(const std::string& file, const std::string& where, const std::string& what) {
    report.warnings.push_back(line(file, where, "warning: " + what));
  }
  static std::string line(const std::string& file, const std::string& where,
                          const std::string& what) {
    return file + ": " + (where.empty() ? "" : where + ": ") + what;
  }
};

// Every file is read with the game's own readers, which count the tokens they take, so a fault
// can name its place.
std::string token_at(int64_t position) {
  return "token " + std::to_string(position);
}

std::string last_token(const DataFile& file) {
  return token_at(file.tokens_read());
}

// The game reads a missing or unreadable file as an empty one; the check says which it was:
// missing, a directory, a named pipe, a device, or a file it may not read.
bool check_readable(const std::string& game_path, const std::string& file, Findings& findings) {
  FileRefusal refusal = FileRefusal::kNone;
  if (open_regular_file(host_path(game_path), "rb", &refusal)) return true;
  findings.fault(file, "", describe_file_refusal(refusal));
  return false;
}

// What later checks need to know of a set; its number is its index in the catalogue.
struct SetInfo {
  std::string name;
  int32_t frames = 0;   // frames the sprite list asks for (0 when its count is out of range)
  bool loaded = false;  // frame 0 exists and has a size, so the set can be drawn
};

// If the sprite list cannot be read or its count is refused, count stays 0 and no set exists, so
// the references in weapons and levels are reported as well. exists() goes by the count alone: a
// set whose frames are missing or damaged still exists.
struct Catalogue {
  int32_t count = 0;
  std::vector<SetInfo> sets;  // index 0 unused
  bool exists(int32_t set) const { return set >= 1 && set <= count; }
};

// Checks one frame file; frame 0's size is the slot every later frame must fit.
void check_frame(const std::string& list, const std::string& where, const std::string& path,
                 uint32_t& width, uint32_t& height, bool first, Findings& findings) {
  const std::string shown = host_path(path);
  const BmpOutcome header = inspect_bmp(shown);
  if (header.fault == BmpFault::kCannotOpen || header.fault == BmpFault::kNotAFile) {
    findings.fault(list, where,
                   "frame file " + shown + " is " +
                       describe_file_refusal(static_cast<FileRefusal>(header.value)));
    return;
  }
  if (header.fault != BmpFault::kNone) {
    findings.fault(list, where,
                   "frame file " + shown + " is unreadable: " + describe_bmp_fault(header));
    return;
  }
  if (first) {
    width = header.width;
    height = header.height;
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
      findings.fault(list, where,
                     shown + " is " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels; frame 0 must be 1 to " + std::to_string(kMaxFrameSide) +
                         " on each side");
    }
  } else if (header.width > width || header.height > height) {
    findings.fault(list, where,
                   shown + " is " + std::to_string(header.width) + " x " +
                       std::to_string(header.height) + " pixels, larger than frame 0 (" +
                       std::to_string(width) + " x " + std::to_string(height) + ")");
    return;
  }
  // Read the pixels with the game's own loader, into a slot of the set's size.
  if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide) return;
  std::vector<uint32_t> slot(static_cast<size_t>(width) * height + 1, 0);
  const BmpOutcome read = read_bmp(host_path(path), slot.data(), slot.size());
  if (read.fault != BmpFault::kNone) {
    findings.fault(list, where,
                   "frame file " + shown + " is unreadable: " + describe_bmp_fault(read));
  } else if (read.rows_read < read.height) {
    findings.fault(list, where,
                   "frame file " + shown + " ends after " + std::to_string(read.rows_read) +
                       " of " + std::to_string(read.height) + " rows");
  }
}

// The memory the game gives a set, as the catalogue decides it: the block of every frame the
// set's 8-bit frame range loads, sized by frame 0's header, within what the budgets leave after
// the earlier sets' blocks and tables.
// Returns false when the game keeps no frames for the set for want of budget.
bool check_set_memory(const std::string& list, const std::string& where, const std::string& base,
                      int32_t last, size_t& used, Findings& findings) {
  uint32_t width = 0;
  uint32_t height = 0;
  read_frame_size(sprite_frame_path(base, 0), width, height);
  if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide) return true;
  const size_t bytes =
      sprite_block_bytes(width, height, static_cast<size_t>(static_cast<uint8_t>(last)) + 1);
  const size_t budget = sprite_set_budget(used);
  if (bytes <= budget) {
    // The game's own loader says what the set takes, its tables of opaque runs included, so
    // the budget left for the next set is the one the game leaves it.
    SpriteSet set;
    load_sprite_frames(set, base, static_cast<uint8_t>(last), budget);
    used += sprite_set_bytes(set);
    return true;
  }
  const std::string size = std::to_string(bytes) + " bytes of frames";
  if (bytes > kSetBudgetBytes) {
    findings.fault(list, where,
                   size + " is more than a set may take (" + mib(kSetBudgetBytes) +
                       "); the game keeps no frames for it");
  } else {
    findings.fault(list, where,
                   size + " would take the catalogue past " + mib(kCatalogueBudgetBytes) +
                       "; the game keeps no frames for it");
  }
  return false;
}

Catalogue check_sprites(Findings& findings) {
  const std::string list = host_path(kSpriteListFile);
  Catalogue catalogue;
  catalogue.sets.emplace_back();
  if (!check_readable(kSpriteListFile, list, findings)) return catalogue;
  DataFile tokens(kSpriteListFile);
  const int32_t count = next_data_integer(tokens);
  if (count < 0 || count > kMaxSpriteSets) {
    findings.fault(list, last_token(tokens),
                   "set count " + std::to_string(count) + " is outside 0 to " +
                       std::to_string(kMaxSpriteSets));
    return catalogue;
  }
  if (count < kMinSpriteSets) {
    findings.fault(list, last_token(tokens),
                   "only " + std::to_string(count) + " sets; the game draws sets up to " +
                       std::to_string(kMinSpriteSets));
  }
  catalogue.count = count;
  size_t used = 0;
  for (int32_t i = 1; i <= count; ++i) {
    SetInfo info;
    const SpriteListEntry entry = read_sprite_list_entry(tokens);
    info.name = entry.name;
    // The entry is the name and the frame count, the last two tokens read.
    const std::string name_at = token_at(tokens.tokens_read() - 1);
    const int32_t last = entry.last_frame;
    const std::string set_label = "set " + std::to_string(i) + " (" + info.name + ")";
    if (last < 0 || last >= kMaxSpriteFrames) {
      findings.fault(list, last_token(tokens),
                     set_label + ": frame count " + std::to_string(static_cast<int64_t>(last) + 1) +
                         " is outside 1 to " + std::to_string(kMaxSpriteFrames));
    } else {
      info.frames = last + 1;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    const std::string base = sprite_base_path(info.name);
    const std::string where = name_at + ": " + set_label;
    const size_t before = findings.report.faults.size();
    if (check_set_memory(list, where, base, last, used, findings)) {
      check_frame(list, where, sprite_frame_path(base, 0), width, height, true, findings);
    }
    info.loaded = findings.report.faults.size() == before;
    for (int32_t k = 1; info.loaded && k < info.frames; ++k) {
      check_frame(list, where + " frame " + std::to_string(k),
                  sprite_frame_path(base, static_cast<size_t>(k)), width, height, false, findings);
    }
    findings.report.frames += info.frames;
    catalogue.sets.push_back(std::move(info));
  }
  findings.report.frame_bytes = used;
  const std::pair<int32_t, int32_t> font[] = {{kLetterSet, kLetterFrames},
                                              {kDigitSet, kDigitFrames}};
  for (const auto& [set, needed] : font) {
    if (catalogue.exists(set) && catalogue.sets[set].frames < needed) {
      findings.fault(list, "",
                     "set " + std::to_string(set) + " (" + catalogue.sets[set].name + ") has " +
                         std::to_string(catalogue.sets[set].frames) + " frames; the font needs " +
                         std::to_string(needed));
    }
  }
  findings.report.sets = count;
  return catalogue;
}

struct WeaponInfo {
  int32_t damage = 0;
  int64_t damage_token = 0;
};

// The row's numbers, read by the game's own reader once its name is read at `name_at`.
void check_weapon_row(DataFile& tokens, int32_t w, const std::string& name, int64_t name_at,
                      const Catalogue& catalogue, WeaponInfo& info, Findings& findings) {
  const std::string file = host_path(kWeaponFile);
  const std::string label = "weapon " + std::to_string(w) + " (" + name + ")";
  const auto at = [&](WeaponRowToken token) { return token_at(name_at + token); };
  Weapon weapon;
  read_weapon_numbers(tokens, weapon);
  if (!catalogue.exists(weapon.pickup_sprite)) {
    findings.fault(
        file, at(kWeaponPickupToken),
        label + ": pickup sprite set " + std::to_string(weapon.pickup_sprite) + " does not exist");
  }
  info.damage = weapon.damage;
  info.damage_token = name_at + kWeaponDamageToken;
  if (!catalogue.exists(weapon.bullet_sprite)) {
    findings.fault(
        file, at(kWeaponBulletToken),
        label + ": bullet sprite set " + std::to_string(weapon.bullet_sprite) + " does not exist");
  }
  // Every shot starts the bullets' step wait anew, so a faster gun holds every bullet in flight
  // still for as long as it fires.
  if (!step_due(weapon.fire_interval)) {
    findings.warn(file, at(kWeaponIntervalToken),
                  label + ": fire interval " + seconds(weapon.fire_interval) +
                      " s is below the bullets' " + seconds(kStepSeconds) +
                      " s step; while it fires, no bullet in flight moves");
  }
}

std::vector<WeaponInfo> check_weapons(const Catalogue& catalogue, Findings& findings) {
  const std::string file = host_path(kWeaponFile);
  std::vector<WeaponInfo> weapons(1);
  if (!check_readable(kWeaponFile, file, findings)) return weapons;
  DataFile tokens(kWeaponFile);
  const int32_t count = next_data_integer(tokens);
  if (count < 0) {
    findings.fault(file, last_token(tokens),
                   "weapon count " + std::to_string(count) + " is negative");
    return weapons;
  }
  if (count > kMaxWeapons) {
    findings.fault(file, last_token(tokens),
                   "weapon count " + std::to_string(count) + " is above " +
                       std::to_string(kMaxWeapons) + "; the game loads no weapons");
    return weapons;
  }
  if (count == 0) {
    findings.fault(file, last_token(tokens), "no weapons; the ship starts with weapon 1");
  }
  // Rows past the end of the file exist all the same, with empty names and every number 0.
  weapons.resize(static_cast<size_t>(count) + 1);
  for (int32_t w = 1; w <= count; ++w) {
    const std::string name = next_data_token(tokens);
    const int64_t name_at = tokens.tokens_read();
    if (name.empty() && tokens.at_end()) {
      findings.warn(file, "",
                    "the file ends before weapon " + std::to_string(w) + " of " +
                        std::to_string(count) + "; weapons " + std::to_string(w) + " to " +
                        std::to_string(count) + " have empty names and every number 0");
      break;
    }
    check_weapon_row(tokens, w, name, name_at, catalogue, weapons[static_cast<size_t>(w)],
                     findings);
  }
  findings.report.weapons = count;
  return weapons;
}

// Where each weapon row is first used by an alien, to name it when that row's damage is wrong.
using WeaponUses = std::map<int32_t, std::string>;

// The sizes of a level as the formation loader reads and bounds them; when it loads no cells,
// the fault says why and the answer is false.
bool check_level_size(const std::string& file, const LevelSize& size, Findings& findings) {
  if (formation_size_loads(size.cols, size.rows)) return true;
  const int32_t cols = size.cols;
  const int32_t rows = size.rows;
  if (!begins_with_number(size.cols_token) || !begins_with_number(size.rows_token)) {
    findings.fault(file, "",
                   "the sizes '" + escape_token(size.cols_token) + "' and '" +
                       escape_token(size.rows_token) +
                       "' are not numbers; the game loads no aliens and the level is cleared "
                       "at once");
    return false;
  }
  if (cols < 0) {
    findings.fault(file, "token 1", "column count " + std::to_string(cols) + " is negative");
  }
  if (rows < 0) {
    findings.fault(file, "token 2", "row count " + std::to_string(rows) + " is negative");
  }
  if (cols < 0 || rows < 0) return false;
  const std::string shown = std::to_string(cols) + " x " + std::to_string(rows);
  if (static_cast<int64_t>(cols) * rows > kMaxFormationCells) {
    findings.fault(file, "",
                   shown + " cells is more than the game's " + std::to_string(kMaxFormationCells) +
                       "; it loads no aliens and the level is cleared at once");
    return false;
  }
  findings.fault(file, "", shown + " cells: no aliens, so the level is cleared at once");
  return false;
}

void check_level(int32_t level, const Catalogue& catalogue, const std::vector<WeaponInfo>& weapons,
                 WeaponUses& uses, Findings& findings) {
  const std::string game_path = level_file_name(level);
  const std::string file = host_path(game_path);
  if (!check_readable(game_path, file, findings)) return;
  DataFile tokens(game_path);
  const LevelSize size = read_level_size(tokens);
  if (!check_level_size(file, size, findings)) return;
  const int32_t cols = size.cols;
  const int32_t rows = size.rows;
  const auto table = static_cast<int32_t>(weapons.size()) - 1;
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= cols; ++c) {
      if (tokens.at_end()) {
        const int64_t cell = static_cast<int64_t>(r - 1) * cols + c;
        findings.warn(file, "",
                      "the file ends before cell " + std::to_string(cell) + " of " +
                          std::to_string(static_cast<int64_t>(cols) * rows) + " (row " +
                          std::to_string(r) + ", column " + std::to_string(c) +
                          "); the rest are empty cells");
        return;
      }
      const LevelCell read = read_level_cell(tokens);
      const int32_t sprite = read.sprite;
      const int32_t weapon = read.weapon;
      // A cell is its sprite token and then its weapon token, the last one read.
      const int64_t weapon_token = tokens.tokens_read();
      const int64_t sprite_token = weapon_token - 1;
      const std::string cell = "row " + std::to_string(r) + ", column " + std::to_string(c);
      const auto at = [&](int64_t token) { return cell + " (" + token_at(token) + ")"; };
      if (weapon < 0 || weapon > table) {
        findings.fault(file, at(weapon_token),
                       "weapon " + std::to_string(weapon) + " is outside 0 to " +
                           std::to_string(table) + ", the weapons of the table");
        continue;
      }
      if (weapon == 0) continue;
      ++findings.report.aliens;
      if (!catalogue.exists(sprite)) {
        findings.fault(file, at(sprite_token),
                       "sprite set " + std::to_string(sprite) + " does not exist");
      }
      uses.emplace(weapon, file + " " + at(weapon_token));
    }
  }
}

// Must run after the last level, when the uses are complete. A weapon gives at most one fault
// however many aliens carry it, and the map yields them in weapon order.
void check_alien_damage(const std::vector<WeaponInfo>& weapons, const WeaponUses& uses,
                        Findings& findings) {
  for (const auto& [weapon, first_use] : uses) {
    const WeaponInfo& info = weapons[static_cast<size_t>(weapon)];
    if (info.damage < 1 || info.damage > 3) {
      findings.fault(host_path(kWeaponFile), "token " + std::to_string(info.damage_token),
                     "weapon " + std::to_string(weapon) + " arms aliens (first at " + first_use +
                         ") but its damage " + std::to_string(info.damage) + " is not 1 to 3");
    }
  }
}

// The sound list and the files it names. The game plays silence for whatever is wrong here, so
// a missing list is only a warning, but a listed file that will not play is a fault: the modder
// meant a sound there.
void check_sounds(Findings& findings, ContentReport& report) {
  const std::string list = host_path(kSoundListFile);
  std::error_code error;
  if (!fs::exists(list, error)) {
    findings.warn(list, "", "missing: the game plays no sound");
    return;
  }
  if (!check_readable(kSoundListFile, list, findings)) return;
  DataFile file(kSoundListFile);
  const std::vector<std::string> names = read_sound_list(file);
  for (size_t event = 0; event < names.size(); ++event) {
    const std::string& name = names[event];
    const std::string where =
        "event " + std::to_string(event + 1) + " (" + std::string(kSoundEventNames[event]) + ")";
    if (name == kSilentSound) continue;
    if (!is_sound_name(name)) {
      findings.fault(list, where,
                     "'" + name + "' is no sound name (1 to 64 letters, digits, '_' or '-')");
      continue;
    }
    const std::string path = sound_file_name(name);
    const std::string shown = host_path(path);
    std::vector<int16_t> samples;
    const WavOutcome outcome = read_wav(shown, samples);
    if (outcome.fault == WavFault::kCannotOpen || outcome.fault == WavFault::kNotAFile) {
      findings.fault(list, where, "sound file " + shown + " is " + describe_wav_fault(outcome));
    } else if (outcome.fault != WavFault::kNone) {
      findings.fault(list, where, "sound file " + shown + ": " + describe_wav_fault(outcome));
    } else {
      ++report.sounds;
    }
  }
  if (names.size() < static_cast<size_t>(kSoundEvents)) {
    std::string silent;
    for (size_t event = names.size(); event < static_cast<size_t>(kSoundEvents); ++event) {
      silent += (silent.empty() ? "" : ", ") + std::string(kSoundEventNames[event]);
    }
    findings.warn(list, "",
                  "lists " + std::to_string(names.size()) + " of " + std::to_string(kSoundEvents) +
                      " events; silent: " + silent);
  }
}

// The music list and its tracks, read as the platform reads them. A missing list or an
// unlisted scene is silence, so only a warning; a listed track that will not read is a fault
// named with its file and line, since the modder meant music there.
void check_music(Findings& findings, ContentReport& report) {
  const std::string list = "data/music.txt";
  std::string text;
  std::string why;
  if (!read_music_text(host_path("data\\music.txt"), size_t{16} << 10, text, why)) {
    findings.warn(list, "", why + ": the game plays no music");
    return;
  }
  std::vector<std::string> names = read_music_list(text);
  for (const std::string& name : names) {
    if (!is_music_name(name)) {
      findings.fault(list, "",
                     "'" + name + "' is no track name (1 to 64 letters, digits, '_' or '-')");
      continue;
    }
    const std::string shown = host_path(music_file_name(name));
    std::string source;
    if (!read_music_text(shown, kMusicMaxFileBytes, source, why)) {
      findings.fault(list, "track " + name, "music file " + shown + ": " + why);
      continue;
    }
    MusicTrack track;
    std::string error;
    if (parse_music_track(shown, source, track, error)) {
      ++report.tracks;
    } else {
      report.faults.push_back(error);
    }
  }
  std::vector<std::string> scenes = {std::string(kMusicTitle),    std::string(kMusicStory),
                                     std::string(kMusicBanner),   std::string(kMusicCleared),
                                     std::string(kMusicGameOver), std::string(kMusicEnding)};
  for (int32_t level = 1; level <= kLastLevel; ++level) scenes.push_back(level_music(level));
  std::string silent;
  for (const std::string& scene : scenes) {
    if (std::find(names.begin(), names.end(), scene) == names.end())
      silent += (silent.empty() ? "" : ", ") + scene;
  }
  if (!silent.empty()) findings.warn(list, "", "no track for the scenes " + silent + " (silent)");
}

}  // namespace

ContentReport check_content() {
  ContentReport report;
  Findings findings{report};
  const Catalogue catalogue = check_sprites(findings);
  const std::vector<WeaponInfo> weapons = check_weapons(catalogue, findings);
  WeaponUses uses;
  for (int32_t level = 1; level <= kLastLevel; ++level) {
    check_level(level, catalogue, weapons, uses, findings);
  }
  check_alien_damage(weapons, uses, findings);
  check_sounds(findings, report);
  check_music(findings, report);
  return report;
}

int run_check(const Args& args) {
  if (args.size() > 1) {
    std::fputs("usage: zorblax-tool check [DIR]\n", stderr);
    return 2;
  }
  // The game names its files relative to the working directory, so the check runs from there.
  if (!args.empty()) {
    std::error_code error;
    fs::current_path(args[0], error);
    if (error) {
      std::fprintf(stderr, "zorblax-tool check: cannot enter %s: %s\n", args[0].c_str(),
                   error.message().c_str());
      return 2;
    }
  }
  const ContentReport report = check_content();
  for (const std::string& line : report.faults) std::printf("%s\n", line.c_str());
  for (const std::string& line : report.warnings) std::printf("%s\n", line.c_str());
  if (!report.warnings.empty()) {
    std::fprintf(stderr, "zorblax-tool check: %zu warning%s\n", report.warnings.size(),
                 report.warnings.size() == 1 ? "" : "s");
  }
  if (!report.faults.empty()) {
    std::fprintf(stderr, "zorblax-tool check: %zu fault%s\n", report.faults.size(),
                 report.faults.size() == 1 ? "" : "s");
    return 1;
  }
  std::printf(
      "content ok: %d sets of %lld frames in %zu KiB (at most %s a set and %s in all), %d "
      "weapons, %d levels of %lld aliens, %d sounds, %d music tracks\n",
      report.sets, static_cast<long long>(report.frames), (report.frame_bytes + 1023) / 1024,
      mib(kSetBudgetBytes).c_str(), mib(kCatalogueBudgetBytes).c_str(), report.weapons, kLastLevel,
      static_cast<long long>(report.aliens), report.sounds, report.tracks);
  return 0;
}
