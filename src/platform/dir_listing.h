// SPDX-License-Identifier: MIT
// The one directory listing of the library, used by the catalog scan and by
// the companion-file search.
#pragma once

#include <functional>

#include "platform/text.h"

namespace kiv {

// Called once per listed item with its bare name (valid during the call
// only) and whether it is a directory.
using ListingVisitor =
    std::function<void(const WChar* name, bool isDirectory)>;

// Lists the items matching `pattern` (a directory, then a name pattern in
// which "*" stands for any run and letters match without regard to case)
// and calls `visit` for each, in listing order. On NT-family systems the
// wide listing runs on the unchanged pattern; otherwise the pattern goes
// through wideToAnsi, the ANSI listing runs, and each name comes back
// through ansiToWide. Nothing is visited when the listing cannot start (no
// such directory, nothing matches). A listing that the system cuts short
// for lack of memory raises std::bad_alloc rather than passing for a
// shorter one. The listing handle is closed on every path; an exception
// from `visit` ends the listing and passes on.
// REQUIRES: pattern is not null.
void listDirectory(const WChar* pattern, const ListingVisitor& visit);

// The same with the platform test's answer given: `wide` true takes the
// wide listing, false the ANSI one. Lets tests drive the ANSI path on
// systems where the test always answers NT.
void listDirectory(const WChar* pattern, bool wide, const ListingVisitor& visit);

}  // namespace kiv
