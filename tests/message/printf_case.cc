// SPDX-License-Identifier: MIT
#include "printf_case.h"

#include <cstring>
#include <sstream>

namespace kiv::test {

// Converts the arguments of printf test cases between their table text and usable values. The text
// is a list of letter:value items joined by |, where the letter names the C type; decodeCaseArgs
// reads it and encodeCaseArgs writes it. engineArgs maps the same values to the formatter's own
// argument type. A text value must not contain |, as that would start a new item.
std::vector<CaseArg> decodeCaseArgs(const std::string& text) {
  std::vector<CaseArg> out;
  // No text means no arguments; without this return, at(0) would throw on the empty item.
  if (text.empty()) return out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = text.find('|', start);
    const std::string item = text.substr(start, bar - start);
    CaseArg a;
    a.type = item.at(0);
    // Skips the letter and the colon: "i:-5" gives type i and value "-5".
    const std::string value = item.substr(2);
    switch (a.type) {
      case 'i':
      case 'I':
        a.i = std::stoll(value);
        break;
      case 'u':
      case 'U':
        a.u = std::stoull(value);
        break;
      case 'd':
      case 'D': {
        // Doubles are kept as the hex of their bits, so no rounding creeps in: 3fd0000000000000 is
        // exactly 0.25.
        const std::uint64_t bits = std::stoull(value, nullptr, 16);
        std::memcpy(&a.d, &bits, sizeof bits);
        break;
      }
      default:
        a.s = value;
        break;
    }
    out.push_back(a);
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

std::string encodeCaseArgs(const std::vector<CaseArg>& args) {
  std::ostringstream out;
  for (std::size_t k = 0; k < args.size(); ++k) {
    const CaseArg& a = args[k];
    if (k > 0) out << '|';
    out << a.type << ':';
    switch (a.type) {
      case 'i':
      case 'I':
        out << a.i;
        break;
      case 'u':
      case 'U':
        out << a.u;
        break;
      case 'd':
      case 'D': {
        std::uint64_t bits;
        std::memcpy(&bits, &a.d, sizeof bits);
        // Back to decimal, or later integers in the same list would be written in hex.
        out << std::hex << bits << std::dec;
        break;
      }
      default:
        out << a.s;
        break;
    }
  }
  return out.str();
}

std::vector<message::FormatArg> engineArgs(const std::vector<CaseArg>& args) {
  std::vector<message::FormatArg> out;
  for (const CaseArg& a : args) {
    message::FormatArg f;
    switch (a.type) {
      case 'i':
      case 'I':
        f.type = message::ArgType::kInt;
        f.i = a.i;
        break;
      case 'u':
      case 'U':
        f.type = message::ArgType::kUInt;
        f.u = a.u;
        break;
      case 'd':
      case 'D':
        f.type = message::ArgType::kDouble;
        f.d = a.d;
        break;
      default:
        f.type = message::ArgType::kText8;
        // Points into the caller's args, which must outlive the result unchanged.
        f.text = a.s.data();
        f.textLength = a.s.size();
        break;
    }
    out.push_back(f);
  }
  return out;
}

const std::vector<PrintfCase>& printfCases() {
  static const std::vector<PrintfCase> cases = {
#include "printf_cases.inc"
  };
  return cases;
}

}  // namespace kiv::test
