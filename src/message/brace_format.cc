// SPDX-License-Identifier: MIT
#include "message/brace_format.h"

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "message/number_format.h"
#include "message/text_emit.h"

namespace kiv::message {
namespace {

// Expands brace patterns such as "{0}" or "{name, select, a {x} other {y}}" for 8-bit and 16-bit
// text, or scans them for an observer without producing output. Both entry points run one walker
// over the same grammar, so formatting and scanning share their syntax checks. The walker moves a
// single cursor: message() copies literal text and hands each '{' to placeholder(), which calls
// message() again for every select branch. A failure records its code and pattern offset, and the
// false result unwinds the whole recursion.
bool isSpace(std::uint32_t u) {
  return u == ' ' || u == '\t' || u == '\n' || u == '\r';
}
// Units arrive widened to 32 bits. A negative char becomes a huge value, so non-ASCII bytes fall
// outside every range tested here.
bool isDigit(std::uint32_t u) { return u >= '0' && u <= '9'; }
bool isNameStart(std::uint32_t u) {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}
bool isNameUnit(std::uint32_t u) { return isNameStart(u) || isDigit(u); }
bool isKeywordUnit(std::uint32_t u) { return isNameUnit(u) || u == '-'; }

// The decimal spelling of an integer argument (for select and for a plain
// placeholder); returns the length.
std::size_t integerText(const FormatArg& arg, char* out) {
  // The buffer must hold 24 characters. to_chars writes no terminator, so callers depend on the
  // returned length.
  const auto r = arg.type == ArgType::kInt
                     ? std::to_chars(out, out + 24, arg.i)
                     : std::to_chars(out, out + 24, arg.u);
  return static_cast<std::size_t>(r.ptr - out);
}

template <typename Unit, typename Other>
bool sameUnits(const Unit* a, std::size_t n, const Other* b, std::size_t m) {
  if (n != m) return false;
  for (std::size_t i = 0; i < n; ++i) {
    // The argument's side goes through its unsigned type, so that a byte such as 0xC3 compares as
    // 195 and is not sign-extended. The pattern's side needs no such step, because callers pass
    // only name and keyword units, which are ASCII.
    if (static_cast<std::uint32_t>(a[i]) !=
        static_cast<std::uint32_t>(
            static_cast<std::make_unsigned_t<Other>>(b[i]))) {
      return false;
    }
  }
  return true;
}

// One walk over a brace pattern: formats into `out_` when it is given,
// tells `observer_` what it meets when that is given.
template <typename Unit>
class BraceWalker {
 public:
  BraceWalker(const Unit* p, std::size_t n, const FormatArg* args,
              std::size_t count, Output<Unit>* out, BraceObserver* observer)
      : p_(p),
        n_(n),
        args_(args),
        count_(count),
        out_(out),
        observer_(observer) {}

  FormatStatus run() {
    if (!message(out_ != nullptr, 0)) return status_;
    return status_;
  }

 private:
  bool fail(FormatErrorCode code, std::size_t offset) {
    // Returning false lets a caller record the error and leave in one statement.
    status_ = formatError(code, offset);
    return false;
  }

  void skipSpace() {
    while (at_ < n_ && isSpace(p_[at_])) ++at_;
  }

  void emitText(std::size_t from, std::size_t to, bool emit) {
    // Empty runs are dropped here, so an observer is never told of a text of length 0.
    if (to == from) return;
    if (emit) out_->units(p_ + from, to - from);
    if (observer_ != nullptr) observer_->text(from, to - from);
  }

  // A message up to its end (depth 0) or up to the '}' that closes its
  // branch (left unread). "}}" is a literal '}' only at depth 0: in a
  // branch a '}' always closes it.
  bool message(bool emit, int depth) {
    std::size_t run = at_;
    while (at_ < n_) {
      const Unit u = p_[at_];
      if (u == '{') {
        emitText(run, at_, emit);
        if (at_ + 1 < n_ && p_[at_ + 1] == '{') {
          // Only the first brace of the pair is emitted: "a{{b" goes out as the three pieces "a",
          // "{" and "b".
          emitText(at_, at_ + 1, emit);
          at_ += 2;
        } else if (!placeholder(emit, depth)) {
          return false;
        }
        run = at_;
      } else if (u == '}') {
        emitText(run, at_, emit);
        if (depth > 0) return true;
        if (at_ + 1 < n_ && p_[at_ + 1] == '}') {
          emitText(at_, at_ + 1, emit);
          at_ += 2;
          run = at_;
        } else {
          return fail(FormatErrorCode::kSyntax, at_);
        }
      } else {
        ++at_;
      }
    }
    // The end of the pattern gives true at any depth. Inside a branch that means a missing '}',
    // which placeholder() detects from at_ having reached n_.
    emitText(run, at_, emit);
    return true;
  }

  // The key at at_: the argument's index (kNoBraceArg for an unknown name
  // while only scanning).
  bool key(std::size_t* arg) {
    const std::size_t start = at_;
    if (at_ < n_ && isDigit(p_[at_])) {
      // 64 bits, so that the check comes before a 32-bit size_t wraps.
      std::uint64_t value = 0;
      while (at_ < n_ && isDigit(p_[at_])) {
        value = value * 10 + static_cast<std::uint64_t>(p_[at_] - '0');
        // Tested after every digit, so value cannot overflow however long the number is:
        // 2147483647 passes and 2147483648 is refused.
        if (value > INT32_MAX) return fail(FormatErrorCode::kTooLarge, start);
        ++at_;
      }
      *arg = static_cast<std::size_t>(value);
    } else if (at_ < n_ && isNameStart(p_[at_])) {
      while (at_ < n_ && isNameUnit(p_[at_])) ++at_;
      *arg = kNoBraceArg;
      // When two arguments share a name, the first one wins.
      for (std::size_t i = 0; i < count_; ++i) {
        if (args_[i].name != nullptr &&
            sameUnits(p_ + start, at_ - start, args_[i].name,
                      args_[i].nameLength)) {
          *arg = i;
          break;
        }
      }
    } else {
      return fail(FormatErrorCode::kSyntax, at_);
    }
    // This depends on out_ and not on emit, so formatting also fails for an argument missing from
    // a branch that is not chosen. Past this point a formatting walk may index args_ with the
    // result; a scan may not.
    if (out_ != nullptr && (*arg == kNoBraceArg || *arg >= count_)) {
      return fail(FormatErrorCode::kMissingArgument, start);
    }
    return true;
  }

  bool placeholder(bool emit, int depth) {
    const std::size_t open = at_++;
    skipSpace();
    std::size_t arg;
    if (!key(&arg)) return false;
    skipSpace();
    if (at_ < n_ && p_[at_] == '}') {
      ++at_;
      if (observer_ != nullptr) observer_->placeholder(arg, open, false);
      if (emit) value(args_[arg]);
      return true;
    }
    if (at_ >= n_ || p_[at_] != ',') return fail(FormatErrorCode::kSyntax, at_);
    ++at_;
    skipSpace();
    static constexpr char kSelect[] = "select";
    const std::size_t word = at_;
    while (at_ < n_ && isNameUnit(p_[at_])) ++at_;
    // The whole word is read before comparing, so "selected" is refused at its first letter.
    if (!sameUnits(p_ + word, at_ - word, kSelect, 6)) {
      return fail(FormatErrorCode::kSyntax, word);
    }
    skipSpace();
    if (at_ >= n_ || p_[at_] != ',') return fail(FormatErrorCode::kSyntax, at_);
    ++at_;
    // Bounds the mutual recursion of message() and placeholder(), and with it the stack a pattern
    // can use.
    if (depth + 1 > kMaxBraceDepth) {
      return fail(FormatErrorCode::kTooLarge, open);
    }
    if (out_ != nullptr && args_[arg].type == ArgType::kDouble) {
      return fail(FormatErrorCode::kWrongType, open);
    }
    if (observer_ != nullptr) observer_->placeholder(arg, open, true);
    std::size_t chosen = 0;  // the chosen branch's first unit, 0 for none
    std::size_t other = 0;
    bool any = false;
    for (;;) {
      skipSpace();
      if (at_ >= n_) return fail(FormatErrorCode::kSyntax, open);
      if (p_[at_] == '}') break;
      const std::size_t keyword = at_;
      while (at_ < n_ && isKeywordUnit(p_[at_])) ++at_;
      const std::size_t keywordLength = at_ - keyword;
      if (keywordLength == 0) return fail(FormatErrorCode::kSyntax, at_);
      skipSpace();
      if (at_ >= n_ || p_[at_] != '{') {
        return fail(FormatErrorCode::kSyntax, at_);
      }
      const std::size_t branchOpen = at_++;
      if (observer_ != nullptr) observer_->branch(keyword, keywordLength);
      const bool isOther = sameUnits(p_ + keyword, keywordLength, "other", 5);
      if (isOther && other == 0) other = at_;
      // The first matching branch wins. In "{0,select,a{x}other{y}}" the text "a" sets chosen to
      // 12, while "b" leaves it 0 and other, 20, is used. Zero can mean none because a branch
      // always starts after the select's own opening.
      if (emit && chosen == 0 && matches(args_[arg], keyword, keywordLength)) {
        chosen = at_;
      }
      any = true;
      // Every branch is walked silently first, so a syntax error in an unchosen branch is still
      // reported.
      if (!message(false, depth + 1)) return false;
      if (at_ >= n_) return fail(FormatErrorCode::kSyntax, branchOpen);
      ++at_;  // the branch's '}'
    }
    if (!any) return fail(FormatErrorCode::kSyntax, at_);
    if (other == 0) return fail(FormatErrorCode::kMissingOther, open);
    ++at_;  // the select's '}'
    if (emit) {
      const std::size_t end = at_;
      // Goes back to the selected branch for a second walk that emits; at_ then returns to the
      // unit after the select.
      at_ = chosen != 0 ? chosen : other;
      BraceObserver* observer = observer_;
      observer_ = nullptr;  // the branch was reported in the walk above
      const bool ok = message(true, depth + 1);
      observer_ = observer;
      at_ = end;
      return ok;
    }
    return true;
  }

  bool matches(const FormatArg& a, std::size_t keyword, std::size_t length) {
    switch (a.type) {
      case ArgType::kText8:
        return a.text != nullptr &&
               sameUnits(p_ + keyword, length, static_cast<const char*>(a.text),
                         a.textLength);
      case ArgType::kText16:
        return a.text != nullptr &&
               sameUnits(p_ + keyword, length,
                         static_cast<const char16_t*>(a.text), a.textLength);
      case ArgType::kChar: {
        const char32_t cp = validCodePoint(a.u);
        return length == 1 && static_cast<char32_t>(p_[keyword]) == cp;
      }
      // Not reached while formatting, since placeholder() refuses a double first; the case keeps
      // doubles out of the integer default.
      case ArgType::kDouble:
        return false;
      default: {
        char digits[24];
        // Integers match by spelling: -5 matches the keyword "-5", and 5 does not match "05".
        return sameUnits(p_ + keyword, length, digits, integerText(a, digits));
      }
    }
  }

  void value(const FormatArg& a) {
    char scratch[kNumberScratch];
    switch (a.type) {
      case ArgType::kInt:
      case ArgType::kUInt:
        out_->ascii(scratch, integerText(a, scratch));
        break;
      case ArgType::kDouble:
        out_->ascii(scratch, shortestDouble(a.d, scratch));
        break;
      case ArgType::kChar:
        out_->codePoint(validCodePoint(a.u));
        break;
      default:
        // The qualification is needed because the member emitText hides the free function. Before
        // "::" only namespaces and types are looked up, so the method message does not interfere.
        message::emitText(*out_, a, static_cast<std::size_t>(-1), 0, false);
        break;
    }
  }

  const Unit* p_;
  std::size_t n_;
  const FormatArg* args_;
  std::size_t count_;
  Output<Unit>* out_;
  BraceObserver* observer_;
  // The cursor shared by all methods; it never passes n_.
  std::size_t at_ = 0;
  FormatStatus status_;
};

}  // namespace

// Text that precedes an error has already been sent to out when the error is returned.
template <typename Unit>
FormatStatus formatBraces(const Unit* pattern, std::size_t length,
                          const FormatArg* args, std::size_t argCount,
                          Output<Unit>& out) {
  return BraceWalker<Unit>(pattern, length, args, argCount, &out, nullptr)
      .run();
}

// Arguments serve only to resolve names here; their types and values are not read. The observer
// may receive kNoBraceArg or an index beyond argCount.
template <typename Unit>
FormatStatus scanBraces(const Unit* pattern, std::size_t length,
                        const FormatArg* args, std::size_t argCount,
                        BraceObserver& observer) {
  return BraceWalker<Unit>(pattern, length, args, argCount, nullptr, &observer)
      .run();
}

// The templates are defined in this source file, so other sources can link only against the unit
// types instantiated here.
template FormatStatus formatBraces<char>(const char*, std::size_t,
                                         const FormatArg*, std::size_t,
                                         Output<char>&);
template FormatStatus formatBraces<char16_t>(const char16_t*, std::size_t,
                                             const FormatArg*, std::size_t,
                                             Output<char16_t>&);
template FormatStatus scanBraces<char>(const char*, std::size_t,
                                       const FormatArg*, std::size_t,
                                       BraceObserver&);
template FormatStatus scanBraces<char16_t>(const char16_t*, std::size_t,
                                           const FormatArg*, std::size_t,
                                           BraceObserver&);

}  // namespace kiv::message
