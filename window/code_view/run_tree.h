// The object tree of the view's last run, read in the walk's one pass, and
// the view's answers from it. Like the origins, the answers end once a hand
// edit adds or removes a line, until the next run.
#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

#include "dm/object_tree/tree_reader.h"
#include "dm/object_tree/tree_targets.h"
#include "window/code_view/code_text.h"

namespace velkaro {

class RunTree {
 public:
  // The text must outlive the tree.
  explicit RunTree(const CodeText& text) : text_(text) {}

  // A run begins: what it feeds, through TreeRunTargets.
  dm::TreeReader& NewRun() {
    ++runs_;
    return reader_;
  }
  dm::TreeReader& Reader() { return reader_; }
  // The tree while the origins still name the view's lines; null otherwise.
  const dm::ObjectTree* Tree() const;
  // Counts the runs the tree was read in: definitions taken from it name
  // the same lines while the count stays and Tree() answers.
  std::uint64_t Runs() const { return runs_; }

  // The DM path of the definition view line `line` belongs to; empty when
  // it belongs to none or the answers have ended.
  QString DefinitionPath(std::size_t line) const;
  // The definition's row, "path:line:DMPATH", the place as the origins give
  // it; while Tree() answers.
  QString Row(dm::DefinitionId id) const;

 private:
  const CodeText& text_;
  dm::TreeReader reader_;
  std::uint64_t runs_ = 0;
};

// One run's targets: the view's text and the run's origins, with the tree
// read from what passes through them. Lives for the run; the tree, the text
// and the origins must outlive it.
class TreeRunTargets {
 public:
  TreeRunTargets(RunTree& tree, CodeText& text, LineOrigins& origins)
      : code_(text, tree.NewRun()), origins_(&origins, tree.Reader()) {}

  CodeView& Code() { return code_; }
  LineOrigins& Origins() { return origins_; }

 private:
  dm::TreeCodeView code_;
  dm::TreeLineOrigins origins_;
};

}  // namespace velkaro
