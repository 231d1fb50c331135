// SPDX-License-Identifier: MIT
// The plural side of reading a PO catalog: the header's Plural-Forms rule
// and the forms of each plural message, checked as `msgfmt -c` checks them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <gettext-po.h>

#include "resfile/lang_file_content.h"

namespace kiv::tool {

class PoPluralReader {
 public:
  // `header` is the PO header entry's text (null when the file has none).
  // Raises ToolError (subject `path`, with the line) when the header gives
  // a Plural-Forms rule that does not parse or declares nplurals outside
  // 1 to 6.
  PoPluralReader(const std::string& path, const char* header);

  // Puts the rule into `content` ("plfm") when the header has one.
  void addRuleTo(LangFileContent& content) const;

  // Fills a record from a plural message: the default string is msgid, a
  // zero unit, msgid_plural; the local string every msgstr[k] in order,
  // each followed by a zero unit but the last, or absent for a fuzzy or
  // untranslated (empty msgstr[0]) message. Raises ToolError (subject
  // `path`, with the message's line) when a translated message has not
  // exactly nplurals forms (2 without a rule).
  // REQUIRES: po_message_msgid_plural(message) is not null; messages come in
  // file order.
  void fill(po_message_t message, StringRecord& record);

 private:
  // The number of the line (from 1) of the `ordinal`-th plural message's
  // msgid, or 0 when the file cannot be read again.
  std::size_t messageLine(std::size_t ordinal) const;
  // The line of the header's Plural-Forms field, or 0.
  std::size_t ruleLine() const;
  std::vector<std::string> fileLines() const;

  std::string path_;
  bool hasRule_ = false;
  std::string rule_;
  std::size_t formCount_ = 2;
  std::size_t ordinal_ = 0;
};

// The plural side of a record for writing PO: true when the default string
// holds msgid, a zero unit and msgid_plural; then `msgidPlural` is the part
// after the zero unit and `forms` the local string's forms (split at its
// zero units), or `emptyForms` empty ones when it is absent.
// Raises std::invalid_argument for text that is not valid UTF-16.
bool pluralPartsOf(const StringRecord& record, std::size_t emptyForms,
                   std::string& msgidPlural, std::vector<std::string>& forms);

// The number of forms of content's plural rule (2 without one, or when it
// does not parse).
std::size_t pluralFormCount(const LangFileContent& content);

}  // namespace kiv::tool
