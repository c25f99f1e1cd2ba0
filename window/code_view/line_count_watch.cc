/*
 * EditComing records the line count before each hand edit; the next EditComing or Changed weighs
 * it against the count after, so each edit is judged alone and changed_ stays set until reset.
 */
#include "window/code_view/line_count_watch.h"

namespace velkaro {

void LineCountWatch::EditComing() {
  ++changes_;
  WeighLastEdit();
  edit_pending_ = true;
  lines_before_edit_ = editor_.LineCount();
}

bool LineCountWatch::Changed() {
  WeighLastEdit();
  return changed_;
}

void LineCountWatch::Reset() {
  ++changes_;
  edit_pending_ = false;
  changed_ = false;
}

void LineCountWatch::SavePointReached() {
  edit_pending_ = false;
  changed_ = false;
}

void LineCountWatch::WeighLastEdit() {
  if (!edit_pending_) return;
  edit_pending_ = false;
  if (editor_.LineCount() != lines_before_edit_) changed_ = true;
}

}  // namespace velkaro
