// Level files are data: whatever bytes one holds, loading it and playing a few frames of the
// formation, bullets, objects and collisions must stay inside the formation and the tables.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "assets/sprites.h"
#include "assets/weapons.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "playfield/bullets.h"
#include "playfield/collisions.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/stars.h"
#include "state/game_state.h"

namespace {

void make_set(SpriteSet& set, uint32_t width, uint32_t height) {
  set.width = width;
  set.height = height;
  set.frames.assign(static_cast<size_t>(width) * height + 1, 0x123456);
  set.frames[0] = image_header(width, height);
  set.frame_images = {set.frames.data()};
}

// A small catalogue of the sets the game names, and three weapons, one of damage 7.
void fill_tables(GameState& state) {
  state.sprites.clear();
  state.sprites.resize(kMinSpriteSets + 1);
  state.sprites[0].last_frame = kMinSpriteSets;
  for (int32_t set = 1; set <= kMinSpriteSets; ++set) make_set(state.sprites[set], 8, 8);
  make_set(state.sprites[kBarrierSet], 24, 16);
  make_set(state.sprites[kShipSet], 16, 8);
  state.weapons.assign(4, Weapon{});
  state.weapons[0].pickup_sprite = 3;
  state.weapons[1] = Weapon{1, 200, 21, 7, 0, 0.25f, "a"};
  state.weapons[2] = Weapon{2, -300, 22, 7, 0, 0.0f, "b"};
  state.weapons[3] = Weapon{7, 400, 40, 99, 0, 0.125f, "c"};
}

std::string level_path() {
  static const std::string path = [] {
    char dir[] = "/tmp/fuzz_level_XXXXXX";
    const char* made = mkdtemp(dir);
    return std::string(made != nullptr ? made : "/tmp") + "/m0.txt";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script script;
  script.settings.frame_time = 0.02;
  reset_script_platform(script);
  open_screen(320, 240, 32, 2, 0);

  const std::string path = level_path();
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }

  GameState state;
  state.screen_w = 320;
  state.screen_h = 240;
  state.aliens_alive = 100;
  fill_tables(state);
  create_particles(state);
  create_bullets(state);
  create_ship(state, 152, 228, kShipSet, 1);
  load_formation(state, path);
  create_objects(state);
  create_stars(state, 10);
  spawn_object(state, 20, 210, 0, 0, ObjectKind::kBarrier, 2, kBarrierSet);
  spawn_object(state, 0, 0, 100, 0, ObjectKind::kSaucer, 1, kSaucerSet);
  script_key(57, true);

  for (int frame = 0; frame < 40; ++frame) {
    update_objects(state);
    update_bullets(state);
    update_particles(state);
    update_ship(state);
    update_formation(state);
    survey_formation(state);
    update_stars(state);
    resolve_collisions(state);
    clear_page();
    draw_stars(state);
    draw_particles(state);
    draw_formation(state);
    draw_bullets(state);
    draw_objects(state);
    draw_ship(state);
    // Each frame a second apart, so aliens roll and the march moves far.
    sleep_ms(1000);
    set_pages(0, 1);
    // Drop some aliens so the survey's columns move.
    if (frame % 7 == 3 && state.formation && state.formation->count() > 0) {
      Formation& f = *state.formation;
      f.cells[static_cast<size_t>(frame) % f.cells.size()].hp = 0;
    }
  }
  flip_formation_clocks(state);
  free_stars(state);
  free_objects(state);
  free_formation(state);
  free_ship(state);
  free_bullets(state);
  free_particles(state);
  return 0;
}
