#include "dm/conditionals/compiler_reading.h"

#include <cctype>

#include "dm/conditionals/condition_expression.h"
#include "dm/conditionals/directive_tokens.h"

namespace velkaro::dm {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsConditional(std::string_view word) {
  return word == "if" || word == "ifdef" || word == "ifndef" || word == "elif" || word == "else" ||
         word == "endif";
}

// Maps and the interface file, which the compiler reads as such, not as code.
bool IsMapOrInterface(std::string_view name) {
  return name.find(".dmp") != std::string_view::npos ||
         name.find(".dmm") != std::string_view::npos || name.find(".dmf") != std::string_view::npos;
}

std::string_view FirstName(const std::vector<Token>& tokens) {
  if (tokens.empty() || tokens.front().kind != TokenKind::kName) return {};
  return tokens.front().text;
}

}  // namespace

CompilerReading::CompilerReading(FileSystem& fs, WarningSink& warnings,
                                 const OutsideDefinitions& outside)
    : fs_(fs), warnings_(warnings) {
  DefineBuiltIns(macros_);
  for (const std::string& definition : outside.defines) macros_.DefineFromOutside(definition);
  for (const std::string& name : outside.undefines) macros_.Undefine(name);
}

bool CompilerReading::Follows(FileId id) { return !read_.contains(id) || multiple_.contains(id); }

void CompilerReading::FileBegins(FileId id, std::string_view full_path) {
  read_.insert(id);
  if (!first_folder_known_) {
    const std::size_t separator = full_path.find_last_of("/\\");
    if (separator != std::string_view::npos) first_folder_ = full_path.substr(0, separator + 1);
    first_folder_known_ = true;
  }
  files_.push_back({id, std::string(full_path), 0, {}});
  branches_.BeginFile();
}

LineGate::Verdict CompilerReading::Take(std::string_view line) {
  OpenFile& file = files_.back();
  ++file.line;
  const LexState at_start = file.lex;
  file.lex = ScanLine(line, at_start).next;
  if (pending_) {
    const Verdict verdict = pending_->verdict;
    if (file.lex.continued) {
      line.remove_suffix(1);
      pending_->text.append(line);
    } else {
      pending_->text.append(line);
      const Pending directive = std::move(*pending_);
      pending_.reset();
      Run(directive);
    }
    return verdict;
  }
  if (at_start.comment_depth == 0 && !at_start.in_multiline_string && !at_start.continued) {
    std::size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i < line.size() && line[i] == '#') return Directive(line.substr(i + 1));
  }
  return branches_.Taking() ? Verdict::kShown : Verdict::kHidden;
}

LineGate::Verdict CompilerReading::Directive(std::string_view after_hash) {
  std::size_t start = 0;
  while (start < after_hash.size() && IsBlank(after_hash[start])) ++start;
  std::size_t end = start;
  while (end < after_hash.size() && std::isalpha(static_cast<unsigned char>(after_hash[end]))) {
    ++end;
  }
  const std::string_view word = after_hash.substr(start, end - start);
  std::string_view text = after_hash.substr(end);
  const bool continued = files_.back().lex.continued;
  if (continued) text.remove_suffix(1);
  Pending directive{std::string(word), std::string(text), files_.back().line,
                    VerdictOf(word, text)};
  if (directive.verdict == Verdict::kInclude) return Verdict::kInclude;
  if (continued) {
    const Verdict verdict = directive.verdict;
    pending_ = std::move(directive);
    return verdict;
  }
  Run(directive);
  return directive.verdict;
}

LineGate::Verdict CompilerReading::VerdictOf(std::string_view word, std::string_view text) const {
  if (IsConditional(word) || !branches_.Taking() || word == "error") return Verdict::kHidden;
  if (word != "include") return Verdict::kShown;
  const std::vector<Token> tokens = CutTokens(text);
  if (tokens.empty() || !tokens.front().text.starts_with('"')) return Verdict::kShown;
  return IsMapOrInterface(tokens.front().text) ? Verdict::kHidden : Verdict::kInclude;
}

void CompilerReading::Run(const Pending& directive) {
  const std::string_view word = directive.word;
  try {
    if (word == "if") {
      branches_.Open("#if", directive.line, [&] { return Condition(directive); });
    } else if (word == "ifdef" || word == "ifndef") {
      branches_.Open("#" + directive.word, directive.line, [&] {
        const std::string_view name = FirstName(CutTokens(directive.text));
        if (name.empty()) throw PreprocessorError("#" + directive.word + " without a macro name");
        return macros_.IsDefined(name) == (word == "ifdef");
      });
    } else if (word == "elif") {
      branches_.Elif([&] { return Condition(directive); });
    } else if (word == "else") {
      branches_.Else();
    } else if (word == "endif") {
      branches_.Close();
    } else if (branches_.Taking()) {
      RunTaken(directive);
    }
  } catch (const PreprocessorError& error) {
    Fail(directive, error.what());
  }
}

void CompilerReading::RunTaken(const Pending& directive) {
  const std::string_view word = directive.word;
  if (word == "define") {
    macros_.Define(directive.text);
  } else if (word == "undef") {
    const std::string_view name = FirstName(CutTokens(directive.text));
    if (name.empty()) throw PreprocessorError("#undef without a macro name");
    macros_.Undefine(name);
  } else if (word == "pragma") {
    if (FirstName(CutTokens(directive.text)) == "multiple") multiple_.insert(files_.back().id);
  } else if (word == "error") {
    throw PreprocessorError(OriginOf(directive.line) + ": #error " +
                            std::string(Trimmed(directive.text)));
  } else if (word == "warn") {
    warnings_.Warn(OriginOf(directive.line) + ": #warn " + std::string(Trimmed(directive.text)));
  }
}

bool CompilerReading::Condition(const Pending& directive) const {
  const ConditionContext context{
      macros_, {files_.back().full_path, directive.line}, [this](std::string_view path) {
        return fs_.IsFile(first_folder_ + std::string(path));
      }};
  return EvaluateCondition(CutTokens(directive.text), context) != 0;
}

void CompilerReading::FileEnds() {
  if (pending_) {
    // A directive continued past the file's last line ends with it.
    const Pending directive = std::move(*pending_);
    pending_.reset();
    Run(directive);
  }
  for (const BranchStack::Opener& open : branches_.EndFile()) {
    warnings_.Warn(OriginOf(open.line) + ": " + open.directive +
                   " left open at the end of its file");
  }
  files_.pop_back();
}

std::string CompilerReading::OriginOf(std::size_t line) const {
  return fs_.RealPath(files_.back().full_path) + ":" + std::to_string(line);
}

std::string CompilerReading::Origin() const { return OriginOf(files_.back().line); }

void CompilerReading::Fail(const Pending& directive, std::string_view what) const {
  const std::string text(what);
  // #error's text already begins with its origin.
  if (directive.word == "error") throw PreprocessorError(text);
  throw PreprocessorError(OriginOf(directive.line) + ": " + text);
}

}  // namespace velkaro::dm
