// SPDX-License-Identifier: MIT
// The native test runs fill fresh and freed heap memory (KivTesting.cmake):
// a test that reads bytes nobody wrote must meet something other than the
// zeros of a new page. This test fails when that environment is lost (a
// test runner or a stage that drops it), since the guard then silently
// goes away for every other test.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool allZero(const unsigned char* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

TEST(HeapFillTest, FreshMemoryIsNotZero) {
#if !defined(__GLIBC__)
  GTEST_SKIP() << "the fill is glibc's";
#else
  // Sizes from a small bin to one served by its own mapping, whose pages
  // the kernel hands out zeroed.
  for (const std::size_t size :
       {std::size_t{24}, std::size_t{4000}, std::size_t{1} << 20}) {
    SCOPED_TRACE(size);
    void* block = std::malloc(size);
    ASSERT_NE(block, nullptr);
    // Copied out before being looked at: the bytes are the allocator's.
    std::vector<unsigned char> fresh(size);
    std::memcpy(fresh.data(), block, size);
    std::free(block);
    const std::size_t checked = size < 4096 ? size : 4096;
    EXPECT_FALSE(allZero(fresh.data() + 16, checked - 16))
        << "fresh heap memory is zero: run the tests through ctest, which "
           "sets MALLOC_PERTURB_";
  }
#endif
}

}  // namespace
