// SPDX-License-Identifier: MIT
// The one directory listing of the library, used by the catalog scan and by
// the companion-file search.
#pragma once

#include <exception>
#include <functional>

#include "platform/text.h"

namespace kiv {

// Raised by listDirectory when the system cannot list the directory or
// ends the listing early, for a reason other than lack of memory.
class ListingFailed : public std::exception {
 public:
  const char* what() const noexcept override { return "listing failed"; }
};

// Called once per listed item with its bare name (valid during the call
// only) and whether it is a directory.
using ListingVisitor = std::function<void(const WChar* name, bool isDirectory)>;

// Lists the items matching `pattern` (a directory, then a name pattern in
// which "*" stands for any run and letters match without regard to case)
// and calls `visit` for each, in listing order. On NT-family systems the
// wide listing runs on the unchanged pattern; otherwise the pattern goes
// through ansiToWide. Nothing is visited when there is nothing to list (no
// such directory, the directory part names a file, nothing matches, a name
// that names no file). A listing that the system cannot start or cuts
// short for lack of memory raises std::bad_alloc, for any other reason (an
// I/O error, a directory that may not be read) ListingFailed, rather than
// passing for a directory with fewer (or no) files. The listing handle is
// closed on every path; an exception from `visit` ends the listing and passes
// on. REQUIRES: pattern is not null.
void listDirectory(const WChar* pattern, const ListingVisitor& visit);

// The same with the platform test's answer given: `wide` true takes the
// wide listing, false the ANSI one. Lets tests drive the ANSI path on
// systems where the test always answers NT.
void listDirectory(const WChar* pattern, bool wide,
                   const ListingVisitor& visit);

}  // namespace kiv
