#include "dm/conditionals/branch_stack.h"

#include "dm/conditionals/directive_tokens.h"

namespace velkaro::dm {

void BranchStack::Open(std::string_view directive, std::size_t line,
                       const std::function<bool()>& condition) {
  State state = State::kDone;
  if (Taking()) state = condition() ? State::kTaking : State::kWaiting;
  branches_.push_back({{std::string(directive), line}, state});
}

BranchStack::Branch& BranchStack::Current(std::string_view directive) {
  const std::size_t base = file_bases_.empty() ? 0 : file_bases_.back();
  if (branches_.size() == base) {
    throw PreprocessorError(std::string(directive) + " without #if");
  }
  Branch& branch = branches_.back();
  if (branch.after_else && directive != "#endif") {
    throw PreprocessorError(std::string(directive) + " after #else");
  }
  return branch;
}

void BranchStack::Elif(const std::function<bool()>& condition) {
  Branch& branch = Current("#elif");
  if (branch.state == State::kWaiting) {
    if (condition()) branch.state = State::kTaking;
  } else {
    branch.state = State::kDone;
  }
}

void BranchStack::Else() {
  Branch& branch = Current("#else");
  branch.state = branch.state == State::kWaiting ? State::kTaking : State::kDone;
  branch.after_else = true;
}

void BranchStack::Close() {
  Current("#endif");
  branches_.pop_back();
}

std::vector<BranchStack::Opener> BranchStack::EndFile() {
  const std::size_t base = file_bases_.empty() ? 0 : file_bases_.back();
  if (!file_bases_.empty()) file_bases_.pop_back();
  std::vector<Opener> open;
  for (std::size_t i = base; i < branches_.size(); ++i) open.push_back(branches_[i].opener);
  branches_.erase(branches_.begin() + static_cast<std::ptrdiff_t>(base), branches_.end());
  return open;
}

}  // namespace velkaro::dm
