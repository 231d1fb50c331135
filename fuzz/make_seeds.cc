// SPDX-License-Identifier: MIT
// Writes the seed corpora of the fuzz targets into a directory:
//   make_seeds OUT_DIR
// gives OUT_DIR/exports, OUT_DIR/container_walk (language files built from
// the sample languages), OUT_DIR/lang_tag (pairs of tags) and
// OUT_DIR/chunk_write (a few fixed byte strings), OUT_DIR/json_form (JSON
// sources of the tool), OUT_DIR/file_name (names as bytes and as UTF-16),
// OUT_DIR/io_faults (the sample languages behind fault prefixes). The run
// script adds the example languages of the build to the first two.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lang_file_layout.h"

namespace {

using kiv::reliability::Bytes;

void writeSeed(const std::filesystem::path& dir, const std::string& name,
               const Bytes& bytes) {
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes utf16Pair(const std::u16string& a, const std::u16string& b) {
  Bytes out;
  for (const std::u16string* s : {&a, &b}) {
    for (char16_t c : *s) {
      out.push_back(static_cast<std::uint8_t>(c & 0xFF));
      out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  int i = 0;
  for (const auto& lang : kiv::reliability::sampleLanguages(false)) {
    const Bytes file = kiv::reliability::buildLangFile(lang);
    const std::string name = "sample" + std::to_string(i++) + ".kivLang";
    writeSeed(out / "exports", name, file);
    writeSeed(out / "container_walk", name, file);
    // The same file behind a fault prefix: every call kind, each operation,
    // an I/O error and an interruption at the first and the third call.
    for (int call = 0; call < 12; ++call) {
      for (int op = 0; op < 3; ++op) {
        for (const int fault : {0, 3}) {
          for (const int k : {0, 2}) {
            Bytes seed = {static_cast<std::uint8_t>(call),
                          static_cast<std::uint8_t>(fault),
                          static_cast<std::uint8_t>(k), 0,
                          static_cast<std::uint8_t>(op)};
            seed.insert(seed.end(), file.begin(), file.end());
            writeSeed(out / "io_faults",
                      name + "-" + std::to_string(call) + "-" +
                          std::to_string(op) + "-" + std::to_string(fault) +
                          "-" + std::to_string(k),
                      seed);
          }
        }
      }
    }
  }
  const struct {
    std::u16string a, b;
  } tags[] = {
      {u"en-us", u"en"},  {u"x-abc-de", u"X-abc"}, {u"en-x-abc", u"en"},
      {u"a--b", u"en-"},  {u"de-de", u"DE-de"},    {u"", u"x-"},
      {u"fr-ca", u"fra"}, {u"jw", u"ine-us"},      {u"zz-ZZ", u"eng-gb"},
  };
  for (const auto& t : tags)
    writeSeed(out / "lang_tag", "tag" + std::to_string(i++),
              utf16Pair(t.a, t.b));
  std::uint32_t x = 12345;
  for (int k = 0; k < 8; ++k) {
    Bytes b;
    for (int j = 0; j < 40 + 24 * k; ++j) {
      x = x * 1103515245u + 12345u;
      b.push_back(static_cast<std::uint8_t>(x >> 16));
    }
    writeSeed(out / "chunk_write", "steps" + std::to_string(k), b);
  }
  const char* const documents[] = {
      R"({"tag": "de", "strings": {"File": "Datei", "m\u0004Close": {"local": null, "default": "Close", "value": 7}}})",
      R"({"strings": {"\ud800": "a\udc00b", "\ufdd0\ue000": "\ud83d\ude00"}})",
      R"({"app": null, "tables": [{"rsid": "r", "lang": {"tag": "x"}, "records": [{"id": null, "local": "\udfff"}]}, {"records": null}]})",
      R"({"tag": 1e400})",
      R"({"strings": {"a": "x", "a": "y"}})",
  };
  for (const char* d : documents) {
    const std::string text = d;
    writeSeed(out / "json_form", "doc" + std::to_string(i++),
              Bytes(text.begin(), text.end()));
  }
  // Content seeds (a zero byte first): every header, two tables, strings
  // with lone surrogates, the noncharacter U+FDD0 and zero units.
  writeSeed(out / "json_form", "content" + std::to_string(i++),
            Bytes{0, 0x17, 1,    0x00, 0xD8, 0xFF, 0,    1,    0xD0, 0xFD, 0,
                  2, 0x61, 0,    0x00, 0xDC, 3,    0x11, 1,    0xFF, 0xDB, 2,
                  2, 0x62, 0,    0,    0,    0xFF, 0xFF, 0xFF, 0,    2,    0,
                  1, 0x00, 0xE0, 1,    0xD0, 0xFD, 0xFF, 0xFF});
  // File names: bytes (first byte even) and UTF-16LE units (odd).
  using namespace std::string_literals;
  const std::string names[] = {"\0a_\xFC.kivLang"s, "\0m_de-\xC3\xBC.txt"s,
                               "\0\xED\xA0\x80\xE2\x82\xF0\x9F\x98\x80\xFF"s,
                               "\x01"
                               "a\0\xFC\xDC\x00\xD8"s,
                               "\x01\xC3\xDC\xBC\xDC=\xD8\x00\xDE"s};
  for (const std::string& n : names)
    writeSeed(out / "file_name", "name" + std::to_string(i++),
              Bytes(n.begin(), n.end()));
  return 0;
}
