// The grid the collisions look boxes up in, so that their cost follows what actually meets
// rather than every bullet times every alien: boxes of one kind of thing go in once a frame, and
// a query tests only the few boxes in the cells it covers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "playfield/boxes.h"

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
  void build(int64_t queries);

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
      if ((best < 0 || i < best) && boxes_overlap(query, entries_[static_cast<size_t>(i)].box) &&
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
    visit(
        query, [&](int32_t i) __attribute__((always_inline)) {
          if (!boxes_overlap(query, entries_[static_cast<size_t>(i)].box)) return;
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
  static int cell_shift(int64_t size);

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
  // Forced inline, as is each step handed to it: GCC otherwise keeps the walk, or its step, a
  // call of its own per box met now that the grid is shared by name, and the worst frame took
  // a few per cent longer than with the grid private to the collisions' file.
  template <typename Visit>
  [[gnu::always_inline]] void visit(const Box& query, Visit visit_entry) const {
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
