// SPDX-License-Identifier: MIT
// kivlang status: one row per language of a catalog, against a reference.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "base/file_access.h"
#include "base/tool_error.h"
#include "base/utf_text.h"
#include "commands/commands.h"
#include "commands/status_report.h"
#include "formats/lang_file_input.h"
#include "formats/source_formats.h"
#include "lang/lang_dir_scan.h"
#include "output/text_table.h"

namespace kiv::tool {
namespace {

// Compares the language files of a directory with one reference source and prints the result as a
// text table, JSON or an HTML page. runStatus checks the format, lets collectStatus build one
// sorted LangStatus per scanned file, and hands the rows to one of three printers, which only read
// them. The id lists behind the counts go through kIdLists, so the formats show the same kinds in
// the same order. Names and ids may hold malformed UTF-16, so their conversion must not end the
// report.
std::string utf8OrEscaped(const WString& text) {
  try {
    return wideToUtf8(text);
  } catch (const std::invalid_argument&) {
    // One bad unit sends the whole text here, where each unit from 0x80 up becomes "?",
    // well-formed or not.
    std::string out;
    for (WChar c : text) {
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("?");
    }
    return out;
  }
}

// Rounds to one decimal, so 0.875 gives "87.5%" but 0.9996 already gives "100.0%". Code that needs
// to know whether a language is complete has to test the share, not this text.
std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
  return text;
}

}  // namespace

std::vector<LangStatus> collectStatus(const StatusOptions& options) {
  // Fails on a bad directory before the reference is read.
  requireDirectory(options.catalog.directory);
  const LangFileContent reference = readAnySource(options.against);
  const WString directory = argumentToWide(options.catalog.directory);
  const WString prefix = argumentToWide(options.catalog.prefix);
  WString appId;
  if (options.catalog.appId) appId = argumentToWide(*options.catalog.appId);

  std::vector<std::unique_ptr<LangEntry>> entries;
  scanLangDir(entries, directory.c_str(), prefix.c_str(),
              options.catalog.appId ? appId.c_str() : nullptr);

  // Built once and shared by every comparison in the loop below.
  const ReferenceIndex referenceIndex = indexRecords(reference);
  std::vector<LangStatus> rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) {
    const std::string path = utf8OrEscaped(entry->filePath);
    LangStatus row =
        compareWithReference(readLangFileOrFail(path), referenceIndex,
                             options.messages || options.format == "html");
    row.tag = utf8OrEscaped(entry->langId);
    row.englishName = utf8OrEscaped(entry->englishLangName);
    // The region is added only when there is one: "German" and "Switzerland" give "German
    // (Switzerland)", while a plain "German" gets no empty brackets.
    if (!entry->englishSubLangName.empty()) {
      row.englishName += " (" + utf8OrEscaped(entry->englishSubLangName) + ")";
    }
    row.nativeName = utf8OrEscaped(entry->nativeLangName);
    if (!entry->nativeSubLangName.empty()) {
      row.nativeName += " (" + utf8OrEscaped(entry->nativeSubLangName) + ")";
    }
    row.path = path;
    rows.push_back(std::move(row));
  }
  // By tag, then by path so that two files of one tag keep a fixed order.
  std::sort(rows.begin(), rows.end(),
            [](const LangStatus& a, const LangStatus& b) {
              // Strings compare byte by byte, so upper case sorts before lower case: "DE" comes
              // ahead of "de".
              return a.tag != b.tag ? a.tag < b.tag : a.path < b.path;
            });
  return rows;
}

namespace {

// The lists of ids behind the counts, in the order the table names them,
// each with its key for JSON and its heading for text and HTML.
struct IdList {
  // Becomes a field name of the JSON output, so renaming it breaks readers of that output.
  const char* key;
  // Heading and legend go into the page without escapeHtml, so neither may hold a markup
  // character.
  const char* heading;
  const char* legend;
  // A pointer to member, read as r.*list.ids, lets one loop serve every list. A new entry in
  // kIdLists appears in all three formats without further code, but gets no count column.
  std::vector<WString> LangStatus::*ids;
};
constexpr IdList kIdLists[] = {
    {"missingIds", "missing", "reference messages the file does not hold",
     &LangStatus::missingIds},
    {"untranslatedIds", "untranslated",
     "messages held without a translation (fuzzy or empty)",
     &LangStatus::untranslatedIds},
    {"placeholderIds", "placeholders",
     "translations whose placeholders do not fit the reference text",
     &LangStatus::placeholderIds},
    {"pluralIds", "plurals",
     "plural messages whose number of forms is not the plural rule's",
     &LangStatus::pluralIds},
    {"extraIds", "extra", "messages the reference does not hold",
     &LangStatus::extraIds},
};

// The cells of a row follow the header by position alone, so a column has to be added at the same
// place in both.
void printText(const std::vector<LangStatus>& rows, bool messages) {
  TextTable table;
  table.addRow({"TAG", "LANGUAGE", "NATIVE", "MESSAGES", "TRANSLATED",
                "UNTRANSLATED", "MISSING", "EXTRA", "PLACEHOLDERS", "PLURALS",
                "DONE"});
  for (const LangStatus& r : rows) {
    table.addRow(
        {r.tag, r.englishName, r.nativeName, std::to_string(r.messages),
         std::to_string(r.translated), std::to_string(r.untranslated),
         std::to_string(r.missing), std::to_string(r.extra),
         std::to_string(r.placeholderFindings),
         std::to_string(r.pluralFindings), percent(r.shareTranslated())});
  }
  table.print(std::cout);
  if (!messages) return;
  // One line per message, as check names them: FILE: KIND "ID".
  for (const LangStatus& r : rows) {
    for (const IdList& list : kIdLists) {
      for (const WString& id : r.*list.ids) {
        std::cout << r.path << ": " << list.heading << " \"" << displayText(id)
                  << "\"\n";
      }
    }
  }
}

// Unlike the table, this gives the share as a raw number, 0.875 rather than "87.5%".
void printJson(const std::vector<LangStatus>& rows, bool messages) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const LangStatus& r : rows) {
    nlohmann::ordered_json row = {
        {"tag", r.tag},
        {"englishName", r.englishName},
        {"nativeName", r.nativeName},
        {"file", r.path},
        {"messages", r.messages},
        {"translated", r.translated},
        {"untranslated", r.untranslated},
        {"missing", r.missing},
        {"extra", r.extra},
        {"placeholderFindings", r.placeholderFindings},
        {"pluralFindings", r.pluralFindings},
        {"referenceTranslated", r.referenceTranslated},
        {"referenceTotal", r.referenceTotal},
        {"shareTranslated", r.shareTranslated()}};
    // With messages on, each key is written even when its list is empty, so a reader finds []
    // rather than a missing field.
    if (messages) {
      for (const IdList& ids : kIdLists) {
        nlohmann::ordered_json texts = nlohmann::ordered_json::array();
        for (const WString& id : r.*ids.ids) texts.push_back(displayText(id));
        row[ids.key] = std::move(texts);
      }
    }
    list.push_back(std::move(row));
  }
  // The replace handler puts U+FFFD where a string is not valid UTF-8; the default handler would
  // throw and lose the whole report. It is the fourth parameter, so the three before it have to be
  // spelled out.
  std::cout << list.dump(2, ' ', false,
                         nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
}

// Text for an HTML page: the five characters with a meaning of their own
// as references, and the control characters a page may not hold (a name
// or an id can carry any) as their visible pictures (U+2400 to U+2421).
std::string escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, the bytes of a multi-byte UTF-8 character are negative and would pass
    // the test for being below 0x20. The unsigned copy keeps them out of the control branch.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        // Tab and newline stay, but a carriage return is replaced. The three bytes appended are
        // the picture's UTF-8 form: 0x1B becomes U+241B, written as E2 90 9B.
        if ((byte < 0x20 && c != '\t' && c != '\n') || byte == 0x7f) {
          const unsigned picture = byte == 0x7f ? 0x2421u : 0x2400u + byte;
          out += static_cast<char>(0xE0 | (picture >> 12));
          out += static_cast<char>(0x80 | ((picture >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (picture & 0x3F));
        } else {
          out += c;
        }
    }
  }
  return out;
}

// The time the page describes: SOURCE_DATE_EPOCH when set (reproducible
// builds), else now; in UTC.
std::string pageDate() {
  std::time_t when = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long value = std::strtoll(epoch, &end, 10);
    // The whole value has to be a non-negative number. An empty string, "12x" or "-5" is ignored
    // and the current time stays.
    if (end != epoch && *end == '\0' && value >= 0) {
      when = static_cast<std::time_t>(value);
    }
  }
  // The civil date of a day count, by arithmetic rather than gmtime, whose
  // thread-safe form differs between systems.
  const long long seconds = static_cast<long long>(when);
  const long long days = seconds / 86400;
  const long long minutes = (seconds % 86400) / 60;
  // Shifts day 0 from 1970-01-01 to 0000-03-01. With years starting in March, a leap day is the
  // last day of its year and needs no special case below. The Gregorian calendar repeats every
  // 146097 days, which is 400 years.
  const long long z = days + 719468;
  const long long era = z / 146097;
  const long long dayOfEra = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096,
  // the result is (146096 - 100 + 4 - 1) / 365 = 399; without them it would be 400.
  const long long yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months are counted from March as 0, and five of them in a row from there span 153 days. Day 0
  // of the epoch reaches this point with dayOfYear 306, which gives mp 10, day 1 and month 1.
  const long long mp = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const long long month = mp < 10 ? mp + 3 : mp - 9;
  // January and February close the March-based year, so they belong to the next civil one: for
  // 1970-01-01, 369 + 4 * 400 + 1 = 1970.
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld UTC",
                year, month, day, minutes / 60, minutes % 60);
  return text;
}

// One self-contained page: inline style, an inline SVG bar per language,
// no script and no external asset, so that it opens anywhere, also as a
// CI artifact. Below the table, a section per language lists the messages
// behind its counts, each list folded (details) and reached from the
// language's tag.
void printHtml(const std::vector<LangStatus>& rows, const std::string& title,
               const std::string& reference) {
  std::ostream& o = std::cout;
  o << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
    << "<title>" << escapeHtml(title) << "</title>\n<style>\n"
    << "body{font-family:sans-serif;margin:2em;color:#222}\n"
    << "table{border-collapse:collapse}\n"
    << "th,td{padding:.3em .7em;border-bottom:1px solid #ddd;"
       "text-align:right;white-space:nowrap}\n"
    << "th{background:#f4f4f4}\n"
    << "td.t,th.t{text-align:left}\n"
    << "td.warn{color:#b00;font-weight:bold}\n"
    << "dt{font-weight:bold}\n"
    << "li code{white-space:pre-wrap}\n"
    << "</style>\n</head>\n<body>\n<h1>" << escapeHtml(title) << "</h1>\n"
    << "<p>Against the reference <code>" << escapeHtml(reference) << "</code>, "
    << escapeHtml(pageDate()) << ".</p>\n"
    << "<table>\n<thead><tr><th class=\"t\">Tag</th><th class=\"t\">Language"
    << "</th><th class=\"t\">Native</th><th>Messages</th><th>Translated</th>"
    << "<th>Untranslated</th><th>Missing</th><th>Extra</th>"
    << "<th>Placeholders</th><th>Plurals</th><th class=\"t\">Done</th></tr>"
    << "</thead>\n<tbody>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LangStatus& r = rows[i];
    const double share = r.shareTranslated();
    // The full bar is 200 units wide and the 0.5 rounds to the nearest unit: a share of 0.873
    // gives 175.
    const int width = static_cast<int>(share * 200.0 + 0.5);
    // Only missing messages, placeholder findings and plural findings are marked as warnings;
    // untranslated and extra ones are shown plain.
    auto count = [&](std::size_t n, bool warnIfNonZero) {
      o << "<td" << (warnIfNonZero && n > 0 ? " class=\"warn\"" : "") << ">"
        << n << "</td>";
    };
    // The anchor uses the row's index because two files can carry the same tag. The section loop
    // below has to walk the same rows in the same order for the links to match.
    o << "<tr><td class=\"t\"><a href=\"#lang-" << i << "\">"
      << escapeHtml(r.tag) << "</a></td><td class=\"t\">"
      << escapeHtml(r.englishName) << "</td><td class=\"t\">"
      << escapeHtml(r.nativeName) << "</td>";
    count(r.messages, false);
    count(r.translated, false);
    count(r.untranslated, false);
    count(r.missing, true);
    count(r.extra, false);
    count(r.placeholderFindings, true);
    count(r.pluralFindings, true);
    // The bar turns green on the exact share, so a language at 0.9996 reads "100.0%" and still has
    // the unfinished colour.
    o << "<td class=\"t\"><svg width=\"260\" height=\"16\" role=\"img\">"
      << "<rect width=\"200\" height=\"16\" fill=\"#e4e4e4\"/>"
      << "<rect width=\"" << width << "\" height=\"16\" fill=\""
      << (share >= 1.0 ? "#2a9d4a" : "#3b7dd8") << "\"/>"
      << "<text x=\"206\" y=\"12\" font-size=\"12\">" << percent(share)
      << "</text></svg></td></tr>\n";
  }
  o << "</tbody>\n</table>\n<h2>Legend</h2>\n<dl>\n"
    << "<dt>Messages</dt><dd>the messages the file holds</dd>\n"
    << "<dt>Translated</dt><dd>those with a translation</dd>\n";
  for (const IdList& list : kIdLists) {
    o << "<dt>" << list.heading << "</dt><dd>" << list.legend << "</dd>\n";
  }
  o << "<dt>Done</dt><dd>the share of the reference's messages the file "
       "translates</dd>\n</dl>\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const LangStatus& r = rows[i];
    o << "<section id=\"lang-" << i << "\">\n<h2>" << escapeHtml(r.tag) << " "
      << escapeHtml(r.englishName) << " <small><code>" << escapeHtml(r.path)
      << "</code></small></h2>\n";
    // Stays false only when all lists are empty. Extra messages alone are enough to suppress the
    // closing note.
    bool any = false;
    for (const IdList& list : kIdLists) {
      const std::vector<WString>& ids = r.*list.ids;
      if (ids.empty()) continue;
      any = true;
      o << "<details><summary>" << list.heading << " (" << ids.size()
        << ")</summary>\n<ul>\n";
      for (const WString& id : ids) {
        // displayText runs first, so that markup characters in its result are escaped too.
        o << "<li><code>" << escapeHtml(displayText(id)) << "</code></li>\n";
      }
      o << "</ul>\n</details>\n";
    }
    if (!any) o << "<p>Nothing to do.</p>\n";
    o << "</section>\n";
  }
  o << "</body>\n</html>\n";
}

}  // namespace

int runStatus(const StatusOptions& options) {
  // Checked before collectStatus, so a mistyped format fails before any file is read.
  if (options.format != "text" && options.format != "json" &&
      options.format != "html") {
    throw ToolError("--format", "expected text, json or html, not \"" +
                                    options.format + "\"");
  }
  const std::vector<LangStatus> rows = collectStatus(options);
  if (options.format == "json") {
    printJson(rows, options.messages);
  } else if (options.format == "html") {
    printHtml(rows, "Translation status of " + options.catalog.directory,
              options.against);
  } else {
    printText(rows, options.messages);
  }
  // Missing or faulty translations do not change the exit code; they appear only in the report.
  return kExitClean;
}

}  // namespace kiv::tool
