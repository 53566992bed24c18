/*
 * Checks which keys a cache with a capacity and a slack keeps, and when it cuts back.
 */
#include "common/lrucache.h"

#include <gtest/gtest.h>

#include <string>

namespace lru11 {
namespace {

TEST(LruCache, GrowsByItsSlackAndThenKeepsTheMostRecentlyUsed) {
  // Six entries stay within 4 + 3. The seventh reaches that sum and cuts the cache to 4.
  Cache<int, std::string> cache(4, 3);
  for (int key = 1; key <= 6; ++key) cache.insert(key, "old");
  std::string value;
  EXPECT_EQ(cache.get(1), "old");
  EXPECT_TRUE(cache.lookup(2, value));
  cache.insert(3, "new");
  // Unlike get, lookup and insert, contains does not refresh a key: 4 and 6 are still dropped.
  EXPECT_TRUE(cache.contains(6));
  EXPECT_TRUE(cache.contains(4));

  cache.insert(7, "cuts");
  for (const int key : {1, 2, 3, 7}) EXPECT_TRUE(cache.contains(key)) << key;
  for (const int key : {4, 5, 6}) EXPECT_FALSE(cache.lookup(key, value)) << key;
  // A lookup that fails leaves the output as the earlier hit on key 2 set it.
  EXPECT_EQ(value, "old");
  EXPECT_EQ(cache.get(3), "new");
  EXPECT_THROW(cache.get(4), KeyNotFound);
}

TEST(LruCache, KeepsEverythingWithoutACapacity) {
  Cache<int, int> cache(0, 1);
  for (int key = 0; key < 100; ++key) cache.insert(key, key);
  EXPECT_TRUE(cache.contains(0));
}

}  // namespace
}  // namespace lru11
