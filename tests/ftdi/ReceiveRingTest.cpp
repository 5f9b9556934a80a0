/*
 * Checks ReceiveRing with runs of consecutive byte values, so a byte lost, repeated or out of
 * order breaks the run; each test builds its own ring of a few slots, which makes wrapping and
 * overflow quick to reach.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "ftdi/ReceiveRing.h"

namespace orvexa::ftdi {
namespace {

std::vector<std::uint8_t> Counting(std::uint8_t first, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  std::iota(bytes.begin(), bytes.end(), first);
  return bytes;
}

std::vector<std::uint8_t> TakeAll(ReceiveRing& ring) {
  // Asks for four bytes more than the ring reports, so a Take that hands out too many would show
  // in the result.
  std::vector<std::uint8_t> taken(ring.Size() + 4);
  taken.resize(ring.Take(taken.data(), taken.size()));
  return taken;
}

TEST(ReceiveRing, KeepsTheOrderAcrossTheEndOfItsStorage) {
  ReceiveRing ring(8);
  const auto first = Counting(1, 6);
  ring.Append(first.data(), first.size());
  std::uint8_t taken[4];
  ASSERT_EQ(ring.Take(taken, 4), 4u);
  EXPECT_EQ(std::vector<std::uint8_t>(taken, taken + 4), Counting(1, 4));

  // Six more wrap round the end of the storage.
  const auto second = Counting(7, 6);
  // Two of the first six bytes are still stored, so these six fill the eight slots exactly.
  EXPECT_EQ(ring.Append(second.data(), second.size()), 6u);
  EXPECT_EQ(ring.Size(), 8u);
  EXPECT_EQ(TakeAll(ring), Counting(5, 8));
  EXPECT_EQ(ring.Size(), 0u);
}

TEST(ReceiveRing, AFullRingDropsTheNewBytesAndCountsThem) {
  ReceiveRing ring(4);
  const auto bytes = Counting(1, 6);
  EXPECT_EQ(ring.Append(bytes.data(), bytes.size()), 4u);
  EXPECT_EQ(ring.Append(bytes.data(), 1), 0u);
  // Two of the six found no room, and the single byte after them makes three.
  EXPECT_EQ(ring.Dropped(), 3u);
  EXPECT_EQ(TakeAll(ring), Counting(1, 4));
}

TEST(ReceiveRing, ClearEmptiesItAndItFillsAgainFromTheStart) {
  ReceiveRing ring(4);
  const auto bytes = Counting(1, 3);
  ring.Append(bytes.data(), bytes.size());
  ring.Clear();
  EXPECT_EQ(ring.Size(), 0u);
  std::uint8_t none[1];
  EXPECT_EQ(ring.Take(none, 1), 0u);
  ring.Append(bytes.data(), bytes.size());
  EXPECT_EQ(TakeAll(ring), bytes);
}

}  // namespace
}  // namespace orvexa::ftdi
