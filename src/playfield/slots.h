// How the bullet and field object pools take a slot for a new item: the lowest free slot,
// else a new one at the end, else, at the cap, the last slot, whose item gives way.
#pragma once

#include <cstdint>
#include <vector>

template <typename Item, typename IsFree>
Item& claim_slot(std::vector<Item>& slots, int32_t cap, IsFree is_free) {
  // Slot 0 is the pool's header slot, never an item.
  const int32_t count = static_cast<int32_t>(slots.size()) - 1;
  for (int32_t slot = 1; slot <= count; ++slot) {
    if (is_free(slots[slot])) return slots[slot];
  }
  if (count < cap) slots.emplace_back();
  return slots.back();
}
