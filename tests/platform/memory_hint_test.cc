// SPDX-License-Identifier: MIT
// prefaultMemory: a request to back pages now, which must leave every byte
// as it was and tell whether the system took it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/platform.h"
#include "platform/testing/fault_injection.h"

#ifndef _WIN32
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace kiv {
namespace {

constexpr std::size_t kBlock = 1 << 20;

void mark(std::uint8_t* block, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 97)
    block[i] = static_cast<std::uint8_t>(i * 31 + 7);
}

bool marksKept(const std::uint8_t* block, std::size_t size) {
  for (std::size_t i = 0; i < size; i += 97)
    if (block[i] != static_cast<std::uint8_t>(i * 31 + 7)) return false;
  return true;
}

// Ranges of every shape over a block in use: whole pages, neither end on a
// page, less than a page, empty, null. Whatever the answer, the bytes stay,
// the block stays writable, and a refusal says why.
TEST(MemoryHintTest, KeepsTheContentsAndTellsTheAnswer) {
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[kBlock]);
  std::uint8_t* p = block.get();
  mark(p, kBlock);
  const struct {
    void* begin;
    std::size_t size;
  } cases[] = {
      {p, kBlock},
      {p + 1, kBlock - 3},
      {p + 4097, 100},
      {p + 100, 0},
      {nullptr, 0},
      {nullptr, 4096},
      {p + kBlock / 2, kBlock / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "offset "
                 << (c.begin ? static_cast<std::uint8_t*>(c.begin) - p : -1)
                 << " size " << c.size);
    errno = 12345;
    const bool ok = sys::prefaultMemory(c.begin, c.size);
    EXPECT_EQ(errno, 12345) << "the request changed errno";
    if (ok) {
      EXPECT_EQ(sys::getLastError(), 0u);
    } else {
      EXPECT_NE(sys::getLastError(), 0u);
    }
#if defined(__linux__)
    EXPECT_TRUE(ok);
#elif defined(_WIN32)
    EXPECT_FALSE(ok);
    EXPECT_EQ(sys::getLastError(), sys::kErrorInvalidFunction);
#endif
    EXPECT_TRUE(marksKept(p, kBlock));
  }
  for (std::size_t i = 0; i < kBlock; ++i) p[i] = static_cast<std::uint8_t>(i);
  for (std::size_t i = 0; i < kBlock; i += 4093)
    EXPECT_EQ(p[i], static_cast<std::uint8_t>(i));
}

#ifndef _WIN32
// New memory straight from the system, its first half written: the pages
// of the other half are not backed until something touches them.
class NewPages {
 public:
  NewPages() {
    void* m = mmap(nullptr, kBlock, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    p_ = m == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(m);
    if (p_ != nullptr) mark(p_, kBlock / 2);
  }
  ~NewPages() {
    if (p_ != nullptr) munmap(p_, kBlock);
  }
  NewPages(const NewPages&) = delete;
  NewPages& operator=(const NewPages&) = delete;
  std::uint8_t* get() const { return p_; }
  // Whether the block's last page is backed.
  bool lastPageBacked() const {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    return mincore(p_ + kBlock - page, page, &resident) == 0 &&
           (resident & 1) != 0;
  }
  // The marks in the first half, zeros in the second.
  bool intact() const {
    if (!marksKept(p_, kBlock / 2)) return false;
    for (std::size_t i = kBlock / 2; i < kBlock; ++i)
      if (p_[i] != 0) return false;
    return true;
  }

 private:
  std::uint8_t* p_ = nullptr;
};

// The request backs the pages no one has touched, and changes no byte.
TEST(MemoryHintTest, BacksNewPagesKeepingTheirBytes) {
  NewPages block;
  ASSERT_NE(block.get(), nullptr);
  ASSERT_FALSE(block.lastPageBacked());
  const bool ok = sys::prefaultMemory(block.get(), kBlock);
#if defined(__linux__)
  EXPECT_TRUE(ok);
  EXPECT_TRUE(block.lastPageBacked());
#endif
  (void)ok;
  EXPECT_TRUE(block.intact());
}

// Both requests go through the call table: the look at the last page
// failing only leads to the request; the request failing is reported.
TEST(MemoryHintTest, ARefusedRequestIsReported) {
  sys::faults::FaultInjector injector;
  {
    NewPages block;
    ASSERT_NE(block.get(), nullptr);
    injector.arm(sys::faults::Call::memory, 1, sys::faults::Fault::ioError);
    const bool ok = sys::prefaultMemory(block.get(), kBlock);
    EXPECT_TRUE(injector.fired());
#if defined(__linux__)
    EXPECT_TRUE(ok);
    EXPECT_EQ(injector.count(sys::faults::Call::memory), 2u);
#endif
    (void)ok;
    EXPECT_TRUE(block.intact());
  }
  {
    NewPages block;
    ASSERT_NE(block.get(), nullptr);
    injector.arm(sys::faults::Call::memory, 2, sys::faults::Fault::ioError);
    EXPECT_FALSE(sys::prefaultMemory(block.get(), kBlock));
    EXPECT_TRUE(injector.fired());
    EXPECT_EQ(sys::getLastError(), sys::kErrorIoDevice);
    EXPECT_TRUE(block.intact());
  }
  // A range without a whole page asks for nothing.
  const std::uint64_t before = injector.count(sys::faults::Call::memory);
  std::uint8_t small[64] = {};
  EXPECT_TRUE(sys::prefaultMemory(small + 1, 10));
  EXPECT_EQ(injector.count(sys::faults::Call::memory), before);
}
#endif

}  // namespace
}  // namespace kiv
