// What every play test needs: a scratch directory holding small data files, a screen on the
// scripted platform, and a hand-made sprite catalogue whose glyphs encode their character, so
// that a test can read back the text a frame shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "assets/text.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/stars.h"
#include "state/game_state.h"
#include "support/page_text.h"
#include "support/scratch_dir.h"
#include "support/sprite_sets.h"
#include "support/timeline.h"

namespace play_test {

inline constexpr int32_t kAlienSet = 16;
inline constexpr int32_t kShipBulletSet = 7;
inline constexpr int32_t kFixtureSets = 36;
inline constexpr int32_t kGlyphWidth = 6;
inline constexpr int32_t kGlyphHeight = 7;
// Glyphs smaller than their cells, as the game's own are.
inline constexpr TestFont kFixtureFont{kGlyphWidth, kGlyphHeight};

// Glyph frames carry their set and frame in their colour (glyph_colour); every other set has a
// colour of its own. Neither kind is grey, so stars never pass for either.
inline constexpr uint32_t set_colour(int32_t set) {
  return 0x00C000u | static_cast<uint32_t>(set);
}

// Two frames of one colour, sized like the game's own set in miniature.
inline SpriteSet fixture_set(int32_t set) {
  uint32_t w = 4, h = 4;
  if (set == kShipSet || set == kBarrierSet || set == kHitFlashSet) {
    w = 16;
    h = 8;
  } else if (set == kSaucerSet) {
    w = 16;
    h = 6;
  } else if (set == kAlienSet) {
    w = 8;
    h = 8;
  }
  return solid_set(w, h, 2, [set](int) { return set_colour(set); });
}

// Each set is stamped with the clock as the catalogue stamps the sets it loads.
inline void fill_fixture_sprites(GameState& state) {
  state.sprites = empty_catalogue(kFixtureSets);
  for (int32_t s = 1; s <= kFixtureSets; ++s) {
    const bool glyphs = s == kLetterSet || s == kDigitSet;
    state.sprites[s] = glyphs ? kFixtureFont.glyph_set(s) : fixture_set(s);
    state.sprites[s].frame_time = static_cast<float>(read_clock());
  }
}

// The text shown in n cells from (x, y) on a page: letters in capitals, digits and the colon,
// '#' for a glyph not drawn whole, and a space for a cell without a glyph.
inline std::string read_text(int page, int x, int y, int n) {
  return kFixtureFont.read(page, x, y, n);
}

inline std::string visible_text(int x, int y, int n) {
  return read_text(visible_page(), x, y, n);
}

inline uint32_t visible_pixel(int x, int y) {
  return page_pixels(visible_page())[y * page_width() + x] & 0xFFFFFFu;
}

// A flip that shows a new frame, as opposed to the banner, the pause and the game over, which
// show the page they draw on.
inline bool is_frame_flip() {
  return work_page() != visible_page();
}

// The stored clock readings are offset by the script's clock origin.
inline double script_seconds(float clock_reading) {
  return static_cast<double>(clock_reading) - ScriptSettings{}.clock_origin;
}

class PlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_dir_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ / "data");
    write_file("data/weapon.txt", "2\nGun, 21, 1, 7, 0, 0.25, 200\nLaser, 22, 2, 7, 0, 0.2, 300\n");
    // Three aliens of the first weapon in a row, for every level.
    for (int level = 0; level < 5; ++level) {
      write_file("data/m" + std::to_string(level) + ".txt", "3, 1,\n16,1, 16,1, 16,1\n");
    }
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    set_flip_hook(nullptr);
    std::filesystem::current_path(previous_dir_);
  }

  void write_file(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }

  // Starts a scripted run on a fresh 320 x 240 screen with the fixture's sprites.
  void start_run(const Script& script) {
    reset_script_platform(script);
    state_.screen_w = 320;
    state_.screen_h = 240;
    open_screen(state_.screen_w, state_.screen_h, 32, 2, 0);
    fill_fixture_sprites(state_);
  }

  // Runs `action` until it returns (true) or the script runs out (false).
  bool run_until_return(const std::function<void()>& action) {
    try {
      action();
      return true;
    } catch (const ScriptEnd&) {
      return false;
    }
  }

  void kill_all_aliens() {
    if (!state_.formation) return;
    for (Alien& alien : state_.formation->cells) alien.hp = 0;
  }

  bool has_live_alien() const {
    if (!state_.formation) return false;
    for (int32_t k = 1; k <= state_.formation->count(); ++k) {
      if (state_.formation->cells[k].hp > 0) return true;
    }
    return false;
  }

  void expect_play_pools_released() const {
    EXPECT_EQ(state_.particles, nullptr);
    EXPECT_EQ(state_.bullets, nullptr);
    EXPECT_EQ(state_.ship, nullptr);
    EXPECT_EQ(state_.formation, nullptr);
    EXPECT_EQ(state_.objects, nullptr);
    EXPECT_EQ(state_.stars, nullptr);
    // The catalogue and the weapon table outlive the game.
    EXPECT_EQ(sprite_count(state_), kFixtureSets);
    EXPECT_FALSE(state_.weapons.empty());
  }

  GameState state_;

 private:
  ScratchDir scratch_{"play"};
  std::filesystem::path previous_dir_;
  const std::filesystem::path dir_ = scratch_.path();
};

}  // namespace play_test
