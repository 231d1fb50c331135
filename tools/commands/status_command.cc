// SPDX-License-Identifier: MIT
// kivlang status: one row per language of a catalog, against a reference.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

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

std::string utf8OrEscaped(const WString& text) {
  try {
    return wideToUtf8(text);
  } catch (const std::invalid_argument&) {
    std::string out;
    for (WChar c : text) {
      out += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("?");
    }
    return out;
  }
}

std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * share);
  return text;
}

}  // namespace

std::vector<LangStatus> collectStatus(const StatusOptions& options) {
  std::error_code ec;
  const std::string& dir = options.catalog.directory;
  // u8path: the name is UTF-8 on every system; a narrow path would be
  // taken in the ANSI code page on Windows.
  if (!dir.empty() &&
      !std::filesystem::is_directory(std::filesystem::u8path(dir), ec)) {
    throw ToolError(dir, "no such directory");
  }
  const LangFileContent reference = readAnySource(options.against);
  const WString directory = argumentToWide(options.catalog.directory);
  const WString prefix = argumentToWide(options.catalog.prefix);
  WString appId;
  if (options.catalog.appId) appId = argumentToWide(*options.catalog.appId);

  std::vector<std::unique_ptr<LangEntry>> entries;
  scanLangDir(entries, directory.c_str(), prefix.c_str(),
              options.catalog.appId ? appId.c_str() : nullptr);

  const ReferenceIndex referenceIndex = indexRecords(reference);
  std::vector<LangStatus> rows;
  rows.reserve(entries.size());
  for (const auto& entry : entries) {
    const std::string path = utf8OrEscaped(entry->filePath);
    LangStatus row =
        compareWithReference(readLangFileOrFail(path), referenceIndex);
    row.tag = utf8OrEscaped(entry->langId);
    row.englishName = utf8OrEscaped(entry->englishLangName);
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
              return a.tag != b.tag ? a.tag < b.tag : a.path < b.path;
            });
  return rows;
}

namespace {

void printText(const std::vector<LangStatus>& rows) {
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
}

void printJson(const std::vector<LangStatus>& rows) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const LangStatus& r : rows) {
    list.push_back({{"tag", r.tag},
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
                    {"shareTranslated", r.shareTranslated()}});
  }
  std::cout << list.dump(2, ' ', false,
                         nlohmann::ordered_json::error_handler_t::replace)
            << '\n';
}

std::string escapeHtml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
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
        out += c;
    }
  }
  return out;
}

// One self-contained page: inline style, an inline SVG bar per language,
// no script and no external asset, so that it opens anywhere, also as a
// CI artifact.
void printHtml(const std::vector<LangStatus>& rows, const std::string& title) {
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
    << "</style>\n</head>\n<body>\n<h1>" << escapeHtml(title) << "</h1>\n"
    << "<table>\n<thead><tr><th class=\"t\">Tag</th><th class=\"t\">Language"
    << "</th><th class=\"t\">Native</th><th>Messages</th><th>Translated</th>"
    << "<th>Untranslated</th><th>Missing</th><th>Extra</th>"
    << "<th>Placeholders</th><th>Plurals</th><th class=\"t\">Done</th></tr>"
    << "</thead>\n<tbody>\n";
  for (const LangStatus& r : rows) {
    const double share = r.shareTranslated();
    const int width = static_cast<int>(share * 200.0 + 0.5);
    auto count = [&o](std::size_t n, bool warnIfNonZero) {
      o << "<td" << (warnIfNonZero && n > 0 ? " class=\"warn\"" : "") << ">"
        << n << "</td>";
    };
    o << "<tr><td class=\"t\">" << escapeHtml(r.tag) << "</td><td class=\"t\">"
      << escapeHtml(r.englishName) << "</td><td class=\"t\">"
      << escapeHtml(r.nativeName) << "</td>";
    count(r.messages, false);
    count(r.translated, false);
    count(r.untranslated, false);
    count(r.missing, true);
    count(r.extra, false);
    count(r.placeholderFindings, true);
    count(r.pluralFindings, true);
    o << "<td class=\"t\"><svg width=\"260\" height=\"16\" role=\"img\">"
      << "<rect width=\"200\" height=\"16\" fill=\"#e4e4e4\"/>"
      << "<rect width=\"" << width << "\" height=\"16\" fill=\""
      << (share >= 1.0 ? "#2a9d4a" : "#3b7dd8") << "\"/>"
      << "<text x=\"206\" y=\"12\" font-size=\"12\">" << percent(share)
      << "</text></svg></td></tr>\n";
  }
  o << "</tbody>\n</table>\n</body>\n</html>\n";
}

}  // namespace

int runStatus(const StatusOptions& options) {
  if (options.format != "text" && options.format != "json" &&
      options.format != "html") {
    throw ToolError("--format", "expected text, json or html, not \"" +
                                    options.format + "\"");
  }
  const std::vector<LangStatus> rows = collectStatus(options);
  if (options.format == "json") {
    printJson(rows);
  } else if (options.format == "html") {
    printHtml(rows, "Translation status of " + options.catalog.directory);
  } else {
    printText(rows);
  }
  return kExitClean;
}

}  // namespace kiv::tool
