// The sprite catalogue: every picture the game shows is the current frame of a numbered sprite
// set, loaded once at start-up from "data\sprites.txt" and the BMP frame files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "state/tables.h"

class DataFile;
struct GameState;

// The sprite list, and the folder whose NAMEk.bmp files are frame k of set NAME.
inline constexpr const char* kSpriteListFile = "data\\sprites.txt";
inline constexpr const char* kArtFolder = "art\\";

// The sets the game's own logic draws; every other set is named only by the data files.
inline constexpr int32_t kExplosionSet = 3;
inline constexpr int32_t kBarrierSet = 4;
inline constexpr int32_t kLifePickupSet = 5;
inline constexpr int32_t kShipSet = 6;
inline constexpr int32_t kAlienBulletSet1 = 8;   // damage 1
inline constexpr int32_t kAlienBulletSet2 = 14;  // damage 2
inline constexpr int32_t kAlienBulletSet3 = 15;  // damage 3
inline constexpr int32_t kSaucerSet = 12;
inline constexpr int32_t kHitFlashSet = 36;
// The catalogue must hold at least this many sets for the numbers above to exist.
inline constexpr int32_t kMinSpriteSets = 36;

// The sprite list's set count is a signed 16-bit number; a count outside 0 to this is no
// catalogue. Frame numbers are 8-bit: a set has 1 to kMaxSpriteFrames frames.
inline constexpr int32_t kMaxSpriteSets = 32767;
inline constexpr int32_t kMaxSpriteFrames = 256;

// Frame-0 sizes above this on either side are refused: the set keeps no frames.
inline constexpr uint32_t kMaxFrameSide = 4096;

// What content can make the catalogue allocate: a set whose frame block would be larger than
// kSetBudgetBytes, or would take the catalogue's blocks together past kCatalogueBudgetBytes,
// keeps no frames, as a set with an oversized frame 0 does. A set's budget is one frame of the
// largest size with its header word (a little over 64 MiB), so any single frame the size limit
// lets through still loads.
inline constexpr size_t kSetBudgetBytes =
    (size_t{kMaxFrameSide} * kMaxFrameSide + 1) * sizeof(uint32_t);
inline constexpr size_t kCatalogueBudgetBytes = size_t{512} << 20;

// The sprite list is its set count, then for each set its name and its frame count. An entry as
// the list gives it: the name and the number of its last frame (the count less one, rounded),
// before any bound is put on it.
struct SpriteListEntry {
  std::string name;
  int32_t last_frame = 0;
};
SpriteListEntry read_sprite_list_entry(DataFile& file);

// Where the frames of set `name` are found: frame k of a set is base path + k + ".bmp".
std::string sprite_base_path(std::string_view name);
std::string sprite_frame_path(std::string_view base_path, size_t frame);

// Bytes a set's frames and tables of opaque runs take.
size_t sprite_set_bytes(const SpriteSet& set);

// Bytes of the frame block of `frames` slots for frames of width x height (plus each slot's
// image header word).
size_t sprite_block_bytes(uint32_t width, uint32_t height, size_t frames);

// The most the next set's block may take once the catalogue's earlier blocks take `used_bytes`.
size_t sprite_set_budget(size_t used_bytes);

// Width and height as a frame-0 file's BMP header gives them, which is all the catalogue reads to
// size a set; bytes the file lacks count 0, and a missing file is never created.
void read_frame_size(const std::string& game_path, uint32_t& width, uint32_t& height);

// Frame `frame`'s table of opaque runs, or nullptr when it has none.
const uint16_t* frame_runs(const SpriteSet& set, size_t frame);

void load_sprites(GameState& state);
// Loads frames 0 to `last` of one set into a block of at most `budget_bytes`, and the frames'
// tables of opaque runs while the block and the tables together stay within it.
void load_sprite_frames(SpriteSet& set, const std::string& base_path, uint8_t last,
                        size_t budget_bytes = kSetBudgetBytes);
void animate_sprites(GameState& state);
void flip_sprite_clocks(GameState& state);
// The current frame of a set as an image to blit, or nullptr when the set or that frame does
// not exist. Drawing it is what draw_sprite does; a loop that draws many things of one set looks
// it up once.
const uint32_t* sprite_image(const GameState& state, int32_t set);
void draw_sprite(GameState& state, int32_t set, int32_t x, int32_t y);
void draw_sprite_alpha(GameState& state, int32_t set, int32_t x, int32_t y, int32_t alpha);
void free_sprites(GameState& state);

// Number of sets in the catalogue (0 when it is empty or released).
int32_t sprite_count(const GameState& state);
// The set with that number, or nullptr when there is none (set -1 included).
const SpriteSet* find_sprite_set(const GameState& state, int32_t set);
// Frame size of a set in pixels; 0 for a set that does not exist.
int32_t sprite_width(const GameState& state, int32_t set);
int32_t sprite_height(const GameState& state, int32_t set);
