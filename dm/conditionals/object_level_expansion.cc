#include "dm/conditionals/object_level_expansion.h"

#include "dm/conditionals/directive_tokens.h"
#include "dm/conditionals/macro_expansion.h"

namespace velkaro::dm {

std::optional<std::vector<std::string>> ObjectLevelExpansion::Expand(std::string_view statement) {
  std::vector<Token> expanded;
  try {
    expanded = ExpandMacros(CutTokens(statement), reading_.macros(), reading_.Place());
  } catch (const PreprocessorError&) {
    // The compiler would stop here; the tree reads on, the use defining nothing.
    return std::nullopt;
  }
  std::vector<std::string> statements;
  std::vector<Token> statement_tokens;
  const auto end_statement = [&] {
    if (!statement_tokens.empty()) statements.push_back(JoinTokens(statement_tokens));
    statement_tokens.clear();
  };
  // Brackets hold expressions: a ';' or a brace inside them cuts nothing.
  std::size_t brackets = 0;
  for (Token& token : expanded) {
    if (token.Is("(") || token.Is("[")) ++brackets;
    if ((token.Is(")") || token.Is("]")) && brackets > 0) --brackets;
    // A ';' ends the statement before it, a '{' the one it ends, and a '}'
    // stands alone.
    const bool semicolon = brackets == 0 && token.Is(";");
    const bool opens = brackets == 0 && token.Is("{");
    const bool closes = brackets == 0 && token.Is("}");
    if (semicolon || closes) end_statement();
    if (!semicolon) statement_tokens.push_back(std::move(token));
    if (opens || closes) end_statement();
  }
  end_statement();
  return statements;
}

}  // namespace velkaro::dm
