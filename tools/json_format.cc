// SPDX-License-Identifier: MIT
#include "json_format.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "tool_error.h"
#include "utf_text.h"

namespace kiv::tool {
namespace {

using Json = nlohmann::ordered_json;

// A fault in the shape of the document, with the JSON path it is at.
struct ShapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Maps JSON null to an absent buffer, which stringValue() turns back into null on writing. A
// string that cannot be converted is reported as a ShapeError carrying `where`, so the user sees
// the JSON path and not only the conversion message.
WBuffer readString(const Json& value, const std::string& where) {
  if (value.is_null()) return WBuffer();
  if (!value.is_string()) throw ShapeError(where + ": expected a string or null");
  try {
    return utf8ToBuffer(value.get<std::string>());
  } catch (const std::invalid_argument& e) {
    throw ShapeError(where + ": " + e.what());
  }
}

// Refuses a misspelt key such as "defualt", which would otherwise be ignored and its text lost.
// The object test comes first, so after this call the callers can use contains() and operator[] on
// the value without testing its type again.
void checkKeys(const Json& object, const std::set<std::string>& allowed,
               const std::string& where) {
  if (!object.is_object()) throw ShapeError(where + ": expected an object");
  for (const auto& item : object.items()) {
    if (allowed.count(item.key()) == 0) {
      throw ShapeError(where + ": unknown key \"" + item.key() + "\"");
    }
  }
}

// Accepts JSON integers only: 1.0 is a floating-point number and is refused. An unsigned literal
// above the signed 64-bit range turns negative in the conversion, so 18446744073709551615 reads as
// -1 and fails the first range test; 4294967296 fails the second.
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
  // The shorthand of the "strings" form: "ok": "OK" sets the local string alone, and null leaves
  // it absent. A record in a list needs its id, which a bare string cannot carry, so there it is
  // an error.
  if (value.is_string() || value.is_null()) {
    if (withId) throw ShapeError(where + ": expected an object");
    record.localString = readString(value, where);
    return;
  }
  std::set<std::string> keys = {"local", "default", "extra", "value"};
  // In the "strings" form the object key already is the id, so an "id" inside the record is
  // refused as an unknown key.
  if (withId) keys.insert("id");
  checkKeys(value, keys, where);
  if (withId) {
    // The const operator[] requires the key to exist, so each lookup here follows a contains()
    // test. Only the key is mandatory: "id": null passes and gives an absent id.
    if (!value.contains("id")) throw ShapeError(where + ": missing \"id\"");
    record.id = readString(value["id"], where + ".id");
  }
  if (value.contains("local")) record.localString = readString(value["local"], where + ".local");
  if (value.contains("default")) record.defaultString = readString(value["default"], where + ".default");
  if (value.contains("extra")) record.extraString = readString(value["extra"], where + ".extra");
  if (value.contains("value")) record.recordValue = readValue(value["value"], where + ".value");
}

// `where` is a ready prefix, put directly before the key: empty at the top level (giving "tag"),
// with its trailing dot in a table (giving "tables[0].lang.tag"). Unknown keys are not looked for
// here; both callers run checkKeys() first.
void readLangFields(const Json& object, LangHeader& lang,
                    const std::string& where) {
  if (object.contains("tag")) lang.tagText = readString(object["tag"], where + "tag");
  if (object.contains("nativeLang")) lang.nativeLangName = readString(object["nativeLang"], where + "nativeLang");
  if (object.contains("nativeSubLang")) lang.nativeSubLangName = readString(object["nativeSubLang"], where + "nativeSubLang");
}

StringTablePart readTable(const Json& value, const std::string& where) {
  checkKeys(value, {"rsid", "lang", "records"}, where);
  StringTablePart table;
  // The presence of the key sets the flag, not its value: "rsid": null still gives a table that
  // has an rsid, with an absent string. formatJsonContent() writes it by the same rule, so the
  // distinction survives a round trip.
  if (value.contains("rsid")) {
    table.hasRsid = true;
    table.rsid = readString(value["rsid"], where + ".rsid");
  }
  if (value.contains("lang")) {
    table.hasLang = true;
    // A null "lang" fails here, since checkKeys() demands an object; a table without a language
    // block leaves the key out.
    checkKeys(value["lang"], {"tag", "nativeLang", "nativeSubLang"}, where + ".lang");
    readLangFields(value["lang"], table.lang, where + ".lang.");
  }
  // "records": null (or no "records" key) stands for a table without a
  // "data" chunk; an empty list for an empty one.
  table.hasData = value.contains("records") && !value["records"].is_null();
  if (table.hasData) {
    const Json& records = value["records"];
    if (!records.is_array()) throw ShapeError(where + ".records: expected a list");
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
            {"tag", "nativeLang", "nativeSubLang", "app", "appExtra",
             "comment", "strings", "tables"},
            "top level");
  LangFileContent content;
  // One of the three keys is enough to create the language header; those left out stay at their
  // defaults. The app block below follows the same rule.
  content.hasLang = doc.contains("tag") || doc.contains("nativeLang") ||
                    doc.contains("nativeSubLang");
  readLangFields(doc, content.lang, "");
  content.hasAppId = doc.contains("app") || doc.contains("appExtra");
  if (doc.contains("app")) content.appId.appId = readString(doc["app"], "app");
  if (doc.contains("appExtra")) content.appId.appExtra = readString(doc["appExtra"], "appExtra");
  content.hasComment = doc.contains("comment");
  if (content.hasComment) content.comment = readString(doc["comment"], "comment");
  // Both forms fill content.tables, so a document holding both would be ambiguous. With neither,
  // the content has no tables at all.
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
        // The id comes from the object key and not from a JSON value, so readString() cannot be
        // used and the conversion error is translated here.
        record.id = utf8ToBuffer(item.key());
      } catch (const std::invalid_argument& e) {
        throw ShapeError(std::string("strings: ") + e.what());
      }
      readRecordFields(item.value(), record, "strings." + item.key(), false);
      table.records.push_back(std::move(record));
    }
    // The table is added even when "strings" is empty, so {} gives one table without records,
    // unlike an empty "tables" list, which gives none.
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

Json stringValue(const WBuffer& buffer) {
  if (buffer.isAbsent()) return nullptr;
  return bufferToUtf8(buffer);
}

// Writes all five keys, with null for an absent string, unlike the short form, which leaves
// defaults out. This also keeps a record whose id is absent.
Json recordObject(const StringRecord& record) {
  Json object = Json::object();
  object["id"] = stringValue(record.id);
  object["local"] = stringValue(record.localString);
  object["default"] = stringValue(record.defaultString);
  object["extra"] = stringValue(record.extraString);
  object["value"] = record.recordValue;
  return object;
}

// The short "strings" form keeps every record only for a single plain
// table whose ids are present and distinct.
bool fitsShortForm(const LangFileContent& content) {
  if (content.tables.size() != 1) return false;
  const StringTablePart& table = content.tables[0];
  // An object of strings has no place for an rsid or a language block, and cannot show that the
  // data chunk is missing.
  if (table.hasRsid || table.hasLang || !table.hasData) return false;
  std::set<WString> seen;
  for (const StringRecord& r : table.records) {
    if (r.id.isAbsent()) return false;
    // The length is passed explicitly so that the copy does not stop at a zero unit; the search
    // below depends on seeing it.
    WString id(r.id.text(), r.id.length());
    // A stored id with a zero unit inside would not survive as an object
    // key's text; keep the record list for it.
    if (id.find(u'\0') != WString::npos) return false;
    // Two records with one id would share an object key and the later would replace the earlier,
    // so they need the list form.
    if (!seen.insert(id).second) return false;
  }
  return true;
}

}  // namespace

// Works in three stages: syntax, repeated keys, then the shape of the document. Failures of each
// are raised as a ToolError naming `subject`, so ShapeError does not leave this function.
LangFileContent parseJsonContent(const std::string& text,
                                 const std::string& subject) {
  Json doc;
  // Each object's keys so far, innermost last: a key given twice would
  // otherwise keep only one of its values without a word.
  std::vector<std::set<std::string>> keys;
  std::string duplicate;
  auto noteKeys = [&](int, nlohmann::json::parse_event_t event, Json& value) {
    using Event = nlohmann::json::parse_event_t;
    // One set per open object keeps scopes apart: {"a":{"x":1},"b":{"x":2}} passes, as the set
    // holding the first "x" is popped before "b" is read, while {"x":1,"x":2} finds "x" in the
    // same set.
    if (event == Event::object_start) keys.emplace_back();
    if (event == Event::object_end && !keys.empty()) keys.pop_back();
    if (event == Event::key && !keys.empty() &&
        !keys.back().insert(value.get<std::string>()).second &&
        duplicate.empty()) {
      duplicate = value.get<std::string>();
    }
    // Returning false would make the parser discard the value; the callback only observes.
    return true;
  };
  try {
    doc = Json::parse(text, noteKeys);
  } catch (const Json::parse_error& e) {
    std::string message = e.what();
    // The library starts its messages with a bracketed exception name and number; the text after
    // "] " is what helps the user.
    auto at = message.find("] ");
    if (at != std::string::npos) message = message.substr(at + 2);
    throw ToolError(subject, "not valid JSON: " + message);
  }
  if (!duplicate.empty()) {
    std::string shown;
    try {
      shown = wideToUtf8(utf8ToWide(duplicate));
    } catch (const std::invalid_argument&) {
      shown = "(not UTF-8)";
    }
    // A key may hold an escaped newline, which would break the one-line error, so "a\nb" is shown
    // as "a?b". The cast matters where char is signed: bytes of multi-byte UTF-8 characters would
    // otherwise be negative and be replaced too.
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 0x20) c = '?';
    }
    throw ToolError(subject, "the key \"" + shown + "\" is given twice in one object");
  }
  try {
    return readDocument(doc);
  } catch (const ShapeError& e) {
    throw ToolError(subject, e.what());
  }
}

LangFileContent readJsonFile(const std::string& path) {
  // Binary mode hands the bytes to the parser without newline translation. An empty file gives an
  // empty text, which the parser refuses as invalid JSON.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(path, "cannot open the file");
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw ToolError(path, "cannot read the file");
  return parseJsonContent(text.str(), path);
}

// The inverse of parseJsonContent(). Each has-flag decides whether its keys are written, even if
// their values are all null, because the reader restores the flag from the presence of the keys.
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
  if (fitsShortForm(content)) {
    Json strings = Json::object();
    for (const StringRecord& r : content.tables[0].records) {
      // A record with only a local string becomes "ok": "OK"; one that also has the value 7
      // becomes "ok": {"local": "OK", "value": 7}. A record with an absent local string takes the
      // object form, with "local" as null.
      bool plain = !r.localString.isAbsent() && r.defaultString.isAbsent() &&
                   r.extraString.isAbsent() && r.recordValue == 0;
      if (plain) {
        strings[bufferToUtf8(r.id)] = stringValue(r.localString);
        continue;
      }
      // Only what differs from an absent string and the value 0 is
      // written: a missing key reads back as exactly that.
      Json object = {{"local", stringValue(r.localString)}};
      if (!r.defaultString.isAbsent()) object["default"] = stringValue(r.defaultString);
      if (!r.extraString.isAbsent()) object["extra"] = stringValue(r.extraString);
      if (r.recordValue != 0) object["value"] = r.recordValue;
      // Assigning by key loses no record only because fitsShortForm() has ruled out repeated ids.
      strings[bufferToUtf8(r.id)] = std::move(object);
    }
    doc["strings"] = std::move(strings);
  } else if (!content.tables.empty()) {
    Json tables = Json::array();
    for (const StringTablePart& t : content.tables) {
      Json table = Json::object();
      if (t.hasRsid) table["rsid"] = stringValue(t.rsid);
      if (t.hasLang) {
        table["lang"] = {{"tag", stringValue(t.lang.tagText)},
                         {"nativeLang", stringValue(t.lang.nativeLangName)},
                         {"nativeSubLang", stringValue(t.lang.nativeSubLangName)}};
      }
      // Stays null for a table without data, while a table with data but no records gets an empty
      // list; readTable() tells the two apart by this.
      Json records = nullptr;
      if (t.hasData) {
        records = Json::array();
        for (const StringRecord& r : t.records) records.push_back(recordObject(r));
      }
      table["records"] = std::move(records);
      tables.push_back(std::move(table));
    }
    doc["tables"] = std::move(tables);
  }
  return doc.dump(2) + "\n";
}

}  // namespace kiv::tool
