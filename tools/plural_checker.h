// SPDX-License-Identifier: MIT
// The plural checks of `kivlang check`: the file's rule and the forms of
// each plural message (a record whose default string is msgid, a zero unit,
// msgid_plural).
#pragma once

#include "file_checker.h"

namespace kiv::tool {

// True when a default string holds a zero unit: a plural message's msgids.
bool isPluralDefault(const WString& defaultString);

// Adds to result's findings: an error for a rule that does not parse or is
// too long to be read (the library then uses n != 1), an error for each translated plural message
// whose number of forms differs from the rule's nplurals, and a warning
// for each form whose placeholders differ from its msgid: msgid_plural, or
// msgid for the form the rule gives for n = 1. A form the rule gives for a
// single count (of 0 to 999) may leave placeholders out.
void checkPluralRecords(CheckResult& result);

}  // namespace kiv::tool
