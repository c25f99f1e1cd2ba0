// The find box's search against the editor's own: FindInRange over every
// range of small texts, with blocks small enough to put block boundaries
// everywhere, and FindInEditor from every selection, against the editor's
// plain search over the same ranges.

#include "window/code_view/text_search.h"

#include <QTest>
#include <optional>

#include "window/code_view/scintilla_code_view.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

// The editor's plain search: SCI_SEARCHINTARGET over the whole range.
std::optional<TextMatch> EditorFinds(Sci& editor, const QByteArray& needle, SearchOptions options,
                                     long from, long to) {
  editor.SendScintilla(Sci::SCI_SETSEARCHFLAGS,
                       (options.match_case ? Sci::SCFIND_MATCHCASE : 0) |
                           (options.whole_word ? Sci::SCFIND_WHOLEWORD : 0));
  editor.SendScintilla(Sci::SCI_SETTARGETRANGE,
                       static_cast<unsigned long>(options.backwards ? to : from),
                       options.backwards ? from : to);
  const long start = editor.SendScintilla(
      Sci::SCI_SEARCHINTARGET, static_cast<unsigned long>(needle.size()), needle.constData());
  if (start < 0) return std::nullopt;
  return TextMatch{start, editor.SendScintilla(Sci::SCI_GETTARGETEND)};
}

// FindInEditor as it was, on the editor's plain search: the outcome and the
// selection after it.
struct FindResult {
  SearchOutcome outcome;
  long selection_start;
  long selection_end;
};

FindResult EditorFindsInEditor(Sci& editor, const QByteArray& needle, SearchOptions options) {
  const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
  const long start = editor.SendScintilla(Sci::SCI_GETSELECTIONSTART);
  const long end = editor.SendScintilla(Sci::SCI_GETSELECTIONEND);
  SearchOutcome outcome = SearchOutcome::kFound;
  std::optional<TextMatch> match = options.backwards
                                       ? EditorFinds(editor, needle, options, 0, start)
                                       : EditorFinds(editor, needle, options, end, length);
  if (!match) {
    outcome = SearchOutcome::kFoundAfterWrapping;
    match = options.backwards ? EditorFinds(editor, needle, options, start, length)
                              : EditorFinds(editor, needle, options, 0, end);
  }
  if (!match) return {SearchOutcome::kNotFound, start, end};
  return {outcome, match->start, match->end};
}

FindResult FastFindsInEditor(ScintillaCodeView& editor, const QString& needle,
                             SearchOptions options) {
  const SearchOutcome outcome = FindInEditor(editor.Calls(), needle, options);
  return {outcome, editor.SendScintilla(Sci::SCI_GETSELECTIONSTART),
          editor.SendScintilla(Sci::SCI_GETSELECTIONEND)};
}

// The positions between characters, the text's end included: where a
// selection or a range can start or end.
QList<long> CharacterBoundaries(Sci& editor) {
  const long length = editor.SendScintilla(Sci::SCI_GETLENGTH);
  QList<long> positions{0};
  while (positions.back() < length) {
    positions << editor.SendScintilla(Sci::SCI_POSITIONAFTER, positions.back());
  }
  return positions;
}

QString Describe(const std::optional<TextMatch>& match) {
  return match ? QStringLiteral("[%1, %2)").arg(match->start).arg(match->end)
               : QStringLiteral("none");
}

QString Describe(const FindResult& result) {
  return QStringLiteral("outcome %1, selection [%2, %3)")
      .arg(static_cast<int>(result.outcome))
      .arg(result.selection_start)
      .arg(result.selection_end);
}

}  // namespace

class TextSearchTest : public QObject {
  Q_OBJECT

 private slots:
  void FindsWhatTheEditorFinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    // The matches the editor's own search finds in the whole text, each
    // searched for from one character after the last: what the row shows of
    // the editor's rules. Ignoring case, this editor folds the ASCII letters
    // only: to it U+212A KELVIN SIGN is no k, U+017F LATIN SMALL LETTER LONG S
    // no s, U+FB01 LATIN SMALL LIGATURE FI no fi and U+00C9 no U+00E9. The
    // search does not count on that: it leaves text beyond ASCII to the
    // editor.
    QTest::addColumn<int>("editor_matches");
    const QString words = "alpha beta Alpha\r\nbeta alphabet\r\nALPHA";
    QTest::newRow("match case") << words << "alpha" << true << false << 2;
    QTest::newRow("case ignored") << words << "alpha" << false << false << 4;
    QTest::newRow("whole word") << words << "alpha" << false << true << 3;
    QTest::newRow("whole word, match case") << words << "Alpha" << true << true << 1;
    QTest::newRow("not found") << words << "gamma" << false << false << 0;
    QTest::newRow("across the line end") << words << "Alpha\r\nbeta" << false << false << 1;
    QTest::newRow("at the very start and end") << "end of it, the end"
                                               << "END" << false << false << 2;
    QTest::newRow("whole word at the very start and end") << "end of it, the end"
                                                          << "end" << true << true << 2;
    QTest::newRow("overlapping candidates") << "aaaa aaa"
                                            << "aaa" << true << false << 3;
    QTest::newRow("overlapping candidates, whole word") << "aaaa aaa"
                                                        << "AAA" << false << true << 1;
    // The neighbours of the letters, @ [ ` {, are no letters.
    QTest::newRow("first and last letters") << "Az aZ @[ `{ AZ"
                                            << "AZ" << false << false << 3;
    QTest::newRow("next to the letters") << "Az aZ @[ `{ AZ"
                                         << "`" << false << false << 1;
    QTest::newRow("next to the letters, after") << "Az aZ @[ `{ AZ"
                                                << "{" << false << false << 1;
    QTest::newRow("one byte") << "a.b..c"
                              << "." << true << false << 3;
    // A run of punctuation is a word: "+" is none in "++" or "(+)".
    QTest::newRow("punctuation as a whole word") << "a+b a++b (+)"
                                                 << "+" << true << true << 1;
    QTest::newRow("Kelvin sign, case ignored") << "ok\u212A KELVIN k\u212Ao"
                                               << "k" << false << false << 3;
    QTest::newRow("Kelvin sign, match case") << "ok\u212A KELVIN k\u212Ao"
                                             << "k" << true << false << 2;
    QTest::newRow("Kelvin sign in a word") << "o\u212Ay OKAY okay"
                                           << "okay" << false << false << 2;
    QTest::newRow("long s") << "\u017Ftate State class"
                            << "st" << false << false << 1;
    QTest::newRow("long s, whole word") << "\u017Ftate State class"
                                        << "STATE" << false << true << 1;
    QTest::newRow("ligature") << "\uFB01le file FILE"
                              << "file" << false << false << 2;
    QTest::newRow("ligature, match case") << "\uFB01le file FILE"
                                          << "file" << true << false << 1;
    QTest::newRow("ligature, half of it") << "\uFB01le file FILE"
                                          << "il" << false << false << 2;
    QTest::newRow("accented letters around") << "\u00E9alpha alpha\u00E9 \u00C9ALPHA\u00B0 alpha"
                                             << "alpha" << false << false << 4;
    QTest::newRow("accented letters around, whole word")
        << "\u00E9alpha alpha\u00E9 \u00C9ALPHA\u00B0 alpha"
        << "alpha" << false << true << 1;
    QTest::newRow("degree sign around, whole word") << "90\u00B0 turn\r\n\u00B0C and \u00B0F"
                                                    << "c" << false << true << 1;
    QTest::newRow("a needle beyond ASCII, case ignored") << "caf\u00E9 CAF\u00C9 CAF\u00E9 cafe"
                                                         << "caf\u00E9" << false << false << 2;
    QTest::newRow("a needle beyond ASCII, match case") << "caf\u00E9 CAF\u00C9 CAF\u00E9 cafe"
                                                       << "caf\u00E9" << true << false << 1;
    QTest::newRow("a needle beyond ASCII, whole word") << "90\u00B0 turn\r\n\u00B0C and \u00B0F"
                                                       << "\u00B0c" << false << true << 1;
    QTest::newRow("a needle beyond ASCII, match case, whole word")
        << "90\u00B0 turn\r\n\u00B0C and \u00B0F"
        << "\u00B0F" << true << true << 1;
  }

  void FindsWhatTheEditorFinds() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(int, editor_matches);
    ScintillaCodeView editor(nullptr);
    editor.Text().Clear();
    const QByteArray bytes = text.toUtf8();
    editor.SendScintilla(Sci::SCI_SETTEXT, 0UL, bytes.constData());
    // The editor's gap in the middle of the text, as after an edit there.
    const long middle = bytes.size() / 2;
    editor.SendScintilla(Sci::SCI_INSERTTEXT, static_cast<unsigned long>(middle), "x");
    editor.SendScintilla(Sci::SCI_DELETERANGE, static_cast<unsigned long>(middle), 1L);
    QCOMPARE(editor.SendScintilla(Sci::SCI_GETLENGTH), bytes.size());
    const QByteArray utf8 = needle.toUtf8();
    const QList<long> positions = CharacterBoundaries(editor);

    int found = 0;
    for (std::optional<TextMatch> match =
             EditorFinds(editor, utf8, {match_case, whole_word, false}, 0, bytes.size());
         match; match = EditorFinds(editor, utf8, {match_case, whole_word, false},
                                    editor.SendScintilla(Sci::SCI_POSITIONAFTER, match->start),
                                    bytes.size())) {
      ++found;
    }
    QCOMPARE(found, editor_matches);

    for (const bool backwards : {false, true}) {
      const SearchOptions options{match_case, whole_word, backwards};
      for (const long block_bytes : {1L, 2L, 3L, 7L, kSearchBlockBytes}) {
        for (const long from : positions) {
          for (const long to : positions) {
            if (to < from) continue;
            const std::optional<TextMatch> expected = EditorFinds(editor, utf8, options, from, to);
            const std::optional<TextMatch> got =
                FindInRange(editor.Calls(), utf8, options, from, to, block_bytes);
            if (Describe(got) != Describe(expected)) {
              QFAIL(qPrintable(QStringLiteral("%1 in [%2, %3], blocks of %4: %5, the editor %6")
                                   .arg(backwards ? "backwards" : "forward")
                                   .arg(from)
                                   .arg(to)
                                   .arg(block_bytes)
                                   .arg(Describe(got), Describe(expected))));
            }
          }
        }
      }
      for (const long anchor : positions) {
        for (const long caret : positions) {
          editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
          const FindResult expected = EditorFindsInEditor(editor, utf8, options);
          editor.SendScintilla(Sci::SCI_SETSEL, static_cast<unsigned long>(anchor), caret);
          const FindResult got = FastFindsInEditor(editor, needle, options);
          if (Describe(got) != Describe(expected)) {
            QFAIL(qPrintable(QStringLiteral("%1 from the selection %2 to %3: %4, the editor %5")
                                 .arg(backwards ? "backwards" : "forward")
                                 .arg(anchor)
                                 .arg(caret)
                                 .arg(Describe(got), Describe(expected))));
          }
        }
      }
    }
  }
};

}  // namespace velkaro

QTEST_MAIN(velkaro::TextSearchTest)
#include "text_search_test.moc"
