// Every collision rule of the game, once a frame: bullets against the ship, the aliens, the
// barriers and the saucer, then barriers against aliens and pickups against the ship.
//
// The rules read as "every bullet against every alien and object", but the cost must follow
// what actually meets: each frame the boxes of the live aliens and of the barriers and saucers
// are worked out once and put in a coarse grid, and a bullet or barrier is tested only against
// the few boxes in the grid cells it covers. The order of everything that happens (which alien
// a bullet hits, the particles and pickups spawned, every random draw) stays that of the plain
// loops over the slots.
#include "playfield/collisions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "assets/sounds.h"
#include "assets/sprites.h"
#include "assets/stored_time.h"
#include "platform/platform.h"
#include "playfield/boxes.h"
#include "playfield/bullets.h"
#include "playfield/formation.h"
#include "playfield/objects.h"
#include "playfield/particles.h"
#include "playfield/ship.h"
#include "playfield/units.h"
#include "state/game_state.h"

namespace {

constexpr int32_t kExplosionBurst = 20;
// Pickups fall at these speeds, in pixels per second.
constexpr int32_t kWeaponPickupFall = 25;
constexpr int32_t kLifePickupFall = 100;

// A collision box in tenths of a pixel: a thing's top-left corner and its sprite's size.
struct Box {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
};

inline bool overlap(const Box& a, const Box& b) {
  return boxes_overlap(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h);
}

// Sprite sizes in tenths, looked up once a frame for every set of the catalogue.
class SpriteBoxes {
 public:
  // As sprite_width and sprite_height give them: sets beyond the catalogue's count have none.
  void build(const GameState& state) {
    state_ = &state;
    sizes_.assign(state.sprites.size(), {0, 0});
    const auto count = static_cast<size_t>(sprite_count(state));
    for (size_t s = 1; s <= count; ++s) {
      sizes_[s] = {to_tenths(static_cast<int32_t>(state.sprites[s].width)),
                   to_tenths(static_cast<int32_t>(state.sprites[s].height))};
    }
  }

  // Positions wider than 32 bits wrap as they always have.
  Box box(int64_t x, int64_t y, int32_t sprite) const {
    Box b{static_cast<int32_t>(x), static_cast<int32_t>(y), 0, 0};
    if (sprite >= 0 && static_cast<size_t>(sprite) < sizes_.size()) {
      b.w = sizes_[static_cast<size_t>(sprite)].first;
      b.h = sizes_[static_cast<size_t>(sprite)].second;
    } else {
      b.w = to_tenths(sprite_width(*state_, sprite));
      b.h = to_tenths(sprite_height(*state_, sprite));
    }
    return b;
  }

 private:
  const GameState* state_ = nullptr;
  std::vector<std::pair<int32_t, int32_t>> sizes_;
};

// Boxes of one kind of thing, entered in slot order, in a grid of at most kSide x kSide cells
// (about kCellsEach a box) over the rectangle they span. A box is listed in every cell it
// touches; one that would touch more than kMaxCellsEach cells (a huge sprite) is kept in a list
// that every query looks at.
//
// Boxes that overlap share at least one point of their closed spans [x, x + w - 1] (taken
// either way round when w is 0), so a box is always found through the cell of that point.
class BoxGrid {
 public:
  struct Entry {
    Box box;
    int32_t slot;
  };

  void clear() { entries_.clear(); }
  void add(const Box& box, int32_t slot) { entries_.push_back({box, slot}); }
  const Entry& entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }

  // `queries` is about how many boxes will be looked up: when every box against every query
  // is only a few thousand tests, plain tests of every box cost less than setting a grid up.
  void build(int64_t queries) {
    wide_.clear();
    cell_start_.clear();
    cell_items_.clear();
    if (entries_.empty()) return;
    Span all = span_of(entries_[0].box);
    for (const Entry& e : entries_) {
      const Span s = span_of(e.box);
      all = {std::min(all.x0, s.x0), std::min(all.y0, s.y0), std::max(all.x1, s.x1),
             std::max(all.y1, s.y1)};
    }
    bounds_ = all;
    // Without a grid, a query that misses the rectangle of all the boxes still tests none.
    if (static_cast<int64_t>(entries_.size()) * queries <= kPlainTests) {
      for (size_t i = 0; i < entries_.size(); ++i) wide_.push_back(static_cast<int32_t>(i));
      return;
    }
    // Square cells, a power of two on a side so that finding one takes a shift, about
    // kCellsEach of them for every box: the boxes of a frame bunch together (a formation, a
    // row of barriers, a saucer far above them), and cells as wide as they are high leave most
    // queries an empty cell or one with a single box. More would cost more to set up than they
    // save. No more than kSide cells either way.
    const int64_t width = all.x1 - all.x0 + 1;
    const int64_t height = all.y1 - all.y0 + 1;
    const double cells = static_cast<double>(
        std::min<int64_t>(kCellsEach * static_cast<int64_t>(entries_.size()), kSide * kSide));
    const int edge = cell_shift(static_cast<int64_t>(
        std::ceil(std::sqrt(static_cast<double>(width) * static_cast<double>(height) / cells))));
    shift_x_ = std::max(edge, cell_shift((width - 1) / kSide + 1));
    shift_y_ = std::max(edge, cell_shift((height - 1) / kSide + 1));
    cols_ = static_cast<int32_t>((all.x1 - all.x0) >> shift_x_) + 1;
    rows_ = static_cast<int32_t>((all.y1 - all.y0) >> shift_y_) + 1;
    // Two passes, counting then placing, so each cell's list is one run of cell_items_ in
    // slot order.
    cell_start_.assign(static_cast<size_t>(cols_) * rows_ + 1, 0);
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        for (size_t c = 1; c < cell_start_.size(); ++c) cell_start_[c] += cell_start_[c - 1];
        cell_items_.resize(static_cast<size_t>(cell_start_.back()));
        fill_.assign(cell_start_.begin(), cell_start_.end() - 1);
      }
      for (size_t i = 0; i < entries_.size(); ++i) {
        const Cells c = cells_of(span_of(entries_[i].box));
        if (static_cast<int64_t>(c.c1 - c.c0 + 1) * (c.r1 - c.r0 + 1) > kMaxCellsEach) {
          if (pass == 0) wide_.push_back(static_cast<int32_t>(i));
          continue;
        }
        for (int32_t r = c.r0; r <= c.r1; ++r) {
          for (int32_t col = c.c0; col <= c.c1; ++col) {
            const size_t cell = static_cast<size_t>(r) * cols_ + col;
            if (pass == 0) {
              ++cell_start_[cell + 1];
            } else {
              cell_items_[static_cast<size_t>(fill_[cell]++)] = static_cast<int32_t>(i);
            }
          }
        }
      }
    }
  }

  // True when `query` surely overlaps no box: it misses the rectangle of them all, or it lies
  // inside one cell and that cell is empty. Cheap enough to ask before every query, and most
  // bullets are answered by it.
  bool misses(const Box& query) const {
    if (entries_.empty()) return true;
    const Span s = span_of(query);
    if (s.x1 < bounds_.x0 || s.x0 > bounds_.x1 || s.y1 < bounds_.y0 || s.y0 > bounds_.y1) {
      return true;
    }
    if (cell_start_.empty() || !wide_.empty()) return false;
    const int64_t col = (s.x0 - bounds_.x0) >> shift_x_;
    const int64_t row = (s.y0 - bounds_.y0) >> shift_y_;
    if (col != (s.x1 - bounds_.x0) >> shift_x_ || row != (s.y1 - bounds_.y0) >> shift_y_) {
      return false;
    }
    // Inside bounds_, so inside the cells too.
    const size_t cell = static_cast<size_t>(row) * cols_ + static_cast<size_t>(col);
    return cell_start_[cell] == cell_start_[cell + 1];
  }

  // The lowest entry whose box overlaps `query` and that `take` accepts, or -1.
  template <typename Take>
  int32_t first(const Box& query, Take take) const {
    int32_t best = -1;
    visit(query, [&](int32_t i) {
      if ((best < 0 || i < best) && overlap(query, entries_[static_cast<size_t>(i)].box) &&
          take(entries_[static_cast<size_t>(i)])) {
        best = i;
      }
    });
    return best;
  }

  // Every entry whose box overlaps `query`, lowest first.
  void all(const Box& query, std::vector<int32_t>& out) const {
    out.clear();
    bool in_order = true;
    visit(query, [&](int32_t i) {
      if (!overlap(query, entries_[static_cast<size_t>(i)].box)) return;
      if (!out.empty() && out.back() >= i) in_order = false;
      out.push_back(i);
    });
    // One cell's list is in slot order already; only boxes met in several need sorting.
    if (in_order) return;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }

 private:
  static constexpr int64_t kSide = 32;
  static constexpr int64_t kCellsEach = 4;
  static constexpr int64_t kMaxCellsEach = 16;
  static constexpr int64_t kPlainTests = 2048;

  struct Span {
    int64_t x0, y0, x1, y1;
  };
  struct Cells {
    int32_t c0, r0, c1, r1;
  };

  // The smallest power of two at least `size`, as its exponent.
  static int cell_shift(int64_t size) {
    int shift = 0;
    while ((int64_t{1} << shift) < size) ++shift;
    return shift;
  }

  static Span span_of(const Box& b) {
    const int64_t x_end = static_cast<int64_t>(b.x) + b.w - 1;
    const int64_t y_end = static_cast<int64_t>(b.y) + b.h - 1;
    return {std::min<int64_t>(b.x, x_end), std::min<int64_t>(b.y, y_end),
            std::max<int64_t>(b.x, x_end), std::max<int64_t>(b.y, y_end)};
  }

  // The cells a span touches, cut to the grid; the span must meet the grid's rectangle.
  Cells cells_of(const Span& s) const {
    const auto col = [&](int64_t x) {
      return static_cast<int32_t>((std::clamp(x, bounds_.x0, bounds_.x1) - bounds_.x0) >> shift_x_);
    };
    const auto row = [&](int64_t y) {
      return static_cast<int32_t>((std::clamp(y, bounds_.y0, bounds_.y1) - bounds_.y0) >> shift_y_);
    };
    return {col(s.x0), row(s.y0), col(s.x1), row(s.y1)};
  }

  // Every box lies inside bounds_, so a query outside it meets none, not even a wide one.
  template <typename Visit>
  void visit(const Box& query, Visit visit_entry) const {
    if (entries_.empty()) return;
    const Span s = span_of(query);
    if (s.x1 < bounds_.x0 || s.x0 > bounds_.x1 || s.y1 < bounds_.y0 || s.y0 > bounds_.y1) return;
    for (const int32_t i : wide_) visit_entry(i);
    if (cell_start_.empty()) return;
    const Cells c = cells_of(s);
    for (int32_t r = c.r0; r <= c.r1; ++r) {
      for (int32_t col = c.c0; col <= c.c1; ++col) {
        const size_t cell = static_cast<size_t>(r) * cols_ + col;
        for (int32_t k = cell_start_[cell]; k < cell_start_[cell + 1]; ++k) {
          visit_entry(cell_items_[static_cast<size_t>(k)]);
        }
      }
    }
  }

  std::vector<Entry> entries_;
  std::vector<int32_t> wide_;
  std::vector<int32_t> cell_start_;
  std::vector<int32_t> cell_items_;
  std::vector<int32_t> fill_;
  Span bounds_{};
  int shift_x_ = 0;
  int shift_y_ = 0;
  int32_t cols_ = 0;
  int32_t rows_ = 0;
};

// What one frame's collisions work from. Kept between frames only so that its buffers are
// not allocated again every frame; every field is rebuilt at the start of each.
struct FrameBoxes {
  SpriteBoxes sprites;
  BoxGrid aliens;    // live aliens at the frame's start, by cell slot
  BoxGrid blockers;  // barriers and saucers at the frame's start, by object slot
  bool has_ship = false;
  Box ship;
  std::vector<int32_t> found;
};

// Nothing the collisions do moves a thing or brings one back: aliens only die, barriers and
// saucers only go (a pickup spawned into a full pool may take one's slot), so boxes taken at
// the start hold for the whole frame, and liveness is looked at again when a box is met.
void build_frame_boxes(const GameState& state, FrameBoxes& boxes) {
  boxes.sprites.build(state);
  boxes.aliens.clear();
  if (state.formation) {
    const Formation& f = *state.formation;
    for (int32_t k = 1; k <= f.count(); ++k) {
      const Alien& alien = f.cells[static_cast<size_t>(k)];
      if (alien.hp > 0) {
        const ScreenPoint at = alien_position(f, alien);
        boxes.aliens.add(boxes.sprites.box(at.x, at.y, alien.sprite), k);
      }
    }
  }
  const int64_t bullets = state.bullets ? state.bullets->count() : 0;
  const int64_t objects = state.objects ? state.objects->count() : 0;
  boxes.aliens.build(bullets + objects);
  boxes.blockers.clear();
  if (state.objects) {
    const ObjectPool& pool = *state.objects;
    for (int32_t i = 1; i <= pool.count(); ++i) {
      const FieldObject& o = pool.slots[static_cast<size_t>(i)];
      if (o.kind == ObjectKind::kBarrier || o.kind == ObjectKind::kSaucer) {
        boxes.blockers.add(boxes.sprites.box(o.x, o.y, o.sprite), i);
      }
    }
  }
  boxes.blockers.build(bullets);
  boxes.has_ship = state.ship != nullptr;
  if (state.ship) boxes.ship = boxes.sprites.box(state.ship->x, state.ship->y, state.ship->sprite);
}

// Shields and hit points come down by amounts from the data files; saturate rather than wrap.
int32_t lowered(int32_t value, int64_t by) {
  const int64_t result = value - by;
  if (result < INT32_MIN) return INT32_MIN;
  if (result > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(result);
}

void explode_alien(GameState& state, const Formation& f, const Alien& alien) {
  play_sound(kSoundAlienDestroyed);
  const ScreenPoint at = alien_position(f, alien);
  spawn_particles(state, kExplosionBurst, to_pixel(at.x), to_pixel(at.y), kExplosionSet);
}

void hit_ship(GameState& state, const FrameBoxes& boxes, const Box& shot, Bullet& bullet) {
  if (!overlap(shot, boxes.ship)) return;
  Ship& ship = *state.ship;
  ship.shield = lowered(ship.shield, bullet.damage);
  // A fatal hit shows no flash: the ship's next step takes the life.
  if (ship.shield > 0) {
    ship.hit_time = stored_clock();
    play_sound(kSoundShipHit);
  }
  bullet.damage = 0;
}

// Only the first live alien a bullet overlaps, in slot order, is hit: the bullet is spent on it.
void hit_aliens(GameState& state, const FrameBoxes& boxes, const Box& shot, Bullet& bullet) {
  Formation& f = *state.formation;
  const int32_t found = boxes.aliens.first(
      shot, [&](const BoxGrid::Entry& e) { return f.cells[static_cast<size_t>(e.slot)].hp > 0; });
  if (found < 0) return;
  Alien& alien = f.cells[static_cast<size_t>(boxes.aliens.entry(found).slot)];
  alien.hp = lowered(alien.hp, bullet.damage);
  bullet.damage = 0;
  if (alien.hp >= 1) {
    play_sound(kSoundAlienHit);
    return;
  }
  explode_alien(state, f, alien);
  // No draw at all unless the pickup would be an upgrade.
  if (state.ship && state.ship->weapon < alien.drop_weapon) {
    if (std::floor(random_unit() * 10) == 1) {
      const ScreenPoint at = alien_position(f, alien);
      spawn_object(state, to_pixel(at.x), to_pixel(at.y), 0, kWeaponPickupFall,
                   ObjectKind::kWeaponPickup, alien.drop_weapon, alien.pickup_sprite);
    }
  }
}

// Barriers and saucers stop every bullet, even one just spent on the ship or an alien.
void hit_objects(GameState& state, FrameBoxes& boxes, const Box& shot, Bullet& bullet) {
  boxes.blockers.all(shot, boxes.found);
  for (const int32_t index : boxes.found) {
    const int32_t i = boxes.blockers.entry(index).slot;
    // Spawning a pickup may move the pool, so objects are looked up by slot each time.
    const FieldObject& o = state.objects->slots[static_cast<size_t>(i)];
    if (o.kind != ObjectKind::kBarrier && o.kind != ObjectKind::kSaucer) continue;
    if (o.kind == ObjectKind::kSaucer) {
      const int32_t x = to_pixel(o.x);
      const int32_t y = to_pixel(o.y);
      spawn_object(state, x, y, 0, kLifePickupFall, ObjectKind::kLifePickup, 1, kLifePickupSet);
      // In a full pool the pickup may have taken the saucer's own slot, and it must not
      // vanish with the saucer.
      FieldObject& saucer = state.objects->slots[static_cast<size_t>(i)];
      if (saucer.kind == ObjectKind::kSaucer) saucer.kind = ObjectKind::kFree;
      play_sound(kSoundSaucerDestroyed);
    } else {
      play_sound(kSoundBarrierHit);
    }
    bullet.damage = 0;
  }
}

void resolve_bullets(GameState& state, FrameBoxes& boxes) {
  if (!state.bullets) return;
  const int32_t count = state.bullets->count();
  for (int32_t b = 1; b <= count; ++b) {
    Bullet& bullet = state.bullets->slots[static_cast<size_t>(b)];
    if (bullet.damage <= 0) continue;
    const Box shot = boxes.sprites.box(bullet.x, bullet.y, bullet.sprite);
    if (bullet.owner == kAlienOwner) {
      if (state.ship) hit_ship(state, boxes, shot, bullet);
    } else if (bullet.owner == kShipOwner) {
      if (state.formation && !boxes.aliens.misses(shot)) hit_aliens(state, boxes, shot, bullet);
    }
    if (state.objects && !boxes.blockers.misses(shot)) hit_objects(state, boxes, shot, bullet);
  }
}

// A barrier goes on through the remaining aliens even once it has crumbled.
void crush_aliens(GameState& state, FrameBoxes& boxes, int32_t i) {
  Formation& f = *state.formation;
  FieldObject& barrier = state.objects->slots[static_cast<size_t>(i)];
  boxes.aliens.all(boxes.sprites.box(barrier.x, barrier.y, barrier.sprite), boxes.found);
  for (const int32_t index : boxes.found) {
    Alien& alien = f.cells[static_cast<size_t>(boxes.aliens.entry(index).slot)];
    if (alien.hp <= 0) continue;
    barrier.value = lowered(barrier.value, alien.hp);
    if (barrier.value <= 0 && barrier.kind != ObjectKind::kFree) {
      barrier.kind = ObjectKind::kFree;
      play_sound(kSoundBarrierDestroyed);
    }
    alien.hp = 0;
    explode_alien(state, f, alien);
  }
}

void collect_pickup(GameState& state, const FrameBoxes& boxes, FieldObject& o) {
  if (!overlap(boxes.sprites.box(o.x, o.y, o.sprite), boxes.ship)) return;
  Ship& ship = *state.ship;
  if (o.kind == ObjectKind::kLifePickup) {
    play_sound(kSoundLifePickup);
    ship.lives = lowered(ship.lives, -static_cast<int64_t>(o.value));
  } else if (o.kind == ObjectKind::kWeaponPickup) {
    play_sound(kSoundWeaponPickup);
    ship.weapon = o.value;  // even a lower weapon is taken
  }
  o.kind = ObjectKind::kFree;
}

void resolve_objects(GameState& state, FrameBoxes& boxes) {
  if (!state.objects) return;
  const int32_t count = state.objects->count();
  for (int32_t i = 1; i <= count; ++i) {
    const ObjectKind kind = state.objects->slots[static_cast<size_t>(i)].kind;
    if (kind == ObjectKind::kBarrier) {
      if (state.formation) crush_aliens(state, boxes, i);
    } else if (kind != ObjectKind::kFree) {
      if (state.ship) collect_pickup(state, boxes, state.objects->slots[static_cast<size_t>(i)]);
    }
  }
}

}  // namespace

void resolve_collisions(GameState& state) {
  static FrameBoxes boxes;
  build_frame_boxes(state, boxes);
  resolve_bullets(state, boxes);
  resolve_objects(state, boxes);
}
