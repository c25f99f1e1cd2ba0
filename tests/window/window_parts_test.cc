// The window's parts on their own: the code view, the file list, the frame
// pacing, the modal boxes and the application's title.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/window/window_test_support.h"
#include "window/anchoring.h"
#include "window/application_title.h"
#include "window/code_view/find_box.h"
#include "window/code_view/lazy_mime_data.h"
#include "window/code_view/line_origin_table.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/code_view/text_encoding.h"
#include "window/frame_repaint.h"
#include "window/list_box_file_list.h"
#include "window/modal_boxes.h"

// Registers Anchors with Qt's meta-type system, so AnchorsKeepDistances_data can use it as a
// column type and AnchorsKeepDistances can read it with QFETCH.
Q_DECLARE_METATYPE(velkaro::Anchors)

namespace velkaro {
namespace {

using test::StoredText;

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  // Returning false lets every event, paints included, go on to the watched widget, so counting
  // never changes what is drawn.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// What a modal box showed, read while it is up, after which it is closed
// with its OK button.
struct BoxSeen {
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  // True when the box's frame centre lies within 2 pixels (Manhattan distance) of its screen's
  // centre.
  bool centred = false;
};

// Call before Show or Report: those block in the box's modal loop, and this queued single shot
// runs inside that loop. The caller's BoxSeen lives on its stack while the box blocks, so
// capturing it by reference holds.
void ReadAndCloseBox(BoxSeen& seen) {
  QTimer::singleShot(0, [&seen] {
    QMessageBox* box = nullptr;
    // Polls until the active modal widget is a QMessageBox. The assignment inside the condition
    // keeps the pointer for the reads below.
    QTRY_VERIFY(box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
    QTRY_VERIFY(box->isVisible());
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.format = box->textFormat();
    seen.icon = box->icon();
    for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
    // For example, an offset of (1, -1) has Manhattan length 2, which still counts as centred.
    const QPoint off = box->frameGeometry().center() - box->screen()->geometry().center();
    seen.centred = off.manhattanLength() <= 2;
    // The first button closes the box; the boxes tested here show only OK.
    box->buttons().value(0)->click();
  });
}

}  // namespace

class WindowPartsTest : public QObject {
  Q_OBJECT

 private slots:
  // A fresh view holds "CodeMemo": 8 bytes on one line with no line ending.
  void CodeViewStartsWithOneLine() {
    const ScintillaCodeView view(nullptr);
    QCOMPARE(StoredText(view), "CodeMemo");
    QCOMPARE(view.Text().LineCount(), std::size_t{1});
    QCOMPARE(view.Text().ByteCount(), std::size_t{8});
  }

  // The counts take in lines not yet handed to the editor; once flushed,
  // the editor holds them with CR LF, the caret after the last one.
  void CodeViewCountsAndFlush() {
    ScintillaCodeView view(nullptr);
    view.Text().Clear();
    QCOMPARE(view.Text().LineCount(), std::size_t{0});
    view.Text().Append("one");
    view.Text().Append("");
    view.Text().Append("  three ");
    QCOMPARE(view.Text().LineCount(), std::size_t{3});
    QCOMPARE(view.Text().ByteCount(), std::size_t{17});
    view.Flush();
    QCOMPARE(StoredText(view), "one\r\n\r\n  three \r\n");
    QCOMPARE(view.Text().LineCount(), std::size_t{3});
    QCOMPARE(view.Text().ByteCount(), std::size_t{17});
    // The caret position is a byte offset; 17 is one past the last stored byte.
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS), 17L);
  }

  // Many chunks and several growths of the document's room.
  void CodeViewKeepsALargeTextExactly() {
    ScintillaCodeView view(nullptr);
    view.Text().Clear();
    std::string expected;
    // Each line is the index's digits followed by i % 97 'x' characters, so line lengths vary from
    // chunk to chunk.
    for (int i = 0; i < 200000; ++i) {
      const std::string line =
          std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), 'x');
      view.Text().Append(line);
      expected += line + "\r\n";
    }
    QCOMPARE(view.Text().ByteCount(), expected.size());
    QCOMPARE(view.Text().LineCount(), std::size_t{200000});
    view.Flush();
    // Compares the whole stored text byte for byte with what was appended.
    QVERIFY(StoredText(view) == expected);
    QCOMPARE(view.Text().LineCount(), std::size_t{200000});
  }

  void CodeViewAppendsLeaveNoUndo() {
    ScintillaCodeView view(nullptr);
    // No undo is possible on a fresh view, and still none after appended lines are flushed.
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0L);
    view.Text().Clear();
    view.Text().Append("line");
    view.Flush();
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_CANUNDO), 0L);
  }

  void CodeViewClearEmptiesGatheredLines() {
    ScintillaCodeView view(nullptr);
    // This line is only gathered, not flushed, so Clear drops it and the later Flush stores
    // nothing.
    view.Text().Append("gathered");
    view.Text().Clear();
    view.Flush();
    QCOMPARE(StoredText(view), "");
    QCOMPARE(view.Text().LineCount(), std::size_t{0});
  }

  // Each entry keeps its bytes and is shown by the rule of the code view:
  // UTF-8 where valid, else Windows-1252.
  // Select All and Copy of a large text by their keys: the whole text is
  // selected and the clipboard gives it back as the characters shown.
  void CodeViewSelectAllAndCopyALargeText() {
    ScintillaCodeView view(nullptr);
    view.Text().Clear();
    view.Text().ShowLinesAs(ShownAs::kWindows1252);
    // Every line ends in byte 0xB0, which is not valid UTF-8 on its own, so the lines are shown as
    // Windows-1252, where it is the degree sign.
    for (int i = 0; i < 300000; ++i) view.Text().Append("line " + std::to_string(i) + " at 60\xB0");
    view.Flush();
    view.show();
    // The view must be the active window for the key clicks below to reach it.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const long length = view.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), 0L);
    QCOMPARE(view.SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), length);

    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied.size(), length - 300000);  // each degree sign is two bytes, one character
    QVERIFY(copied.startsWith(QStringLiteral("line 0 at 60\u00B0\r\nline 1 at")));
    QVERIFY(copied.endsWith(QStringLiteral("line 299999 at 60\u00B0\r\n")));
  }

  // Nothing is taken or converted before a reader asks; bytes come as
  // UTF-8, text decoded; the editor's rectangle marker is kept.
  void LazyMimeDataConvertsOnRequest() {
    int taken = 0;
    // The producer counts its calls. The second argument controls the rectangle marker: the held
    // data built with false lists only text/plain.
    LazyMimeData data(
        [&taken] {
          ++taken;
          return QByteArray("60\xC2\xB0");
        },
        true);
    QVERIFY(data.hasText());
    QVERIFY(data.hasFormat(QStringLiteral("text/x-qscintilla-rectangular")));
    // hasText and hasFormat answer without calling the producer.
    QCOMPARE(taken, 0);
    QCOMPARE(data.text(), QStringLiteral("60\u00B0"));
    QCOMPARE(data.data(QStringLiteral("text/plain")), QByteArray("60\xC2\xB0"));
    // text() and data() together call the producer once.
    QCOMPARE(taken, 1);

    const LazyMimeData held(QByteArray("x"), false);
    QCOMPARE(held.formats(), QStringList{QStringLiteral("text/plain")});
    QCOMPARE(held.text(), QStringLiteral("x"));
  }

  void FindBoxFinds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<long>("caret");
    QTest::addColumn<int>("key");
    // With -1, the check expects the selection to stay empty at the caret.
    QTest::addColumn<long>("start");  // of the match selected; -1 for none
    QTest::addColumn<QString>("note");
    const QString wrapped_to_start = "Reached the end, continued from the start";
    const QString wrapped_to_end = "Reached the start, continued from the end";
    // In "alpha beta Alpha\r\nbeta alphabet\r\n".
    QTest::newRow("next by Enter")
        << "beta" << false << false << 0L << int(Qt::Key_Return) << 6L << "";
    QTest::newRow("next by F3, on a later line")
        << "beta" << false << false << 7L << int(Qt::Key_F3) << 18L << "";
    // "beta" starts at 6 and 18. From caret 19 neither lies ahead, so the search wraps to 6 and
    // the note reports it.
    QTest::newRow("next wraps") << "beta" << false << false << 19L << int(Qt::Key_F3) << 6L
                                << wrapped_to_start;
    QTest::newRow("previous") << "beta" << false << false << 18L
                              << (Qt::SHIFT | Qt::Key_F3).toCombined() << 6L << "";
    QTest::newRow("previous wraps")
        << "beta" << false << false << 3L << (Qt::SHIFT | Qt::Key_F3).toCombined() << 18L
        << wrapped_to_end;
    // "alpha" at 0 starts before caret 1, so the first case-blind match ahead is "Alpha" at 11.
    QTest::newRow("case ignored") << "ALPHA" << false << false << 1L << int(Qt::Key_F3) << 11L
                                  << "";
    QTest::newRow("case matched") << "ALPHA" << true << false << 1L << int(Qt::Key_F3) << -1L
                                  << "not found";
    // From 12, "alphabet" at 23 is passed over as not a whole word, so the search wraps to "alpha"
    // at 0.
    QTest::newRow("whole word passes over a longer word")
        << "alpha" << false << true << 12L << int(Qt::Key_F3) << 0L << wrapped_to_start;
    QTest::newRow("not found") << "gamma" << false << false << 5L << int(Qt::Key_F3) << -1L
                               << "not found";
  }

  void FindBoxFinds() {
    QFETCH(QString, text);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(long, caret);
    QFETCH(int, key);
    QFETCH(long, start);
    QFETCH(QString, note);
    QWidget window;
    auto* view = new ScintillaCodeView(&window);
    view->Text().Clear();
    view->Text().Append("alpha beta Alpha");
    view->Text().Append("beta alphabet");
    view->Flush();
    // The caret is placed before the box opens, and the search runs from it.
    view->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, caret);
    auto* box = new FindBox(*view, window);
    window.show();
    box->Open();
    QVERIFY(QTest::qWaitForWindowActive(box));
    auto* field = box->findChild<QLineEdit*>();
    // Opening the box puts the focus in its text field, so typing goes straight into it.
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, text);
    const QList<QCheckBox*> boxes = box->findChildren<QCheckBox*>();
    // The first checkbox found is taken as match case and the second as whole word.
    boxes[0]->setChecked(match_case);
    boxes[1]->setChecked(whole_word);

    // The key column holds a combined key and modifiers as an int, split here for the click.
    const QKeyCombination keys = QKeyCombination::fromCombined(key);
    QTest::keyClick(field, keys.key(), keys.keyboardModifiers());

    const long selected_start = start < 0 ? caret : start;
    // For example, "beta" found at 6 gives a selection from 6 to 10.
    const long selected_end = start < 0 ? caret : start + text.size();
    QCOMPARE(view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART), selected_start);
    QCOMPARE(view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), selected_end);
    QCOMPARE(box->findChild<QLabel*>()->text(), note);
  }

  // Stretches that hold no line (an empty file, an include at the end of a
  // file) give way to the next; entries not walked have no start.
  void LineOriginTableStretches() {
    LineOriginTable table;
    // The first argument is the entry and the second is the shown line where it begins, as
    // EntryStart(1) == 6 below shows.
    table.FileBegins(0, 0, "root");
    table.FileBegins(2, 1, "a");      // after root's line 1
    table.FileBegins(3, 3, "empty");  // after a's lines 1 and 2
    table.FileEnds();
    table.LinesFrom(3, 4);  // a's line 3 included "empty"
    table.FileEnds();
    table.LinesFrom(4, 3);  // a ended after its line 3
    table.FileEnds();
    table.FileBegins(1, 6, "second");  // root gave lines 3 and 4 of its own

    const std::vector<std::optional<LineOrigin>> expected{
        LineOrigin{"root", 1}, LineOrigin{"a", 1},    LineOrigin{"a", 2},     LineOrigin{"a", 4},
        LineOrigin{"root", 3}, LineOrigin{"root", 4}, LineOrigin{"second", 1}};
    for (std::size_t line = 0; line < expected.size(); ++line)
      QCOMPARE(table.Origin(line), expected[line]);
    QCOMPARE(table.EntryStart(0), std::optional<std::size_t>(0));
    QCOMPARE(table.EntryStart(1), std::optional<std::size_t>(6));
    QCOMPARE(table.EntryStart(3), std::optional<std::size_t>(3));
    // Entry 4 was never begun, so it has no start.
    QCOMPARE(table.EntryStart(4), std::nullopt);

    table.Clear();
    QCOMPARE(table.Origin(0), std::nullopt);
    QCOMPARE(table.EntryStart(0), std::nullopt);
  }

  void FileListKeepsBytes() {
    ListBoxFileList list(nullptr);
    // Holds a literal backslash and 'n', then bytes 0xFF 0xE9, which are not valid UTF-8. At
    // returns them unchanged, and they are shown through Windows-1252 as ÿé.
    const std::string name = "dir\\n\xFF\xE9me";
    list.Append(name);
    list.Append("");
    list.Append("60\xC2\xB0");
    QCOMPARE(list.Count(), std::size_t{3});
    QCOMPARE(list.At(0), name);
    QCOMPARE(list.At(1), "");
    // Index 3 is one past the three entries, so At throws std::out_of_range.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, list.At(3));
    // The rows come up once the event loop runs, with no run to show them.
    QTRY_COMPARE(list.model()->rowCount(), 3);
    // Reads each row's displayed text from the model.
    const auto shown = [&](int row) { return list.model()->index(row, 0).data().toString(); };
    QCOMPARE(shown(0), QStringLiteral("dir\\n\u00FF\u00E9me"));
    QCOMPARE(shown(1), QString());
    QCOMPARE(shown(2), QStringLiteral("60\u00B0"));
  }

  // Entries appended while a run keeps the thread busy are counted at once
  // and become rows together, in one insertion.
  void FileListInsertsAppendedRowsAtOnce() {
    ListBoxFileList list(nullptr);
    // Each rowsInserted signal carries the parent, the first row and the last row.
    QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
    for (const char* name : {"a", "b", "c"}) list.Append(name);
    QCOMPARE(list.Count(), std::size_t{3});
    QCOMPARE(list.At(2), "c");
    list.ShowAppended();
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted[0][1].toInt(), 0);
    // A single insertion covers rows 0 to 2.
    QCOMPARE(inserted[0][2].toInt(), 2);
    list.Append("d");
    list.ShowAppended();
    // Calling ShowAppended again with nothing new adds no insertion; processEvents gives any
    // queued one its chance to arrive.
    list.ShowAppended();
    QCoreApplication::processEvents();
    QCOMPARE(inserted.size(), 2);
    QCOMPARE(list.model()->rowCount(), 4);
  }

  void FileListItemHeight() {
    ListBoxFileList list(nullptr);
    list.resize(370, 497);
    list.Append("a");
    list.Append("b");
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QRect second = list.visualRect(list.model()->index(1, 0));
    // Rows are 13 pixels high and follow each other without a gap, so the second row starts at 13.
    QCOMPARE(second.height(), 13);
    QCOMPARE(second.top(), 13);
  }

  // Each repaint comes after the contents were brought up to date. The run's
  // end is repainted by its owner, never by a destructor: an error thrown
  // while bringing the contents up to date leaves the run as it is.
  void FrameRepaintPaintsAfterUpdating() {
    QWidget window;
    window.resize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    PaintCounter counter;
    window.installEventFilter(&counter);
    int updates = 0;
    bool painted_after_update = true;
    {
      // With an interval of one hour, no Step below comes due, so neither an update nor a paint
      // happens until Repaint.
      FrameRepaint frames(
          window,
          [&] {
            // At each update, the paints so far must equal the updates so far: each earlier update
            // was painted, and no paint came without one.
            painted_after_update = painted_after_update && counter.paints == updates;
            ++updates;
          },
          std::chrono::hours(1));
      for (int i = 0; i < 1000; ++i) frames.Step();
      QCOMPARE(updates, 0);
      QCOMPARE(counter.paints, 0);
      frames.Repaint();
    }
    // Leaving the block destroys frames without adding a second update or paint.
    QCOMPARE(updates, 1);
    QCOMPARE(counter.paints, 1);

    bool caught = false;
    try {
      FrameRepaint frames(
          window, [] { throw std::bad_alloc(); }, std::chrono::milliseconds(0));
      for (int i = 0; i < 100; ++i) frames.Step();
    } catch (const std::bad_alloc&) {
      caught = true;
    }
    QVERIFY(caught);
    // The throw leaves the paint count unchanged, and neither the failed Step nor the destructor
    // paints.
    QCOMPARE(counter.paints, 1);

    {
      FrameRepaint frames(
          window, [&] { ++updates; }, std::chrono::milliseconds(0));
      for (int i = 0; i < 100; ++i) frames.Step();
      QVERIFY(updates > 2);
      // Paints are counted as soon as the Steps return, so each due Step repaints during the call,
      // one paint per update.
      QCOMPARE(counter.paints, updates);
    }
    QVERIFY(painted_after_update);
  }

  // Each text is shown as UTF-8 where it is valid UTF-8, else as
  // Windows-1252, whose every byte is a character.
  void TextEncoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ascii") << QByteArray("var/x = 1") << true << QStringLiteral("var/x = 1");
    QTest::newRow("utf-8 degree") << QByteArray("60\xC2\xB0") << true << QStringLiteral("60\u00B0");
    QTest::newRow("1252 degree") << QByteArray("60\xB0") << false << QStringLiteral("60\u00B0");
    QTest::newRow("1252 euro and quotes")
        << QByteArray("\x80\x93\x94") << false << QStringLiteral("\u20AC\u201C\u201D");
    QTest::newRow("unassigned bytes are C1 controls")
        << QByteArray("\x81\x8D\x8F\x90\x9D") << false
        << QStringLiteral("\u0081\u008D\u008F\u0090\u009D");
    QTest::newRow("overlong") << QByteArray("\xC0\xAF") << false << QStringLiteral("\u00C0\u00AF");
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false
                               << QStringLiteral("\u00ED\u00A0\u20AC");
    QTest::newRow("above U+10FFFF")
        << QByteArray("\xF4\x90\x80\x80") << false << QStringLiteral("\u00F4\u0090\u20AC\u20AC");
    QTest::newRow("cut short") << QByteArray("abcdefgh\xE2\x82") << false
                               << QStringLiteral("abcdefgh\u00E2\u201A");
    QTest::newRow("four-byte") << QByteArray("\xF0\x9F\x98\x80") << true
                               << QString::fromUcs4(U"\U0001F600");
  }

  void TextEncoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QFETCH(QString, shown);
    // Views the exact bytes, length included, without relying on a terminating zero.
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(IsValidUtf8(view), utf8);
    QCOMPARE(DecodeShown(view), shown);
    std::string converted;
    AppendWindows1252AsUtf8(view, converted);
    // The Windows-1252 conversion is checked only for rows that are not valid UTF-8, because only
    // those are shown through it; "60\xB0" becomes the UTF-8 bytes for "60°".
    if (!utf8) QCOMPARE(QString::fromStdString(converted), shown);
  }

  void AnchorsKeepDistances_data() {
    QTest::addColumn<Anchors>("anchors");
    QTest::addColumn<QRect>("expected");
    // The control (10, 20, 30, 40) in a client grown by (5, -50).
    QTest::newRow("left top") << Anchors{.left = true, .top = true} << QRect(10, 20, 30, 40);
    // The right and bottom distances are kept, so the control moves by the growth: x goes from 10
    // to 15 and y from 20 to -30.
    QTest::newRow("right bottom") << Anchors{.right = true, .bottom = true}
                                  << QRect(15, -30, 30, 40);
    // Anchored on all sides, the control stretches instead: the width grows from 30 to 35, and the
    // height of 40 - 50 = -10 is held at 0.
    QTest::newRow("all, shrunk below zero")
        << Anchors{true, true, true, true} << QRect(10, 20, 35, 0);
    QTest::newRow("none") << Anchors{} << QRect(10, 20, 30, 40);
  }

  void AnchorsKeepDistances() {
    QFETCH(Anchors, anchors);
    QFETCH(QRect, expected);
    QCOMPARE(AnchoredGeometry({10, 20, 30, 40}, anchors, {5, -50}), expected);
  }

  void MessageBoxShows() {
    BoxSeen seen;
    ReadAndCloseBox(seen);
    // Show blocks until the box is closed. Plain-text format makes the markup appear literally
    // rather than as bold.
    DialogMessageBox("velkaro").Show("A <b>path</b> error");
    QCOMPARE(seen.title, "velkaro");
    QCOMPARE(seen.text, "A <b>path</b> error");
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(seen.centred);
  }

  void ErrorDialogShows() {
    BoxSeen seen;
    ReadAndCloseBox(seen);
    ErrorDialog("velkaro").Report("Cannot open file \"/p/x\". Permission denied");
    QCOMPARE(seen.title, "velkaro");
    QCOMPARE(seen.text, "Cannot open file \"/p/x\". Permission denied");
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(seen.centred);
  }

  void RunCommandReportsAndEnds() {
    test::RecordingErrors errors;
    // The command's exception does not escape RunCommand; its message is handed to the error sink.
    RunCommand(errors, [] { throw std::runtime_error("the reason"); });
    QCOMPARE(errors.reported, std::vector<std::string>{"the reason"});
  }

  void Title_data() {
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/velkaro"
                           << "velkaro";
    QTest::newRow("upper case") << "C:\\Tools\\VELKARO.EXE"
                                << "Velkaro";
    // The title is the last path part up to the first full stop, whichever separator comes before
    // it.
    QTest::newRow("first full stop") << "/opt/My.Tool.bin"
                                     << "My";
    // Both '/' and '\' split the path, so "SomeThing" is the name, and it comes back as
    // "Something".
    QTest::newRow("mixed separators") << "/a\\b/SomeThing"
                                      << "Something";
    QTest::newRow("bare name") << "Velkaro"
                               << "Velkaro";
    // A name with nothing before the full stop, like an empty path, falls back to "Velkaro".
    QTest::newRow("nothing before the full stop") << "/x/.hidden"
                                                  << "Velkaro";
    QTest::newRow("empty") << ""
                           << "Velkaro";
  }

  void Title() {
    QFETCH(QString, executable);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(ApplicationTitle(executable.toStdString())), title);
  }
};

}  // namespace velkaro

// Creates the application object the widgets need and runs every private slot as a test. The moc
// include supplies the Q_OBJECT code for a class declared in a .cc file.
QTEST_MAIN(velkaro::WindowPartsTest)
#include "window_parts_test.moc"
