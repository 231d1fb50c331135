// SPDX-License-Identifier: MIT
#include "resfile/plural_rule.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace kiv {
namespace {

// The binary operators in one order, shared by the parser and the program.
enum Binary : std::uint8_t {
  kMul,
  kDiv,
  kMod,
  kAdd,
  kSub,
  kLt,
  kGt,
  kLe,
  kGe,
  kEq,
  kNe,
  kBinaryCount
};

// Instruction codes. A binary operator has three forms: with an immediate
// constant as its right operand, with n, and with the left operand popped
// from the stack (the right one in the accumulator).
enum Code : std::uint8_t {
  kBinaryConst = 0,
  kBinaryVar = kBinaryConst + kBinaryCount,
  kBinaryStack = kBinaryVar + kBinaryCount,
  kLoadN = kBinaryStack + kBinaryCount,
  kLoadC,
  kPush,
  kNot,
  kBool,
  kJumpIfZero,     // acc == 0: jump (acc stays 0)
  kJumpIfNonZero,  // acc != 0: acc = 1, jump
  kJump,
  kEnd,
};

// One node of the parsed expression.
struct Node {
  enum Kind : std::uint8_t { kVar, kConst, kNot, kBinary, kAnd, kOr, kCond };
  Kind kind;
  std::uint8_t op = 0;  // Binary, for kBinary
  std::uint64_t value = 0;
  std::uint32_t a = 0, b = 0, c = 0;  // operand node indices
};

enum Token : std::uint8_t {
  kTokEnd,
  kTokNum,
  kTokVar,
  kTokNot,
  kTokAnd,
  kTokOr,
  kTokQuestion,
  kTokColon,
  kTokOpen,
  kTokClose,
  kTokBinary,
  kTokError
};

// Binding strength of each binary operator (higher binds tighter); && is
// 3 and || 2 below them, ?: lowest.
constexpr int precedenceOf(std::uint8_t op) {
  switch (op) {
    case kMul:
    case kDiv:
    case kMod:
      return 7;
    case kAdd:
    case kSub:
      return 6;
    case kLt:
    case kGt:
    case kLe:
    case kGe:
      return 5;
    default:
      return 4;  // == !=
  }
}

}  // namespace

// Parses an expression into nodes, then emits the program. Every recursion
// counts against kMaxDepth; the node list is bounded by the text's length.
class PluralParser {
 public:
  PluralParser(const unsigned char* text, std::size_t length)
      : text_(text), end_(text + length) {
    nodes_.reserve(64);
  }

  bool run(PluralRule& rule) {
    advance();
    std::uint32_t root;
    if (!parseCond(0, root) || token_ != kTokEnd) return false;
    if (nodes_.size() > 2 * PluralRule::kMaxOps) return false;
    rule_ = &rule;
    rule.opCount_ = 0;
    if (!emit(root, 0, 0) || !put(kEnd, 0)) return false;
    rule.period_ = 0;
    rule.threshold_ = 0;
    std::uint64_t period = 1, threshold = 0;
    if (periodic(root, period, threshold, 0) &&
        threshold + period <= PluralRule::kTableSize) {
      rule.period_ = period;
      rule.threshold_ = threshold;
    }
    return true;
  }

 private:
  // --- lexing ---------------------------------------------------------
  void advance() {
    while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\t')) ++pos_;
    if (pos_ == end_ || *pos_ == ';' || *pos_ == '\n' || *pos_ == 0) {
      token_ = kTokEnd;
      return;
    }
    const unsigned char c = *pos_++;
    const unsigned char next = pos_ < end_ ? *pos_ : 0;
    auto two = [&](Token t) {
      ++pos_;
      token_ = t;
    };
    auto binary = [&](std::uint8_t op, bool takesNext) {
      if (takesNext) ++pos_;
      token_ = kTokBinary;
      tokenOp_ = op;
    };
    if (c >= '0' && c <= '9') {
      std::uint64_t v = c - '0';
      while (pos_ < end_ && *pos_ >= '0' && *pos_ <= '9') {
        const unsigned digit = *pos_++ - '0';
        if (v > (UINT64_MAX - digit) / 10) {
          token_ = kTokError;  // beyond 64 bits
          return;
        }
        v = v * 10 + digit;
      }
      token_ = kTokNum;
      tokenValue_ = v;
      return;
    }
    switch (c) {
      case 'n':
        token_ = kTokVar;
        return;
      case '(':
        token_ = kTokOpen;
        return;
      case ')':
        token_ = kTokClose;
        return;
      case '?':
        token_ = kTokQuestion;
        return;
      case ':':
        token_ = kTokColon;
        return;
      case '*':
        binary(kMul, false);
        return;
      case '/':
        binary(kDiv, false);
        return;
      case '%':
        binary(kMod, false);
        return;
      case '+':
        binary(kAdd, false);
        return;
      case '-':
        binary(kSub, false);
        return;
      case '<':
        binary(next == '=' ? kLe : kLt, next == '=');
        return;
      case '>':
        binary(next == '=' ? kGe : kGt, next == '=');
        return;
      case '=':
        if (next == '=') return binary(kEq, true);
        break;
      case '!':
        if (next == '=') return binary(kNe, true);
        token_ = kTokNot;
        return;
      case '&':
        if (next == '&') return two(kTokAnd);
        break;
      case '|':
        if (next == '|') return two(kTokOr);
        break;
      default:
        break;
    }
    token_ = kTokError;
  }

  // --- parsing --------------------------------------------------------
  bool add(Node node, std::uint32_t& index) {
    if (nodes_.size() >= 4 * PluralRule::kMaxOps) return false;
    index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back(node);
    return true;
  }

  // cond := or ('?' cond ':' cond)?
  bool parseCond(int depth, std::uint32_t& out) {
    if (depth > PluralRule::kMaxDepth) return false;
    std::uint32_t test;
    if (!parseBinary(2, depth + 1, test)) return false;
    if (token_ != kTokQuestion) {
      out = test;
      return true;
    }
    advance();
    std::uint32_t yes, no;
    if (!parseCond(depth + 1, yes) || token_ != kTokColon) return false;
    advance();
    if (!parseCond(depth + 1, no)) return false;
    Node n{Node::kCond};
    n.a = test;
    n.b = yes;
    n.c = no;
    return add(n, out);
  }

  // The precedence of the current token as a binary operator, or 0.
  int currentPrecedence() const {
    if (token_ == kTokOr) return 2;
    if (token_ == kTokAnd) return 3;
    if (token_ == kTokBinary) return precedenceOf(tokenOp_);
    return 0;
  }

  // Operators of precedence minPrec and above, left-associative.
  bool parseBinary(int minPrec, int depth, std::uint32_t& out) {
    if (depth > PluralRule::kMaxDepth) return false;
    std::uint32_t left;
    if (!parseUnary(depth + 1, left)) return false;
    for (int prec = currentPrecedence(); prec >= minPrec && prec > 0;
         prec = currentPrecedence()) {
      const Token token = token_;
      const std::uint8_t op = tokenOp_;
      advance();
      std::uint32_t right;
      if (!parseBinary(prec + 1, depth + 1, right)) return false;
      Node n{token == kTokOr    ? Node::kOr
             : token == kTokAnd ? Node::kAnd
                                : Node::kBinary};
      n.op = op;
      n.a = left;
      n.b = right;
      if (!add(n, left)) return false;
    }
    out = left;
    return true;
  }

  bool parseUnary(int depth, std::uint32_t& out) {
    if (depth > PluralRule::kMaxDepth) return false;
    switch (token_) {
      case kTokNot: {
        advance();
        Node n{Node::kNot};
        if (!parseUnary(depth + 1, n.a)) return false;
        return add(n, out);
      }
      case kTokVar:
        advance();
        return add(Node{Node::kVar}, out);
      case kTokNum: {
        Node n{Node::kConst};
        n.value = tokenValue_;
        advance();
        return add(n, out);
      }
      case kTokOpen:
        advance();
        if (!parseCond(depth + 1, out) || token_ != kTokClose) return false;
        advance();
        return true;
      default:
        return false;
    }
  }

  // --- periodicity ----------------------------------------------------
  static std::uint64_t gcd(std::uint64_t a, std::uint64_t b) {
    while (b != 0) {
      const std::uint64_t t = a % b;
      a = b;
      b = t;
    }
    return a;
  }

  static bool isComparison(std::uint8_t op) {
    return op == kLt || op == kGt || op == kLe || op == kGe || op == kEq ||
           op == kNe;
  }

  // True when n occurs in the subtree only as n % C (C > 0) or compared with
  // a constant C; then `period` takes in every such modulus (least common
  // multiple) and `threshold` stays above every such compared constant.
  // Gives up (false) once the period passes the table's size.
  bool periodic(std::uint32_t index, std::uint64_t& period,
                std::uint64_t& threshold, int depth) const {
    if (depth > PluralRule::kMaxDepth) return false;
    const Node& n = nodes_[index];
    switch (n.kind) {
      case Node::kVar:
        return false;
      case Node::kConst:
        return true;
      case Node::kNot:
        return periodic(n.a, period, threshold, depth + 1);
      case Node::kCond:
        if (!periodic(n.c, period, threshold, depth + 1)) return false;
        [[fallthrough]];
      case Node::kAnd:
      case Node::kOr:
        return periodic(n.a, period, threshold, depth + 1) &&
               periodic(n.b, period, threshold, depth + 1);
      case Node::kBinary: {
        const Node& a = nodes_[n.a];
        const Node& b = nodes_[n.b];
        if (n.op == kMod && a.kind == Node::kVar && b.kind == Node::kConst &&
            b.value != 0) {
          if (b.value > PluralRule::kTableSize) return false;
          period = period / gcd(period, b.value) * b.value;
          return period <= PluralRule::kTableSize;
        }
        if (isComparison(n.op) &&
            ((a.kind == Node::kVar && b.kind == Node::kConst) ||
             (a.kind == Node::kConst && b.kind == Node::kVar))) {
          const std::uint64_t c = a.kind == Node::kConst ? a.value : b.value;
          if (c >= PluralRule::kTableSize) return false;
          if (c + 1 > threshold) threshold = c + 1;
          return true;
        }
        return periodic(n.a, period, threshold, depth + 1) &&
               periodic(n.b, period, threshold, depth + 1);
      }
    }
    return false;
  }

  // --- emitting -------------------------------------------------------
  bool put(std::uint8_t code, std::uint64_t value) {
    if (rule_->opCount_ >= PluralRule::kMaxOps) return false;
    rule_->ops_[rule_->opCount_++] = PluralRule::Op{value, code};
    return true;
  }

  // Emits code that leaves the value of node `index` in the accumulator;
  // `stack` values are on the machine's stack before it. The recursion
  // follows the tree, whose size run() bounded.
  bool emit(std::uint32_t index, std::uint32_t stack, int depth) {
    if (depth > PluralRule::kMaxDepth) return false;
    const Node& n = nodes_[index];
    switch (n.kind) {
      case Node::kVar:
        return put(kLoadN, 0);
      case Node::kConst:
        return put(kLoadC, n.value);
      case Node::kNot:
        return emit(n.a, stack, depth + 1) && put(kNot, 0);
      case Node::kBinary: {
        if (!emit(n.a, stack, depth + 1)) return false;
        const Node& right = nodes_[n.b];
        if (right.kind == Node::kConst)
          return put(kBinaryConst + n.op, right.value);
        if (right.kind == Node::kVar) return put(kBinaryVar + n.op, 0);
        if (stack + 1 > PluralRule::kMaxStack) return false;
        return put(kPush, 0) && emit(n.b, stack + 1, depth + 1) &&
               put(kBinaryStack + n.op, 0);
      }
      case Node::kAnd:
      case Node::kOr: {
        if (!emit(n.a, stack, depth + 1)) return false;
        const std::uint32_t jump = rule_->opCount_;
        if (!put(n.kind == Node::kAnd ? kJumpIfZero : kJumpIfNonZero, 0) ||
            !emit(n.b, stack, depth + 1) || !put(kBool, 0)) {
          return false;
        }
        rule_->ops_[jump].value = rule_->opCount_;
        return true;
      }
      case Node::kCond: {
        if (!emit(n.a, stack, depth + 1)) return false;
        const std::uint32_t toElse = rule_->opCount_;
        if (!put(kJumpIfZero, 0) || !emit(n.b, stack, depth + 1)) return false;
        const std::uint32_t toEnd = rule_->opCount_;
        if (!put(kJump, 0)) return false;
        rule_->ops_[toElse].value = rule_->opCount_;
        if (!emit(n.c, stack, depth + 1)) return false;
        rule_->ops_[toEnd].value = rule_->opCount_;
        return true;
      }
    }
    return false;
  }

  const unsigned char* text_;
  const unsigned char* end_;
  const unsigned char* pos_ = text_;
  Token token_ = kTokEnd;
  std::uint8_t tokenOp_ = 0;
  std::uint64_t tokenValue_ = 0;
  std::vector<Node> nodes_;
  PluralRule* rule_ = nullptr;
};

namespace {

// Where `key` first occurs in [text, end), or null (strstr over a counted
// text that ends at its first zero byte).
const unsigned char* findKey(const unsigned char* text,
                             const unsigned char* end, const char* key) {
  const std::size_t keyLength = std::strlen(key);
  for (const unsigned char* p = text; p < end && *p != 0; ++p) {
    if (static_cast<std::size_t>(end - p) < keyLength) return nullptr;
    if (std::memcmp(p, key, keyLength) == 0) return p;
  }
  return nullptr;
}

bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' ||
         c == '\v';
}

}  // namespace

PluralRule::PluralRule() { reset(); }

void PluralRule::reset() {
  // n != 1
  ops_[0] = Op{0, kLoadN};
  ops_[1] = Op{1, static_cast<std::uint8_t>(kBinaryConst + kNe)};
  ops_[2] = Op{0, kEnd};
  opCount_ = 3;
  formCount_ = 2;
  // n != 1 is periodic: every count from 2 on answers as 2 does.
  period_ = 1;
  threshold_ = 2;
  // The table of n != 1 without running the program 1,024 times: every
  // catalog file's header read makes a default rule.
  table_.fill(1);
  table_[1] = 0;
}

void PluralRule::fillTable() {
  // A rule with a period repeats itself from its threshold on (the same
  // fact evaluate() relies on for large counts): the program runs for the
  // counts before threshold + period only, and each later entry is the one
  // a period before it. A load parses the rule of its file, and most rules
  // have a period of 1 to 100.
  const std::size_t ran = period_ != 0
                              ? static_cast<std::size_t>(threshold_ + period_)
                              : kTableSize;
  for (std::size_t n = 0; n < ran; ++n) {
    const std::uint64_t index = run(n);
    table_[n] = index < kNoIndex ? static_cast<std::uint8_t>(index) : kNoIndex;
  }
  for (std::size_t n = ran; n < kTableSize; ++n) {
    table_[n] = table_[n - static_cast<std::size_t>(period_)];
  }
}

bool PluralRule::parse(const char* text, std::size_t length) {
  reset();
  if (text == nullptr || length > kMaxTextLength) return false;
  const auto* begin = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = begin + length;
  const unsigned char* plural = findKey(begin, end, "plural=");
  const unsigned char* nplurals = findKey(begin, end, "nplurals=");
  if (plural == nullptr || nplurals == nullptr) return false;
  const unsigned char* p = nplurals + 9;
  while (p < end && isSpace(*p)) ++p;
  std::uint32_t forms = 0;
  const unsigned char* digits = p;
  while (p < end && *p >= '0' && *p <= '9') {
    forms = forms * 10 + static_cast<std::uint32_t>(*p++ - '0');
    if (forms > kMaxForms) return false;
  }
  if (p == digits || forms < 1) return false;
  PluralParser parser(plural + 7, static_cast<std::size_t>(end - plural - 7));
  if (!parser.run(*this)) {
    reset();
    return false;
  }
  formCount_ = forms;
  fillTable();
  return true;
}

bool PluralRule::findCountPastForms(std::uint64_t* n) const {
  for (std::uint64_t k = 0; k < kTableSize; ++k) {
    if (evaluate(k) >= formCount_) {
      *n = k;
      return true;
    }
  }
  // A period that fits the table maps every larger count onto one below it.
  if (period_ != 0) return false;
  for (int bit = 10; bit < 64; ++bit) {
    const std::uint64_t power = std::uint64_t{1} << bit;
    for (const std::uint64_t k : {power - 1, power, power + 1}) {
      if (k >= kTableSize && run(k) >= formCount_) {
        *n = k;
        return true;
      }
    }
  }
  if (run(UINT64_MAX) >= formCount_) {
    *n = UINT64_MAX;
    return true;
  }
  return false;
}

bool PluralRule::parse(const WChar* text, std::size_t length) {
  reset();
  if (text == nullptr || length > kMaxTextLength) return false;
  // The grammar is ASCII: any other unit becomes a byte that matches
  // nothing, and a zero unit ends the text.
  char bytes[kMaxTextLength];
  for (std::size_t i = 0; i < length; ++i) {
    bytes[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '\x80';
  }
  return parse(bytes, length);
}

std::uint64_t PluralRule::run(std::uint64_t n) const {
  std::uint64_t stack[kMaxStack];
  std::uint32_t sp = 0;
  std::uint64_t acc = 0;
  const Op* ops = ops_.data();
  for (std::uint32_t pc = 0;;) {
    const Op& op = ops[pc++];
    std::uint64_t left, right;
    std::uint8_t binary;
    if (op.code < kBinaryVar) {
      left = acc;
      right = op.value;
      binary = op.code;
    } else if (op.code < kBinaryStack) {
      left = acc;
      right = n;
      binary = static_cast<std::uint8_t>(op.code - kBinaryVar);
    } else if (op.code < kLoadN) {
      left = stack[--sp];
      right = acc;
      binary = static_cast<std::uint8_t>(op.code - kBinaryStack);
    } else {
      switch (op.code) {
        case kLoadN:
          acc = n;
          break;
        case kLoadC:
          acc = op.value;
          break;
        case kPush:
          stack[sp++] = acc;
          break;
        case kNot:
          acc = acc == 0;
          break;
        case kBool:
          acc = acc != 0;
          break;
        case kJumpIfZero:
          if (acc == 0) pc = static_cast<std::uint32_t>(op.value);
          break;
        case kJumpIfNonZero:
          if (acc != 0) {
            acc = 1;
            pc = static_cast<std::uint32_t>(op.value);
          }
          break;
        case kJump:
          pc = static_cast<std::uint32_t>(op.value);
          break;
        default:
          return acc;  // kEnd
      }
      continue;
    }
    switch (binary) {
      case kMul:
        acc = left * right;
        break;
      case kDiv:
        if (right == 0) return 0;
        acc = left / right;
        break;
      case kMod:
        if (right == 0) return 0;
        acc = left % right;
        break;
      case kAdd:
        acc = left + right;
        break;
      case kSub:
        acc = left - right;
        break;
      case kLt:
        acc = left < right;
        break;
      case kGt:
        acc = left > right;
        break;
      case kLe:
        acc = left <= right;
        break;
      case kGe:
        acc = left >= right;
        break;
      case kEq:
        acc = left == right;
        break;
      default:
        acc = left != right;
        break;  // kNe
    }
  }
}

}  // namespace kiv
