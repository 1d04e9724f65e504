// Setting the collision grid up for a frame's boxes: how big its cells are and which boxes each
// lists, in slot order. Done twice a frame, so it lives here; the lookups, done for every bullet,
// stay inline in the header.
#include "playfield/box_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

int BoxGrid::cell_shift(int64_t size) {
  int shift = 0;
  while ((int64_t{1} << shift) < size) ++shift;
  return shift;
}

void BoxGrid::build(int64_t queries) {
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
