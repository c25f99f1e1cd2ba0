// The conditional directives open around the line being read: #if, #ifdef
// and #ifndef open a branch, #elif and #else take the next, #endif closes.
// A branch inside one not taken is never taken, and its condition is never
// asked.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::dm {

class BranchStack {
 public:
  // The directive that opened a branch, as written (#if, #ifdef, #ifndef),
  // and its line in its file.
  struct Opener {
    std::string directive;
    std::size_t line = 0;
  };

  // The lines read now are taken: every open branch is the one taken.
  bool Taking() const { return branches_.empty() || branches_.back().state == State::kTaking; }

  void Open(std::string_view directive, std::size_t line, const std::function<bool()>& condition);
  // #elif and #else throw PreprocessorError without a branch open in the
  // file or after its #else; #endif without one open.
  void Elif(const std::function<bool()>& condition);
  void Else();
  void Close();

  // The branches a file opens are its own: its #endif closes none of its
  // includer's, and at its end those left open end with it.
  void BeginFile() { file_bases_.push_back(branches_.size()); }
  // Ends the file's branches; gives those left open, outermost first.
  std::vector<Opener> EndFile();

 private:
  enum class State {
    kTaking,
    // No branch taken yet: an #elif's condition or #else may take the next.
    kWaiting,
    // A branch was taken before, or the lines around are not taken.
    kDone,
  };
  struct Branch {
    Opener opener;
    State state;
    bool after_else = false;
  };

  Branch& Current(std::string_view directive);

  std::vector<Branch> branches_;
  std::vector<std::size_t> file_bases_;
};

}  // namespace velkaro::dm
