// SPDX-License-Identifier: MIT
// Damaged language files through the exports: every truncation, single-byte
// changes in every header and count, and hostile values in every length and
// count field. Each must be answered cleanly: the catalog leaves the file
// out, setCurrentLang gives 0, or the file loads when the damage happens to
// be harmless; never a crash, a hang, an allocation far beyond the file's
// size, a leaked byte or a leaked descriptor.
//
// The subjects are the example languages of the build (KIV_EXAMPLES_DIR,
// when it holds .kivLang files) and the sample languages of
// lang_file_layout.h, which are always there. Windows builds (run under
// Wine, where every file operation is slow) test every KIV_DAMAGE_STRIDE-th
// truncation only (default 7 there, 1 elsewhere); the environment variable
// sets the stride on any platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kiv_lang.h"
#include "lang_file_layout.h"
#include "sample_dir.h"
#include "support/counting_new.h"

namespace kiv::reliability {
namespace {

using test::AllocationStats;
using test::allocationStats;
using test::resetAllocationStats;

struct Subject {
  std::string name;
  Bytes bytes;
  Layout layout;
};

std::vector<Subject> loadSubjects() {
  std::vector<Subject> out;
#ifdef KIV_EXAMPLES_DIR
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (auto it = std::filesystem::directory_iterator(KIV_EXAMPLES_DIR, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (it->path().extension() == ".kivLang") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    Subject s{f.filename().string(), readFileBytes(f), {}};
    s.layout = findLayout(s.bytes);
    if (!s.bytes.empty()) out.push_back(std::move(s));
  }
#endif
  int i = 0;
  for (const SampleLanguage& lang : sampleLanguages(false)) {
    Subject s{"sample" + std::to_string(i++), buildLangFile(lang), {}};
    s.layout = findLayout(s.bytes);
    out.push_back(std::move(s));
  }
  return out;
}

std::size_t truncationStride() {
  if (const char* v = std::getenv("KIV_DAMAGE_STRIDE")) {
    const long n = std::strtol(v, nullptr, 10);
    if (n > 0) return static_cast<std::size_t>(n);
  }
#if defined(_WIN32)
  return 7;
#else
  return 1;
#endif
}

// What one damaged file did at the interface.
struct Outcome {
  int listed = 0;   // catalog entries
  int loaded = -1;  // setCurrentLang result, -1 when not listed
};

class DamageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    subjects_ = new std::vector<Subject>(loadSubjects());
  }
  static void TearDownTestSuite() {
    delete subjects_;
    subjects_ = nullptr;
  }

  void SetUp() override {
    // One run over an undamaged file first, so that anything the runtime
    // sets up once (and keeps) is not counted as a leak of the first case.
    dir_.writeFile("d.kivLang", subjects_->back().bytes);
    run(subjects_->back());
  }

  // Runs the whole interface over `file` as the only language file of the
  // directory and checks the clean-answer rules.
  Outcome check(const Subject& subject, const Bytes& file) {
    dir_.writeFile("d.kivLang", file);
    return run(subject, file.size());
  }

  Outcome run(const Subject& subject, std::size_t fileSize = 0) {
    Outcome out;
    const int fdsBefore = openDescriptorCount();
    resetAllocationStats();
    {
      const KivString dir = kivPath(dir_);
      const KivString empty;
      kivLangManHandle h =
          kivLangMan_create(dir.c_str(), empty.c_str(), nullptr);
      EXPECT_NE(h, nullptr);
      if (!h) return out;
      out.listed = kivLangMan_getLangCount(h);
      EXPECT_GE(out.listed, 0);
      EXPECT_LE(out.listed, 1);
      for (int i = 0; i < out.listed; ++i) {
        for (auto getter :
             {kivLangMan_getEnglishLangName, kivLangMan_getEnglishSubLangName,
              kivLangMan_getNativeLangName, kivLangMan_getNativeSubLangName,
              kivLangMan_getLangComment, kivLangMan_getLangID}) {
          const kivChar* s = getter(h, i);
          EXPECT_NE(s, nullptr);
          if (s) fromKiv(s);  // reads it to its end
        }
      }
      if (out.listed == 1) {
        out.loaded = kivLangMan_setCurrentLang(h, 0);
        EXPECT_TRUE(out.loaded == 0 || out.loaded == 1) << out.loaded;
        EXPECT_EQ(kivLangMan_getCurrentLang(h), 0);
        const KivString fallback = toKiv(u"fallback");
        for (const std::u16string& id : subject.layout.stringIds) {
          const KivString kid = toKiv(id);
          const kivChar* local =
              kivLangMan_getLocalString(h, kid.c_str(), fallback.c_str());
          EXPECT_NE(local, nullptr);
          if (local) fromKiv(local);
          if (const kivChar* d = kivLangMan_getDefaultString(h, kid.c_str()))
            fromKiv(d);
          for (std::uint64_t n :
               {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{2},
                std::uint64_t{10}, ~std::uint64_t{0}}) {
            const kivChar* form = kivLangMan_getPluralString(
                h, kid.c_str(), n, fallback.c_str(), fallback.c_str());
            EXPECT_NE(form, nullptr);
            if (form) fromKiv(form);
          }
        }
        const KivString tag = toKiv(subject.layout.tag);
        const int match = kivLangMan_findLangWithMatchingID(h, tag.c_str());
        EXPECT_TRUE(match == 0 || match == -1) << match;
        EXPECT_EQ(kivLangMan_setCurrentLang(h, -1), 1);
      }
      kivLangMan_destroy(h);
    }
    const AllocationStats stats = allocationStats();
    // A language file may make the library hold a few times its size (UTF-16
    // strings, entries, the table's buckets), never more: a lying length or
    // count must not be believed before the bytes are there.
    const std::int64_t bound =
        (1 << 20) + 64 * static_cast<std::int64_t>(fileSize);
    EXPECT_LE(static_cast<std::int64_t>(stats.largest), bound);
    EXPECT_LE(stats.peakLiveBytes, bound);
    EXPECT_EQ(stats.liveBytes, 0) << "bytes leaked";
    if (fdsBefore >= 0) {
      EXPECT_EQ(openDescriptorCount(), fdsBefore) << "descriptor leaked";
    }
    return out;
  }

  static std::vector<Subject>* subjects_;
  TempDir dir_{"damage"};
};

std::vector<Subject>* DamageTest::subjects_ = nullptr;

TEST_F(DamageTest, UndamagedSubjectsLoad) {
  for (const Subject& s : *subjects_) {
    SCOPED_TRACE(s.name);
    EXPECT_TRUE(s.layout.complete);
    EXPECT_FALSE(s.layout.stringIds.empty());
    const Outcome o = check(s, s.bytes);
    EXPECT_EQ(o.listed, 1);
    EXPECT_EQ(o.loaded, 1);
  }
}

TEST_F(DamageTest, EveryTruncation) {
  const std::size_t stride = truncationStride();
  for (const Subject& s : *subjects_) {
    for (std::size_t len = 0; len < s.bytes.size(); len += stride) {
      SCOPED_TRACE(s.name + " cut to " + std::to_string(len));
      const Outcome o = check(s, Bytes(s.bytes.begin(), s.bytes.begin() + len));
      // Shorter than its 16-byte file header, a file is never listed.
      if (len < 16) {
        EXPECT_EQ(o.listed, 0);
      }
      if (HasFailure()) return;
    }
  }
}

TEST_F(DamageTest, ByteChangesInHeadersAndCounts) {
  const std::uint8_t patterns[] = {0xFF, 0x80, 0x01};
  for (const Subject& s : *subjects_) {
    for (const Field& f : s.layout.fields) {
      for (std::size_t i = 0; i < f.width; ++i) {
        for (std::uint8_t p : patterns) {
          SCOPED_TRACE(s.name + " offset " + std::to_string(f.offset + i) +
                       " xor " + std::to_string(p));
          Bytes d = s.bytes;
          d[f.offset + i] ^= p;
          check(s, d);
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST_F(DamageTest, HostileLengthsAndCounts) {
  for (const Subject& s : *subjects_) {
    for (const Field& f : s.layout.fields) {
      std::vector<std::uint64_t> values;
      if (f.width == 8) {
        values = {0,
                  ~0ull,  // -1
                  1ull << 31,
                  (1ull << 32) - 1,
                  (1ull << 63) - 1,
                  (1ull << 63) - 11,  // next header position overflows
                  static_cast<std::uint64_t>(-12),  // next header = this one
                  static_cast<std::uint64_t>(-12 - f.headerOffsetInWindow)};
      } else if (f.kind == FieldKind::kStringCount ||
                 f.kind == FieldKind::kRecordCount) {
        values = {0, 0xFFFFFFFFull, 1ull << 31, 0x7FFFFFFFull,
                  0x80000001ull};  // 2 * count wraps to 2 in 32 bits
      } else {
        continue;
      }
      for (std::uint64_t v : values) {
        SCOPED_TRACE(s.name + " field at " + std::to_string(f.offset) +
                     " set to " + std::to_string(v));
        Bytes d = s.bytes;
        storeLE(d, f.offset, f.width, v);
        check(s, d);
        if (HasFailure()) return;
      }
    }
  }
}

// Inputs the fuzzers found trouble with, kept as they were found.
TEST_F(DamageTest, FuzzFindings) {
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      // A one-byte file: reading its header never returned while the POSIX
      // read-ahead refilled its window forever.
      {"one zero byte", {0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Subject s{c.what, c.bytes, findLayout(c.bytes)};
    EXPECT_EQ(check(s, c.bytes).listed, 0);
  }
}

}  // namespace
}  // namespace kiv::reliability
