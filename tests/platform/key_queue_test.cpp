// What the key queue keeps when it overflows: the newest keys, and always the close request,
// which the title menu may only reach long after it was made.
#include "platform/input/key_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

const std::string kClose(kCloseRequest);

std::string key_named(int i) {
  return std::string(1, static_cast<char>('A' + i % 26));
}

std::vector<std::string> drain(KeyQueue& queue) {
  std::vector<std::string> entries;
  for (std::string entry = queue.pop(); !entry.empty(); entry = queue.pop())
    entries.push_back(entry);
  return entries;
}

TEST(KeyQueue, KeepsTheFifteenNewestInOrder) {
  KeyQueue queue;
  EXPECT_EQ(queue.pop(), "");
  for (int i = 0; i < 20; ++i) queue.push(key_named(i));
  EXPECT_EQ(queue.size(), KeyQueue::kLength);
  std::vector<std::string> expected;
  for (int i = 5; i < 20; ++i) expected.push_back(key_named(i));
  EXPECT_EQ(drain(queue), expected);
  EXPECT_EQ(queue.pop(), "");
}

// Keys typed before and after the close request: however many, the request stays where it
// was among the newest keys kept around it.
TEST(KeyQueue, TheCloseRequestIsNeverPushedOut) {
  struct Case {
    int before;
    int after;
  };
  for (const Case c : {Case{0, 14}, Case{0, 15}, Case{0, 30}, Case{3, 20}, Case{14, 0}, Case{20, 1},
                       Case{16, 16}}) {
    SCOPED_TRACE(testing::Message() << c.before << " before, " << c.after << " after");
    std::vector<std::string> typed;  // in order, the close request among the keys
    for (int i = 0; i < c.before + c.after; ++i) {
      if (i == c.before) typed.push_back(kClose);
      typed.push_back(key_named(i));
    }
    if (c.after == 0) typed.push_back(kClose);
    KeyQueue queue;
    for (const std::string& entry : typed) queue.push(entry);

    // The close request and the 14 newest keys beside it, in the order they came.
    const int keys = c.before + c.after;
    const int first_kept = std::max(0, keys - static_cast<int>(KeyQueue::kLength - 1));
    std::vector<std::string> expected;
    int key = 0;
    for (const std::string& entry : typed) {
      if (entry == kClose) {
        expected.push_back(kClose);
      } else if (key++ >= first_kept) {
        expected.push_back(entry);
      }
    }
    EXPECT_EQ(drain(queue), expected);
  }
}

TEST(KeyQueue, ACloseRequestWhileOneWaitsAddsNothing) {
  KeyQueue queue;
  queue.push("a");
  queue.push(kClose);
  queue.push("b");
  queue.push(kClose);
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(drain(queue), (std::vector<std::string>{"a", kClose, "b"}));

  // Once taken, a new request is a new request.
  queue.push(kClose);
  EXPECT_EQ(queue.pop(), kClose);
  queue.push(kClose);
  EXPECT_EQ(queue.pop(), kClose);
  EXPECT_EQ(queue.pop(), "");
}

TEST(KeyQueue, ACloseRequestIntoAFullQueuePushesOutTheOldestKey) {
  KeyQueue queue;
  for (int i = 0; i < 15; ++i) queue.push(key_named(i));
  queue.push(kClose);
  const std::vector<std::string> entries = drain(queue);
  ASSERT_EQ(entries.size(), KeyQueue::kLength);
  EXPECT_EQ(entries.front(), key_named(1));
  EXPECT_EQ(entries.back(), kClose);
}

}  // namespace
