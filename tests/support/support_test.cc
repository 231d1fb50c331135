// SPDX-License-Identifier: MIT
// The test support itself: what the other suites rely on when they count
// allocations, fold case and use a temporary directory.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "support/counting_new.h"
#include "support/kiv_text.h"
#include "support/temp_dir.h"

namespace kiv::test {
namespace {

// The operators are called as functions: a compiler may leave out the
// allocation of a new-expression whose block it can do without.
TEST(CountingNew, CountsRequestedBytesUntilFreed) {
  ASSERT_TRUE(allocationCountingWorks());
  resetAllocationStats();
  char* block = static_cast<char*>(::operator new[](100));
  AllocationStats stats = allocationStats();
  EXPECT_EQ(stats.count, 1u);
  EXPECT_EQ(stats.liveBytes, 100);
  EXPECT_EQ(stats.largest, 100u);
  block[99] = 'x';  // the whole request is usable
  ::operator delete[](block);
  stats = allocationStats();
  EXPECT_EQ(stats.liveBytes, 0);
  EXPECT_EQ(stats.peakLiveBytes, 100);
}

TEST(CountingNew, FailsTheKthAllocationOnly) {
  failAllocationAt(2);
  void* first = ::operator new(8);
  EXPECT_FALSE(injectedFailureHappened());
  EXPECT_THROW(static_cast<void>(::operator new(8)), std::bad_alloc);
  EXPECT_TRUE(injectedFailureHappened());
  void* third = ::operator new(8);  // later ones succeed again
  ::operator delete(first);
  ::operator delete(third);

  failAllocationAt(1);
  EXPECT_EQ(::operator new(8, std::nothrow), nullptr);
  failAllocationAt(0);
  EXPECT_TRUE(injectedFailureHappened());  // disarming keeps the answer
}

TEST(CountingNew, OverAlignedBlocksAreAlignedAndCounted) {
  const std::size_t alignments[] = {64, 256, 4096};
  for (std::size_t align : alignments) {
    SCOPED_TRACE(align);
    resetAllocationStats();
    void* p = ::operator new (300, std::align_val_t{align});
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % align, 0u);
    EXPECT_EQ(allocationStats().liveBytes, 300);
    static_cast<unsigned char*>(p)[299] = 1;
    ::operator delete (p, std::align_val_t{align});
    EXPECT_EQ(allocationStats().liveBytes, 0);
  }
}

TEST(CountingNew, AHugeRequestFailsWithoutWrapping) {
  // Out of the compiler's sight, which would otherwise warn at the call.
  volatile std::size_t huge = SIZE_MAX - 8;
  resetAllocationStats();
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(allocationStats().liveBytes, 0);
  EXPECT_EQ(allocationStats().largest, 0u);  // only granted blocks count
}

TEST(KivText, AsciiLoweredTouchesOnlyCapitals) {
  EXPECT_EQ(asciiLowered(std::string("De-CH_\xc3\x96z@[`")),
            "de-ch_\xc3\x96z@[`");
}

TEST(TempDir, HoldsFilesAndGoesWithEverythingInIt) {
  std::filesystem::path where;
  {
    TempDir dir("support");
    where = dir.path();
    ASSERT_TRUE(std::filesystem::is_directory(where));
    dir.writeFile("b.bin", Bytes{0, 1, 255});
    dir.writeFile("a.txt", std::string("text"));
    dir.makeDirectory("sub/deeper");
    EXPECT_EQ(readFileBytes(where / "b.bin"), (Bytes{0, 1, 255}));
    EXPECT_EQ(dir.readFile("a.txt"), "text");
    EXPECT_EQ(entryNames(where),
              (std::vector<std::string>{"a.txt", "b.bin", "sub"}));
    EXPECT_EQ(dir.wide(u"a.txt"), where.generic_u16string() + u"/a.txt");
    EXPECT_EQ(dir.readFile("missing"), "");
    EXPECT_THROW(dir.writeFile("no/such/dir/file", std::string("x")),
                 std::runtime_error);
  }
  EXPECT_FALSE(std::filesystem::exists(where));
}

TEST(TempDir, TwoAreNeverTheSame) {
  TempDir a("same"), b("same");
  EXPECT_NE(a.path(), b.path());
}

}  // namespace
}  // namespace kiv::test
