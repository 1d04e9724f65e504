// The slots of a playfield pool: one array whose slot 0 is a header, never an item, with the
// items in slots 1 to count(). The particle, bullet and field object pools also share how a new
// item takes a slot: the lowest free slot first, else a new one at the end, and at the cap the
// highest slots, whose items give way.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

template <typename Item>
struct SlotPool {
  std::vector<Item> slots = std::vector<Item>(1);

  int32_t count() const { return static_cast<int32_t>(slots.size()) - 1; }
  // Slots 1 to count() as they are now. Growing reallocates the array and leaves this view
  // dangling, so a loop that may add items goes by slot number instead.
  std::span<Item> items() { return std::span<Item>(slots).subspan(1); }
  std::span<const Item> items() const { return std::span<const Item>(slots).subspan(1); }
};

// Hands n slots (at most cap, which is at least 1) to fill, one at a time in slot order.
// Growing reallocates the array, so fill must not keep what it is handed beyond its call.
template <typename Item, typename IsFree, typename Fill>
void claim_slots(SlotPool<Item>& pool, int32_t n, int32_t cap, IsFree is_free, Fill fill) {
  size_t left = static_cast<size_t>(std::clamp(n, 0, cap));
  // A pool without even its header slot claims as an empty one.
  const size_t count = pool.slots.empty() ? 0 : pool.slots.size() - 1;
  for (size_t slot = 1; slot <= count && left > 0; ++slot) {
    if (is_free(pool.slots[slot])) {
      fill(pool.slots[slot]);
      --left;
    }
  }
  if (left == 0) return;
  // At the cap the growth is cut short and the rest take over the highest slots instead.
  const size_t grown = std::min(count + left, static_cast<size_t>(cap));
  pool.slots.resize(grown + 1);
  for (size_t slot = grown - left + 1; slot <= grown; ++slot) fill(pool.slots[slot]);
}

// One slot, by the same rule: in a full pool that is the last slot. The reference lasts until
// the pool next grows.
template <typename Item, typename IsFree>
Item& claim_slot(SlotPool<Item>& pool, int32_t cap, IsFree is_free) {
  Item* claimed = nullptr;
  claim_slots(pool, 1, cap, is_free, [&claimed](Item& item) { claimed = &item; });
  return *claimed;
}
