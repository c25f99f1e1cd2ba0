#include "dm/conditionals/macro_table.h"

namespace velkaro::dm {
namespace {

// Reads "(a, b, rest...)" from tokens[1] on into the macro; gives the index
// of the body's first token.
std::size_t ReadParameters(const std::vector<Token>& tokens, Macro& macro) {
  const auto malformed = [&] {
    return PreprocessorError("malformed parameter list of " + macro.name);
  };
  std::size_t i = 2;
  if (i < tokens.size() && tokens[i].Is(")")) return i + 1;
  while (true) {
    if (i >= tokens.size()) throw malformed();
    if (tokens[i].Is("...")) {
      macro.parameters.emplace_back("__VA_ARGS__");
      macro.variadic = true;
      ++i;
    } else if (tokens[i].kind == TokenKind::kName) {
      macro.parameters.push_back(tokens[i].text);
      ++i;
      if (i < tokens.size() && tokens[i].Is("...")) {
        macro.variadic = true;
        ++i;
      }
    } else {
      throw malformed();
    }
    if (i >= tokens.size()) throw malformed();
    if (tokens[i].Is(")")) return i + 1;
    if (!tokens[i].Is(",") || macro.variadic) throw malformed();
    ++i;
  }
}

}  // namespace

void MacroTable::Define(std::string_view definition) {
  std::vector<Token> tokens = CutTokens(definition);
  if (tokens.empty() || tokens[0].kind != TokenKind::kName) {
    throw PreprocessorError("#define without a macro name");
  }
  Macro macro;
  macro.name = tokens[0].text;
  std::size_t body = 1;
  if (tokens.size() > 1 && tokens[1].Is("(") && !tokens[1].space_before) {
    macro.function_like = true;
    body = ReadParameters(tokens, macro);
  }
  macro.body.assign(std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(body)),
                    std::make_move_iterator(tokens.end()));
  if (!macro.body.empty()) macro.body.front().space_before = false;
  std::string name = macro.name;
  macros_.insert_or_assign(std::move(name), std::move(macro));
}

void MacroTable::DefineFromOutside(std::string_view definition) {
  const std::size_t equals = definition.find('=');
  if (equals == std::string_view::npos) {
    Define(std::string(definition) + " 1");
    return;
  }
  std::string text(definition);
  text[equals] = ' ';
  Define(text);
}

const Macro* MacroTable::Find(std::string_view name) const {
  const auto found = macros_.find(name);
  return found == macros_.end() ? nullptr : &found->second;
}

void DefineBuiltIns(MacroTable& table) {
  table.Define("DM_VERSION " + std::string(kDmVersion));
  table.Define("DM_BUILD " + std::string(kDmBuild));
}

}  // namespace velkaro::dm
