// What one frame of play costs, in named scenes, against the least a frame can cost: clearing a
// page (and copying one out, which presenting does in some form).
//
//   play     the real play loop on level 1, flip to flip
//   typical  one frame of level 1 as shipped, fire held and the ship sweeping
//   worst    a full 12 x 6 formation, 1,000 particles, 1,000 bullets and 100 field objects
//   growth   the typical frame with 0 to 1,000 particles, and with 0 to 1,000 bullets
//   sdl      the typical frame's drawing once more through SDL2's own blits, both sides
//            clearing with the same memset
//
// A scene is a snapshot of the play pools; each iteration puts it back (untimed) and times one
// frame of it: every update with the collisions, the clear, the playfield and the HUD.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "assets/sprites.h"
#include "assets/text.h"
#include "platform/blit/blit_paths.h"
#include "platform/internal/pages.h"
#include "platform/platform.h"
#include "platform/script/script_platform.h"
#include "platform/script/script_sound.h"
#include "play/play_game.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/stars.h"
#include "shell/program.h"
#include "state/game_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kTapKey = 30;
constexpr int kWarmUpFrames = 20;
constexpr int kFrames = 4000;
// The typical scene is taken this many frames into level 1, with play well under way.
constexpr int kTypicalFrame = 1500;

fs::path content_directory() {
  return fs::canonical("/proc/self/exe").parent_path().parent_path() / "content";
}

bool has_shipped_content() {
  return fs::exists(content_directory() / "data" / "sprites.txt");
}

// The player holds fire and sweeps left and right, so bullets, hits and debris are in play;
// taps of a key without meaning dismiss any banner.
Script player_script() {
  Script script;
  auto add = [&](double t, ScriptEvent::Kind kind, int code) {
    script.events.push_back(ScriptEvent{t, kind, code, 0, 0});
  };
  for (double t = 0; t < 600; t += 0.25) {
    add(t + 0.05, ScriptEvent::Kind::kDown, kTapKey);
    add(t + 0.10, ScriptEvent::Kind::kUp, kTapKey);
  }
  add(0.5, ScriptEvent::Kind::kDown, kKeySpace);
  for (double t = 0.5; t < 600; t += 4) {
    add(t, ScriptEvent::Kind::kDown, kKeyLeft);
    add(t + 2, ScriptEvent::Kind::kUp, kKeyLeft);
    add(t + 2, ScriptEvent::Kind::kDown, kKeyRight);
    add(t + 4, ScriptEvent::Kind::kUp, kKeyRight);
  }
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return script;
}

GameState& game() {
  static GameState state;
  return state;
}

// The play pools of a moment of play, every clock kept as its age so that the snapshot can be
// put back at any later time and step by the same amount.
struct Scene {
  ParticlePool particles;
  BulletPool bullets;
  Ship ship;
  Formation formation;
  ObjectPool objects;
  StarField stars;
  std::vector<int16_t> sprite_frames;
};

Scene take_scene(GameState& state) {
  flip_playfield_clocks(state);
  Scene scene{*state.particles, *state.bullets, *state.ship, *state.formation,
              *state.objects,   *state.stars,   {}};
  for (const SpriteSet& set : state.sprites) scene.sprite_frames.push_back(set.frame);
  flip_playfield_clocks(state);
  return scene;
}

void put_scene(GameState& state, const Scene& scene) {
  state.particles = std::make_unique<ParticlePool>(scene.particles);
  state.bullets = std::make_unique<BulletPool>(scene.bullets);
  state.ship = std::make_unique<Ship>(scene.ship);
  state.formation = std::make_unique<Formation>(scene.formation);
  state.objects = std::make_unique<ObjectPool>(scene.objects);
  state.stars = std::make_unique<StarField>(scene.stars);
  for (size_t s = 0; s < state.sprites.size() && s < scene.sprite_frames.size(); ++s) {
    state.sprites[s].frame = scene.sprite_frames[s];
  }
  flip_playfield_clocks(state);
  seed_random(7);
  // The scripted platform keeps every sound it hears; a frame's sounds are forgotten before
  // the next, or the record would grow through the whole run and its growing be timed too.
  reset_script_sound();
}

// Frames are timed as they are drawn: whatever the scene, the frame ends at the HUD.
void run_frame(GameState& state) {
  update_playfield(state);
  fill_box(0, 0, 319, 239, 0);
  draw_playfield(state);
  if (state.ship) {
    draw_text("Lives: " + std::to_string(state.ship->lives), 0, state.screen_h - 9, state);
  }
}

// ---- Scenes --------------------------------------------------------------------------------

std::optional<Scene> g_typical;

// Plays level 1 with the scripted player up to the frame the typical scene is taken at.
const Scene* typical_scene() {
  if (g_typical) return &*g_typical;
  if (!has_shipped_content()) return nullptr;
  const fs::path previous = fs::current_path();
  fs::current_path(content_directory());
  reset_script_platform(player_script());
  GameState& state = game();
  state = GameState{};
  init_game(state);
  seed_random(1);
  int flips = 0;
  set_flip_hook([&] {
    if (work_page() == visible_page() || !state.ship) return;
    if (++flips == kTypicalFrame) {
      g_typical = take_scene(state);
      throw ScriptEnd{};
    }
  });
  try {
    play_game(state);
  } catch (const ScriptEnd&) {
  }
  set_flip_hook(nullptr);
  reset_script_platform(Script{});
  fs::current_path(previous);
  return g_typical ? &*g_typical : nullptr;
}

// A lit-up screen of particles anywhere on the page, in flight for half a second or more.
void fill_particles(Scene& scene, int32_t count, std::mt19937& random) {
  scene.particles.slots.assign(1, Particle{});
  for (int32_t i = 0; i < count; ++i) {
    Particle p;
    p.x = static_cast<int32_t>(random() % 3200);
    p.y = static_cast<int32_t>(random() % 2400);
    p.vx = static_cast<int32_t>(random() % 3000) - 1500;
    p.vy = static_cast<int32_t>(random() % 3000) - 1500;
    p.sprite = kExplosionSet;
    p.life = 0.5f + static_cast<float>(random() % 100) / 100;
    scene.particles.slots.push_back(p);
  }
}

// Bullets of both sides all over the page, four in five the ship's.
void fill_bullets(Scene& scene, int32_t count, std::mt19937& random) {
  scene.bullets.slots.assign(1, Bullet{});
  for (int32_t i = 0; i < count; ++i) {
    Bullet b;
    const bool ship_shot = random() % 5 != 0;
    b.x = static_cast<int32_t>(random() % 3200);
    b.y = static_cast<int32_t>(random() % 2400);
    b.vy = ship_shot ? -2000 : 1500;
    b.sprite = ship_shot ? 7 : kAlienBulletSet1;
    b.owner = ship_shot ? kShipOwner : kAlienOwner;
    b.damage = 1;
    scene.bullets.slots.push_back(b);
  }
}

const Scene* worst_scene() {
  static std::optional<Scene> worst;
  if (worst) return &*worst;
  const Scene* typical = typical_scene();
  if (!typical) return nullptr;
  Scene scene = *typical;
  std::mt19937 random(13);
  // A full 12 x 6 block of live aliens, as the level file's first cell is.
  const Alien model = scene.formation.cells.size() > 1 ? scene.formation.cells[1] : Alien{};
  scene.formation.cells.assign(1, Alien{});
  for (int32_t row = 0; row < 6; ++row) {
    for (int32_t col = 0; col < 12; ++col) {
      Alien alien = model;
      alien.hp = 1000000;  // lives through every frame's hits
      alien.x = col * 200;
      alien.y = row * 160;
      scene.formation.cells.push_back(alien);
    }
  }
  scene.formation.origin_x = 200;
  scene.formation.origin_y = 200;
  scene.formation.left_col = 1;
  scene.formation.right_col = 12;
  fill_particles(scene, 1000, random);
  fill_bullets(scene, 1000, random);
  // 100 objects: a wall of barriers low down, a saucer, and pickups falling everywhere else.
  scene.objects.slots.assign(1, FieldObject{});
  for (int32_t i = 0; i < 100; ++i) {
    FieldObject o;
    if (i < 40) {
      o.kind = ObjectKind::kBarrier;
      o.sprite = kBarrierSet;
      o.x = 100 + (i % 20) * 150;
      o.y = 1800 + (i / 20) * 120;
      o.value = 1000000;
    } else if (i == 40) {
      o.kind = ObjectKind::kSaucer;
      o.sprite = kSaucerSet;
      o.x = 1500;
      o.y = 0;
      o.vx = 1000;
      o.value = 1;
    } else {
      o.kind = i % 2 ? ObjectKind::kWeaponPickup : ObjectKind::kLifePickup;
      o.sprite = i % 2 ? 27 : kLifePickupSet;
      o.x = static_cast<int32_t>(random() % 3100);
      o.y = static_cast<int32_t>(random() % 1500);
      o.vy = 250;
      o.value = 1;
    }
    scene.objects.slots.push_back(o);
  }
  worst = std::move(scene);
  return &*worst;
}

// The typical scene with its particles (what = 0) or its bullets (what = 1) replaced.
const Scene* growth_scene(int what, int32_t count) {
  static std::map<std::pair<int, int32_t>, Scene> scenes;
  const auto found = scenes.find({what, count});
  if (found != scenes.end()) return &found->second;
  const Scene* typical = typical_scene();
  if (!typical) return nullptr;
  Scene scene = *typical;
  std::mt19937 random(static_cast<unsigned>(17 + count));
  if (what == 0) fill_particles(scene, count, random);
  if (what == 1) fill_bullets(scene, count, random);
  return &scenes.emplace(std::pair{what, count}, std::move(scene)).first->second;
}

// Each iteration is one frame of the scene, put back first with the clock stopped.
void time_scene(benchmark::State& st, const Scene* scene) {
  if (!scene) return st.SkipWithError("no built content beside the benchmark");
  reset_script_platform(Script{});
  GameState& state = game();
  set_screen_mode(state);
  for (auto _ : st) {
    put_scene(state, *scene);
    const auto start = Clock::now();
    run_frame(state);
    benchmark::ClobberMemory();
    st.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_Typical(benchmark::State& st) {
  time_scene(st, typical_scene());
}
void BM_Worst(benchmark::State& st) {
  time_scene(st, worst_scene());
}
void BM_GrowthParticles(benchmark::State& st) {
  time_scene(st, growth_scene(0, static_cast<int32_t>(st.range(0))));
}
void BM_GrowthBullets(benchmark::State& st) {
  time_scene(st, growth_scene(1, static_cast<int32_t>(st.range(0))));
}

// ---- The same drawing through SDL2 ---------------------------------------------------------

struct Draw {
  const uint32_t* image;
  int x;
  int y;
  int alpha;  // 255 for a keyed draw
};
std::vector<Draw> g_draws;

// The typical frame's draws in order, as the game makes them. Recorded afresh by each
// benchmark that uses them: the images belong to the game's sprite tables, which the real loop's
// benchmark loads anew, so a list kept from an earlier one could point at freed images.
const std::vector<Draw>* typical_draws() {
  g_draws.clear();
  const Scene* scene = typical_scene();
  if (!scene) return nullptr;
  reset_script_platform(Script{});
  GameState& state = game();
  set_screen_mode(state);
  put_scene(state, *scene);
  const BlitDraws chosen = swap_blit_draws({[](const uint32_t* image, int x, int y) {
                                              g_draws.push_back({image, x, y, 255});
                                            },
                                            [](const uint32_t* image, int x, int y, int alpha) {
                                              g_draws.push_back({image, x, y, alpha});
                                            }});
  run_frame(state);
  swap_blit_draws(chosen);
  return &g_draws;
}

// Both sides clear alike and plot the stars alike; only the blits differ.
void clear_and_plot_stars(GameState& state) {
  std::memset(work_pixels(), 0, sizeof(uint32_t) * 320 * 240);
  draw_stars(state);
}

void BM_TypicalDrawOurs(benchmark::State& st) {
  const std::vector<Draw>* draws = typical_draws();
  if (!draws) return st.SkipWithError("no built content beside the benchmark");
  GameState& state = game();
  for (auto _ : st) {
    clear_and_plot_stars(state);
    for (const Draw& d : *draws) {
      if (d.alpha == 255) {
        blit_keyed(d.image, d.x, d.y);
      } else {
        blit_blended(d.image, d.x, d.y, d.alpha);
      }
    }
    benchmark::ClobberMemory();
  }
}

// SDL at its best for our pictures: colour key with RLE on XRGB surfaces, alpha mod for the
// blended draws, drawing onto the very same page.
void BM_TypicalDrawSdl(benchmark::State& st) {
  const std::vector<Draw>* draws = typical_draws();
  if (!draws) return st.SkipWithError("no built content beside the benchmark");
  GameState& state = game();
  SDL_Surface* page = SDL_CreateRGBSurfaceWithFormatFrom(work_pixels(), 320, 240, 32, 320 * 4,
                                                         SDL_PIXELFORMAT_RGB888);
  std::map<std::pair<const uint32_t*, bool>, SDL_Surface*> surfaces;
  std::vector<SDL_Surface*> by_draw;
  for (const Draw& d : *draws) {
    const bool blended = d.alpha != 255;
    SDL_Surface*& surface = surfaces[{d.image, blended}];
    if (!surface) {
      const int w = static_cast<int>(image_width(d.image));
      const int h = static_cast<int>(image_height(d.image));
      surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<char*>(surface->pixels) +
                                                static_cast<ptrdiff_t>(y) * surface->pitch);
        for (int x = 0; x < w; ++x) row[x] = d.image[1 + y * w + x] & 0xFFFFFFu;
      }
      SDL_SetColorKey(surface, SDL_TRUE, kTransparent);
      SDL_SetSurfaceRLE(surface, 1);
      SDL_SetSurfaceBlendMode(surface, blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    }
    by_draw.push_back(surface);
  }
  for (auto _ : st) {
    clear_and_plot_stars(state);
    for (size_t i = 0; i < draws->size(); ++i) {
      const Draw& d = (*draws)[i];
      if (d.alpha != 255) SDL_SetSurfaceAlphaMod(by_draw[i], static_cast<Uint8>(d.alpha));
      SDL_Rect to{d.x, d.y, 0, 0};
      SDL_BlitSurface(by_draw[i], nullptr, page, &to);
    }
    benchmark::ClobberMemory();
  }
  for (auto& entry : surfaces) SDL_FreeSurface(entry.second);
  SDL_FreeSurface(page);
}

// ---- The real loop and the floor -------------------------------------------------------------

// One benchmark iteration is one frame of the real loop: the time from one flip to the next.
void BM_PlayFrame(benchmark::State& st) {
  if (!has_shipped_content()) return st.SkipWithError("no built content beside the benchmark");
  const fs::path previous = fs::current_path();
  fs::current_path(content_directory());
  reset_script_platform(player_script());
  GameState& state = game();
  state = GameState{};
  init_game(state);
  int flips = 0;
  bool running = true;
  set_flip_hook([&] {
    if (!running || work_page() == visible_page()) return;
    if (++flips < kWarmUpFrames) return;
    if (!st.KeepRunning()) {
      running = false;
      throw ScriptEnd{};
    }
  });
  try {
    play_game(state);
  } catch (const ScriptEnd&) {
  }
  set_flip_hook(nullptr);
  if (running) st.SkipWithError("the game ended before the frames were measured");
  fs::current_path(previous);
}

// The frame clears its page with a black box of the whole screen.
void BM_Clear(benchmark::State& st) {
  reset_script_platform(Script{});
  open_screen(320, 240, 32, 2, 0);
  set_pages(1, 0);
  for (auto _ : st) {
    fill_box(0, 0, 319, 239, 0);
    benchmark::ClobberMemory();
  }
}

// The memory-bound floor of a shown frame: one page cleared and one page copied out.
void BM_ClearAndCopy(benchmark::State& st) {
  reset_script_platform(Script{});
  open_screen(320, 240, 32, 2, 0);
  set_pages(1, 0);
  std::vector<uint32_t> copy(static_cast<size_t>(page_width()) * page_height());
  for (auto _ : st) {
    fill_box(0, 0, 319, 239, 0);
    std::memcpy(copy.data(), page_pixels(1), copy.size() * sizeof(uint32_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
}

void counts(benchmark::internal::Benchmark* b) {
  for (int n : {0, 250, 500, 1000}) b->Arg(n);
}

BENCHMARK(BM_PlayFrame)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Clear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearAndCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Typical)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Worst)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrowthParticles)->Apply(counts)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GrowthBullets)->Apply(counts)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalDrawOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalDrawSdl)->Unit(benchmark::kMicrosecond);

// Keeps every run's time so that the ratios are printed once all have run; with repetitions
// each benchmark's median is taken.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (!run.error_occurred && run.run_type == Run::RT_Iteration) {
        samples[run.run_name.str()].push_back(run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // In microseconds.
  std::optional<double> median(const std::string& prefix) const {
    for (const auto& [name, times] : samples) {
      if (name.rfind(prefix, 0) != 0) continue;
      if (name.size() != prefix.size() && name[prefix.size()] != '/') continue;
      std::vector<double> sorted = times;
      std::sort(sorted.begin(), sorted.end());
      const size_t n = sorted.size();
      return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, std::vector<double>> samples;
};

void print_ratio(const char* label, std::optional<double> a, std::optional<double> b,
                 const char* goal) {
  if (!a || !b || *b <= 0) return;
  std::printf("  %-44s %9.1f us / %9.1f us = %7.2f  (%s)\n", label, *a, *b, *a / *b, goal);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter r;
  benchmark::RunSpecifiedBenchmarks(&r);
  benchmark::Shutdown();
  const auto clear = r.median("BM_Clear");
  const auto clear_copy = r.median("BM_ClearAndCopy");
  const auto typical = r.median("BM_Typical");
  const auto worst = r.median("BM_Worst");
  std::printf("\nframes of play, shipped content (us a frame, and their ratios):\n");
  print_ratio("play loop / clear", r.median("BM_PlayFrame"), clear, "goal: at most 2.5");
  print_ratio("typical / clear", typical, clear, "goal: at most 2.5");
  print_ratio("typical / (clear + copy)", typical, clear_copy, "goal: at most 2");
  print_ratio("worst / clear", worst, clear, "no goal");
  print_ratio("worst / (clear + copy)", worst, clear_copy, "no goal");
  print_ratio("worst / typical", worst, typical, "goal: at most 10");
  for (const char* what : {"Particles", "Bullets"}) {
    for (int n : {0, 250, 500, 1000}) {
      const std::string name = std::string("BM_Growth") + what + "/" + std::to_string(n);
      const std::string label =
          std::string("growth, ") + what + " " + std::to_string(n) + " / typical";
      print_ratio(label.c_str(), r.median(name), typical, "no goal");
    }
  }
  const auto ours = r.median("BM_TypicalDrawOurs");
  const auto sdl = r.median("BM_TypicalDrawSdl");
  print_ratio("typical drawing, SDL2 / ours (memset clear)", sdl, ours, "goal: at least 2");
  if (typical && ours && sdl) {
    // The whole frame drawn by SDL: the same updates, SDL's drawing in place of ours.
    const double sdl_frame = *typical - *ours + *sdl;
    print_ratio("typical frame, SDL2 drawing / ours", sdl_frame, typical, "no goal");
  }
  return 0;
}
