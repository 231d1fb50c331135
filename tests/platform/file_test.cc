// SPDX-License-Identifier: MIT
// The file services: open dispositions, reads and writes at the handle's
// position, positions and sizes in two halves, truncation, the last-error
// contract, the read-ahead window of read-only handles, delete and rename.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/temp_dir.h"

namespace kiv::sys {
namespace {

using kiv::test::TempDir;

constexpr std::uint32_t kReadWrite = kGenericRead | kGenericWrite;
constexpr std::uint32_t kShareAll = kFileShareRead | kFileShareWrite;

// Owns a handle for the length of a test.
class FileHandle {
 public:
  explicit FileHandle(Handle h) : h_(h) {}
  ~FileHandle() {
    if (h_ != kInvalidHandle) closeHandle(h_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  Handle get() const { return h_; }
  bool valid() const { return h_ != kInvalidHandle; }

 private:
  Handle h_;
};

Handle open(const WString& path, std::uint32_t access, std::uint32_t share,
            std::uint32_t disposition) {
  return createFileW(path.c_str(), access, share, nullptr, disposition,
                     kFileAttributeNormal, 0);
}

std::int64_t position(Handle h) {
  std::int32_t high = 0;
  const std::uint32_t low = setFilePointer(h, 0, &high, kFileCurrent);
  return static_cast<std::int64_t>(
      (static_cast<std::uint64_t>(static_cast<std::uint32_t>(high)) << 32) |
      low);
}

bool seekTo(Handle h, std::int64_t target) {
  std::int32_t high = static_cast<std::int32_t>(target >> 32);
  setLastError(0);
  const std::uint32_t low = setFilePointer(
      h, static_cast<std::int32_t>(target & 0xFFFFFFFF), &high, kFileBegin);
  return !(low == kInvalidSetFilePointer && getLastError() != 0);
}

std::int64_t sizeOf(Handle h) {
  std::uint32_t high = 0;
  const std::uint32_t low = getFileSize(h, &high);
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(high) << 32) |
                                   low);
}

std::string readAt(Handle h, std::int64_t offset, std::uint32_t count) {
  EXPECT_TRUE(seekTo(h, offset));
  std::string out(count, '\0');
  std::uint32_t done = 0xDEAD;
  EXPECT_TRUE(readFile(h, out.data(), count, &done));
  out.resize(done);
  return out;
}

void writeAt(Handle h, std::int64_t offset, const std::string& bytes) {
  ASSERT_TRUE(seekTo(h, offset));
  std::uint32_t done = 0;
  ASSERT_TRUE(writeFile(h, bytes.data(),
                        static_cast<std::uint32_t>(bytes.size()), &done));
  ASSERT_EQ(done, bytes.size());
}

class FileTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

struct OpenCase {
  const char* label;
  std::uint32_t disposition;
  std::uint32_t access;
  bool fileExists;
  bool opens;
  std::uint32_t lastError;
  std::int64_t sizeAfter;  // of the file on disk, -1 when there is none
};

TEST_F(FileTest, Dispositions) {
  const OpenCase cases[] = {
      {"create new, absent", kCreateNew, kReadWrite, false, true, 0, 0},
      {"create new, present", kCreateNew, kReadWrite, true, false,
       kErrorFileExists, 5},
      {"create always, absent", kCreateAlways, kReadWrite, false, true, 0, 0},
      {"create always, present", kCreateAlways, kReadWrite, true, true,
       kErrorAlreadyExists, 0},
      {"open existing, absent", kOpenExisting, kGenericRead, false, false,
       kErrorFileNotFound, -1},
      {"open existing, present", kOpenExisting, kGenericRead, true, true, 0, 5},
      {"open always, absent", kOpenAlways, kReadWrite, false, true, 0, 0},
      {"open always, present", kOpenAlways, kReadWrite, true, true,
       kErrorAlreadyExists, 5},
      {"truncate existing, present", kTruncateExisting, kReadWrite, true, true,
       0, 0},
      {"truncate existing, absent", kTruncateExisting, kReadWrite, false, false,
       kErrorFileNotFound, -1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::u16string name = u"f" + std::u16string(1, u'a' + n++);
    if (c.fileExists) dir_.writeFile(name, "12345");
    setLastError(12345);
    FileHandle h(open(dir_.wide(name), c.access, 0, c.disposition));
    EXPECT_EQ(h.valid(), c.opens);
    EXPECT_EQ(getLastError(), c.lastError);
    if (h.valid()) {
      EXPECT_EQ(sizeOf(h.get()), c.sizeAfter);
    }
    const bool exists =
        std::filesystem::exists(dir_.path() / std::filesystem::path(name));
    EXPECT_EQ(exists, c.sizeAfter >= 0);
  }
}

TEST_F(FileTest, FailedOpensSayWhy) {
  dir_.makeDirectory(u"sub");
  setLastError(0);
  EXPECT_EQ(open(dir_.wide(u"missing/file"), kGenericRead, 0, kOpenExisting),
            kInvalidHandle);
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  // A directory is no file: refused, never handed out as one.
  setLastError(0);
  EXPECT_EQ(
      open(dir_.wide(u"sub"), kGenericRead, kFileShareRead, kOpenExisting),
      kInvalidHandle);
  EXPECT_NE(getLastError(), 0u);
  setLastError(0);
  EXPECT_EQ(open(dir_.wide(u"sub"), kReadWrite, 0, kOpenAlways),
            kInvalidHandle);
  EXPECT_NE(getLastError(), 0u);
}

// Files open by name in a directory opened once, with the answers of an
// open by the joined path.
TEST_F(FileTest, FilesOpenByNameInAnOpenDirectory) {
  dir_.makeDirectory(u"sub");
  dir_.writeFile(u"sub/a.bin", "alpha");
  dir_.makeDirectory(u"sub/inner");
  const Handle directory = openDirectoryW(dir_.wide(u"sub").c_str());
  ASSERT_NE(directory, kInvalidHandle);
  struct Case {
    const char16_t* name;
    std::uint32_t access;
    std::uint32_t disposition;
    bool opens;
    std::uint32_t lastError;  // checked when not 0
  };
  const Case cases[] = {
      {u"a.bin", kGenericRead, kOpenExisting, true, 0},
      {u"missing.bin", kGenericRead, kOpenExisting, false, kErrorFileNotFound},
      {u"inner", kGenericRead, kOpenExisting, false, 0},  // a directory
      {u"new.bin", kReadWrite, kCreateNew, true, 0},
      {u"new.bin", kReadWrite, kCreateNew, false, kErrorFileExists},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(
        c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    setLastError(12345);
    FileHandle h(createFileInDirectoryW(directory, c.name, c.access,
                                        kFileShareRead, nullptr, c.disposition,
                                        kFileAttributeNormal, 0));
    EXPECT_EQ(h.valid(), c.opens);
    if (c.opens) {
      EXPECT_EQ(getLastError(), 0u);
    } else {
      EXPECT_NE(getLastError(), 0u);
    }
    if (c.lastError != 0) {
      EXPECT_EQ(getLastError(), c.lastError);
    }
  }
  {
    FileHandle a(createFileInDirectoryW(directory, u"a.bin", kGenericRead,
                                        kFileShareRead, nullptr, kOpenExisting,
                                        kFileAttributeNormal, 0));
    ASSERT_TRUE(a.valid());
    EXPECT_EQ(sizeOf(a.get()), 5);
    EXPECT_EQ(readAt(a.get(), 0, 16), "alpha");
  }
  EXPECT_TRUE(std::filesystem::exists(dir_.path() / "sub" / "new.bin"));
  EXPECT_TRUE(closeDirectory(directory));

  // Refusals: a missing directory, a file where a directory should be, a
  // handle that is no directory handle, a null name.
  setLastError(0);
  EXPECT_EQ(openDirectoryW(dir_.wide(u"nowhere").c_str()), kInvalidHandle);
  EXPECT_EQ(getLastError(), kErrorPathNotFound);
  setLastError(0);
  EXPECT_EQ(openDirectoryW(dir_.wide(u"sub/a.bin").c_str()), kInvalidHandle);
  EXPECT_NE(getLastError(), 0u);
  EXPECT_EQ(openDirectoryW(nullptr), kInvalidHandle);
  const Handle again = openDirectoryW(dir_.wide(u"sub").c_str());
  ASSERT_NE(again, kInvalidHandle);
  EXPECT_EQ(createFileInDirectoryW(again, nullptr, kGenericRead, 0, nullptr,
                                   kOpenExisting, kFileAttributeNormal, 0),
            kInvalidHandle);
  EXPECT_TRUE(closeDirectory(again));
  EXPECT_EQ(
      createFileInDirectoryW(kInvalidHandle, u"a.bin", kGenericRead, 0, nullptr,
                             kOpenExisting, kFileAttributeNormal, 0),
      kInvalidHandle);
  EXPECT_FALSE(closeDirectory(kInvalidHandle));
}

#ifndef _WIN32
// A FIFO among the language files must neither block the open nor be read
// as a file.
TEST_F(FileTest, FifoIsRefusedWithoutBlocking) {
  const std::string fifo = (dir_.path() / "pipe.kivLang").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(open(dir_.wide(u"pipe.kivLang"), kGenericRead, kFileShareRead,
                 kOpenExisting),
            kInvalidHandle);
  EXPECT_NE(getLastError(), 0u);
}
#endif

TEST_F(FileTest, BothSeparatorsAndTheNarrowOpen) {
  dir_.writeFile(u"a.bin", "xyz");
  const std::u16string backslashed = dir_.wide() + u"\\a.bin";
  FileHandle wide(createFileW(backslashed.c_str(), kGenericRead, kFileShareRead,
                              nullptr, kOpenExisting, kFileAttributeNormal, 0));
  ASSERT_TRUE(wide.valid());
  EXPECT_EQ(readAt(wide.get(), 0, 8), "xyz");
  const std::string narrow = dir_.path().generic_string() + "\\a.bin";
  FileHandle ansi(createFileA(narrow.c_str(), kGenericRead, kFileShareRead,
                              nullptr, kOpenExisting, kFileAttributeNormal, 0));
  ASSERT_TRUE(ansi.valid());
  EXPECT_EQ(readAt(ansi.get(), 1, 8), "yz");
}

TEST_F(FileTest, ReadAndWriteAtThePosition) {
  FileHandle h(open(dir_.wide(u"rw.bin"), kReadWrite, 0, kCreateAlways));
  ASSERT_TRUE(h.valid());
  writeAt(h.get(), 0, "0123456789");
  EXPECT_EQ(position(h.get()), 10);
  EXPECT_EQ(readAt(h.get(), 3, 4), "3456");
  EXPECT_EQ(position(h.get()), 7);
  writeAt(h.get(), 2, "ab");
  EXPECT_EQ(readAt(h.get(), 0, 10), "01ab456789");

  // A short read at the end succeeds with what is there; at and beyond the
  // end it succeeds with nothing; in each case the position moves by what
  // was read.
  EXPECT_EQ(readAt(h.get(), 8, 10), "89");
  EXPECT_EQ(position(h.get()), 10);
  EXPECT_EQ(readAt(h.get(), 10, 4), "");
  EXPECT_EQ(readAt(h.get(), 1000, 4), "");
  EXPECT_EQ(position(h.get()), 1000);

  // A read of nothing succeeds and moves nothing.
  ASSERT_TRUE(seekTo(h.get(), 5));
  std::uint32_t done = 99;
  EXPECT_TRUE(readFile(h.get(), nullptr, 0, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(position(h.get()), 5);
}

TEST_F(FileTest, WritePastTheEndLengthensWithZeros) {
  FileHandle h(open(dir_.wide(u"gap.bin"), kReadWrite, 0, kCreateAlways));
  ASSERT_TRUE(h.valid());
  writeAt(h.get(), 0, "ab");
  ASSERT_TRUE(seekTo(h.get(), 20));
  EXPECT_EQ(sizeOf(h.get()), 2);  // seeking alone does not lengthen
  writeAt(h.get(), 20, "z");
  EXPECT_EQ(sizeOf(h.get()), 21);
  EXPECT_EQ(readAt(h.get(), 0, 32), "ab" + std::string(18, '\0') + "z");
}

TEST_F(FileTest, SetEndOfFileCutsAndGrowsAtThePosition) {
  FileHandle h(open(dir_.wide(u"end.bin"), kReadWrite, 0, kCreateAlways));
  ASSERT_TRUE(h.valid());
  writeAt(h.get(), 0, "0123456789");
  ASSERT_TRUE(seekTo(h.get(), 4));
  EXPECT_TRUE(setEndOfFile(h.get()));
  EXPECT_EQ(sizeOf(h.get()), 4);
  EXPECT_EQ(position(h.get()), 4);
  ASSERT_TRUE(seekTo(h.get(), 64));
  EXPECT_TRUE(setEndOfFile(h.get()));
  EXPECT_EQ(sizeOf(h.get()), 64);
  EXPECT_EQ(readAt(h.get(), 0, 100), "0123" + std::string(60, '\0'));
}

TEST_F(FileTest, AccessModeIsEnforced) {
  dir_.writeFile(u"ro.bin", "data");
  FileHandle reader(
      open(dir_.wide(u"ro.bin"), kGenericRead, kShareAll, kOpenExisting));
  ASSERT_TRUE(reader.valid());
  std::uint32_t done = 7;
  EXPECT_FALSE(writeFile(reader.get(), "x", 1, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_NE(getLastError(), 0u);
  EXPECT_FALSE(setEndOfFile(reader.get()));
  EXPECT_NE(getLastError(), 0u);

  FileHandle writer(
      open(dir_.wide(u"ro.bin"), kGenericWrite, kShareAll, kOpenExisting));
  ASSERT_TRUE(writer.valid());
  char byte;
  EXPECT_FALSE(readFile(writer.get(), &byte, 1, &done));
  EXPECT_NE(getLastError(), 0u);
  EXPECT_EQ(dir_.readFile(u"ro.bin"), "data");
}

struct SeekCase {
  const char* label;
  std::int64_t start;
  std::int32_t low;
  bool withHigh;
  std::int32_t high;
  std::uint32_t method;
  bool succeeds;
  std::int64_t expected;  // the position afterwards (unchanged on failure)
};

TEST_F(FileTest, SetFilePointer) {
  FileHandle h(open(dir_.wide(u"seek.bin"), kReadWrite, 0, kCreateAlways));
  ASSERT_TRUE(h.valid());
  writeAt(h.get(), 0, std::string(100, 'x'));
  const SeekCase cases[] = {
      {"begin", 50, 7, false, 0, kFileBegin, true, 7},
      {"current forward", 50, 7, false, 0, kFileCurrent, true, 57},
      // Without a high half, low is a signed 32-bit distance.
      {"current back", 50, -7, false, 0, kFileCurrent, true, 43},
      {"end back", 50, -2, false, 0, kFileEnd, true, 98},
      {"past the end", 50, 1000, false, 0, kFileEnd, true, 1100},
      {"current back to exactly the start", 50, -50, false, 0, kFileCurrent,
       true, 0},
      {"before the start", 50, -51, false, 0, kFileCurrent, false, 50},
      {"before the start, begin", 50, -1, false, 0, kFileBegin, false, 50},
      // With a high half the two make one signed 64-bit distance.
      {"high part", 50, 5, true, 1, kFileBegin, true, 0x100000005ll},
      {"64-bit minus one", 50, -1, true, -1, kFileCurrent, true, 49},
      {"64-bit back to exactly the start", 50, -50, true, -1, kFileCurrent,
       true, 0},
      {"64-bit negative target", 50, -1, true, -1, kFileBegin, false, 50},
      {"beyond 4 GiB from end", 50, 0, true, 2, kFileEnd, true,
       0x200000000ll + 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_TRUE(seekTo(h.get(), c.start));
    std::int32_t high = c.high;
    setLastError(0);
    const std::uint32_t low =
        setFilePointer(h.get(), c.low, c.withHigh ? &high : nullptr, c.method);
    const bool failed = low == kInvalidSetFilePointer && getLastError() != 0;
    EXPECT_EQ(!failed, c.succeeds);
    if (c.succeeds) {
      EXPECT_EQ(low, static_cast<std::uint32_t>(c.expected));
      if (c.withHigh) {
        EXPECT_EQ(high, static_cast<std::int32_t>(c.expected >> 32));
      }
    }
    EXPECT_EQ(position(h.get()), c.expected);
  }
  // Seeking beyond 4 GiB writes nothing: the file keeps its size.
  EXPECT_EQ(sizeOf(h.get()), 100);
  EXPECT_EQ(readAt(h.get(), 0x100000000ll, 4), "");
}

// 0xFFFFFFFF as a low half is a position like any other when the last
// error is 0: callers test both, and the layer must leave 0 behind.
TEST_F(FileTest, LowHalfOfAllOnesIsNoFailure) {
  FileHandle h(open(dir_.wide(u"big.bin"), kReadWrite, 0, kCreateAlways));
  ASSERT_TRUE(h.valid());
  setLastError(77);
  std::int32_t high = 0;
  EXPECT_EQ(setFilePointer(h.get(), -1, &high, kFileBegin), 0xFFFFFFFFu);
  EXPECT_EQ(high, 0);
  EXPECT_EQ(getLastError(), 0u);

  // A sparse file of exactly 4 GiB - 1 bytes, then one beyond 4 GiB.
  ASSERT_TRUE(setEndOfFile(h.get()));
  setLastError(77);
  std::uint32_t sizeHigh = 99;
  EXPECT_EQ(getFileSize(h.get(), &sizeHigh), 0xFFFFFFFFu);
  EXPECT_EQ(sizeHigh, 0u);
  EXPECT_EQ(getLastError(), 0u);

  ASSERT_TRUE(seekTo(h.get(), 0x140000000ll));
  ASSERT_TRUE(setEndOfFile(h.get()));
  EXPECT_EQ(sizeOf(h.get()), 0x140000000ll);
  EXPECT_EQ(readAt(h.get(), 0x13FFFFFFCll, 8), std::string(4, '\0'));
  ASSERT_TRUE(seekTo(h.get(), 0));
  ASSERT_TRUE(setEndOfFile(h.get()));
}

#ifndef _WIN32
// The stand-in clears the last error after every call that succeeds
// (Win32 does so reliably only where the answer is ambiguous, as above).
TEST_F(FileTest, LastErrorIsClearedAfterEverySuccess) {
  FileHandle h(open(dir_.wide(u"e.bin"), kReadWrite, 0, kCreateNew));
  ASSERT_TRUE(h.valid());
  std::uint32_t done = 0;
  const struct {
    const char* label;
    std::function<bool()> call;
  } calls[] = {
      {"write", [&] { return writeFile(h.get(), "abc", 3, &done); }},
      {"seek",
       [&] { return setFilePointer(h.get(), 1, nullptr, kFileBegin) == 1; }},
      {"read",
       [&] {
         char b[2];
         return readFile(h.get(), b, 2, &done);
       }},
      {"size", [&] { return getFileSize(h.get(), nullptr) == 3; }},
      {"end", [&] { return setEndOfFile(h.get()); }},
  };
  for (const auto& c : calls) {
    SCOPED_TRACE(c.label);
    setLastError(77);
    EXPECT_TRUE(c.call());
    EXPECT_EQ(getLastError(), 0u);
  }
}

// Without a high half, an answer that does not fit 32 bits is refused, as
// Win32 documents, and the position stays.
TEST_F(FileTest, PositionBeyond32BitsNeedsTheHighHalf) {
  FileHandle h(open(dir_.wide(u"p.bin"), kReadWrite, 0, kCreateNew));
  ASSERT_TRUE(h.valid());
  ASSERT_TRUE(seekTo(h.get(), 0xFFFFFFF0ll));
  setLastError(0);
  EXPECT_EQ(setFilePointer(h.get(), 0x20, nullptr, kFileCurrent),
            kInvalidSetFilePointer);
  EXPECT_NE(getLastError(), 0u);
  EXPECT_EQ(position(h.get()), 0xFFFFFFF0ll);
}
#endif

TEST_F(FileTest, InvalidHandleIsRefused) {
  std::uint32_t done = 5;
  char byte = 0;
  EXPECT_FALSE(readFile(kInvalidHandle, &byte, 1, &done));
  EXPECT_NE(getLastError(), 0u);
  EXPECT_FALSE(writeFile(kInvalidHandle, &byte, 1, &done));
  EXPECT_NE(getLastError(), 0u);
  setLastError(0);
  EXPECT_EQ(getFileSize(kInvalidHandle, nullptr), kInvalidFileSize);
  EXPECT_NE(getLastError(), 0u);
#ifndef _WIN32
  // On Windows the same value is the process's own pseudo-handle, which
  // closes without complaint.
  EXPECT_FALSE(closeHandle(kInvalidHandle));
#endif
}

// --- Read-ahead -------------------------------------------------------------

std::string patternBytes(std::size_t n) {
  std::string s(n, '\0');
  std::uint32_t x = 12345;
  for (auto& c : s) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return s;
}

// Reads through a read-only handle land anywhere relative to its window:
// inside, straddling its end, longer than it, at and past the end of the
// file, backwards. Each must give the file's bytes.
TEST_F(FileTest, ReadOnlyHandleReadsAnyRange) {
  const std::size_t kSize = 300000;
  const std::string content = patternBytes(kSize);
  dir_.writeFile(u"big.bin", content);
  FileHandle h(
      open(dir_.wide(u"big.bin"), kGenericRead, kFileShareRead, kOpenExisting));
  ASSERT_TRUE(h.valid());
  const struct {
    std::int64_t offset;
    std::uint32_t count;
  } reads[] = {
      {0, 16},        {16, 100},    {65530, 12},     {65536, 1},
      {10, 65536},    {1, 200000},  {131000, 70000}, {299990, 100},
      {300000, 10},   {400000, 10}, {5, 5},          {299999, 1},
      {65535, 65537}, {0, 300000},  {196608, 65536}, {100, 0},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(std::to_string(r.offset) + "+" + std::to_string(r.count));
    const std::string expected =
        r.offset >= static_cast<std::int64_t>(kSize)
            ? std::string()
            : content.substr(static_cast<std::size_t>(r.offset), r.count);
    EXPECT_EQ(readAt(h.get(), r.offset, r.count), expected);
    EXPECT_EQ(position(h.get()),
              r.offset + static_cast<std::int64_t>(expected.size()));
  }
  // Sequential small reads, the file stream's pattern, cover it all.
  ASSERT_TRUE(seekTo(h.get(), 0));
  std::string whole;
  char piece[1000];
  std::uint32_t done = 0;
  do {
    ASSERT_TRUE(readFile(h.get(), piece, 997, &done));
    whole.append(piece, done);
  } while (done > 0);
  EXPECT_EQ(whole, content);
}

// A handle that lets others write (kFileShareWrite) sees their writes at
// once, wherever it read before.
TEST_F(FileTest, SharedReaderSeesWritesOfAnotherHandle) {
  dir_.writeFile(u"shared.bin", patternBytes(100000));
  FileHandle reader(
      open(dir_.wide(u"shared.bin"), kGenericRead, kShareAll, kOpenExisting));
  FileHandle writer(
      open(dir_.wide(u"shared.bin"), kReadWrite, kShareAll, kOpenExisting));
  ASSERT_TRUE(reader.valid());
  ASSERT_TRUE(writer.valid());
  EXPECT_EQ(readAt(reader.get(), 10, 4), patternBytes(100000).substr(10, 4));
  writeAt(writer.get(), 12, "WXYZ");
  EXPECT_EQ(readAt(reader.get(), 10, 6),
            patternBytes(100000).substr(10, 2) + "WXYZ");
  // Growth made through the other handle is visible too.
  writeAt(writer.get(), 100000, "tail");
  EXPECT_EQ(sizeOf(reader.get()), 100004);
  EXPECT_EQ(readAt(reader.get(), 99998, 10),
            patternBytes(100000).substr(99998) + "tail");
}

// A read-write handle reads what it wrote itself, also after truncating.
TEST_F(FileTest, ReadWriteHandleReadsItsOwnWrites) {
  dir_.writeFile(u"own.bin", patternBytes(70000));
  FileHandle h(open(dir_.wide(u"own.bin"), kReadWrite, 0, kOpenExisting));
  ASSERT_TRUE(h.valid());
  EXPECT_EQ(readAt(h.get(), 0, 8), patternBytes(70000).substr(0, 8));
  writeAt(h.get(), 2, "ab");
  EXPECT_EQ(readAt(h.get(), 0, 4), patternBytes(70000).substr(0, 2) + "ab");
  ASSERT_TRUE(seekTo(h.get(), 3));
  ASSERT_TRUE(setEndOfFile(h.get()));
  EXPECT_EQ(readAt(h.get(), 0, 8), patternBytes(70000).substr(0, 2) + "a");
}

#ifdef _WIN32
// A reader that shares reading only keeps writers out; this is what lets
// the stand-in keep a read-ahead window for such handles.
TEST_F(FileTest, ReaderWithoutWriteSharingKeepsWritersOut) {
  dir_.writeFile(u"excl.bin", "abc");
  FileHandle reader(open(dir_.wide(u"excl.bin"), kGenericRead, kFileShareRead,
                         kOpenExisting));
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(open(dir_.wide(u"excl.bin"), kReadWrite, kShareAll, kOpenExisting),
            kInvalidHandle);
}
#endif

// --- Delete and rename ------------------------------------------------------

TEST_F(FileTest, MoveReplacesTheTarget) {
  dir_.writeFile(u"new.tmp", "new");
  dir_.writeFile(u"target.kivLang", "old");
  EXPECT_TRUE(moveFileReplaceW(dir_.wide(u"new.tmp").c_str(),
                               dir_.wide(u"target.kivLang").c_str()));
  EXPECT_EQ(dir_.readFile(u"target.kivLang"), "new");
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "new.tmp"));
  // Also onto a name that does not exist yet.
  EXPECT_TRUE(moveFileReplaceW(dir_.wide(u"target.kivLang").c_str(),
                               dir_.wide(u"other.kivLang").c_str()));
  EXPECT_EQ(dir_.readFile(u"other.kivLang"), "new");
  EXPECT_FALSE(moveFileReplaceW(dir_.wide(u"gone.tmp").c_str(),
                                dir_.wide(u"x.kivLang").c_str()));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
}

TEST_F(FileTest, DeleteRemovesAFile) {
  dir_.writeFile(u"d.bin", "x");
  EXPECT_TRUE(deleteFileW(dir_.wide(u"d.bin").c_str()));
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "d.bin"));
  EXPECT_FALSE(deleteFileW(dir_.wide(u"d.bin").c_str()));
  EXPECT_EQ(getLastError(), kErrorFileNotFound);
}

// --- Flushing to stable storage -------------------------------------------

TEST_F(FileTest, FlushAnswersForOpenHandlesOnly) {
  FileHandle h(open(dir_.wide(u"f.bin"), kReadWrite, 0, kCreateNew));
  ASSERT_TRUE(h.valid());
  writeAt(h.get(), 0, "durable");
  EXPECT_TRUE(flushFileBuffers(h.get()));
  EXPECT_EQ(readAt(h.get(), 0, 7), "durable");
  EXPECT_FALSE(flushFileBuffers(kInvalidHandle));
  EXPECT_EQ(getLastError(), kErrorInvalidHandle);
}

TEST_F(FileTest, TheDirectoryOfAMovedFileIsFlushed) {
  dir_.writeFile(u"new.tmp", "new");
  ASSERT_TRUE(moveFileReplaceW(dir_.wide(u"new.tmp").c_str(),
                               dir_.wide(u"target.kivLang").c_str()));
  EXPECT_TRUE(flushDirectoryOf(dir_.wide(u"target.kivLang").c_str()));
  EXPECT_EQ(getLastError(), kErrorSuccess);
  EXPECT_EQ(dir_.readFile(u"target.kivLang"), "new");
#ifndef _WIN32
  // The directory itself is opened: one that is not there cannot be.
  EXPECT_FALSE(flushDirectoryOf(dir_.wide(u"missing/target.kivLang").c_str()));
  EXPECT_NE(getLastError(), kErrorSuccess);
#endif
}

}  // namespace
}  // namespace kiv::sys
