// zorblax-tool check: reads a content directory exactly as the game does and lists every break
// of the limits the game trusts its data to keep, so a modder learns of a fault from one line
// naming the file and the place, not from a game that draws nothing or reads past a table.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "assets/data_file.h"
#include "assets/rounding.h"
#include "assets/sprites.h"
#include "assets/text.h"
#include "platform/bmp.h"
#include "platform/platform.h"
#include "zorblax_tool/commands.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLevels = 5;
constexpr int32_t kMaxSets = 32767;
constexpr int32_t kMaxFrames = 256;
constexpr int32_t kLetterFrames = 26;
constexpr int32_t kDigitFrames = 11;
// A level whose grid is larger than this is no formation a screen can show; reading it cell
// by cell would only make the check crawl through empty tokens.
constexpr int64_t kMaxCells = 100000;

struct Faults {
  std::vector<std::string> lines;
  void add(const std::string& file, const std::string& where, const std::string& what) {
    lines.push_back(file + ": " + (where.empty() ? "" : where + ": ") + what);
  }
};

// A data file read with the game's own tokenizer, counting the tokens it hands out so that a
// fault can name its place.
class TokenReader {
 public:
  explicit TokenReader(const std::string& game_path) : file_(game_path) {}
  std::string next() {
    ++position_;
    return next_data_token(file_);
  }
  int32_t next_integer() { return round_half_even(parse_number(next())); }
  double next_number() { return parse_number(next()); }
  int position() const { return position_; }
  std::string here() const { return "token " + std::to_string(position_); }

 private:
  DataFile file_;
  int position_ = 0;
};

bool file_exists(const std::string& game_path) {
  std::error_code error;
  return fs::is_regular_file(host_path(game_path), error);
}

struct SetInfo {
  std::string name;
  int32_t frames = 0;   // frames the sprite list asks for (0 when its count is out of range)
  bool loaded = false;  // frame 0 exists and has a size, so the set can be drawn
};

struct Catalogue {
  int32_t count = 0;
  std::vector<SetInfo> sets;  // index 0 unused
  int64_t frames = 0;
  bool exists(int32_t set) const { return set >= 1 && set <= count; }
};

// Checks one frame file; frame 0's size is the slot every later frame must fit.
void check_frame(const std::string& list, const std::string& where, const std::string& path,
                 uint32_t& width, uint32_t& height, bool first, Faults& faults) {
  const std::string shown = host_path(path);
  if (!file_exists(path)) {
    faults.add(list, where, "frame file " + shown + " is missing");
    return;
  }
  const BmpOutcome header = inspect_bmp(host_path(path));
  if (header.fault != BmpFault::kNone) {
    faults.add(list, where,
               "frame file " + shown + " is unreadable: " + describe_bmp_fault(header));
    return;
  }
  if (first) {
    width = header.width;
    height = header.height;
    if (width == 0 || height == 0 || width > kMaxFrameSide || height > kMaxFrameSide) {
      faults.add(list, where,
                 shown + " is " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels; frame 0 must be 1 to " + std::to_string(kMaxFrameSide) +
                     " on each side");
    }
  } else if (header.width > width || header.height > height) {
    faults.add(list, where,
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
    faults.add(list, where, "frame file " + shown + " is unreadable: " + describe_bmp_fault(read));
  } else if (read.rows_read < read.height) {
    faults.add(list, where,
               "frame file " + shown + " ends after " + std::to_string(read.rows_read) + " of " +
                   std::to_string(read.height) + " rows");
  }
}

Catalogue check_sprites(Faults& faults) {
  const std::string list = "data/sprites.txt";
  Catalogue catalogue;
  catalogue.sets.emplace_back();
  if (!file_exists("data\\sprites.txt")) {
    faults.add(list, "", "missing");
    return catalogue;
  }
  TokenReader tokens("data\\sprites.txt");
  const int32_t count = tokens.next_integer();
  if (count < 0 || count > kMaxSets) {
    faults.add(
        list, tokens.here(),
        "set count " + std::to_string(count) + " is outside 0 to " + std::to_string(kMaxSets));
    return catalogue;
  }
  if (count < kMinSpriteSets) {
    faults.add(list, tokens.here(),
               "only " + std::to_string(count) + " sets; the game draws sets up to " +
                   std::to_string(kMinSpriteSets));
  }
  catalogue.count = count;
  for (int32_t i = 1; i <= count; ++i) {
    SetInfo info;
    info.name = tokens.next();
    const std::string name_at = tokens.here();
    const double frames = tokens.next_number();
    const int32_t last = round_half_even(frames - 1);
    const std::string set_label = "set " + std::to_string(i) + " (" + info.name + ")";
    if (last < 0 || last >= kMaxFrames) {
      faults.add(list, tokens.here(),
                 set_label + ": frame count " + std::to_string(last + 1) + " is outside 1 to " +
                     std::to_string(kMaxFrames));
    } else {
      info.frames = last + 1;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    const std::string base = "art\\" + info.name;
    const size_t before = faults.lines.size();
    check_frame(list, name_at + ": " + set_label, base + "0.bmp", width, height, true, faults);
    info.loaded = faults.lines.size() == before;
    for (int32_t k = 1; info.loaded && k < info.frames; ++k) {
      check_frame(list, name_at + ": " + set_label + " frame " + std::to_string(k),
                  base + std::to_string(k) + ".bmp", width, height, false, faults);
    }
    catalogue.frames += info.frames;
    catalogue.sets.push_back(std::move(info));
  }
  const std::pair<int32_t, int32_t> font[] = {{kLetterSet, kLetterFrames},
                                              {kDigitSet, kDigitFrames}};
  for (const auto& [set, needed] : font) {
    if (catalogue.exists(set) && catalogue.sets[set].frames < needed) {
      faults.add(list, "",
                 "set " + std::to_string(set) + " (" + catalogue.sets[set].name + ") has " +
                     std::to_string(catalogue.sets[set].frames) + " frames; the font needs " +
                     std::to_string(needed));
    }
  }
  return catalogue;
}

struct WeaponInfo {
  int32_t damage = 0;
  int damage_token = 0;
};

std::vector<WeaponInfo> check_weapons(const Catalogue& catalogue, Faults& faults) {
  const std::string file = "data/weapon.txt";
  std::vector<WeaponInfo> weapons(1);
  if (!file_exists("data\\weapon.txt")) {
    faults.add(file, "", "missing");
    return weapons;
  }
  TokenReader tokens("data\\weapon.txt");
  const int32_t count = tokens.next_integer();
  if (count < 0) {
    faults.add(file, tokens.here(), "weapon count " + std::to_string(count) + " is negative");
    return weapons;
  }
  if (count == 0) faults.add(file, tokens.here(), "no weapons; the ship starts with weapon 1");
  for (int32_t w = 1; w <= count; ++w) {
    const std::string name = tokens.next();
    const std::string label = "weapon " + std::to_string(w) + " (" + name + ")";
    const int32_t pickup = tokens.next_integer();
    if (!catalogue.exists(pickup)) {
      faults.add(file, tokens.here(),
                 label + ": pickup sprite set " + std::to_string(pickup) + " does not exist");
    }
    WeaponInfo info;
    info.damage = tokens.next_integer();
    info.damage_token = tokens.position();
    const int32_t bullet = tokens.next_integer();
    if (!catalogue.exists(bullet)) {
      faults.add(file, tokens.here(),
                 label + ": bullet sprite set " + std::to_string(bullet) + " does not exist");
    }
    tokens.next();  // reserved
    tokens.next();  // fire interval
    tokens.next();  // bullet speed
    weapons.push_back(info);
  }
  return weapons;
}

struct LevelTotals {
  int64_t aliens = 0;
};

// Where each weapon row is first used by an alien, to name it when that row's damage is wrong.
using WeaponUses = std::map<int32_t, std::string>;

void check_level(int level, const Catalogue& catalogue, const std::vector<WeaponInfo>& weapons,
                 WeaponUses& uses, LevelTotals& totals, Faults& faults) {
  const std::string game_path = "data\\m" + std::to_string(level) + ".txt";
  const std::string file = host_path(game_path);
  if (!file_exists(game_path)) {
    faults.add(file, "", "missing");
    return;
  }
  TokenReader tokens(game_path);
  const int32_t cols = tokens.next_integer();
  if (cols < 0)
    faults.add(file, tokens.here(), "column count " + std::to_string(cols) + " is negative");
  const int32_t rows = tokens.next_integer();
  if (rows < 0)
    faults.add(file, tokens.here(), "row count " + std::to_string(rows) + " is negative");
  if (cols < 0 || rows < 0) return;
  if (static_cast<int64_t>(cols) * rows > kMaxCells) {
    faults.add(file, tokens.here(),
               std::to_string(cols) + " x " + std::to_string(rows) + " cells is more than " +
                   std::to_string(kMaxCells));
    return;
  }
  const auto table = static_cast<int32_t>(weapons.size()) - 1;
  for (int32_t r = 1; r <= rows; ++r) {
    for (int32_t c = 1; c <= cols; ++c) {
      const int32_t sprite = tokens.next_integer();
      const int sprite_token = tokens.position();
      const int32_t weapon = tokens.next_integer();
      const std::string cell = "row " + std::to_string(r) + ", column " + std::to_string(c);
      const auto at = [&](int token) { return cell + " (token " + std::to_string(token) + ")"; };
      if (weapon < 0 || weapon > table) {
        faults.add(file, at(tokens.position()),
                   "weapon " + std::to_string(weapon) + " is outside 0 to " +
                       std::to_string(table) + ", the weapons of the table");
        continue;
      }
      if (weapon == 0) continue;
      ++totals.aliens;
      if (!catalogue.exists(sprite)) {
        faults.add(file, at(sprite_token),
                   "sprite set " + std::to_string(sprite) + " does not exist");
      }
      uses.emplace(weapon, file + " " + at(tokens.position()));
    }
  }
}

void check_alien_damage(const std::vector<WeaponInfo>& weapons, const WeaponUses& uses,
                        Faults& faults) {
  for (const auto& [weapon, first_use] : uses) {
    const WeaponInfo& info = weapons[static_cast<size_t>(weapon)];
    if (info.damage < 1 || info.damage > 3) {
      faults.add("data/weapon.txt", "token " + std::to_string(info.damage_token),
                 "weapon " + std::to_string(weapon) + " arms aliens (first at " + first_use +
                     ") but its damage " + std::to_string(info.damage) + " is not 1 to 3");
    }
  }
}

}  // namespace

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
  Faults faults;
  const Catalogue catalogue = check_sprites(faults);
  const std::vector<WeaponInfo> weapons = check_weapons(catalogue, faults);
  WeaponUses uses;
  LevelTotals totals;
  for (int level = 0; level < kLevels; ++level) {
    check_level(level, catalogue, weapons, uses, totals, faults);
  }
  check_alien_damage(weapons, uses, faults);

  for (const std::string& line : faults.lines) std::printf("%s\n", line.c_str());
  if (!faults.lines.empty()) {
    std::fprintf(stderr, "zorblax-tool check: %zu fault%s\n", faults.lines.size(),
                 faults.lines.size() == 1 ? "" : "s");
    return 1;
  }
  std::printf("content ok: %d sets of %lld frames, %zu weapons, %d levels of %lld aliens\n",
              catalogue.count, static_cast<long long>(catalogue.frames), weapons.size() - 1,
              kLevels, static_cast<long long>(totals.aliens));
  return 0;
}
