// SPDX-License-Identifier: MIT
#include "formats/json_format.h"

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

void appendEscape(std::string& out, unsigned unit) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\u%04x", unit);
  out += escape;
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
      appendEscape(out, kMarker);
      appendEscape(out, kMarker);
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
        appendEscape(out, kMarker);
        appendEscape(out, kLoneBase + (unit - 0xD800));
      } else if (unit == kMarker) {
        appendEscape(out, kMarker);
        appendEscape(out, kMarker);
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
  std::string joined;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_string()) {
      throw ShapeError(where + "[" + std::to_string(i) +
                       "]: expected a string");
    }
    if (i > 0) joined += '\0';
    joined += value[i].get<std::string>();
  }
  return readString(Json(joined), where);
}

// A plural message's default string holds msgid, a zero unit and
// msgid_plural.
bool isPluralRecord(const StringRecord& record) {
  const WBuffer& d = record.defaultString;
  return !d.isAbsent() && std::find(d.text(), d.text() + d.length(),
                                    WChar{0}) != d.text() + d.length();
}

std::string jsonText(const WBuffer& buffer);

// The parts of a text split at its zero units, as a list.
Json partsValue(const WBuffer& buffer) {
  if (buffer.isAbsent()) return nullptr;
  const WChar* text = buffer.text();
  const WChar* const end = text + buffer.length();
  Json parts = Json::array();
  for (const WChar* start = text;;) {
    const WChar* stop = std::find(start, end, WChar{0});
    WBuffer part;
    part.assignUnits(start, static_cast<std::uint32_t>(stop - start));
    parts.push_back(jsonText(part));
    if (stop == end) break;
    start = stop + 1;
  }
  return parts;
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
      appendEscape(out, c);
    } else if (c == 0xED && i + 2 < text.size() &&
               (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0xA0) {
      // The three-byte form of a surrogate: only a lone one is held so.
      const unsigned unit = 0xD000 |
                            (static_cast<unsigned>(text[i + 1] & 0x3F) << 6) |
                            static_cast<unsigned>(text[i + 2] & 0x3F);
      appendEscape(out, unit);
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
