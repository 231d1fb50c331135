// SPDX-License-Identifier: MIT
#include "formats/json_reader.h"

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

// A fault in the shape of the document, with the JSON path it is at.
struct ShapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// JSON text may hold a surrogate without its partner as an escape
// ("\ud800"), which a language file can hold too, but the parser refuses.
// Before parsing, each such escape becomes kMarker followed by the private
// use character kLoneBase + (unit - 0xD800), and every kMarker the text
// holds itself becomes two; after parsing, textOf reverses both. kMarker is
// a noncharacter, set aside for exactly this kind of internal use.
constexpr WChar kMarker = 0xFDD0;
constexpr WChar kLoneBase = 0xE000;

bool hexUnitAt(const std::string& text, std::size_t at, unsigned& unit) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
    return false;
  }
  unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    unit <<= 4;
    if (c >= '0' && c <= '9') {
      unit |= static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      unit |= static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      unit |= static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
  }
  return true;
}

std::string markLoneSurrogates(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::string rawMarker = "\xEF\xB7\x90";  // kMarker in UTF-8
  bool inString = false;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (!inString) {
      if (c == '"') inString = true;
      out += c;
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += c;
      ++i;
    } else if (text.compare(i, 3, rawMarker) == 0) {
      appendJsonEscape(out, kMarker);
      appendJsonEscape(out, kMarker);
      i += 3;
    } else if (c != '\\') {
      out += c;
      ++i;
    } else if (unsigned unit = 0; hexUnitAt(text, i, unit)) {
      unsigned low = 0;
      if (unit >= 0xD800 && unit <= 0xDBFF && hexUnitAt(text, i + 6, low) &&
          low >= 0xDC00 && low <= 0xDFFF) {
        out.append(text, i, 12);  // a pair stays as it is
        i += 12;
        continue;
      }
      if (unit >= 0xD800 && unit <= 0xDFFF) {
        appendJsonEscape(out, kMarker);
        appendJsonEscape(out, kLoneBase + (unit - 0xD800));
      } else if (unit == kMarker) {
        appendJsonEscape(out, kMarker);
        appendJsonEscape(out, kMarker);
      } else {
        out.append(text, i, 6);
      }
      i += 6;
    } else {
      // Any other escape, "\"" among them, is copied whole.
      out.append(text, i, std::min<std::size_t>(2, text.size() - i));
      i += 2;
    }
  }
  return out;
}

// The UTF-16 text of a parsed string, with markLoneSurrogates reversed.
WBuffer textOf(const std::string& parsed) {
  const WString wide = utf8ToWide(parsed);
  WString text;
  text.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] != kMarker) {
      text.push_back(wide[i]);
      continue;
    }
    const WChar next = i + 1 < wide.size() ? wide[i + 1] : 0;
    if (next == kMarker) {
      text.push_back(kMarker);
    } else if (next >= kLoneBase && next < kLoneBase + 0x800) {
      text.push_back(static_cast<WChar>(0xD800 + (next - kLoneBase)));
    } else {
      throw std::invalid_argument("text is not valid UTF-8");  // not reached
    }
    ++i;
  }
  WBuffer buffer;
  buffer.assignUnits(text.data(), static_cast<std::uint32_t>(text.size()));
  return buffer;
}

WBuffer readString(const Json& value, const std::string& where) {
  if (value.is_null()) return WBuffer();
  if (!value.is_string())
    throw ShapeError(where + ": expected a string or null");
  try {
    return textOf(value.get<std::string>());
  } catch (const std::invalid_argument& e) {
    throw ShapeError(where + ": " + e.what());
  }
}

// A local or default string: a string or null as readString takes it, or a
// list of strings, the parts of a plural message (its forms, or its msgid
// and msgid_plural), joined with a zero unit after each part but the last.
WBuffer readText(const Json& value, const std::string& where) {
  if (!value.is_array()) return readString(value, where);
  if (value.empty()) throw ShapeError(where + ": expected at least one form");
  std::vector<std::string> parts;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_string()) {
      throw ShapeError(where + "[" + std::to_string(i) +
                       "]: expected a string");
    }
    parts.push_back(value[i].get<std::string>());
  }
  return readString(Json(joinAtZeros(parts)), where);
}

void checkKeys(const Json& object, const std::set<std::string>& allowed,
               const std::string& where) {
  if (!object.is_object()) throw ShapeError(where + ": expected an object");
  for (const auto& item : object.items()) {
    if (allowed.count(item.key()) == 0) {
      throw ShapeError(where + ": unknown key \"" + item.key() + "\"");
    }
  }
}

std::uint32_t readValue(const Json& value, const std::string& where) {
  if (!value.is_number_integer() || value.get<std::int64_t>() < 0 ||
      value.get<std::int64_t>() > std::numeric_limits<std::uint32_t>::max()) {
    throw ShapeError(where + ": expected an integer from 0 to 4294967295");
  }
  return static_cast<std::uint32_t>(value.get<std::int64_t>());
}

// The fields of one record other than its id, from a string (the local
// string alone) or an object.
void readRecordFields(const Json& value, StringRecord& record,
                      const std::string& where, bool withId) {
  if (value.is_string() || value.is_null()) {
    if (withId) throw ShapeError(where + ": expected an object");
    record.localString = readString(value, where);
    return;
  }
  std::set<std::string> keys = {"local", "default", "extra", "value"};
  if (withId) keys.insert("id");
  checkKeys(value, keys, where);
  if (withId) {
    if (!value.contains("id")) throw ShapeError(where + ": missing \"id\"");
    record.id = readString(value["id"], where + ".id");
  }
  if (value.contains("local"))
    record.localString = readText(value["local"], where + ".local");
  if (value.contains("default"))
    record.defaultString = readText(value["default"], where + ".default");
  if (value.contains("extra"))
    record.extraString = readString(value["extra"], where + ".extra");
  if (value.contains("value"))
    record.recordValue = readValue(value["value"], where + ".value");
}

void readLangFields(const Json& object, LangHeader& lang,
                    const std::string& where) {
  if (object.contains("tag"))
    lang.tagText = readString(object["tag"], where + "tag");
  if (object.contains("nativeLang"))
    lang.nativeLangName =
        readString(object["nativeLang"], where + "nativeLang");
  if (object.contains("nativeSubLang"))
    lang.nativeSubLangName =
        readString(object["nativeSubLang"], where + "nativeSubLang");
}

StringTablePart readTable(const Json& value, const std::string& where) {
  checkKeys(value, {"rsid", "lang", "records"}, where);
  StringTablePart table;
  if (value.contains("rsid")) {
    table.hasRsid = true;
    table.rsid = readString(value["rsid"], where + ".rsid");
  }
  if (value.contains("lang")) {
    table.hasLang = true;
    checkKeys(value["lang"], {"tag", "nativeLang", "nativeSubLang"},
              where + ".lang");
    readLangFields(value["lang"], table.lang, where + ".lang.");
  }
  // "records": null (or no "records" key) stands for a table without a
  // "data" chunk; an empty list for an empty one.
  table.hasData = value.contains("records") && !value["records"].is_null();
  if (table.hasData) {
    const Json& records = value["records"];
    if (!records.is_array())
      throw ShapeError(where + ".records: expected a list");
    for (std::size_t i = 0; i < records.size(); ++i) {
      StringRecord record;
      readRecordFields(records[i], record,
                       where + ".records[" + std::to_string(i) + "]", true);
      table.records.push_back(std::move(record));
    }
  }
  return table;
}

LangFileContent readDocument(const Json& doc) {
  checkKeys(doc,
            {"tag", "nativeLang", "nativeSubLang", "app", "appExtra", "comment",
             "pluralForms", "strings", "tables"},
            "top level");
  LangFileContent content;
  content.hasLang = doc.contains("tag") || doc.contains("nativeLang") ||
                    doc.contains("nativeSubLang");
  readLangFields(doc, content.lang, "");
  content.hasAppId = doc.contains("app") || doc.contains("appExtra");
  if (doc.contains("app")) content.appId.appId = readString(doc["app"], "app");
  if (doc.contains("appExtra"))
    content.appId.appExtra = readString(doc["appExtra"], "appExtra");
  content.hasComment = doc.contains("comment");
  if (content.hasComment)
    content.comment = readString(doc["comment"], "comment");
  content.hasPluralForms = doc.contains("pluralForms");
  if (content.hasPluralForms)
    content.pluralForms = readString(doc["pluralForms"], "pluralForms");
  if (doc.contains("strings") && doc.contains("tables")) {
    throw ShapeError("give either \"strings\" or \"tables\", not both");
  }
  if (doc.contains("strings")) {
    const Json& strings = doc["strings"];
    if (!strings.is_object()) throw ShapeError("strings: expected an object");
    StringTablePart table;
    for (const auto& item : strings.items()) {
      StringRecord record;
      try {
        record.id = textOf(item.key());
      } catch (const std::invalid_argument& e) {
        throw ShapeError(std::string("strings: ") + e.what());
      }
      // The id as it was written, lone surrogates as their escapes.
      readRecordFields(item.value(), record,
                       "strings." + displayText(WString(record.id.text(),
                                                        record.id.length())),
                       false);
      table.records.push_back(std::move(record));
    }
    content.tables.push_back(std::move(table));
  }
  if (doc.contains("tables")) {
    const Json& tables = doc["tables"];
    if (!tables.is_array()) throw ShapeError("tables: expected a list");
    for (std::size_t i = 0; i < tables.size(); ++i) {
      content.tables.push_back(
          readTable(tables[i], "tables[" + std::to_string(i) + "]"));
    }
  }
  return content;
}

// Builds the document from the parser's events. Object members are
// appended in order without the search for an equal key that inserting into
// an ordered object makes (which costs time linear in its size, and so
// quadratic in all); a key given twice is caught by the set of the keys of
// each open object instead, and ends the parse.
class DocumentBuilder {
 public:
  using Members = Json::object_t::Container;

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool value) { return put(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return put(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) {
    return put(Json(value));
  }
  bool number_float(Json::number_float_t value, const std::string&) {
    return put(Json(value));
  }
  bool string(std::string& value) { return put(Json(std::move(value))); }
  bool binary(Json::binary_t& value) {
    return put(Json::binary(std::move(value)));
  }
  bool start_object(std::size_t) {
    if (!put(Json::object())) return false;
    keys_.emplace_back();
    return true;
  }
  bool key(std::string& name) {
    if (!keys_.back().insert(name).second) {
      duplicate_ = name;
      return false;
    }
    key_ = std::move(name);
    return true;
  }
  bool end_object() {
    open_.pop_back();
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) { return put(Json::array()); }
  bool end_array() {
    open_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&,
                   const nlohmann::detail::exception& e) {
    error_ = e.what();
    return false;
  }

  Json& document() { return document_; }
  const std::string& error() const { return error_; }
  const std::string& duplicate() const { return duplicate_; }

 private:
  // Puts a value where the parse is; a container also becomes the open one.
  bool put(Json value) {
    const bool container = value.is_object() || value.is_array();
    Json* placed = nullptr;
    if (open_.empty()) {
      document_ = std::move(value);
      placed = &document_;
    } else if (open_.back()->is_array()) {
      open_.back()->get_ref<Json::array_t&>().push_back(std::move(value));
      placed = &open_.back()->get_ref<Json::array_t&>().back();
    } else {
      Members& members = open_.back()->get_ref<Json::object_t&>();
      members.emplace_back(std::move(key_), std::move(value));
      placed = &members.back().second;
    }
    // A container's place stays put while it is open: its parent grows
    // only after it is closed.
    if (container) open_.push_back(placed);
    return true;
  }

  Json document_;
  std::vector<Json*> open_;
  std::vector<std::unordered_set<std::string>> keys_;
  std::string key_;
  std::string error_;
  std::string duplicate_;
};

}  // namespace

LangFileContent parseJsonContent(const std::string& text,
                                 const std::string& subject) {
  DocumentBuilder builder;
  const bool parsed = Json::sax_parse(markLoneSurrogates(text), &builder);
  if (!builder.duplicate().empty()) {
    std::string shown;
    try {
      shown = displayText(textOf(builder.duplicate()).text());
    } catch (const std::invalid_argument&) {
      shown = "(not UTF-8)";
    }
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    throw ToolError(subject,
                    "the key \"" + shown + "\" is given twice in one object");
  }
  if (!parsed) {
    std::string message = builder.error();
    auto at = message.find("] ");
    if (at != std::string::npos) message = message.substr(at + 2);
    throw ToolError(subject, "not valid JSON: " + message);
  }
  try {
    return readDocument(builder.document());
  } catch (const ShapeError& e) {
    throw ToolError(subject, e.what());
  } catch (const nlohmann::json::exception& e) {
    // The shape checks come first, so this is not expected; should a value
    // still not be what the reader takes, it is a fault of the source all
    // the same.
    throw ToolError(
        subject, std::string("not a language file's JSON form: ") + e.what());
  }
}

LangFileContent readJsonFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path, "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ToolError(path, "cannot read the file");
  return parseJsonContent(text.str(), path);
}

}  // namespace kiv::tool
