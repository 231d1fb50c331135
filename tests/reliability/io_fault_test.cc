// SPDX-License-Identifier: MIT
// An I/O fault at every system call in turn.
//
// The fault injector (platform/testing/fault_injection.h) makes the k-th call
// of one kind (open, read, write, status, seek, truncate, flush, close, remove,
// rename, listing start, listing step) fail with each error that fits it, for k
// = 1, 2, ... until the operation completes without meeting the fault. Every
// run must give its documented answer:
//   - kivLangMan_create always gives a manager; a fault costs the catalog
//     the one file it hit, or, when it hits the listing, the files the
//     listing had not handed out yet;
//   - setCurrentLang gives 1 with every string in place, or 0;
//   - findLocalFile gives the right path or null;
//   - writeLangFile either replaces the target with the whole new file or
//     fails and leaves the previous target byte for byte; a failure the
//     system reports when the temporary file is flushed or closed fails
//     the write;
// a fault that only delays a call (an interruption, a short transfer) gives
// exactly the answer of a run without faults; no run leaves a file or a
// listing open or a temporary file behind; and no run makes more than a
// bounded number of calls (nothing retries for ever).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "lang_file_layout.h"
#include "platform/testing/fault_injection.h"
#include "resfile/lang_file_content.h"
#include "resfile/lang_file_writer.h"
#include "sample_dir.h"
#include "support/fault_points.h"

namespace kiv::reliability {
namespace {

using sys::faults::Call;
using sys::faults::Fault;
using sys::faults::FaultInjector;
using test::everyFaultPoint;
using test::expectStruck;
using test::expectWriteOutcome;
using test::FaultPoint;
using test::isTransparent;
using test::totalCalls;

// A part of `whole` in its order: `whole` less at most one item, or, when
// the listing itself failed, any start of it.
bool acceptableListing(const std::vector<std::u16string>& part,
                       const std::vector<std::u16string>& whole,
                       bool listingHit) {
  if (part.size() > whole.size()) return false;
  if (listingHit && std::equal(part.begin(), part.end(), whole.begin()))
    return true;
  if (part.size() + 1 < whole.size()) return false;
  std::size_t j = 0;
  for (std::size_t i = 0; i < whole.size() && j < part.size(); ++i)
    if (part[j] == whole[i]) ++j;
  return j == part.size();
}

bool isListing(Call call) {
  return call == Call::listStart || call == Call::listNext;
}

class IoFaultTest : public ::testing::Test, protected SampleDir {
 protected:
  IoFaultTest() : SampleDir("iofault") {}
};

TEST_F(IoFaultTest, Create) {
  FaultInjector injector;
  kivLangManHandle full = create();
  ASSERT_NE(full, nullptr);
  const std::vector<std::u16string> all = listing(full);
  kivLangMan_destroy(full);
  ASSERT_EQ(all.size(), 3u);
  const std::uint64_t baseline = totalCalls(injector);
  ASSERT_EQ(injector.openObjects(), 0);

  const std::uint64_t struck = everyFaultPoint(
      injector, baseline, [&](const FaultPoint& p, auto fired, auto) {
        kivLangManHandle h = create();
        const bool hit = fired();
        EXPECT_NE(h, nullptr) << "create gave null";
        if (h == nullptr) return hit;
        const std::vector<std::u16string> got = listing(h);
        if (!hit || isTransparent(p.call, p.fault)) {
          EXPECT_EQ(got, all);
        } else {
          EXPECT_TRUE(acceptableListing(got, all, isListing(p.call)))
              << got.size() << " languages listed";
        }
        kivLangMan_destroy(h);
        EXPECT_EQ(injector.openObjects(), 0) << "handle leaked";
        return hit;
      });
  expectStruck("create", struck);
}

TEST_F(IoFaultTest, SetCurrentLang) {
  FaultInjector injector;
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(kivLangMan_getLangCount(h), 3);
  std::vector<std::vector<std::optional<std::u16string>>> expected;
  std::uint64_t baseline = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint64_t before = totalCalls(injector);
    ASSERT_EQ(kivLangMan_setCurrentLang(h, i), 1);
    baseline = std::max(baseline, totalCalls(injector) - before);
    expected.push_back(strings(h, i));
  }
  std::uint64_t struck = 0;
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE("language " + std::to_string(i));
    struck += everyFaultPoint(
        injector, baseline, [&](const FaultPoint& p, auto fired, auto) {
          // From no current language, so that every run loads the file anew.
          EXPECT_EQ(kivLangMan_setCurrentLang(h, -1), 1);
          const int r = kivLangMan_setCurrentLang(h, i);
          const bool hit = fired();
          EXPECT_TRUE(r == 0 || r == 1) << r;
          EXPECT_EQ(kivLangMan_getCurrentLang(h), i);
          if (!hit || isTransparent(p.call, p.fault)) {
            EXPECT_EQ(r, 1);
          }
          if (r == 1) {
            EXPECT_EQ(strings(h, i), expected[static_cast<std::size_t>(i)]);
          } else {
            // What the failed load left must still answer every lookup.
            for (const std::u16string& id : ids_[static_cast<std::size_t>(i)]) {
              const KivString kid = toKiv(id);
              EXPECT_NE(kivLangMan_getLocalString(h, kid.c_str(), kid.c_str()),
                        nullptr);
            }
          }
          EXPECT_EQ(injector.openObjects(), 0) << "handle leaked";
          return hit;
        });
  }
  kivLangMan_destroy(h);
  EXPECT_EQ(injector.openObjects(), 0);
  expectStruck("setCurrentLang", struck);
}

TEST_F(IoFaultTest, FindLocalFile) {
  const KivString prefix = toKiv(u"help_");
  const KivString suffix = toKiv(u".txt");
  const KivString fallback = toKiv(u"en-us");
  FaultInjector injector;
  kivLangManHandle h = create();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(kivLangMan_setCurrentLang(h, 1), 1);  // "de"
  const auto find = [&] {
    return maybe(kivLangMan_findLocalFile(h, dirPath_.c_str(), prefix.c_str(),
                                          suffix.c_str(), fallback.c_str()));
  };
  const std::uint64_t before = totalCalls(injector);
  const std::optional<std::u16string> want = find();
  const std::uint64_t baseline = totalCalls(injector) - before;
  ASSERT_TRUE(want.has_value());
  ASSERT_NE(want->find(u"help_de"), std::u16string::npos);

  const std::uint64_t struck = everyFaultPoint(
      injector, baseline, [&](const FaultPoint& p, auto fired, auto) {
        const std::optional<std::u16string> got = find();
        const bool hit = fired();
        // Never a worse candidate's file.
        if (got) {
          EXPECT_EQ(*got, *want);
        }
        if (!hit || isTransparent(p.call, p.fault)) {
          EXPECT_EQ(got, want);
        }
        EXPECT_EQ(injector.openObjects(), 0) << "handle leaked";
        return hit;
      });
  kivLangMan_destroy(h);
  expectStruck("findLocalFile", struck);
}

LangFileContent contentWith(const char16_t* tag, int strings) {
  LangFileContent content;
  content.lang.tagText.assign(tag);
  content.lang.nativeLangName.assign(u"Native");
  content.hasComment = true;
  content.comment.assign(u"comment");
  content.tables.emplace_back();
  for (int i = 0; i < strings; ++i) {
    StringRecord r;
    const std::u16string id =
        u"id." + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
        std::u16string(static_cast<std::size_t>(i / 26), u'x');
    r.id.assign(id.c_str());
    r.localString.assign((id + u" local").c_str());
    content.tables.back().records.push_back(std::move(r));
  }
  return content;
}

TEST_F(IoFaultTest, LangFileWriter) {
  TempDir out("iofault-writer");
  const std::filesystem::path target = out.path() / "out.kivLang";
  const std::u16string targetWide = target.generic_u16string();
  const LangFileContent previous = contentWith(u"fr", 3);
  // Large enough for several writes and more than one read-ahead window.
  const LangFileContent next = contentWith(u"de", 400);
  writeLangFile(targetWide.c_str(), next);
  const Bytes nextBytes = readFileBytes(target);
  writeLangFile(targetWide.c_str(), previous);
  const Bytes previousBytes = readFileBytes(target);
  ASSERT_NE(previousBytes, nextBytes);

  FaultInjector injector;
  writeLangFile(targetWide.c_str(), previous);
  const std::uint64_t baseline = totalCalls(injector);

  const std::uint64_t struck = everyFaultPoint(
      injector, baseline, [&](const FaultPoint& p, auto fired, auto settle) {
        bool written = true;
        try {
          writeLangFile(targetWide.c_str(), next);
        } catch (...) {
          written = false;
        }
        const bool hit = fired();
        settle();
        const Bytes now = readFileBytes(target);
        if (!hit || isTransparent(p.call, p.fault)) {
          EXPECT_TRUE(written);
        }
        // The first close and the first flush are the temporary file's (the
        // second, of the directory flushed after the move, cannot undo the
        // move): either failing keeps the previous target.
        if (hit && (p.call == Call::close || p.call == Call::flush) &&
            p.k == 1 && !isTransparent(p.call, p.fault)) {
          EXPECT_FALSE(written)
              << "a failed close or flush of the new file went unseen";
        }
        expectWriteOutcome(injector, out.path(), "out.kivLang", written, now,
                           nextBytes, previousBytes);
        // Back to the previous file for the next run.
        if (written) writeLangFile(targetWide.c_str(), previous);
        return hit;
      });
  expectStruck("writeLangFile", struck);
}

}  // namespace
}  // namespace kiv::reliability
