// Whether hand edits have changed the number of the view's lines. The
// origins name lines by their number, so an edit that adds or removes a line
// ends them. Each edit is weighed on its own: a line removed here and one
// added there count, though the total is the same. Undoing the edits back to
// the run's text brings the origins back.
#pragma once

#include <cstdint>

#include "window/code_view/editor_calls.h"

namespace velkaro {

class LineCountWatch {
 public:
  // The editor must outlive the watch.
  explicit LineCountWatch(const EditorCalls& editor) : editor_(editor) {}

  // The editor is about to make a hand edit.
  void EditComing();
  // True once an edit since the last Reset() has changed the line count.
  bool Changed();
  // Forgets the edits so far: the text is new.
  void Reset();
  // The edits have been undone back to the run's text (the editor's save
  // point): its lines are the origins' again.
  void SavePointReached();
  // Counts the hand edits and the new texts: positions taken in the text
  // name the same bytes while the count stays. (A run's appends add bytes at
  // the end only.)
  std::uint64_t Changes() const { return changes_; }

 private:
  // Weighs the edit under way, if any, now that it has been made.
  void WeighLastEdit();

  const EditorCalls& editor_;
  bool edit_pending_ = false;
  Position lines_before_edit_ = 0;
  bool changed_ = false;
  std::uint64_t changes_ = 0;
};

}  // namespace velkaro
