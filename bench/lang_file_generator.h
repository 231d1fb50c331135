// SPDX-License-Identifier: MIT
// Benchmark inputs: a synthetic language file with realistic strings, and a
// temporary directory that removes itself (tests/support's TempDir).
//
// Shared by the benchmarks that compare the string table with other
// lookups: every one of them sees the same ids and texts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "resfile/lang_file_content.h"
#include "support/temp_dir.h"

namespace kiv::bench {

// The id of record i: "section<i/100>.item<i%100>.label".
inline std::u16string benchId(int i) {
  const std::string s = "section" + std::to_string(i / 100) + ".item" +
                        std::to_string(i % 100) + ".label";
  return std::u16string(s.begin(), s.end());
}

// An id of the same shape that no generated file holds.
inline std::u16string benchMissingId(int i) {
  const std::string s = "section" + std::to_string(i / 100) + ".item" +
                        std::to_string(i % 100) + ".tooltip";
  return std::u16string(s.begin(), s.end());
}

// A sentence of `words` words picked by `rng` from `vocabulary`.
inline std::u16string benchSentence(
    std::mt19937& rng, const std::vector<std::u16string>& vocabulary,
    int words) {
  std::u16string out;
  for (int w = 0; w < words; ++w) {
    if (w > 0) out.push_back(u' ');
    out += vocabulary[rng() % vocabulary.size()];
  }
  return out;
}

// The local (German, with non-ASCII letters) and default (English) texts of
// each record, deterministic for a given count: about 170 bytes per record
// in the file, so 100,000 records make about 17 MB.
struct BenchText {
  std::u16string id;
  std::u16string local;
  std::u16string fallback;
};

inline std::vector<BenchText> makeBenchTexts(int recordCount) {
  static const std::vector<std::u16string> kGerman = {
      u"Datei",         u"öffnen",    u"Größe",   u"ändern",
      u"Fenster",       u"schließen", u"Ansicht", u"Bild",
      u"speichern",     u"unter",     u"Drucken", u"Vorschau",
      u"Einstellungen", u"Übersicht", u"zurück",  u"weiter"};
  static const std::vector<std::u16string> kEnglish = {
      u"File",     u"open",     u"size", u"change", u"window", u"close",
      u"view",     u"image",    u"save", u"as",     u"print",  u"preview",
      u"settings", u"overview", u"back", u"next"};
  std::mt19937 rng(20261222);
  std::vector<BenchText> texts;
  texts.reserve(static_cast<std::size_t>(recordCount));
  for (int i = 0; i < recordCount; ++i) {
    BenchText t;
    t.id = benchId(i);
    t.local = benchSentence(rng, kGerman, 3 + static_cast<int>(rng() % 2));
    t.fallback = benchSentence(rng, kEnglish, 4 + static_cast<int>(rng() % 2));
    texts.push_back(std::move(t));
  }
  return texts;
}

// A complete language file content: header, then one "STMP" part holding
// every record.
inline LangFileContent makeBenchContent(int recordCount) {
  LangFileContent content;
  content.hasLang = true;
  content.lang.tagText.assign(u"de-de");
  content.lang.nativeLangName.assign(u"Deutsch");
  content.lang.nativeSubLangName.assign(u"Deutschland");
  content.hasAppId = true;
  content.appId.appId.assign(u"kiv.bench");
  content.hasComment = true;
  content.comment.assign(u"Generated for the benchmarks");
  StringTablePart part;
  std::uint32_t value = 1;
  for (const BenchText& t : makeBenchTexts(recordCount)) {
    StringRecord r;
    r.recordValue = value++;
    r.id.assign(t.id.c_str());
    r.localString.assign(t.local.c_str());
    r.defaultString.assign(t.fallback.c_str());
    part.records.push_back(std::move(r));
  }
  content.tables.push_back(std::move(part));
  return content;
}

// The benchmarks' temporary directory: the test support's one.
using BenchTempDir = test::TempDir;

}  // namespace kiv::bench
