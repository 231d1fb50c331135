// SPDX-License-Identifier: MIT
// The platform layer under injected system-call faults (fault_injection.h):
// what each service answers when one of its calls fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dir_listing.h"
#include "platform/platform.h"
#include "platform/testing/fault_injection.h"
#include "support/temp_dir.h"

namespace kiv {
namespace {

using kiv::test::TempDir;
using sys::faults::Call;
using sys::faults::Fault;
using sys::faults::FaultInjector;

// A listing that the system cannot start or cuts short is an error, never
// a shorter (or empty) directory; the listing handle is closed all the same.
TEST(FaultSeamTest, FailedListingsRaise) {
  TempDir d;
  for (const char16_t* name : {u"a1", u"a2", u"a3"}) d.writeFile(name, "x");
  const struct {
    Call call;
    Fault fault;
    std::uint64_t k;
  } cases[] = {
      {Call::listStart, Fault::ioError, 1},
      {Call::listStart, Fault::accessDenied, 1},
      {Call::listNext, Fault::ioError, 1},
      {Call::listNext, Fault::ioError, 2},
  };
  FaultInjector injector;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(sys::faults::name(c.call)) + " #" +
                 std::to_string(c.k) + " " + sys::faults::name(c.fault));
    int visited = 0;
    injector.arm(c.call, c.k, c.fault);
    EXPECT_THROW(listDirectory(d.wide(u"a*").c_str(),
                               [&](const WChar*, bool) { ++visited; }),
                 ListingFailed);
    EXPECT_TRUE(injector.fired());
    EXPECT_LE(visited, 2);
    EXPECT_EQ(injector.openObjects(), 0);
  }
  injector.disarm();
  int visited = 0;
  listDirectory(d.wide(u"a*").c_str(), [&](const WChar*, bool) { ++visited; });
  EXPECT_EQ(visited, 3);
}

#ifndef _WIN32
// Faults that only delay a call are absorbed by the POSIX stand-in: the
// service answers as without them.
TEST(FaultSeamTest, InterruptionsAndShortTransfersAreContinued) {
  TempDir d;
  const std::string content(10000, 'k');
  d.writeFile(u"f", content);
  const WString path = d.wide(u"f");
  const struct {
    Call call;
    Fault fault;
  } cases[] = {
      {Call::open, Fault::interrupted},    {Call::read, Fault::interrupted},
      {Call::read, Fault::shortTransfer},  {Call::write, Fault::interrupted},
      {Call::write, Fault::shortTransfer}, {Call::truncate, Fault::interrupted},
      {Call::close, Fault::interrupted},
  };
  FaultInjector injector;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(sys::faults::name(c.call)) + " " +
                 sys::faults::name(c.fault));
    injector.arm(c.call, 1, c.fault);
    const sys::Handle h =
        sys::createFileW(path.c_str(), sys::kGenericRead | sys::kGenericWrite,
                         0, nullptr, sys::kOpenExisting, 0, 0);
    ASSERT_NE(h, sys::kInvalidHandle);
    std::string buffer(content.size(), '\0');
    std::uint32_t done = 0;
    EXPECT_TRUE(sys::readFile(
        h, buffer.data(), static_cast<std::uint32_t>(buffer.size()), &done));
    EXPECT_EQ(done, content.size());
    EXPECT_EQ(buffer, content);
    EXPECT_EQ(sys::setFilePointer(h, 0, nullptr, sys::kFileBegin), 0u);
    EXPECT_TRUE(sys::writeFile(
        h, content.data(), static_cast<std::uint32_t>(content.size()), &done));
    EXPECT_EQ(done, content.size());
    EXPECT_TRUE(sys::setEndOfFile(h));
    EXPECT_TRUE(sys::closeHandle(h));
    EXPECT_TRUE(injector.fired());
    EXPECT_EQ(injector.openObjects(), 0);
    EXPECT_EQ(d.readFile(u"f"), content);
  }
}

// A listing whose start is interrupted starts again and lists everything.
TEST(FaultSeamTest, InterruptedListingStartsAgain) {
  TempDir d;
  for (const char16_t* name : {u"a1", u"a2"}) d.writeFile(name, "x");
  FaultInjector injector;
  injector.arm(Call::listStart, 1, Fault::interrupted);
  int visited = 0;
  listDirectory(d.wide(u"a*").c_str(), [&](const WChar*, bool) { ++visited; });
  EXPECT_TRUE(injector.fired());
  EXPECT_EQ(visited, 2);
  EXPECT_EQ(injector.openObjects(), 0);
}

// An open that created the file and then failed leaves nothing behind.
TEST(FaultSeamTest, FailedCreateLeavesNoFile) {
  TempDir d;
  const WString path = d.wide(u"new");
  FaultInjector injector;
  for (const std::uint32_t disposition :
       {sys::kCreateNew, sys::kCreateAlways, sys::kOpenAlways}) {
    injector.arm(Call::status, 1, Fault::ioError);
    EXPECT_EQ(sys::createFileW(path.c_str(), sys::kGenericWrite, 0, nullptr,
                               disposition, 0, 0),
              sys::kInvalidHandle);
    EXPECT_TRUE(injector.fired());
    EXPECT_FALSE(std::filesystem::exists(d.path() / "new")) << disposition;
    EXPECT_EQ(injector.openObjects(), 0);
  }
}
#endif

}  // namespace
}  // namespace kiv
