// SPDX-License-Identifier: MIT
#include "glibc_printf.h"

#include <cstdio>
#include <stdexcept>

namespace kiv::test {
namespace {

// Calls snprintf with the values converted to the C types their letters
// name: the list of types grows one argument at a time until every
// argument has its static type.
template <typename... Values>
std::string call(const std::string& pattern, const std::vector<CaseArg>& args,
                 Values... values) {
  // The number of arguments already converted, which is also the index of the next one.
  const std::size_t k = sizeof...(Values);
  // Ends the recursion at compile time. Every level branches into seven C types, so three
  // arguments already mean 1 + 7 + 49 + 343 = 400 instantiations; raising the limit multiplies
  // that by about seven.
  if constexpr (sizeof...(Values) < kMaxGlibcArgs) {
    if (k < args.size()) {
      const CaseArg& a = args[k];
      switch (a.type) {
        case 'i':
          return call(pattern, args, values..., static_cast<int>(a.i));
        case 'I':
          return call(pattern, args, values..., static_cast<long long>(a.i));
        case 'u':
          return call(pattern, args, values..., static_cast<unsigned>(a.u));
        case 'U':
          return call(pattern, args, values...,
                      static_cast<unsigned long long>(a.u));
        case 'd':
          return call(pattern, args, values..., a.d);
        case 'D':
          return call(pattern, args, values..., static_cast<long double>(a.d));
        default:
          // The pointer stays valid through the recursion because args is passed by reference.
          return call(pattern, args, values..., a.s.c_str());
      }
    }
  }
  // Reached with arguments left over only at the compile-time limit, so a fourth argument throws
  // instead of being dropped.
  if (k < args.size()) throw std::runtime_error("too many arguments");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  // The first call only measures. For "%d" with 42 it returns 2, the buffer gets 3 bytes for the
  // terminator, and the resize takes that byte off again.
  const int n = std::snprintf(nullptr, 0, pattern.c_str(), values...);
  if (n < 0) throw std::runtime_error("snprintf failed: " + pattern);
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), pattern.c_str(), values...);
#pragma GCC diagnostic pop
  out.resize(static_cast<std::size_t>(n));
  return out;
}

}  // namespace

std::string glibcFormat(const std::string& reference,
                        const std::vector<CaseArg>& args) {
  return call(reference, args);
}

}  // namespace kiv::test
