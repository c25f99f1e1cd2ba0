// The find box: a small tool window over the main window that searches the
// code view. It adds nothing to the main window's layout.
#pragma once

#include <QDialog>
#include <cstdint>

#include "window/code_view/text_search.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace velkaro {

class FindAllList;
class RegexError;
class ScintillaCodeView;

// Ctrl+F opens it from anywhere in `window`; F3 and Shift+F3 (Enter for the
// next match) find the next and the previous match, in the box and in the
// window. The text is a regular expression (regex_search.h) where the box
// says so; one PCRE2 refuses finds nothing, and the box shows PCRE2's
// message. Find All lists every match in a tool window of its own
// (find_all_list.h) and says how many there are; a pattern refused, or no
// match, empties the list. Alt+C, Alt+W and Alt+R toggle the options and
// leave the keyboard where it was. A search works in slices, the window
// repainted between two, Find All's count and progress shown as it goes;
// Esc stops it, Find All keeping the matches found. Otherwise Esc closes the
// box and gives the view the focus again. The view must outlive it.
class FindBox : public QDialog {
  Q_OBJECT

 public:
  FindBox(ScintillaCodeView& view, QWidget& window);

  // Shows the box with its text selected, ready for typing.
  void Open();
  // Finds with the box's text; opens the box while it has none.
  void FindNext();
  void FindPrevious();
  void FindAll();

 private:
  // The notes of a search that wrapped around.
  static QString WrappedToStart();
  static QString WrappedToEnd();
  static QString ErrorNote(const RegexError& error);
  SearchOptions Options(bool backwards) const;
  void Find(bool backwards);
  // Between two slices of a search: shows `progress` in the note, repaints
  // the window and answers whether to go on: neither Esc pressed nor the
  // text changed since `changes`.
  bool BetweenSlices(const QString& progress, std::uint64_t changes);

  ScintillaCodeView& view_;
  QLineEdit* text_;
  QCheckBox* match_case_;
  QCheckBox* whole_word_;
  QCheckBox* regular_expression_;
  QLabel* note_;
  FindAllList* list_;
  // While a search runs, between its slices.
  bool searching_ = false;
  bool stop_pressed_ = false;
};

}  // namespace velkaro
