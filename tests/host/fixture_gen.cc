// SPDX-License-Identifier: MIT
// kiv_lang_fixture_gen DIR: writes the language files and companion files
// that the host programs (host.c, host.cpp) expect into DIR, which must
// exist. ASCII paths only.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/code_page.h"
#include "resfile/lang_file_content.h"
#include "resfile/lang_file_writer.h"

namespace {

// Builds language file contents in memory with two small helpers and writes three of them through
// writeLangFile, then writes a damaged file and two companion texts as raw bytes. The texts, tags
// and application ids here are the answers the host programs compare against, so a change here
// needs the same change there. A null text passed to record stands for an absent string, which
// differs from an empty one.
kiv::StringRecord record(const char16_t* id, const char16_t* local,
                         const char16_t* fallback) {
  kiv::StringRecord r;
  r.id.assign(id);
  r.localString.assign(local);
  r.defaultString.assign(fallback);
  return r;
}

kiv::LangFileContent language(const char16_t* tag, const char16_t* name,
                              const char16_t* country, const char16_t* app,
                              const char16_t* comment) {
  kiv::LangFileContent content;
  content.lang.tagText.assign(tag);
  content.lang.nativeLangName.assign(name);
  content.lang.nativeSubLangName.assign(country);
  content.hasAppId = true;
  content.appId.appId.assign(app);
  // A null comment leaves the flag false, so the file counts as having none; the en-us and fr
  // files are made that way.
  content.hasComment = comment != nullptr;
  content.comment.assign(comment);
  return content;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kiv_lang_fixture_gen DIR\n");
    return 2;
  }
  // The slash lets file names be appended directly, both here and to the wide copy that
  // writeLangFile needs.
  const std::string dir = std::string(argv[1]) + "/";
  const kiv::WString wideDir = kiv::bytesToWide(dir.c_str());
  try {
    kiv::LangFileContent de = language(u"de-de", u"Deutsch", u"Deutschland",
                                       u"HostApp", u"German strings");
    // The content starts without a table, so one must be added before back() may be used.
    de.tables.emplace_back();
    de.tables.back().records.push_back(record(u"greeting", u"Hallo", u"Hello"));
    kiv::writeLangFile((wideDir + u"app_de-de.kivLang").c_str(), de);

    kiv::LangFileContent en =
        language(u"en-us", u"English", u"United States", u"HostApp", nullptr);
    en.tables.emplace_back();
    en.tables.back().records.push_back(record(u"greeting", u"Hello", u"Hello"));
    // Present but empty local string, absent default string.
    en.tables.back().records.push_back(record(u"empty", u"", nullptr));
    kiv::writeLangFile((wideDir + u"app_en-us.kivLang").c_str(), en);

    // With another application id and no table, this file serves only the hosts' filter and tag
    // checks.
    kiv::LangFileContent fr =
        language(u"fr", u"Fran\u00e7ais", u"", u"OtherApp", nullptr);
    kiv::writeLangFile((wideDir + u"app_fr.kivLang").c_str(), fr);
  } catch (...) {
    std::fprintf(stderr, "kiv_lang_fixture_gen: cannot write into %s\n",
                 argv[1]);
    return 1;
  }

  // A damaged language file (wrong signature) and two companion files.
  const char* files[][2] = {{"app_broken.kivLang", "NOTAFILE and some bytes"},
                            {"manual_de.txt", "Handbuch"},
                            {"manual_en-us.txt", "Manual"}};
  for (const auto& file : files) {
    std::ofstream out(dir + file[0], std::ios::binary);
    out << file[1];
    if (!out) {
      std::fprintf(stderr, "kiv_lang_fixture_gen: cannot write %s\n", file[0]);
      return 1;
    }
  }
  return 0;
}
