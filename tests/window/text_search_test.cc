// The find box's search: FindInRange against the editor's own plain search
// over every range of small texts, with blocks small enough to put block
// boundaries everywhere; FindInEditor's wrapping and selections from a table
// of cases.

#include "window/code_view/text_search.h"

#include <QRegularExpression>
#include <QTest>
#include <optional>

#include "tests/window/window_test_support.h"
#include "window/code_view/scintilla_code_view.h"

Q_DECLARE_METATYPE(velkaro::SearchOutcome)

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

// Whether the character that ends `before`, or starts `after`, is a word
// character: a letter, a digit or the underscore.
bool IsWordCharacter(const QString& text, bool last) {
  if (text.isEmpty()) return false;
  const QList<uint> characters = text.toUcs4();
  const char32_t character = last ? characters.back() : characters.front();
  return character == U'_' || QChar::isLetterOrNumber(character);
}

// Every match the editor's own search finds (SCI_SEARCHINTARGET), searched
// for at each of `starts`, kept where it is a whole word when asked.
QList<TextMatch> EditorMatches(const EditorCalls& editor, const QByteArray& needle,
                               SearchOptions options, const QList<Position>& starts) {
  editor.Call(Sci::SCI_SETSEARCHFLAGS, options.match_case ? Sci::SCFIND_MATCHCASE : 0);
  const Position length = editor.Length();
  QList<TextMatch> matches;
  for (const Position start : starts) {
    editor.Call(Sci::SCI_SETTARGETRANGE, static_cast<std::uintptr_t>(start), length);
    const Position found = editor.Call(
        Sci::SCI_SEARCHINTARGET, static_cast<std::uintptr_t>(needle.size()), needle.constData());
    if (found != start) continue;
    const TextMatch match{start, editor.Call(Sci::SCI_GETTARGETEND)};
    const std::string_view before = editor.Range(0, match.start);
    const std::string_view after = editor.Range(match.end, length);
    if (options.whole_word &&
        (IsWordCharacter(QString::fromUtf8(before.data(), static_cast<qsizetype>(before.size())),
                         true) ||
         IsWordCharacter(QString::fromUtf8(after.data(), static_cast<qsizetype>(after.size())),
                         false))) {
      continue;
    }
    matches << match;
  }
  return matches;
}

// Of `matches`, the first that lies in [from, to], the last backwards.
std::optional<TextMatch> FirstIn(const QList<TextMatch>& matches, Position from, Position to,
                                 bool backwards) {
  std::optional<TextMatch> first;
  for (const TextMatch& match : matches) {
    if (match.start < from || match.end > to) continue;
    if (!first || backwards) first = match;
    if (!backwards) break;
  }
  return first;
}

// The positions between characters, the text's end included: where a
// selection or a range can start or end.
QList<Position> CharacterBoundaries(const EditorCalls& editor) {
  const Position length = editor.Length();
  QList<Position> positions{0};
  while (positions.back() < length) {
    positions << editor.Call(Sci::SCI_POSITIONAFTER, static_cast<std::uintptr_t>(positions.back()));
  }
  return positions;
}

QString Describe(const std::optional<TextMatch>& match) {
  return match ? QStringLiteral("[%1, %2)").arg(match->start).arg(match->end)
               : QStringLiteral("none");
}

}  // namespace

class TextSearchTest : public QObject {
  Q_OBJECT

 public:
  // Before the application object reads the user's folders.
  static void initMain() { test::UseEmptyHome(); }

 private slots:
  void FindsWhatTheEditorFinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    // The matches the editor's own search finds in the whole text, at each
    // character, kept where whole when asked: what the row shows of the
    // editor's rules and of whole words'. Ignoring case, this editor folds the ASCII letters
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
    // Whole word by the one rule: no word character on either side.
    QTest::newRow("whole word starting with punctuation")
        << "istype(A,/obj/item/weapon) x/obj/item /obj/items"
        << "/obj/item" << false << true << 1;
    QTest::newRow("whole word, the underscore is a word character") << "a_b b _b"
                                                                    << "b" << true << true << 1;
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
    const ScintillaCodeView view(nullptr);
    const EditorCalls& editor = view.Calls();
    const QByteArray bytes = text.toUtf8();
    editor.Call(Sci::SCI_SETTEXT, 0, bytes.constData());
    // The editor's gap in the middle of the text, as after an edit there.
    const auto middle = static_cast<std::uintptr_t>(bytes.size() / 2);
    editor.Call(Sci::SCI_INSERTTEXT, middle, "x");
    editor.Call(Sci::SCI_DELETERANGE, middle, 1);
    QCOMPARE(editor.Length(), bytes.size());
    const QByteArray utf8 = needle.toUtf8();
    const QList<Position> positions = CharacterBoundaries(editor);

    const QList<TextMatch> matches =
        EditorMatches(editor, utf8, {match_case, whole_word, false}, positions);
    QCOMPARE(matches.size(), editor_matches);

    for (const bool backwards : {false, true}) {
      const SearchOptions options{match_case, whole_word, backwards};
      for (const Position block_bytes :
           {Position{1}, Position{2}, Position{3}, Position{7}, kSearchBlockBytes}) {
        for (const Position from : positions) {
          for (const Position to : positions) {
            if (to < from) continue;
            const std::optional<TextMatch> expected = FirstIn(matches, from, to, backwards);
            const std::optional<TextMatch> got =
                FindInRange(editor, utf8, options, from, to, block_bytes);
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
    }
  }

  // Whole word gives the same matches with a regular expression or without,
  // to Find All and to Find Next from the start on.
  void WholeWordIsOneRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QList<Position>>("starts");
    QTest::newRow("a path after a comma") << "istype(A,/obj/item/weapon/card/id)\r\n"
                                          << "/obj/item" << QList<Position>{9};
    QTest::newRow("a path after a letter, and longer")
        << "x/obj/item /obj/items /obj/item.\r\n/obj/item"
        << "/obj/item" << QList<Position>{22, 34};
    QTest::newRow("a word among others") << "alpha alphabet _alpha alpha_ (alpha)\r\n"
                                         << "ALPHA" << QList<Position>{0, 30};
    QTest::newRow("letters beyond ASCII around") << "\u00e9t\u00e9 t\u00e9 \u00e9t t\u00e9\r\n"
                                                 << "t\u00e9" << QList<Position>{6, 14};
    QTest::newRow("punctuation alone") << "a+b a++b (+) +\r\n"
                                       << "+" << QList<Position>{10, 13};
  }

  void WholeWordIsOneRule() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QList<Position>, starts);
    const ScintillaCodeView view(nullptr);
    const EditorCalls& editor = view.Calls();
    editor.Call(Sci::SCI_SETTEXT, 0, text.toUtf8().constData());
    for (const bool regular_expression : {false, true}) {
      const SearchOptions options{
          .whole_word = true,
          .regular_expression = regular_expression,
      };
      const QString pattern = regular_expression ? QRegularExpression::escape(needle) : needle;
      MatchList all;
      FindAllInEditor(editor, pattern, options, all);
      QList<Position> found_all;
      for (std::size_t i = 0; i < all.Size(); ++i) found_all << all[i].start;
      QCOMPARE(found_all, starts);
      QList<Position> found_next;
      editor.Call(Sci::SCI_SETEMPTYSELECTION, 0);
      while (FindInEditor(editor, pattern, options) == SearchOutcome::kFound) {
        found_next << editor.SelectionStart();
      }
      QCOMPARE(found_next, starts);
    }
  }

  void FindInEditorFromTheSelection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("caret");
    QTest::addColumn<SearchOutcome>("outcome");
    // The selection after the search; a match is selected from its start.
    QTest::addColumn<int>("selected_anchor");
    QTest::addColumn<int>("selected_caret");
    using enum SearchOutcome;
    // alpha [0, 5) beta [6, 10) Alpha [11, 16) beta [18, 22) alphabet [23, 31).
    const QString words = "alpha beta Alpha\r\nbeta alphabet\r\n";
    QTest::newRow("after the caret")
        << words << "beta" << false << false << false << 0 << 0 << kFound << 6 << 10;
    QTest::newRow("after the match selected")
        << words << "beta" << false << false << false << 6 << 10 << kFound << 18 << 22;
    QTest::newRow("a match begun before the caret is passed over, then found after wrapping")
        << words << "beta" << false << false << false << 19 << 19 << kFoundAfterWrapping << 6 << 10;
    QTest::newRow("before the match selected, backwards")
        << words << "beta" << false << false << true << 18 << 22 << kFound << 6 << 10;
    QTest::newRow("wrapping backwards")
        << words << "beta" << false << false << true << 3 << 3 << kFoundAfterWrapping << 18 << 22;
    // The selection [8, 20) holds the end of one match and the start of the
    // next: neither lies after it, nor before it.
    QTest::newRow("from a selection across two matches")
        << words << "beta" << false << false << false << 20 << 8 << kFoundAfterWrapping << 6 << 10;
    QTest::newRow("from a selection across two matches, backwards")
        << words << "beta" << false << false << true << 8 << 20 << kFoundAfterWrapping << 18 << 22;
    QTest::newRow("the one match, selected, is found again")
        << words << "Alpha" << true << false << false << 11 << 16 << kFoundAfterWrapping << 11
        << 16;
    QTest::newRow("case ignored") << words << "ALPHA" << false << false << false << 1 << 1 << kFound
                                  << 11 << 16;
    QTest::newRow("whole word passes over a longer word")
        << words << "alpha" << false << true << false << 12 << 12 << kFoundAfterWrapping << 0 << 5;
    QTest::newRow("not found leaves the selection")
        << words << "gamma" << false << false << false << 9 << 2 << kNotFound << 9 << 2;
    QTest::newRow("not found in the case asked for")
        << words << "ALPHA" << true << false << true << 1 << 4 << kNotFound << 1 << 4;
    QTest::newRow("nothing to find")
        << words << "" << false << false << false << 4 << 7 << kNotFound << 4 << 7;
    // c [0, 1) a f é [3, 5) C [6, 7) A F É [9, 11).
    const QString accented = QStringLiteral("caf\u00E9 CAF\u00C9\r\n");
    QTest::newRow("over text beyond ASCII, case ignored")
        << accented << "caf" << false << false << false << 1 << 2 << kFound << 6 << 9;
    QTest::newRow("over text beyond ASCII, case ignored, backwards")
        << accented << "caf" << false << false << true << 6 << 9 << kFound << 0 << 3;
  }

  void FindInEditorFromTheSelection() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(bool, backwards);
    QFETCH(int, anchor);
    QFETCH(int, caret);
    QFETCH(SearchOutcome, outcome);
    QFETCH(int, selected_anchor);
    QFETCH(int, selected_caret);
    const ScintillaCodeView view(nullptr);
    const EditorCalls& editor = view.Calls();
    editor.Call(Sci::SCI_SETTEXT, 0, text.toUtf8().constData());
    editor.Call(Sci::SCI_SETSEL, static_cast<std::uintptr_t>(anchor), caret);

    QCOMPARE(FindInEditor(editor, needle, {match_case, whole_word, backwards}), outcome);
    QCOMPARE(editor.Call(Sci::SCI_GETANCHOR), Position{selected_anchor});
    QCOMPARE(editor.CurrentPosition(), Position{selected_caret});
  }
};

}  // namespace velkaro

QTEST_MAIN(velkaro::TextSearchTest)
#include "text_search_test.moc"
