// SPDX-License-Identifier: MIT
// The library's one failure, which every subsystem raises.
#pragma once

#include <exception>

namespace kiv {

// Raises the library's one failure: the standard base exception, default
// constructed and without a message. Nothing is carried with it, so every
// caller that catches it treats every failure alike.
[[noreturn]] inline void raiseFailure() { throw std::exception(); }

}  // namespace kiv
