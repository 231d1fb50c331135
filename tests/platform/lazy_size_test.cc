// SPDX-License-Identifier: MIT
// The size of a file opened for reading only, as the catalog scan and the
// load open it: right for every length around the first read-ahead window,
// asked of the system only when a read has not told it, and a failed
// question neither leaks the handle nor leaves a wrong answer behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/testing/fault_injection.h"
#include "support/temp_dir.h"

namespace kiv::sys {
namespace {

using faults::Call;
using faults::Fault;
using faults::FaultInjector;
using kiv::test::TempDir;

// The first read-ahead window of a read-only handle (posix_file.cc).
constexpr std::size_t kWindow = 896;

Handle openForReading(const WString& path) {
  return createFileW(path.c_str(), kGenericRead, kFileShareRead, nullptr,
                     kOpenExisting, kFileAttributeNormal, 0);
}

// The size through getFileSize, -1 on failure.
std::int64_t sizeOf(Handle h) {
  std::uint32_t high = 0;
  setLastError(0);
  const std::uint32_t low = getFileSize(h, &high);
  if (low == kInvalidFileSize && getLastError() != 0) return -1;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(high) << 32 |
                                   low);
}

// The end through setFilePointer(kFileEnd), -1 on failure.
std::int64_t endOf(Handle h) {
  std::int32_t high = 0;
  setLastError(0);
  const std::uint32_t low = setFilePointer(h, 0, &high, kFileEnd);
  if (low == kInvalidSetFilePointer && getLastError() != 0) return -1;
  return static_cast<std::int64_t>(
      static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32 | low);
}

bool seekTo(Handle h, std::int64_t at) {
  std::int32_t high = static_cast<std::int32_t>(at >> 32);
  setLastError(0);
  const std::uint32_t low = setFilePointer(
      h, static_cast<std::int32_t>(at & 0xFFFFFFFF), &high, kFileBegin);
  return !(low == kInvalidSetFilePointer && getLastError() != 0);
}

// Everything from `at` to the end, read in pieces of `piece` bytes.
std::string readRest(Handle h, std::int64_t at, std::uint32_t piece) {
  EXPECT_TRUE(seekTo(h, at));
  std::string out;
  std::string buffer(piece, '\0');
  for (;;) {
    std::uint32_t done = 0;
    EXPECT_TRUE(readFile(h, buffer.data(), piece, &done));
    if (done == 0) break;
    out.append(buffer, 0, done);
  }
  return out;
}

// Distinct bytes, so that a piece read from the wrong place shows.
std::string content(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  }
  return bytes;
}

TEST(LazySizeTest, SizeAndContentAroundTheFirstWindow) {
  const std::size_t lengths[] = {
      0, 1, kWindow - 1, kWindow, kWindow + 1, 3 * kWindow + 5, 70 * 1024 + 3};
  TempDir dir;
  for (const std::size_t length : lengths) {
    SCOPED_TRACE(length);
    const std::string bytes = content(length);
    dir.writeFile(u"f.bin", bytes);
    // Each question first, before any other: the size, the end, the bytes.
    for (int first = 0; first < 3; ++first) {
      SCOPED_TRACE(first);
      const Handle h = openForReading(dir.wide(u"f.bin"));
      ASSERT_NE(h, kInvalidHandle);
      const auto expected = static_cast<std::int64_t>(length);
      if (first == 2) {
        EXPECT_EQ(readRest(h, 0, 600), bytes);
      }
      if (first == 1) {
        EXPECT_EQ(endOf(h), expected);
      }
      EXPECT_EQ(sizeOf(h), expected);
      EXPECT_EQ(endOf(h), expected);
      EXPECT_EQ(readRest(h, 0, 1000), bytes);
      if (length > 10) {
        EXPECT_EQ(readRest(h, expected - 10, 3), bytes.substr(length - 10));
      }
      EXPECT_EQ(readRest(h, expected + 100, 16), "");
      EXPECT_TRUE(closeHandle(h));
    }
  }
}

// The open and a first read inside the window ask nothing about the size;
// the first question asks it once. A failed question reports the failure
// and is asked again the next time.
TEST(LazySizeTest, TheSizeIsAskedOnlyWhenNeeded) {
  TempDir dir;
  const std::string bytes = content(5000);
  dir.writeFile(u"f.bin", bytes);
  FaultInjector injector;
  const Handle h = openForReading(dir.wide(u"f.bin"));
  ASSERT_NE(h, kInvalidHandle);
  std::string head(100, '\0');
  std::uint32_t done = 0;
  ASSERT_TRUE(readFile(h, head.data(), 100, &done));
  EXPECT_EQ(head, bytes.substr(0, 100));
  EXPECT_EQ(injector.count(Call::status), 0u);
  EXPECT_EQ(injector.count(Call::read), 1u);

  injector.arm(Call::status, 1, Fault::ioError);
  EXPECT_EQ(sizeOf(h), -1);
  EXPECT_NE(getLastError(), 0u);
  EXPECT_TRUE(injector.fired());
  EXPECT_EQ(sizeOf(h), 5000);
  EXPECT_EQ(endOf(h), 5000);
#ifndef _WIN32
  // Learnt once, kept for the handle's life (no writer may change it).
  EXPECT_EQ(injector.count(Call::status), 2u);
#endif
  EXPECT_TRUE(closeHandle(h));
  EXPECT_EQ(injector.openObjects(), 0);
}

// A fault in the first read of the file (made by the open on POSIX, by the
// first readFile on Win32) fails that call and leaves nothing open; an
// interruption or a short transfer is continued; the next open succeeds.
TEST(LazySizeTest, AFailedFirstReadLeavesNothingOpen) {
  TempDir dir;
  const std::string bytes = content(2000);
  dir.writeFile(u"f.bin", bytes);
  for (const Fault fault : {Fault::ioError, Fault::accessDenied,
                            Fault::interrupted, Fault::shortTransfer}) {
    if (!faults::fits(Call::read, fault)) continue;
    SCOPED_TRACE(faults::name(fault));
    const bool fails = fault == Fault::ioError || fault == Fault::accessDenied;
    FaultInjector injector;
    injector.arm(Call::read, 1, fault);
    setLastError(0);
    const Handle h = openForReading(dir.wide(u"f.bin"));
#ifndef _WIN32
    EXPECT_EQ(h == kInvalidHandle, fails);
#endif
    if (h == kInvalidHandle) {
      EXPECT_NE(getLastError(), 0u);
    } else {
      std::string head(700, '\0');
      std::uint32_t done = 0;
      const bool read = readFile(h, head.data(), 700, &done);
      EXPECT_EQ(read, !fails);
      if (read) {
        EXPECT_GT(done, 0u);
        EXPECT_EQ(head.substr(0, done), bytes.substr(0, done));
      } else {
        EXPECT_NE(getLastError(), 0u);
      }
      EXPECT_TRUE(closeHandle(h));
    }
    EXPECT_TRUE(injector.fired());
    EXPECT_EQ(injector.openObjects(), 0);
    injector.disarm();
    const Handle again = openForReading(dir.wide(u"f.bin"));
    ASSERT_NE(again, kInvalidHandle);
    EXPECT_EQ(sizeOf(again), 2000);
    EXPECT_EQ(readRest(again, 0, 700), bytes);
    EXPECT_TRUE(closeHandle(again));
  }
}

#ifndef _WIN32
// A device that reads like a file opens, but is refused at the first
// question about its size; one that reads nothing is an empty file.
TEST(LazySizeTest, DevicesAreNoFilesOnceTheSizeIsAsked) {
  const Handle zero = openForReading(u"/dev/zero");
  ASSERT_NE(zero, kInvalidHandle);
  EXPECT_EQ(sizeOf(zero), -1);
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
  EXPECT_EQ(endOf(zero), -1);
  EXPECT_EQ(getLastError(), kErrorAccessDenied);
  EXPECT_TRUE(closeHandle(zero));

  const Handle null = openForReading(u"/dev/null");
  ASSERT_NE(null, kInvalidHandle);
  EXPECT_EQ(sizeOf(null), 0);
  EXPECT_EQ(readRest(null, 0, 16), "");
  EXPECT_TRUE(closeHandle(null));
}
#endif

}  // namespace
}  // namespace kiv::sys
