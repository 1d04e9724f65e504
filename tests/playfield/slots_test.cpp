// The slot rule every adding pool goes through, on a bare pool: which slots a claim is handed,
// in which order (each hand-over is a pool's random draws, so the order is the draw order), and
// how far the pool grows.
#include "playfield/slots.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Item {
  bool live = false;
};

// '#' a live item, '.' a free slot, from slot 1 on.
SlotPool<Item> pool_of(const std::string& slots) {
  SlotPool<Item> pool;
  for (char c : slots) pool.slots.push_back(Item{c == '#'});
  return pool;
}

struct ClaimCase {
  const char* name;
  std::string slots;
  int32_t n;
  int32_t cap;
  std::vector<int32_t> handed;
  int32_t count;
};

const ClaimCase kClaims[] = {
    {"empty pool grows from slot 1", "", 3, 10, {1, 2, 3}, 3},
    {"free slots lowest first, then growth", "#.#.#", 4, 10, {2, 4, 6, 7}, 7},
    {"fewer claims than free slots leave the rest", "..#..", 2, 10, {1, 2}, 5},
    {"full pool below the cap grows by the claims", "###", 2, 10, {4, 5}, 5},
    {"growth stops at the cap; the rest take over the highest slots",
     "########",
     4,
     10,
     {7, 8, 9, 10},
     10},
    {"at the cap, claims beyond the free slots take over the highest, even just handed ones",
     "#.#..",
     5,
     5,
     {2, 4, 5, 4, 5},
     5},
    {"no more claims than the cap", "", 12, 4, {1, 2, 3, 4}, 4},
    {"a negative claim hands nothing", "#.", -3, 10, {}, 2},
};

// Named in test listings by the description, the same on every run (its bytes hold addresses).
void PrintTo(const ClaimCase& c, std::ostream* out) {
  *out << c.name;
}

std::string claim_case_name(const ::testing::TestParamInfo<ClaimCase>& info) {
  std::string name;
  for (const char c : std::string(info.param.name)) {
    if (std::isalnum(static_cast<unsigned char>(c))) name.push_back(c);
  }
  return name;
}

class Claims : public ::testing::TestWithParam<ClaimCase> {};

TEST_P(Claims, HandSlotsInOrderAndGrowToTheCap) {
  const ClaimCase& c = GetParam();
  SCOPED_TRACE(c.name);
  SlotPool<Item> pool = pool_of(c.slots);
  std::vector<int32_t> handed;
  claim_slots(
      pool, c.n, c.cap, [](const Item& it) { return !it.live; },
      [&](Item& it) {
        handed.push_back(static_cast<int32_t>(&it - pool.slots.data()));
        it.live = true;
      });
  EXPECT_EQ(handed, c.handed);
  EXPECT_EQ(pool.count(), c.count);
  EXPECT_EQ(pool.items().size(), static_cast<size_t>(c.count));
}

INSTANTIATE_TEST_SUITE_P(SlotPool, Claims, ::testing::ValuesIn(kClaims), claim_case_name);

// The single claim, as a shot or a spawn makes it: the lowest free slot, else a new one, and in
// a full pool the last slot.
TEST(SlotPool, SingleClaimTakesLowestFreeThenNewThenTheLast) {
  SlotPool<Item> pool = pool_of("#.#");
  auto is_free = [](const Item& it) { return !it.live; };
  Item& first = claim_slot(pool, 4, is_free);
  EXPECT_EQ(&first, &pool.slots[2]);
  first.live = true;
  claim_slot(pool, 4, is_free).live = true;
  EXPECT_EQ(pool.count(), 4);
  Item& last = claim_slot(pool, 4, is_free);
  EXPECT_EQ(pool.count(), 4);
  EXPECT_EQ(&last, &pool.slots[4]);
}

}  // namespace
