// SPDX-License-Identifier: MIT
// PluralRule: the rule that picks a plural form for a count.
//
// A language file may carry the text of a gettext "Plural-Forms" header
// ("nplurals=N; plural=EXPR;"). parse() reads it once into a compact program
// of at most kMaxOps instructions for a small accumulator machine; evaluate()
// runs that program without allocating. The expression language is
// gettext's: the variable n, decimal constants, ! * / % + - < > <= >= ==
// != && || ?: and parentheses, with C's precedence and associativity, all
// in unsigned 64-bit arithmetic (so every platform answers alike). Division
// or remainder by zero anywhere makes the whole evaluation answer 0.
//
// Counts below kTableSize, by far the most common ones, are answered from a
// table of indices that parse() fills by running the program on each of
// them. Larger counts run the program itself, unless the rule is periodic:
// when n occurs only as n % C or compared with a constant (as in the rules
// of real languages), every count from T on (T one past the largest such
// constant) gets the index of T + (n - T) % P, P the least common multiple
// of the moduli, which parse() finds and, when T + P fits, answers from the
// table. All paths give the program's own answer.
//
// The text comes from a file, so parse() treats it as hostile: a text longer
// than kMaxTextLength units, an expression nested deeper than kMaxDepth, a
// program longer than kMaxOps, a constant beyond 64 bits, any syntax error
// and an nplurals outside 1..kMaxForms all make parse() answer false and
// leave the default rule (two forms, n != 1). Parsing needs memory bounded
// by kMaxTextLength and recursion bounded by kMaxDepth.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/text.h"

namespace kiv {

class PluralRule {
 public:
  static constexpr std::size_t kMaxTextLength = 4096;
  static constexpr int kMaxDepth = 64;
  static constexpr std::size_t kMaxOps = 256;
  static constexpr std::uint32_t kMaxForms = 6;
  static constexpr std::size_t kTableSize = 1024;

  // The default rule: nplurals=2; plural=n != 1.
  PluralRule();

  // Replaces the rule with the one `text` (length units, ASCII expected)
  // describes, as gettext reads a Plural-Forms value: the number after the
  // first "nplurals=" (leading white space allowed) and the expression after
  // the first "plural=", ending at ';', a line break or the end. True when
  // the text gives a valid rule; false (the rule is then the default) for
  // any fault listed above, for a null text too.
  bool parse(const WChar* text, std::size_t length);
  // The same over UTF-8 or ASCII bytes.
  bool parse(const char* text, std::size_t length);

  // Makes the rule the default again.
  void reset();

  // The number of forms the rule declares (nplurals): 1 to kMaxForms.
  std::uint32_t formCount() const { return formCount_; }

  // The form index for the count n. Allocates nothing; never fails.
  std::uint64_t evaluate(std::uint64_t n) const {
    if (n >= kTableSize && period_ != 0) {
      n = threshold_ + (n - threshold_) % period_;
    }
    if (n < kTableSize && table_[n] != kNoIndex) return table_[n];
    return run(n);
  }

  // Looks for a count whose index is at or past formCount(): a rule that
  // points past its own forms, for which a lookup answers form 0. The search
  // covers every count when the rule's period fits the table, and otherwise
  // the counts below kTableSize and, for every power of two above them, the
  // power and its two neighbours. True, with the smallest count found in
  // *n, when there is one.
  bool findCountPastForms(std::uint64_t* n) const;

  // The program alone on n, without the table or the period; for tests.
  std::uint64_t runProgram(std::uint64_t n) const { return run(n); }

  // One instruction of the program; public so that tests can inspect the
  // size of a parsed program.
  struct Op {
    std::uint64_t value;  // immediate operand or jump target
    std::uint8_t code;
  };
  std::size_t programSize() const { return opCount_; }

 private:
  friend class PluralParser;
  static constexpr std::size_t kMaxStack = kMaxDepth;
  // Runs the program on n.
  std::uint64_t run(std::uint64_t n) const;
  // Fills table_ from the program.
  void fillTable();
  // kNoIndex stands for an index of 255 or more, which the table cannot
  // hold: such counts run the program.
  static constexpr std::uint8_t kNoIndex = 0xFF;

  std::array<std::uint8_t, kTableSize> table_;
  std::array<Op, kMaxOps> ops_;
  std::uint32_t opCount_ = 0;
  std::uint32_t formCount_ = 2;
  // The period P and threshold T (above), or period_ 0 when the rule has
  // none that fits the table.
  std::uint64_t period_ = 0;
  std::uint64_t threshold_ = 0;
};

}  // namespace kiv
