// SPDX-License-Identifier: MIT
#include "lang_file_layout.h"

#include <cstring>

namespace kiv::reliability {

// Turns plain values into the bytes of a language file and, in the other direction, maps such
// bytes to the offsets of their fields. buildLangFile encodes from the inside out: strings go into
// payloads, payloads into chunks, and chunks into the content behind a 16-byte header. Walker
// reads that layout from the top down, confining each chunk to the window around it, and appends
// fields as it meets them, which gives file order. The steps of the walk share ok_: the first
// misfit clears it, and the loops over chunks, strings and records then stop.
void putU32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putI64(Bytes& out, std::int64_t v) {
  const auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

// Overwrites in place and never grows the file. Bytes that would fall past the end are dropped, so
// a 4-byte store at offset 14 of a 16-byte file changes two bytes. width must not exceed 8, the
// number of bytes in v.
void storeLE(Bytes& file, std::size_t offset, std::size_t width,
             std::uint64_t v) {
  for (std::size_t i = 0; i < width && offset + i < file.size(); ++i)
    file[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

namespace {

// The count is in 16-bit units and includes the closing zero unit, which lets 0 mean absent and 1
// mean present but empty. u"de" becomes count 3 and six bytes of text, ten bytes in all.
void putCounted(Bytes& out, const std::optional<std::u16string>& s) {
  if (!s) {
    putU32(out, 0);
    return;
  }
  putU32(out, static_cast<std::uint32_t>(s->size() + 1));
  for (char16_t c : *s) {
    out.push_back(static_cast<std::uint8_t>(c & 0xFF));
    out.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

// The length covers the payload alone, not the 12 bytes of id and length before it. Copying ends
// at id + 4 to leave out the literal's closing zero.
void putChunk(Bytes& out, const char (&id)[5], const Bytes& payload) {
  out.insert(out.end(), id, id + 4);
  putI64(out, static_cast<std::int64_t>(payload.size()));
  out.insert(out.end(), payload.begin(), payload.end());
}

Bytes langPayload(const std::optional<std::u16string>& tag,
                  const std::u16string& nativeLang,
                  const std::u16string& nativeSub) {
  Bytes p;
  putCounted(p, tag);
  putCounted(p, nativeLang);
  putCounted(p, nativeSub);
  return p;
}

std::u16string widen(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

}  // namespace

Bytes buildLangFile(const SampleLanguage& language) {
  Bytes content;
  // The native names share this chunk with the tag, so without a tag they are not written either.
  if (language.tag) {
    putChunk(content, "lang",
             langPayload(language.tag, language.nativeLangName,
                         language.nativeSubLangName));
  }
  if (language.appId) {
    Bytes p;
    putCounted(p, language.appId);
    putCounted(p, std::u16string(u"extra"));
    putChunk(content, "apid", p);
  }
  if (language.comment) {
    Bytes p;
    putCounted(p, language.comment);
    putChunk(content, "cmnt", p);
  }
  if (language.pluralForms) {
    Bytes p;
    putCounted(p, language.pluralForms);
    putChunk(content, "plfm", p);
  }
  for (const SampleTable& t : language.tables) {
    Bytes stmp;
    if (t.rsid) {
      Bytes p;
      putCounted(p, t.rsid);
      putChunk(stmp, "RSID", p);
    }
    if (t.langTag) putChunk(stmp, "lang", langPayload(t.langTag, u"", u""));
    Bytes data;
    putU32(data, static_cast<std::uint32_t>(t.records.size()));
    for (const SampleRecord& r : t.records) {
      putU32(data, r.value);
      putCounted(data, r.id);
      putCounted(data, r.localString);
      putCounted(data, r.defaultString);
      putCounted(data, r.extraString);
    }
    putChunk(stmp, "data", data);
    putChunk(content, "STMP", stmp);
  }
  Bytes file = {'U', 'R', 'E', 'S', 'F', 'I', 'L', 'E'};
  // The content length leaves out the 16 bytes of signature and length: a language with no
  // optionals and no tables gives a 16-byte file with length 0.
  putI64(file, static_cast<std::int64_t>(content.size()));
  file.insert(file.end(), content.begin(), content.end());
  return file;
}

std::vector<SampleLanguage> sampleLanguages(bool large) {
  std::vector<SampleLanguage> out;

  SampleLanguage en;
  en.tag = u"en-us";
  en.nativeLangName = u"English";
  en.nativeSubLangName = u"United States";
  en.appId = u"app";
  en.comment = u"sample";
  SampleTable enTable;
  // Strings with a zero unit inside need an explicit length, since construction from a bare
  // literal stops at the first zero: 8 units, the zero and 8 more make 17.
  enTable.records = {
      {1, u"menu.file", u"File", u"File", u"x"},
      {2, u"menu.edit", u"Edit", std::nullopt, std::nullopt},
      {3, u"empty.local", u"", u"Default", std::u16string()},
      {4, u"absent.local", std::nullopt, u"Only default", std::nullopt},
      {5, u"", u"empty id", u"empty id", std::nullopt},
      {6, std::nullopt, u"no id", u"no id", std::nullopt},
      // A plural message: forms and msgids apart by zero units.
      {7, u"files", std::u16string(u"one file\0%d files", 17),
       std::u16string(u"%d file\0%d files", 16), std::nullopt},
  };
  en.pluralForms = u"nplurals=2; plural=n != 1;";
  en.tables.push_back(enTable);
  out.push_back(en);

  SampleLanguage de;
  de.tag = u"de";
  de.nativeLangName = u"Deutsch";
  de.appId = u"app";
  SampleTable first;
  first.rsid = u"r1";
  first.langTag = u"de";
  first.records = {{1, u"menu.file", u"Datei", u"File", std::nullopt}};
  SampleTable second;
  // No plural rule: the default one.
  second.records = {{1, u"menu.file", u"Datei", u"File", std::nullopt},
                    {4, u"files", std::u16string(u"eine Datei\0%d Dateien", 21),
                     std::u16string(u"%d file\0%d files", 16), std::nullopt},
                    {2, u"menu.edit", u"Bearbeiten", u"Edit", std::nullopt},
                    {3, u"menu.edit", u"Bearbeiten (2)", u"Edit", u"dup"}};
  // Both tables hold "menu.file", and the second repeats "menu.edit" with another text, so a
  // reader meets a known id again both across parts and within one.
  de.tables.push_back(first);
  de.tables.push_back(second);
  out.push_back(de);

  SampleLanguage fr;
  fr.tag = u"fr-fr";
  fr.nativeLangName = u"Fran\u00e7ais";
  fr.nativeSubLangName = u"France";
  fr.appId = u"app";
  // An empty comment still writes its "cmnt" chunk, with count 1; nullopt would leave the chunk
  // out.
  fr.comment = std::u16string();
  fr.pluralForms = u"nplurals=3; plural=n > 1 ? n > 9 ? 2 : 1 : 0;";
  SampleTable frTable;
  frTable.records.push_back(
      {9999, u"files", std::u16string(u"%d fichier\0%d fichiers\0beaucoup", 31),
       std::u16string(u"%d file\0%d files", 16), std::nullopt});
  const int n = large ? 820 : 40;
  for (int i = 0; i < n; ++i) {
    SampleRecord r;
    r.value = static_cast<std::uint32_t>(i);
    r.id = widen("id." + std::to_string(i));
    r.localString = widen("texte " + std::to_string(i));
    r.defaultString = widen("text " + std::to_string(i));
    frTable.records.push_back(r);
  }
  fr.tables.push_back(frTable);
  out.push_back(fr);
  return out;
}

namespace {

class Walker {
 public:
  explicit Walker(const Bytes& f) : file_(f) {}

  // Call once per Walker, since the layout is moved out. Files under 16 bytes return first, so
  // size - 16 cannot wrap. Content shorter than the file is accepted, and the bytes behind it are
  // not walked.
  Layout run() {
    if (file_.size() < 16) return std::move(layout_);
    add(FieldKind::kSignature, 0, 8, 0);
    add(FieldKind::kContentLength, 8, 8, 0);
    const std::int64_t len = i64(8);
    if (len < 0 || static_cast<std::uint64_t>(len) > file_.size() - 16)
      return std::move(layout_);
    ok_ = true;
    walkTop(16, 16 + static_cast<std::size_t>(len));
    layout_.complete = ok_;
    return std::move(layout_);
  }

 private:
  void add(FieldKind k, std::size_t off, std::size_t w, std::int64_t h) {
    layout_.fields.push_back(Field{k, off, w, h});
  }
  std::uint32_t u32(std::size_t off) const {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | file_[off + i];
    return v;
  }
  // Assembled unsigned, so a set top bit comes out as a negative number, which the callers reject.
  // The callers also check that the eight bytes exist.
  std::int64_t i64(std::size_t off) const {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | file_[off + i];
    return static_cast<std::int64_t>(v);
  }

  // Calls visit(id, payloadBegin, payloadEnd) for each chunk of the window.
  template <class Visit>
  void walkChunks(std::size_t begin, std::size_t end, Visit visit) {
    std::size_t p = begin;
    // Fewer than 12 bytes cannot hold a chunk header; such a remainder ends the walk without
    // marking it inconsistent.
    while (ok_ && p + 12 <= end) {
      add(FieldKind::kChunkId, p, 4, 0);
      add(FieldKind::kChunkLength, p + 4, 8,
          static_cast<std::int64_t>(p - begin));
      const std::int64_t len = i64(p + 4);
      // Both header fields are recorded before this test, so a length that does not fit is still
      // reported. Subtracting from end avoids the overflow that adding a huge len to p could give.
      if (len < 0 || static_cast<std::uint64_t>(len) > end - p - 12) {
        ok_ = false;
        return;
      }
      char id[5] = {};
      std::memcpy(id, &file_[p], 4);
      visit(std::string(id, 4), p + 12, p + 12 + static_cast<std::size_t>(len));
      p += 12 + static_cast<std::size_t>(len);
    }
  }

  // One counted string at p inside [.., end): records its count field and
  // returns the text (nullopt when absent); moves p past it.
  std::optional<std::u16string> counted(std::size_t& p, std::size_t end) {
    if (!ok_ || p + 4 > end) {
      ok_ = false;
      return std::nullopt;
    }
    add(FieldKind::kStringCount, p, 4, 0);
    const std::uint32_t n = u32(p);
    p += 4;
    if (n == 0) return std::nullopt;
    // Halving the remaining bytes, rather than doubling n, keeps a huge count from wrapping in 32
    // bits.
    if (n > (end - p) / 2) {
      ok_ = false;
      return std::nullopt;
    }
    std::u16string s;
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
      const char16_t c =
          static_cast<char16_t>(file_[p + 2 * i] | (file_[p + 2 * i + 1] << 8));
      // The returned text ends at the first zero unit, so a plural message yields its first form
      // alone, yet p still moves past all n units.
      if (c == 0) break;
      s.push_back(c);
    }
    p += 2 * static_cast<std::size_t>(n);
    return s;
  }

  void strings(std::size_t p, std::size_t end, int n,
               std::optional<std::u16string>* first = nullptr) {
    for (int i = 0; i < n && ok_; ++i) {
      auto s = counted(p, end);
      if (i == 0 && first) *first = s;
    }
  }

  void walkTop(std::size_t begin, std::size_t end) {
    bool tagSeen = false;
    walkChunks(
        begin, end, [&](const std::string& id, std::size_t b, std::size_t e) {
          if (id == "lang") {
            std::optional<std::u16string> tag;
            strings(b, e, 3, &tag);
            if (!tagSeen && tag) layout_.tag = *tag;
            // Set even when the tag is absent, so a later top-level "lang" cannot supply the tag
            // in place of the first.
            tagSeen = true;
          } else if (id == "apid") {
            strings(b, e, 2);
          } else if (id == "cmnt" || id == "RSID" || id == "plfm") {
            strings(b, e, 1);
          } else if (id == "STMP") {
            walkChunks(
                b, e,
                [&](const std::string& sub, std::size_t sb, std::size_t se) {
                  if (sub == "lang") strings(sb, se, 3);
                  if (sub == "RSID") strings(sb, se, 1);
                  if (sub == "data") data(sb, se);
                });
          }
        });
  }

  void data(std::size_t p, std::size_t end) {
    if (p + 4 > end) {
      ok_ = false;
      return;
    }
    add(FieldKind::kRecordCount, p, 4, 0);
    const std::uint32_t n = u32(p);
    p += 4;
    // The count is not compared with the payload beforehand. One that is too large ends at the
    // first record that does not fit, since a record takes at least 20 bytes: its value and four
    // string counts.
    for (std::uint32_t r = 0; r < n && ok_; ++r) {
      if (p + 4 > end) {
        ok_ = false;
        return;
      }
      p += 4;  // record value
      auto id = counted(p, end);
      if (id) layout_.stringIds.push_back(*id);
      for (int i = 0; i < 3 && ok_; ++i) counted(p, end);
    }
  }

  const Bytes& file_;
  Layout layout_;
  bool ok_ = false;
};

}  // namespace

Layout findLayout(const Bytes& file) { return Walker(file).run(); }

}  // namespace kiv::reliability
