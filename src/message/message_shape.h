// SPDX-License-Identifier: MIT
// What a message asks of its arguments, so that a translation can be held
// against its source: both parsed by the formatting engine itself, so
// that what the checker accepts is what the formatter formats.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "message/format.h"

namespace kiv::message {

// One argument a message uses: `key` is its position from 0 ("#0") or
// its name; `kind` 'i' for an integer (d i u o x X, '*', c), 's' for text,
// 'f' for floating point, 'v' for a brace placeholder (any value), 'x' for
// the argument of a select.
struct ArgUse {
  std::string key;
  char kind = 'v';

  bool operator==(const ArgUse& o) const {
    return key == o.key && kind == o.kind;
  }
  bool operator<(const ArgUse& o) const {
    return key != o.key ? key < o.key : kind < o.kind;
  }
};

struct MessageShape {
  FormatStatus status;       // the parse; uses are empty unless ok
  std::vector<ArgUse> uses;  // sorted, each once
  std::size_t selects = 0;   // select placeholders met
};

// The shape of a printf or brace pattern.
template <typename Unit>
MessageShape shapeOf(Syntax syntax, const Unit* pattern, std::size_t length);

// The syntax a source text is written in, as far as it shows: printf when
// it parses as printf with at least one conversion, braces when it parses
// as braces with at least one placeholder, else none (0) and no check
// applies.
template <typename Unit>
int syntaxOf(const Unit* pattern, std::size_t length);

// Why `translation` does not fit `source` (both parsed in the same
// syntax): empty when it uses the same arguments with compatible kinds,
// in any order; else one sentence naming the first difference.
std::string compareShapes(const MessageShape& source,
                          const MessageShape& translation);

// A short description of an error code ("the pattern does not parse").
const char* describeFormatError(FormatErrorCode code);

extern template MessageShape shapeOf<char>(Syntax, const char*, std::size_t);
extern template MessageShape shapeOf<char16_t>(Syntax, const char16_t*,
                                               std::size_t);
extern template int syntaxOf<char>(const char*, std::size_t);
extern template int syntaxOf<char16_t>(const char16_t*, std::size_t);

}  // namespace kiv::message
