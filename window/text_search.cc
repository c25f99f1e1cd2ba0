#include "window/text_search.h"

#include <Qsci/qsciscintillabase.h>

#include <QByteArray>

namespace velkaro {

SearchOutcome FindInEditor(QsciScintillaBase& editor, const QString& text, SearchOptions options) {
  using Sci = QsciScintillaBase;
  const QByteArray needle = text.toUtf8();
  if (needle.isEmpty()) return SearchOutcome::kNotFound;
  const unsigned long flags = (options.match_case ? Sci::SCFIND_MATCHCASE : 0) |
                              (options.whole_word ? Sci::SCFIND_WHOLEWORD : 0);
  editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS, flags);
  // A range whose start lies after its end is searched backwards.
  const auto search = [&](long from, long to) {
    editor.SendScintilla(Sci::SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    return editor.SendScintilla(Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()),
                                needle.constData());
  };
  const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
  const long start = editor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long end = editor.SendScintilla(Sci::SCI_GETSELECTIONEND);
  SearchOutcome outcome = SearchOutcome::kFound;
  long found = options.backwards ? search(start, 0) : search(end, length);
  if (found < 0) {
    outcome = SearchOutcome::kFoundAfterWrapping;
    found = options.backwards ? search(length, start) : search(0, end);
  }
  if (found < 0) return SearchOutcome::kNotFound;
  editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(found),
                       editor.SendScintilla(Sci::SCI_GETTARGETEND));
  return outcome;
}

}  // namespace velkaro
