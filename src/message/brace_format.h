// SPDX-License-Identifier: MIT
// The brace syntax of a message.
//
// Grammar (spaces, tabs and line breaks are allowed around every token of
// a placeholder):
//   message     := (text | "{{" | "}}" | placeholder)*
//   placeholder := '{' key '}' | '{' key ',' "select" ',' branch+ '}'
//   key         := digits (the argument's position, from 0) | name
//   name        := [A-Za-z_][A-Za-z0-9_]*  (an argument's name)
//   branch      := keyword '{' message '}'
//   keyword     := [A-Za-z0-9_-]+
// A placeholder writes its argument: an integer in decimal, floating point
// in the shortest form that reads back as the same value, text as it is, a
// character as its code point. A select writes the branch whose keyword
// equals the argument (text as it is, an integer in decimal), else the
// branch `other`, which every select must have. Branches nest up to
// kMaxBraceDepth selects deep.
//
// Errors: the offset of the unit where the pattern stops parsing (a lone
// '}', an unclosed '{', a bad key or keyword), of the key that names no
// argument, of the select whose argument is floating point, or of the
// select that lacks `other`. Every branch is checked, chosen or not.
#pragma once

#include <cstddef>

#include "message/format_arg.h"
#include "message/output.h"

namespace kiv::message {

constexpr int kMaxBraceDepth = 32;

// What a walk of a brace pattern meets, for the checker: every argument
// reference (with whether it selects) and every branch keyword.
class BraceObserver {
 public:
  virtual ~BraceObserver() = default;
  // `arg` is the index in the argument array (for a name, the index of the
  // argument of that name; kNoBraceArg when none is given).
  virtual void placeholder(std::size_t arg, std::size_t offset,
                           bool isSelect) = 0;
  virtual void branch(std::size_t offset, std::size_t keywordLength) = 0;
  // Text outside placeholders, of the message and of its branches.
  virtual void text(std::size_t offset, std::size_t length) = 0;
};

constexpr std::size_t kNoBraceArg = static_cast<std::size_t>(-1);

// Formats `pattern` into `out` (see printf_format.h for what an error
// leaves there).
template <typename Unit>
FormatStatus formatBraces(const Unit* pattern, std::size_t length,
                          const FormatArg* args, std::size_t argCount,
                          Output<Unit>& out);

// Checks `pattern` without formatting it, telling `observer` what it
// meets; names are looked up in `args` (which may hold no values) and an
// unknown name is reported with kNoBraceArg instead of failing.
template <typename Unit>
FormatStatus scanBraces(const Unit* pattern, std::size_t length,
                        const FormatArg* args, std::size_t argCount,
                        BraceObserver& observer);

extern template FormatStatus formatBraces<char>(const char*, std::size_t,
                                                const FormatArg*, std::size_t,
                                                Output<char>&);
extern template FormatStatus formatBraces<char16_t>(const char16_t*,
                                                    std::size_t,
                                                    const FormatArg*,
                                                    std::size_t,
                                                    Output<char16_t>&);
extern template FormatStatus scanBraces<char>(const char*, std::size_t,
                                              const FormatArg*, std::size_t,
                                              BraceObserver&);
extern template FormatStatus scanBraces<char16_t>(const char16_t*, std::size_t,
                                                  const FormatArg*, std::size_t,
                                                  BraceObserver&);

}  // namespace kiv::message
