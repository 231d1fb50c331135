// SPDX-License-Identifier: MIT
// FileStream over real temporary files: failures, positions beyond 32 bits,
// handle ownership.
#include "stream/file_stream.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "platform/platform.h"
#include "support/fixture_builder.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using test::Bytes;

// Each test gets its own fixture, so it starts with a temporary directory of its own. open() joins
// a name to that directory, opens a handle and wraps it in a FileStream, and the tests then
// compare what the stream reports with what the file holds. A test's own Ref is destroyed before
// the fixture, so its handle is closed before dir_ goes away.
class FileStreamTest : public testing::Test {
 protected:
  Ref<FileStream> open(const std::string& name, std::uint32_t access,
                       std::uint32_t disposition) {
    const std::u16string path = test::widePath(dir_.path() / name);
    const sys::Handle h = openFileHandle(
        path.c_str(), access, sys::kFileShareRead, nullptr, disposition,
        sys::kFileAttributeNormal, sys::kInvalidHandle);
    // A failed open comes back as a null Ref, so a test must check the result before using it.
    if (h == sys::kInvalidHandle) return nullptr;
    return FileStream::create(h);
  }
  test::TempDir dir_;
};

TEST_F(FileStreamTest, OpenFileHandleFailsWithTheInvalidHandleOnly) {
  const std::u16string missing = test::widePath(dir_.path() / "missing.bin");
  EXPECT_EQ(openFileHandle(missing.c_str(), sys::kGenericRead,
                           sys::kFileShareRead, nullptr, sys::kOpenExisting,
                           sys::kFileAttributeNormal, sys::kInvalidHandle),
            sys::kInvalidHandle);
}

TEST_F(FileStreamTest, WritesReachTheFileAndTheHandleClosesWithTheStream) {
  // Counted before the stream exists; the inner scope then drops the only Ref, so an equal count
  // afterwards shows that the handle was closed. A negative count means none is available, and the
  // comparison is skipped.
  const int before = test::openDescriptorCount();
  {
    Ref<FileStream> s = open("out.bin", sys::kGenericRead | sys::kGenericWrite,
                             sys::kCreateAlways);
    ASSERT_TRUE(s);
    const Bytes data = test::pattern(300);
    s->write(data.data(), 300);
    EXPECT_EQ(s->tell(), 300);
    EXPECT_EQ(s->size(), 300);
  }
  if (before >= 0) {
    EXPECT_EQ(test::openDescriptorCount(), before);
  }
  EXPECT_EQ(test::readFileBytes(dir_.path() / "out.bin"), test::pattern(300));
}

TEST_F(FileStreamTest, ReadOnlyFileRefusesEveryChangeAndKeepsThePosition) {
  dir_.writeFile("ro.bin", test::pattern(50));
  Ref<FileStream> s = open("ro.bin", sys::kGenericRead, sys::kOpenExisting);
  ASSERT_TRUE(s);
  s->seek(7);
  const std::uint8_t byte = 1;
  EXPECT_THROW(s->write(&byte, 1), std::exception);
  // Set again because the position after a refused write is not part of what is checked.
  s->seek(7);
  EXPECT_THROW(s->truncate(3), std::exception);
  EXPECT_EQ(s->tell(), 7);  // restored before the failure is reported
  EXPECT_THROW(s->extend(100), std::exception);
  EXPECT_EQ(s->tell(), 7);
  EXPECT_EQ(s->size(), 50);
  s->seek(10);
  EXPECT_THROW(s->insertBytes(4), std::exception);
  EXPECT_EQ(test::readFileBytes(dir_.path() / "ro.bin"), test::pattern(50));
}

TEST_F(FileStreamTest, ShortReadIsAFailure) {
  dir_.writeFile("short.bin", test::pattern(5));
  Ref<FileStream> s = open("short.bin", sys::kGenericRead, sys::kOpenExisting);
  ASSERT_TRUE(s);
  std::uint8_t buffer[8];
  EXPECT_THROW(s->read(buffer, 8), std::exception);
  // The failed read may have moved the position, so the good read starts from a known place.
  s->seek(0);
  s->read(buffer, 5);
  EXPECT_EQ(Bytes(buffer, buffer + 5), test::pattern(5));
}

TEST_F(FileStreamTest, PositionsWithAllOnesLowHalfAreNoFailure) {
  Ref<FileStream> s = open("big.bin", sys::kGenericRead | sys::kGenericWrite,
                           sys::kCreateAlways);
  ASSERT_TRUE(s);
  // 0xFFFFFFFF as the low half is also the failure marker of the system
  // calls; only the last error tells them apart.
  const std::int64_t cases[] = {0xFFFFFFFFll, 0x1FFFFFFFFll, 0x100000000ll,
                                0x7FFFFFFFll};
  // The file is still empty, so every seek here goes past its end. The last two values are the
  // neighbours: a low half of zero with a high half of one, and the largest signed 32-bit
  // position.
  for (std::int64_t pos : cases) {
    s->seek(pos);
    EXPECT_EQ(s->tell(), pos);
  }
  // A file of exactly 4,294,967,295 bytes (sparse where the system allows).
  s->seek(0);
  s->extend(0xFFFFFFFFll);
  // The size has the same all-ones low half, so size() has to tell it from a failure just as
  // tell() does.
  EXPECT_EQ(s->size(), 0xFFFFFFFFll);
  EXPECT_EQ(s->tell(), 0);
  s->truncate(0);
}

TEST_F(FileStreamTest, RaiseErrorThrowsTheGenericFailure) {
  Ref<FileStream> s =
      open("e.bin", sys::kGenericRead | sys::kGenericWrite, sys::kCreateAlways);
  ASSERT_TRUE(s);
  // Counts through the codes as integers, so it covers them all only while TellFailed is the
  // lowest and ExtendFailed the highest.
  for (std::int32_t code = FileStream::TellFailed;
       code <= FileStream::ExtendFailed; ++code) {
    try {
      s->raiseError(code);
      ADD_FAILURE() << "raiseError returned";
    } catch (const std::exception& e) {
      // The catch is by reference, so typeid gives the dynamic type: a derived exception such as
      // std::runtime_error would be caught but fail here.
      EXPECT_EQ(typeid(e), typeid(std::exception));
    }
  }
}

}  // namespace
}  // namespace kiv
