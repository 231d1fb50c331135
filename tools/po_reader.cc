// SPDX-License-Identifier: MIT
#include "po_reader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <gettext-po.h>

#include "po_plural.h"
#include "tool_error.h"
#include "utf_text.h"

namespace kiv::tool {
namespace {

// libgettextpo reports problems through a handler of plain C functions, so
// the first error of a read is kept in a per-read slot that the handler can
// reach. The slot lives on the reader's stack frame for the one call.
thread_local std::string* gFirstError = nullptr;

void noteProblem(int severity, const char* filename, size_t lineno,
                 const char* text) {
  if (severity == PO_SEVERITY_WARNING || gFirstError == nullptr) return;
  std::string message = text ? text : "malformed PO file";
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == ' ')) {
    message.pop_back();
  }
  for (char& c : message) {
    if (c == '\n') c = ' ';
  }
  if (filename != nullptr && lineno != static_cast<size_t>(-1)) {
    message = "line " + std::to_string(lineno) + ": " + message;
  }
  if (gFirstError->empty()) *gFirstError = message;
  if (severity == PO_SEVERITY_FATAL_ERROR) {
    // The library requires that a fatal handler does not return; nothing
    // has been written yet, so leaving here leaves no partial output.
    std::fprintf(stderr, "kivlang: %s\n", gFirstError->c_str());
    std::exit(kExitUsage);
  }
}

void xerror(int severity, po_message_t, const char* filename, size_t lineno,
            size_t, int, const char* text) {
  noteProblem(severity, filename, lineno, text);
}

void xerror2(int severity, po_message_t, const char* filename1,
             size_t lineno1, size_t, int, const char* text1, po_message_t,
             const char*, size_t, size_t, int, const char*) {
  noteProblem(severity, filename1, lineno1, text1);
}

const po_xerror_handler kHandler = {xerror, xerror2};

struct PoFileDeleter {
  void operator()(po_file* f) const { po_file_free(f); }
};
struct PoIteratorDeleter {
  void operator()(struct po_message_iterator* i) const {
    po_message_iterator_free(i);
  }
};

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The charset the header declares, lower-cased; empty when none.
std::string headerCharset(const char* header) {
  std::unique_ptr<char, decltype(&std::free)> type(
      po_header_field(header, "Content-Type"), &std::free);
  if (!type) return {};
  std::string value = lowerAscii(type.get());
  auto at = value.find("charset=");
  if (at == std::string::npos) return {};
  std::string charset = value.substr(at + 8);
  auto end = charset.find_first_of("; \t");
  if (end != std::string::npos) charset.resize(end);
  return charset;
}

}  // namespace

std::string localeNameToTag(const std::string& name) {
  std::string tag = name.substr(0, name.find_first_of(".@"));
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return lowerAscii(tag);
}

PoCatalog readPoFile(const std::string& path) {
  if (std::FILE* probe = std::fopen(path.c_str(), "rb")) {
    std::fclose(probe);
  } else {
    throw ToolError(path, "cannot open the file");
  }
  std::string firstError;
  gFirstError = &firstError;
  std::unique_ptr<po_file, PoFileDeleter> file(
      po_file_read(path.c_str(), &kHandler));
  gFirstError = nullptr;
  if (!file || !firstError.empty()) {
    throw ToolError(path, firstError.empty() ? "cannot read the PO file"
                                             : firstError);
  }

  PoCatalog catalog;
  StringTablePart table;
  // The header text is a copy that the caller owns and frees.
  std::unique_ptr<char, decltype(&std::free)> headerCopy(
      const_cast<char*>(po_file_domain_header(file.get(), nullptr)), &std::free);
  const char* header = headerCopy.get();
  PoPluralReader plurals(path, header);
  if (header != nullptr) {
    std::string charset = headerCharset(header);
    if (!charset.empty() && charset != "utf-8" && charset != "us-ascii" &&
        charset != "ascii" && charset != "charset") {
      throw ToolError(path, "charset " + charset +
                                " is not UTF-8 (convert it with msgconv)");
    }
    std::unique_ptr<char, decltype(&std::free)> language(
        po_header_field(header, "Language"), &std::free);
    if (language) catalog.language = localeNameToTag(language.get());
  }

  try {
    plurals.addRuleTo(catalog.content);
    for (const char* const* domain = po_file_domains(file.get());
         *domain != nullptr; ++domain) {
      std::unique_ptr<struct po_message_iterator, PoIteratorDeleter> it(
          po_message_iterator(file.get(), *domain));
      while (po_message_t message = po_next_message(it.get())) {
        const char* msgid = po_message_msgid(message);
        const char* msgctxt = po_message_msgctxt(message);
        if (po_message_is_obsolete(message)) continue;
        if (msgctxt == nullptr && msgid[0] == '\0') continue;  // header
        std::string key = msgid;
        if (msgctxt != nullptr) key = std::string(msgctxt) + '\x04' + msgid;
        StringRecord record;
        record.id = utf8ToBuffer(key);
        if (po_message_msgid_plural(message) != nullptr) {
          plurals.fill(message, record);
          table.records.push_back(std::move(record));
          continue;
        }
        const char* msgstr = po_message_msgstr(message);
        record.defaultString = utf8ToBuffer(msgid);
        // gettext answers the msgid itself for a fuzzy or untranslated
        // message; an absent local string makes the host's fallback (the
        // msgid) apply just the same.
        if (!po_message_is_fuzzy(message) && msgstr != nullptr &&
            msgstr[0] != '\0') {
          record.localString = utf8ToBuffer(msgstr);
        }
        table.records.push_back(std::move(record));
      }
    }
  } catch (const std::invalid_argument& e) {
    throw ToolError(path, e.what());
  }
  catalog.content.hasLang = false;
  catalog.content.tables.push_back(std::move(table));
  return catalog;
}

}  // namespace kiv::tool
