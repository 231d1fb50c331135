// SPDX-License-Identifier: MIT
// Writes the printf case table (printf_cases.inc) from glibc's snprintf:
// patterns made from every conversion, flag, width, precision ('*' and
// '*n$' too), length modifier and position, with values from the edges of
// each type and from a fixed pseudo-random sequence, so that the same
// table comes out on every run. Regenerate with
//   build/release/tests/message/printf_case_gen >
//   tests/message/printf_cases.inc
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "glibc_printf.h"
#include "printf_case.h"

namespace kiv::test {
namespace {

class Gen {
 public:
  std::uint64_t next() { return rng_(); }
  // 0 to n - 1 (modulo: the mt19937_64 sequence is fixed by the standard,
  // the distributions are not).
  std::uint64_t below(std::uint64_t n) { return next() % n; }
  bool chance(int percent) {
    return below(100) < static_cast<unsigned>(percent);
  }
  template <typename T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }

 private:
  std::mt19937_64 rng_{20261225};
};

struct Shape {
  std::string pattern;
  std::string reference;
  std::vector<CaseArg> args;
};

CaseArg intArg(char type, std::int64_t v) {
  CaseArg a;
  a.type = type;
  a.i = v;
  return a;
}
CaseArg uintArg(char type, std::uint64_t v) {
  CaseArg a;
  a.type = type;
  a.u = v;
  return a;
}
CaseArg doubleArg(char type, double v) {
  CaseArg a;
  a.type = type;
  a.d = v;
  return a;
}
CaseArg textArg(std::string s) {
  CaseArg a;
  a.type = 's';
  a.s = std::move(s);
  return a;
}

std::string flags(Gen& g) {
  static const char kFlags[] = "-+ #0";
  std::string out;
  for (int k = 0; k < 5; ++k) {
    if (g.chance(22)) out += kFlags[g.below(5)];
  }
  return out;
}

// Width and precision text; '*' adds an int argument to `args`. With a
// position base, '*' takes the form '*n$' (n assigned by the caller).
std::string width(Gen& g, std::vector<CaseArg>& stars) {
  const auto r = g.below(100);
  if (r < 40) return "";
  if (r < 85) return std::to_string(1 + g.below(r < 80 ? 25 : 120));
  stars.push_back(intArg('i', static_cast<std::int64_t>(g.below(61)) - 30));
  return "*";
}

std::string precision(Gen& g, std::vector<CaseArg>& stars, int big) {
  const auto r = g.below(100);
  if (r < 35) return "";
  if (r < 42) return ".";
  if (r < 85) return "." + std::to_string(g.below(26));
  if (r < 90) return "." + std::to_string(g.below(static_cast<unsigned>(big)));
  stars.push_back(intArg('i', static_cast<std::int64_t>(g.below(36)) - 5));
  return ".*";
}

std::int64_t interestingSigned(Gen& g, bool wide) {
  static const std::int64_t kEdges[] = {
      0,     1,       -1,      7,       8,       9,           10,
      15,    16,      42,      99,      100,     127,         128,
      -128,  -129,    255,     256,     32767,   -32768,      65535,
      65536, 1000000, -999999, INT_MAX, INT_MIN, INT_MAX - 1, UINT_MAX};
  static const std::int64_t kWide[] = {
      INT64_MAX,    INT64_MIN,       INT64_MIN + 1,     1LL << 32,
      -(1LL << 40), 1234567890123LL, 9007199254740993LL};
  const auto r = g.below(100);
  if (r < 40) return g.pick(kEdges);
  if (wide && r < 55) return g.pick(kWide);
  if (r < 75) return static_cast<std::int64_t>(g.below(2001)) - 1000;
  const std::uint64_t bits = g.next();
  return wide ? static_cast<std::int64_t>(bits)
              : static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

double interestingDouble(Gen& g) {
  static const double kEdges[] = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.0,
                                  0.5,
                                  0.1,
                                  0.2,
                                  0.3,
                                  1.5,
                                  2.5,
                                  3.5,
                                  -2.5,
                                  0.125,
                                  0.375,
                                  9.5,
                                  99.5,
                                  999.5,
                                  0.05,
                                  0.15,
                                  0.25,
                                  0.35,
                                  1e-5,
                                  1e-4,
                                  0.0001234,
                                  123.456,
                                  1234567.0,
                                  9.9999999,
                                  99999.95,
                                  999999.5,
                                  1e15,
                                  1e16,
                                  1e17,
                                  1e21,
                                  1e22,
                                  1e100,
                                  1e300,
                                  -1e-300,
                                  3.141592653589793,
                                  2.718281828459045,
                                  1.0 / 3.0,
                                  2.0 / 3.0,
                                  DBL_MAX,
                                  -DBL_MAX,
                                  DBL_MIN,
                                  DBL_MIN / 2,
                                  4.9406564584124654e-324,
                                  2.2250738585072009e-308,
                                  DBL_EPSILON,
                                  1.0 + DBL_EPSILON,
                                  0.9999999999999999,
                                  65536.0,
                                  4294967296.0,
                                  18446744073709551616.0,
                                  1.1,
                                  1.01,
                                  1.001,
                                  1.0005,
                                  1.00005,
                                  5e-7,
                                  0.000015,
                                  1.9999999,
                                  15.0 / 16.0,
                                  31.0 / 32.0};
  const auto r = g.below(100);
  if (r < 40) return g.pick(kEdges);
  if (r < 45) {
    static const double kSpecial[] = {
        std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(),
        -std::numeric_limits<double>::quiet_NaN()};
    return g.pick(kSpecial);
  }
  if (r < 70) {
    // A decimal with few digits: the ties and near-ties of rounding.
    const double m = static_cast<double>(g.below(2000001)) - 1000000.0;
    return m / std::pow(10.0, static_cast<double>(g.below(9)));
  }
  if (r < 85) {
    // Any bits that make a finite value.
    for (;;) {
      const std::uint64_t bits = g.next();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (std::isfinite(d)) return d;
    }
  }
  // A value of moderate size with a full significand.
  const double m = static_cast<double>(g.next() >> 11) / 9007199254740992.0;
  return std::ldexp(m, static_cast<int>(g.below(80)) - 40) *
         (g.chance(30) ? -1 : 1);
}

std::string interestingText(Gen& g) {
  static const char* const kTexts[] = {"",
                                       "a",
                                       "ab",
                                       "abc",
                                       "hello",
                                       "Hello, world",
                                       "x y z",
                                       "0123456789",
                                       "%d",
                                       "tab\there",
                                       "longer text with several words"};
  return g.pick(kTexts);
}

struct Length {
  const char* engine;
  const char* glibc;
  bool wide;
};

void integerCase(Gen& g, Shape& s) {
  static const Length kLengths[] = {
      {"", "", false},     {"", "", false},   {"hh", "hh", false},
      {"h", "h", false},   {"l", "l", true},  {"ll", "ll", true},
      {"j", "j", true},    {"z", "z", true},  {"t", "t", true},
      {"q", "q", true},    {"I", "ll", true}, {"I32", "", false},
      {"I64", "ll", true}, {"L", "ll", true}};
  static const char kConversions[] = "diuoxX";
  const char c = kConversions[g.below(6)];
  const Length& len = g.pick(kLengths);
  std::vector<CaseArg> stars;
  const std::string f = flags(g);
  const std::string w = width(g, stars);
  const std::string p = precision(g, stars, 40);
  s.pattern = "%" + f + w + p + len.engine + c;
  s.reference = "%" + f + w + p + len.glibc + c;
  s.args = stars;
  const std::int64_t v = interestingSigned(g, len.wide);
  const bool isSigned = c == 'd' || c == 'i';
  if (isSigned) {
    s.args.push_back(intArg(len.wide ? 'I' : 'i',
                            len.wide ? v : static_cast<std::int32_t>(v)));
  } else {
    s.args.push_back(uintArg(len.wide ? 'U' : 'u',
                             len.wide ? static_cast<std::uint64_t>(v)
                                      : static_cast<std::uint32_t>(v)));
  }
}

void floatCase(Gen& g, Shape& s) {
  static const char kConversions[] = "fFeEgGaA";
  const char c = kConversions[g.below(8)];
  const auto r = g.below(100);
  const char* len = r < 70 ? "" : r < 80 ? "l" : "L";
  std::vector<CaseArg> stars;
  const std::string f = flags(g);
  const std::string w = width(g, stars);
  const std::string p = precision(g, stars, c == 'a' || c == 'A' ? 24 : 60);
  s.pattern = "%" + f + w + p + len + c;
  s.reference = s.pattern;
  s.args = stars;
  s.args.push_back(doubleArg(len[0] == 'L' ? 'D' : 'd', interestingDouble(g)));
}

void textCase(Gen& g, Shape& s) {
  std::vector<CaseArg> stars;
  std::string f = g.chance(30) ? "-" : "";
  const std::string w = width(g, stars);
  if (g.chance(50)) {
    const std::string p = precision(g, stars, 40);
    s.pattern = "%" + f + w + p + "s";
    s.args = stars;
    s.args.push_back(textArg(interestingText(g)));
  } else {
    s.pattern = "%" + f + w + "c";
    s.args = stars;
    s.args.push_back(intArg('i', 32 + static_cast<std::int64_t>(g.below(95))));
  }
  s.reference = s.pattern;
}

// One conversion for a message of several, with its argument.
std::string piece(Gen& g, CaseArg* arg) {
  switch (g.below(4)) {
    case 0:
      *arg = intArg('i', interestingSigned(g, false) % 100000);
      return g.chance(50) ? "d" : "5d";
    case 1:
      *arg = textArg(interestingText(g));
      return g.chance(70) ? "s" : "-8s";
    case 2:
      *arg = doubleArg('d', interestingDouble(g));
      static const char* const kFloats[] = {".2f", "g", ".3e", "10.1f"};
      return g.pick(kFloats);
    default:
      *arg = uintArg('u', static_cast<std::uint32_t>(g.next()));
      static const char* const kUnsigned[] = {"u", "x", "#o", "08X"};
      return g.pick(kUnsigned);
  }
}

const char* glue(Gen& g) {
  static const char* const kGlue[] = {" ",  ", ", " von ", " - ",
                                      "%%", ": ", "",      " items in "};
  return g.pick(kGlue);
}

// Several conversions: numbered in a shuffled order (some used twice,
// some widths '*n$'), or unnumbered in order.
void messageCase(Gen& g, Shape& s) {
  const std::size_t n = 2 + g.below(2);
  std::vector<std::string> convs(n);
  s.args.assign(n, CaseArg());
  for (std::size_t k = 0; k < n; ++k) convs[k] = piece(g, &s.args[k]);
  std::string pattern = g.chance(50) ? "" : "Message: ";
  if (g.chance(70)) {
    std::vector<std::size_t> order(n);
    for (std::size_t k = 0; k < n; ++k) order[k] = k;
    for (std::size_t k = n - 1; k > 0; --k)
      std::swap(order[k], order[g.below(k + 1)]);
    if (g.chance(25)) order.push_back(order[0]);
    for (std::size_t k = 0; k < order.size(); ++k) {
      if (k > 0) pattern += glue(g);
      const std::size_t a = order[k];
      std::string conv = convs[a];
      // A width from another integer argument, by position.
      for (std::size_t b = 0; b < n; ++b) {
        if (b != a && s.args[b].type == 'i' && g.chance(30)) {
          s.args[b].i = s.args[b].i % 20;
          const std::size_t digits = conv.find_first_not_of("-#0123456789");
          conv = "*" + std::to_string(b + 1) + "$" +
                 conv.substr(digits == std::string::npos ? 0 : digits);
          break;
        }
      }
      pattern += "%" + std::to_string(a + 1) + "$" + conv;
    }
  } else {
    for (std::size_t k = 0; k < n; ++k) {
      if (k > 0) pattern += glue(g);
      pattern += "%" + convs[k];
    }
  }
  if (g.chance(30)) pattern += " (100%%)";
  s.pattern = pattern;
  s.reference = pattern;
}

std::string literal(const std::string& s) {
  std::string out = "\"";
  for (const unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out + "\"";
}

}  // namespace
}  // namespace kiv::test

int main() {
  using namespace kiv::test;
  Gen g;
  std::printf(
      "// SPDX-License-Identifier: MIT\n"
      "// Generated by printf_case_gen from glibc's snprintf; do not edit.\n"
      "// clang-format off\n");
  struct Share {
    void (*make)(Gen&, Shape&);
    int count;
  };
  const Share shares[] = {{integerCase, 2400},
                          {floatCase, 2800},
                          {textCase, 400},
                          {messageCase, 800}};
  for (const Share& share : shares) {
    for (int k = 0; k < share.count; ++k) {
      Shape s;
      share.make(g, s);
      const std::string expected = glibcFormat(s.reference, s.args);
      std::printf("{%s, %s, %s, %s},\n", literal(s.pattern).c_str(),
                  literal(s.reference).c_str(),
                  literal(encodeCaseArgs(s.args)).c_str(),
                  literal(expected).c_str());
    }
  }
  std::printf("// clang-format on\n");
  return 0;
}
