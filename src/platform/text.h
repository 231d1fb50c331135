// Text types and the one failure every subsystem raises.
#pragma once

#include <exception>
#include <string>

namespace kiv {

// One UTF-16 code unit. The public header maps it to wchar_t on Windows and
// to char16_t elsewhere; both are 16 bits wide there.
using WChar = char16_t;

// An owned wide string that is always present (possibly empty).
using WString = std::u16string;

// The library's one failure: the standard base exception, default
// constructed and without a message. Nothing is carried with it, so every
// caller that catches it treats every failure alike.
[[noreturn]] inline void raiseFailure() { throw std::exception(); }

}  // namespace kiv
