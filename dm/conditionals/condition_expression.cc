#include "dm/conditionals/condition_expression.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace velkaro::dm {
namespace {

// defined NAME and defined(NAME) replaced by 1 or 0; the name is not
// expanded. Gives the index past the operator's tokens.
std::size_t ReadDefined(const std::vector<Token>& tokens, std::size_t i, const MacroTable& macros,
                        std::vector<Token>& out) {
  const bool parenthesized = i + 1 < tokens.size() && tokens[i + 1].Is("(");
  const std::size_t name = i + (parenthesized ? 2 : 1);
  if (name >= tokens.size() || tokens[name].kind != TokenKind::kName) {
    throw PreprocessorError("defined without a macro name");
  }
  if (parenthesized && (name + 1 >= tokens.size() || !tokens[name + 1].Is(")"))) {
    throw PreprocessorError("missing ')' after defined(" + tokens[name].text);
  }
  const bool defined = macros.IsDefined(tokens[name].text);
  out.push_back({TokenKind::kNumber, defined ? "1" : "0", tokens[i].space_before});
  return name + (parenthesized ? 2 : 1);
}

bool IsDefinedOperator(const Token& token) {
  return token.kind == TokenKind::kName && token.text == "defined";
}

std::vector<Token> ReplaceDefined(std::vector<Token> tokens, const MacroTable& macros) {
  if (std::none_of(tokens.begin(), tokens.end(), IsDefinedOperator)) return tokens;
  std::vector<Token> out;
  out.reserve(tokens.size());
  for (std::size_t i = 0; i < tokens.size();) {
    if (IsDefinedOperator(tokens[i])) {
      i = ReadDefined(tokens, i, macros, out);
    } else {
      out.push_back(std::move(tokens[i++]));
    }
  }
  return out;
}

std::int64_t NumberValue(const Token& token) {
  std::string_view text = token.text;
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.size() > 1 && text[0] == '0') {
    base = 8;
    text.remove_prefix(1);
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw PreprocessorError("not a whole number: " + token.text);
  }
  return static_cast<std::int64_t>(value);
}

// The text of a "…" string token without its quotes and escapes.
std::string StringValue(const Token& token) {
  std::string value;
  const std::string_view inner = std::string_view(token.text).substr(1, token.text.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == '\\' && i + 1 < inner.size()) ++i;
    value += inner[i];
  }
  return value;
}

enum class Op {
  kOpen,
  kNot,
  kComplement,
  kNegate,
  kPlus,
  kMultiply,
  kDivide,
  kModulo,
  kAdd,
  kSubtract,
  kShiftLeft,
  kShiftRight,
  kLess,
  kLessEqual,
  kGreater,
  kGreaterEqual,
  kEqual,
  kNotEqual,
  kBitAnd,
  kBitXor,
  kBitOr,
  kAnd,
  kOr,
};

bool IsUnary(Op op) { return op >= Op::kNot && op <= Op::kPlus; }

int Precedence(Op op) {
  switch (op) {
    case Op::kOpen:
      return 0;
    case Op::kNot:
    case Op::kComplement:
    case Op::kNegate:
    case Op::kPlus:
      return 11;
    case Op::kMultiply:
    case Op::kDivide:
    case Op::kModulo:
      return 10;
    case Op::kAdd:
    case Op::kSubtract:
      return 9;
    case Op::kShiftLeft:
    case Op::kShiftRight:
      return 8;
    case Op::kLess:
    case Op::kLessEqual:
    case Op::kGreater:
    case Op::kGreaterEqual:
      return 7;
    case Op::kEqual:
    case Op::kNotEqual:
      return 6;
    case Op::kBitAnd:
      return 5;
    case Op::kBitXor:
      return 4;
    case Op::kBitOr:
      return 3;
    case Op::kAnd:
      return 2;
    case Op::kOr:
      return 1;
  }
  return 0;
}

std::optional<Op> UnaryOp(const Token& token) {
  if (token.Is("!")) return Op::kNot;
  if (token.Is("~")) return Op::kComplement;
  if (token.Is("-")) return Op::kNegate;
  if (token.Is("+")) return Op::kPlus;
  return std::nullopt;
}

std::optional<Op> BinaryOp(const Token& token) {
  static const std::pair<std::string_view, Op> kOps[] = {
      {"*", Op::kMultiply},   {"/", Op::kDivide},     {"%", Op::kModulo},        {"+", Op::kAdd},
      {"-", Op::kSubtract},   {"<<", Op::kShiftLeft}, {">>", Op::kShiftRight},   {"<", Op::kLess},
      {"<=", Op::kLessEqual}, {">", Op::kGreater},    {">=", Op::kGreaterEqual}, {"==", Op::kEqual},
      {"!=", Op::kNotEqual},  {"&", Op::kBitAnd},     {"^", Op::kBitXor},        {"|", Op::kBitOr},
      {"&&", Op::kAnd},       {"||", Op::kOr},
  };
  if (token.kind != TokenKind::kPunctuator) return std::nullopt;
  for (const auto& [text, op] : kOps) {
    if (token.text == text) return op;
  }
  return std::nullopt;
}

// Wrapping arithmetic, as two's complement gives it, without the undefined
// behaviour of signed overflow.
std::int64_t Wrap(std::uint64_t value) { return static_cast<std::int64_t>(value); }

std::int64_t ApplyUnary(Op op, std::int64_t a) {
  const auto u = static_cast<std::uint64_t>(a);
  switch (op) {
    case Op::kNot:
      return a == 0;
    case Op::kComplement:
      return Wrap(~u);
    case Op::kNegate:
      return Wrap(0 - u);
    default:
      return a;
  }
}

std::int64_t ApplyBinary(Op op, std::int64_t a, std::int64_t b) {
  const auto ua = static_cast<std::uint64_t>(a);
  const auto ub = static_cast<std::uint64_t>(b);
  switch (op) {
    case Op::kMultiply:
      return Wrap(ua * ub);
    case Op::kDivide:
    case Op::kModulo:
      if (b == 0) throw PreprocessorError("division by zero");
      if (b == -1) return op == Op::kDivide ? Wrap(0 - ua) : 0;
      return op == Op::kDivide ? a / b : a % b;
    case Op::kAdd:
      return Wrap(ua + ub);
    case Op::kSubtract:
      return Wrap(ua - ub);
    case Op::kShiftLeft:
      return b < 0 || b > 63 ? 0 : Wrap(ua << b);
    case Op::kShiftRight:
      return b < 0 || b > 63 ? (a < 0 ? -1 : 0) : a >> b;
    case Op::kLess:
      return a < b;
    case Op::kLessEqual:
      return a <= b;
    case Op::kGreater:
      return a > b;
    case Op::kGreaterEqual:
      return a >= b;
    case Op::kEqual:
      return a == b;
    case Op::kNotEqual:
      return a != b;
    case Op::kBitAnd:
      return a & b;
    case Op::kBitXor:
      return a ^ b;
    case Op::kBitOr:
      return a | b;
    case Op::kAnd:
      return a != 0 && b != 0;
    case Op::kOr:
      return a != 0 || b != 0;
    default:
      return 0;
  }
}

// Operator precedence by two stacks, values and operators.
class Evaluator {
 public:
  explicit Evaluator(const ConditionContext& context) : context_(context) {}

  std::int64_t Run(const std::vector<Token>& tokens) {
    if (tokens.empty()) throw PreprocessorError("no expression");
    bool want_value = true;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const Token& token = tokens[i];
      if (want_value) {
        if (token.Is("(")) {
          ops_.push_back(Op::kOpen);
        } else if (const auto unary = UnaryOp(token)) {
          ops_.push_back(*unary);
        } else {
          i = ReadValue(tokens, i);
          want_value = false;
        }
        continue;
      }
      if (token.Is(")")) {
        while (!ops_.empty() && ops_.back() != Op::kOpen) Reduce();
        if (ops_.empty()) throw PreprocessorError("')' without '('");
        ops_.pop_back();
        continue;
      }
      const auto binary = BinaryOp(token);
      if (!binary) throw PreprocessorError("unexpected '" + token.text + "'");
      while (!ops_.empty() && Precedence(ops_.back()) >= Precedence(*binary)) Reduce();
      ops_.push_back(*binary);
      want_value = true;
    }
    if (want_value) throw PreprocessorError("expression ends where a value is expected");
    while (!ops_.empty()) {
      if (ops_.back() == Op::kOpen) throw PreprocessorError("missing ')'");
      Reduce();
    }
    return values_.back();
  }

 private:
  // Pushes the value at tokens[i]; gives the index of its last token.
  std::size_t ReadValue(const std::vector<Token>& tokens, std::size_t i) {
    const Token& token = tokens[i];
    if (token.kind == TokenKind::kNumber) {
      values_.push_back(NumberValue(token));
      return i;
    }
    if (IsDefinedOperator(token)) {
      // Left by an expansion: read as if written.
      std::vector<Token> replaced;
      const std::size_t past = ReadDefined(tokens, i, context_.macros, replaced);
      values_.push_back(NumberValue(replaced.front()));
      return past - 1;
    }
    if (token.kind == TokenKind::kName && token.text == "fexists") {
      if (i + 3 >= tokens.size() || !tokens[i + 1].Is("(") ||
          tokens[i + 2].kind != TokenKind::kString || !tokens[i + 2].text.starts_with('"') ||
          !tokens[i + 3].Is(")")) {
        throw PreprocessorError("fexists takes one \"path\"");
      }
      values_.push_back(context_.file_exists(StringValue(tokens[i + 2])) ? 1 : 0);
      return i + 3;
    }
    if (token.kind == TokenKind::kName) {
      values_.push_back(0);
      return i;
    }
    throw PreprocessorError("unexpected '" + token.text + "' where a value is expected");
  }

  void Reduce() {
    const Op op = ops_.back();
    ops_.pop_back();
    const std::int64_t b = values_.back();
    if (IsUnary(op)) {
      values_.back() = ApplyUnary(op, b);
      return;
    }
    values_.pop_back();
    values_.back() = ApplyBinary(op, values_.back(), b);
  }

  const ConditionContext& context_;
  std::vector<std::int64_t> values_;
  std::vector<Op> ops_;
};

}  // namespace

std::int64_t EvaluateCondition(std::vector<Token> tokens, const ConditionContext& context) {
  const std::vector<Token> expanded = ExpandMacros(
      ReplaceDefined(std::move(tokens), context.macros), context.macros, context.place);
  return Evaluator(context).Run(expanded);
}

}  // namespace velkaro::dm
