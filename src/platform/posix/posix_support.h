// SPDX-License-Identifier: MIT
// Helpers shared by the files of the POSIX stand-in (platform_posix.cc,
// posix_file.cc, posix_find.cc). Not for use outside src/platform/.
#pragma once

#include <cstdint>
#include <string>

#include "platform/text.h"

namespace kiv::sys::posix {

// Sets the calling thread's last error from an errno value: the Win32 code
// of the same meaning where there is one, some other non-zero value
// otherwise. errno 0 (a failure without errno) gives a generic non-zero code.
void setLastErrorFromErrno(int err);

// The bytes the system gets for a wide path (see fileNameFromUtf16, "\"
// turned into "/"). False, with the last error kErrorInvalidName, for a
// path that names no system path (a lone surrogate that is no escape).
bool systemPath(const WChar* path, std::string& out);

// The same for a path in the "ANSI" code page (UTF-8 here).
std::string systemPathA(const char* path);

}  // namespace kiv::sys::posix
