// Field objects: the lowest free slot is reused, a full pool of 100 gives up its last slot,
// each object steps on its own clock, and only the sides of the screen retire an object.
#include <gtest/gtest.h>

#include "playfield/objects.h"
#include "playfield_test_support.h"

namespace {

using namespace playfield_test;

// Runs spawn, update, clock flip and draw against a real pool built anew for each test on the
// shared playfield fixture. Tests reach into the slots directly to free an object or set its
// clock, then place the next clock reading before they update. Slots count from 1, and spawning
// takes pixels while the slots hold tenths of a pixel.
class Objects : public Playfield {
 protected:
  void SetUp() override {
    Playfield::SetUp();
    create_objects(state);
  }
  ObjectPool& pool() { return *state.objects; }
};

TEST_F(Objects, SpawnReusesTheLowestFreeSlot) {
  for (int i = 0; i < 4; ++i) spawn_object(state, i, 0, 0, 0, ObjectKind::kBarrier, 2, kBarrierSet);
  // Setting the kind to kFree is all it takes to release a slot; the other fields keep their old
  // values.
  pool().slots[4].kind = ObjectKind::kFree;
  spawn_object(state, 10, 20, 1, 2, ObjectKind::kWeaponPickup, 3, 23);
  ASSERT_EQ(pool().count(), 4);
  const FieldObject& o = pool().slots[4];
  EXPECT_EQ(o.x, 100);
  EXPECT_EQ(o.y, 200);
  EXPECT_EQ(o.vx, 10);
  EXPECT_EQ(o.vy, 20);
  EXPECT_EQ(o.kind, ObjectKind::kWeaponPickup);
  EXPECT_EQ(o.value, 3);
  EXPECT_EQ(o.sprite, 23);
  pool().slots[2].kind = ObjectKind::kFree;
  pool().slots[3].kind = ObjectKind::kFree;
  spawn_object(state, 0, 0, 0, 0, ObjectKind::kSaucer, 1, kSaucerSet);
  EXPECT_EQ(pool().slots[2].kind, ObjectKind::kSaucer);
  EXPECT_EQ(pool().slots[3].kind, ObjectKind::kFree);
}

TEST_F(Objects, FullPoolGivesUpItsLastSlot) {
  for (int i = 0; i < kMaxObjects; ++i)
    spawn_object(state, i, 0, 0, 0, ObjectKind::kBarrier, 2, kBarrierSet);
  ASSERT_EQ(pool().count(), kMaxObjects);
  spawn_object(state, 7, 7, 0, 100, ObjectKind::kLifePickup, 1, kLifePickupSet);
  EXPECT_EQ(pool().count(), kMaxObjects);
  EXPECT_EQ(pool().slots[kMaxObjects].kind, ObjectKind::kLifePickup);
  EXPECT_EQ(pool().slots[kMaxObjects - 1].kind, ObjectKind::kBarrier);
}

TEST_F(Objects, EachObjectStepsOnItsOwnClock) {
  spawn_object(state, 10, 10, 0, 100, ObjectKind::kLifePickup, 1, kLifePickupSet);
  // This reference points into the pool's vector, so nothing may be spawned while it is in use:
  // growth could move the slots.
  FieldObject& o = pool().slots[1];
  o.step_time = 0.25f;
  next_read_at(0.25 + 0.049);
  update_objects(state);
  EXPECT_EQ(o.y, 100);
  EXPECT_EQ(o.step_time, 0.25f);
  // At 0.05 s the gate opens: 100 px/s is 1000 tenths per second, so y goes from 100 to 150.
  next_read_at(0.25 + 0.05);
  update_objects(state);
  EXPECT_EQ(o.y, 150);
  // A missed pickup falls on below the screen and keeps its slot.
  o.step_time = static_cast<float>(read_clock());
  next_read_at(o.step_time + 60.0);
  update_objects(state);
  EXPECT_EQ(o.kind, ObjectKind::kLifePickup);
  EXPECT_GT(o.y, 2400 * 2);
}

TEST_F(Objects, OnlyTheSidesRetireAnObject) {
  struct Case {
    int32_t x;
    bool stays;
  };
  // The saucer is 16 px wide.
  const Case cases[] = {{3200, true}, {3201, false}, {-160, true}, {-161, false}};
  for (const Case& c : cases) {
    // Slot 0 is a placeholder, and rebuilding both slots keeps an object retired by one case out
    // of the next.
    pool().slots.assign(2, FieldObject{});
    // With no speed, x is judged exactly as placed: 3200 is the 320 px width, and -160 is the
    // saucer's own width to the left.
    pool().slots[1] = FieldObject{c.x, 0, 0, 0, ObjectKind::kSaucer, kSaucerSet, 1, 0.25f};
    next_read_at(read_clock() + 0.1);
    update_objects(state);
    EXPECT_EQ(pool().slots[1].kind != ObjectKind::kFree, c.stays) << "x " << c.x;
  }
}

TEST_F(Objects, FlipShiftsEveryClockByThePause) {
  spawn_object(state, 0, 0, 0, 100, ObjectKind::kLifePickup, 1, kLifePickupSet);
  spawn_object(state, 0, 0, 0, 100, ObjectKind::kLifePickup, 1, kLifePickupSet);
  pool().slots[2].kind = ObjectKind::kFree;
  pool().slots[1].step_time = 1.0f;
  pool().slots[2].step_time = 1.0f;
  next_read_at(1.02);
  flip_object_clocks(state);
  next_read_at(11.02);
  flip_object_clocks(state);
  // The 10 s between the two flips are added to 1.0, and the free slot 2 is shifted as well.
  EXPECT_NEAR(pool().slots[1].step_time, 11.0f, 1e-4);
  EXPECT_NEAR(pool().slots[2].step_time, 11.0f, 1e-4);
}

TEST_F(Objects, DrawsObjectsInUse) {
  spawn_object(state, 20, 30, 0, 0, ObjectKind::kBarrier, 2, kBarrierSet);
  spawn_object(state, 60, 30, 0, 0, ObjectKind::kBarrier, 2, kBarrierSet);
  pool().slots[2].kind = ObjectKind::kFree;
  clear_page();
  draw_objects(state);
  EXPECT_EQ(pixel_at(20, 30), 0x040000u);
  // The first barrier is 24 px wide and ends at x 43, so it cannot colour this pixel.
  EXPECT_EQ(pixel_at(60, 30), 0u);
}

}  // namespace
