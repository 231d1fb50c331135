// SPDX-License-Identifier: MIT
#include "formats/json_writer.h"

#include <utf8.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/tool_error.h"
#include "base/utf_text.h"
#include "formats/json_escape.h"
#include "resfile/lang_file_format.h"

namespace kiv::tool {
namespace {

using Json = nlohmann::ordered_json;

std::string jsonText(const WBuffer& buffer);

// A plural message's default string holds msgid, a zero unit and
// msgid_plural.
bool isPluralRecord(const StringRecord& record) {
  const WBuffer& d = record.defaultString;
  return !d.isAbsent() && partCountOf(d.text(), d.length()) > 1;
}

// The parts of a text split at its zero units, as a list.
Json partsValue(const WBuffer& buffer) {
  if (buffer.isAbsent()) return nullptr;
  Json parts = Json::array();
  for (const WString& text :
       splitAtZeros(WString(buffer.text(), buffer.length()))) {
    WBuffer part;
    part.assignUnits(text.data(), static_cast<std::uint32_t>(text.size()));
    parts.push_back(jsonText(part));
  }
  return parts;
}

// The output side: JSON text as nlohmann's dump(2) lays it out, except that
// a string is held in the tree as generalised UTF-8 (a lone surrogate as
// its three-byte form, see jsonText) and written with such a surrogate as
// an escape.
std::string jsonText(const WBuffer& buffer) {
  std::string out;
  const WChar* text = buffer.text();
  const std::uint32_t length = buffer.length();
  out.reserve(length);
  for (std::uint32_t i = 0; i < length; ++i) {
    std::uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length &&
        text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
    }
    // The unchecked form writes a lone surrogate as its three-byte form too.
    utf8::unchecked::append(cp, std::back_inserter(out));
  }
  return out;
}

void writeQuoted(const std::string& text, std::string& out) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      appendJsonEscape(out, c);
    } else if (c == 0xED && i + 2 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0) {
      // The three-byte form of a surrogate: only a lone one is held so.
      const unsigned unit = 0xD000 |
                            (static_cast<unsigned>(text[i + 1] & 0x3F) << 6) |
                            static_cast<unsigned>(text[i + 2] & 0x3F);
      appendJsonEscape(out, unit);
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

void writeValue(const Json& value, std::size_t indent, std::string& out) {
  const std::string inner(indent + 2, ' ');
  if (value.is_object()) {
    if (value.empty()) {
      out += "{}";
      return;
    }
    out += "{\n";
    bool first = true;
    for (const auto& item : value.items()) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      writeQuoted(item.key(), out);
      out += ": ";
      writeValue(item.value(), indent + 2, out);
    }
    out += "\n" + std::string(indent, ' ') + "}";
  } else if (value.is_array()) {
    if (value.empty()) {
      out += "[]";
      return;
    }
    out += "[\n";
    bool first = true;
    for (const Json& element : value) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      writeValue(element, indent + 2, out);
    }
    out += "\n" + std::string(indent, ' ') + "]";
  } else if (value.is_string()) {
    writeQuoted(value.get_ref<const std::string&>(), out);
  } else {
    out += value.dump();
  }
}

Json stringValue(const WBuffer& buffer) {
  if (buffer.isAbsent()) return nullptr;
  return jsonText(buffer);
}

Json recordObject(const StringRecord& record) {
  Json object = Json::object();
  object["id"] = stringValue(record.id);
  const bool plural = isPluralRecord(record);
  object["local"] =
      plural ? partsValue(record.localString) : stringValue(record.localString);
  object["default"] = plural ? partsValue(record.defaultString)
                             : stringValue(record.defaultString);
  object["extra"] = stringValue(record.extraString);
  object["value"] = record.recordValue;
  return object;
}

// The short "strings" form keeps every record only for a single plain
// table whose ids are present and distinct.
bool fitsShortForm(const LangFileContent& content) {
  if (content.tables.size() != 1) return false;
  const StringTablePart& table = content.tables[0];
  if (table.hasRsid || table.hasLang || !table.hasData) return false;
  std::set<WString> seen;
  for (const StringRecord& r : table.records) {
    if (r.id.isAbsent()) return false;
    WString id(r.id.text(), r.id.length());
    // A stored id with a zero unit inside would not survive as an object
    // key's text; keep the record list for it.
    if (id.find(u'\0') != WString::npos) return false;
    if (!seen.insert(id).second) return false;
  }
  return true;
}

}  // namespace

std::string formatJsonContent(const LangFileContent& content) {
  Json doc = Json::object();
  if (content.hasLang) {
    doc["tag"] = stringValue(content.lang.tagText);
    doc["nativeLang"] = stringValue(content.lang.nativeLangName);
    doc["nativeSubLang"] = stringValue(content.lang.nativeSubLangName);
  }
  if (content.hasAppId) {
    doc["app"] = stringValue(content.appId.appId);
    doc["appExtra"] = stringValue(content.appId.appExtra);
  }
  if (content.hasComment) doc["comment"] = stringValue(content.comment);
  if (content.hasPluralForms)
    doc["pluralForms"] = stringValue(content.pluralForms);
  if (fitsShortForm(content)) {
    Json strings = Json::object();
    // The ids are distinct (fitsShortForm), so each member is appended
    // without the search an insertion makes.
    Json::object_t::Container& members = strings.get_ref<Json::object_t&>();
    for (const StringRecord& r : content.tables[0].records) {
      bool plain = !r.localString.isAbsent() && r.defaultString.isAbsent() &&
                   r.extraString.isAbsent() && r.recordValue == 0;
      if (plain) {
        members.emplace_back(jsonText(r.id), stringValue(r.localString));
        continue;
      }
      // Only what differs from an absent string and the value 0 is
      // written: a missing key reads back as exactly that.
      const bool pluralRecord = isPluralRecord(r);
      Json object = {{"local", pluralRecord ? partsValue(r.localString)
                                            : stringValue(r.localString)}};
      if (pluralRecord) {
        object["default"] = partsValue(r.defaultString);
      } else if (!r.defaultString.isAbsent()) {
        object["default"] = stringValue(r.defaultString);
      }
      if (!r.extraString.isAbsent())
        object["extra"] = stringValue(r.extraString);
      if (r.recordValue != 0) object["value"] = r.recordValue;
      members.emplace_back(jsonText(r.id), std::move(object));
    }
    doc["strings"] = std::move(strings);
  } else if (!content.tables.empty()) {
    Json tables = Json::array();
    for (const StringTablePart& t : content.tables) {
      Json table = Json::object();
      if (t.hasRsid) table["rsid"] = stringValue(t.rsid);
      if (t.hasLang) {
        table["lang"] = {
            {"tag", stringValue(t.lang.tagText)},
            {"nativeLang", stringValue(t.lang.nativeLangName)},
            {"nativeSubLang", stringValue(t.lang.nativeSubLangName)}};
      }
      Json records = nullptr;
      if (t.hasData) {
        records = Json::array();
        for (const StringRecord& r : t.records)
          records.push_back(recordObject(r));
      }
      table["records"] = std::move(records);
      tables.push_back(std::move(table));
    }
    doc["tables"] = std::move(tables);
  }
  std::string text;
  writeValue(doc, 0, text);
  return text + "\n";
}

}  // namespace kiv::tool
