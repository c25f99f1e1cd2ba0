// The window as a reader uses it with the compiler's errors in hand: the
// origins name files as the disk spells them, and Go to finds a line of the
// view or where a file's line is shown; the object tree names the
// definition a line belongs to, Go to takes a DM path and F12 lists a name's
// definitions.

#include <QClipboard>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <memory>

#include "tests/window/window_test_support.h"
#include "window/code_view/definition_list.h"
#include "window/code_view/go_to_box.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/main_form.h"

namespace velkaro {

using test::TempTree;
using Sci = QsciScintillaBase;

class ReaderTest : public QObject {
  Q_OBJECT

 public:
  // Before the application object reads the user's folders.
  static void initMain() { test::UseEmptyHome(); }

 private slots:
  void init() {
    messages_ = std::make_unique<test::RecordingMessages>();
    errors_ = std::make_unique<test::RecordingErrors>();
    form_ = std::make_unique<TMainForm>(*messages_, *errors_);
    form_->show();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() { form_.reset(); }

  // An include written in other letter case and with backslashes is named
  // by the file's real path, which an editor opens as it stands.
  void OriginsNameTheRealPath() {
    const TempTree tree;
    tree.Write("code/sub/b.dm", "b 1\nb 2\n");
    Run(tree.Write("root.dme", "#include \"CODE\\Sub\\B.dm\"\nroot 2\n"));
    const ScintillaCodeView& memo = *form_->CodeMemo;
    QCOMPARE(memo.OriginText(0).toStdString(), tree.Native("code/sub/b.dm:1"));
    QCOMPARE(memo.OriginText(1).toStdString(), tree.Native("code/sub/b.dm:2"));
    QCOMPARE(memo.OriginText(2).toStdString(), tree.Native("root.dme:2"));
  }

  // A root that includes one file twice, in other letter case each time:
  //   view line 0     root.dme:1
  //             1-2   code/sub/b.dm:1-2
  //             3     root.dme:3
  //             4-5   code/sub/b.dm:1-2
  //             6     root.dme:5
  // After the run the caret is at the end, on the editor's empty line 7.
  void GoTo_data() {
    QTest::addColumn<bool>("hand_edit");
    QTest::addColumn<int>("caret_line");  // -1: where the run left it
    QTest::addColumn<QString>("typed");   // "<tree>/" is the tree's folder
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("line");  // -1: the caret stays
    QTest::addColumn<QString>("note");
    const QString none;
    QTest::newRow("view line") << false << -1 << "4" << 1 << 3 << none;
    QTest::newRow("the editor's last line") << false << -1 << "8" << 1 << 7 << none;
    QTest::newRow("real path") << false << -1 << "<tree>/code/sub/b.dm:2" << 1 << 2 << none;
    QTest::newRow("trailing part, other case, backslashes")
        << false << -1 << "SUB\\B.DM:1" << 1 << 1 << none;
    QTest::newRow("compiler error")
        << false << -1 << "code\\sub\\b.dm:2:error: undefined var" << 1 << 2 << none;
    QTest::newRow("root file") << false << -1 << "<tree>/root.dme:5" << 1 << 6 << none;
    QTest::newRow("at the caret") << false << 4 << "b.dm:1" << 1 << 4 << none;
    QTest::newRow("shown twice, Enter twice") << false << -1 << "b.dm:1" << 2 << 4 << none;
    QTest::newRow("shown twice, Enter again wraps") << false << -1 << "b.dm:1" << 3 << 1 << none;
    QTest::newRow("no such line") << false << -1 << "9" << 1 << -1 << "No such line";
    QTest::newRow("line 0") << false << -1 << "0" << 1 << -1 << "No such line";
    QTest::newRow("not a line") << false << -1 << "b.dm" << 1 << -1 << "No such line";
    QTest::newRow("a line the file lacks")
        << false << -1 << "b.dm:3" << 1 << -1 << "Not in this text";
    QTest::newRow("an include line")
        << false << -1 << "root.dme:2" << 1 << -1 << "Not in this text";
    QTest::newRow("part of a name") << false << -1 << "ub\\b.dm:1" << 1 << -1 << "Not in this text";
    QTest::newRow("after a hand edit, path:line")
        << true << -1 << "b.dm:1" << 1 << -1 << "Not in this text";
    QTest::newRow("after a hand edit, view line") << true << -1 << "4" << 1 << 3 << none;
  }

  void GoTo() {
    QFETCH(bool, hand_edit);
    QFETCH(int, caret_line);
    QFETCH(QString, typed);
    QFETCH(int, enters);
    QFETCH(int, line);
    QFETCH(QString, note);
    const TempTree tree;
    tree.Write("code/sub/b.dm", "b 1\nb 2\n");
    Run(tree.Write("root.dme",
                   "// root 1\n#include \"code\\Sub\\B.dm\"\n// root 3\n"
                   "#include \"CODE\\SUB\\b.dm\"\n// root 5\n"));
    typed.replace("<tree>/", QString::fromStdString(tree.Folder()));
    CheckGoTo(hand_edit, caret_line, typed, enters, line, note);
  }

  // The DM project below, as the view shows it:
  //   view 0-9    dm.dm:1-10     10-16   human.dm:1-7
  //    0 /mob                     10 mob/living/carbon/human
  //    1   var/health = 100       11   Life()
  //    2   proc/Life()            12     world << "a"
  //    3     health--             13   Life()
  //    4 /mob/living              14     ..()
  //    5   Life()                 15   proc/breathe()
  //    6     ..()                 16     Life()
  //    7 /obj
  //    8   var/Life = 1
  //    9   proc/Life()
  void GoToDmPath_data() {
    QTest::addColumn<bool>("hand_edit");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("enters");
    QTest::addColumn<int>("line");  // -1: the caret stays
    QTest::addColumn<QString>("note");
    const QString none;
    QTest::newRow("proc: the one that runs") << false << "/mob/living/Life" << 1 << 5 << none;
    QTest::newRow("proc again: the next of its chain")
        << false << "/mob/living/Life" << 2 << 2 << none;
    QTest::newRow("proc, chain's end wraps") << false << "/mob/living/Life" << 3 << 5 << none;
    QTest::newRow("trailing part, defined twice: the later runs")
        << false << "human/Life()" << 1 << 13 << none;
    QTest::newRow("trailing part again") << false << "human/Life()" << 2 << 11 << none;
    QTest::newRow("trailing part, up the chain") << false << "human/Life()" << 3 << 5 << none;
    QTest::newRow("proc/ and ()") << false << "/mob/living/carbon/human/proc/Life()" << 1 << 13
                                  << none;
    QTest::newRow("inherited only") << false << "/obj/Life" << 1 << 9 << none;
    QTest::newRow("type") << false << "/mob/living" << 1 << 4 << none;
    QTest::newRow("relative type") << false << "carbon/human" << 1 << 10 << none;
    QTest::newRow("type again: its one definition") << false << "/mob" << 2 << 0 << none;
    QTest::newRow("variable") << false << "/obj/var/Life" << 1 << 8 << none;
    QTest::newRow("relative variable") << false << "var/health" << 1 << 1 << none;
    QTest::newRow("letter case exact") << false << "/Mob/living" << 1 << -1 << "Not in this text";
    QTest::newRow("part of a name") << false << "iving/Life" << 1 << -1 << "Not in this text";
    QTest::newRow("not on that type's chain")
        << false << "/mob/living/breathe" << 1 << -1 << "Not in this text";
    QTest::newRow("after a hand edit")
        << true << "/mob/living/Life" << 1 << -1 << "Not in this text";
  }

  void GoToDmPath() {
    QFETCH(bool, hand_edit);
    QFETCH(QString, typed);
    QFETCH(int, enters);
    QFETCH(int, line);
    QFETCH(QString, note);
    const TempTree tree;
    RunDmProject(tree);
    CheckGoTo(hand_edit, -1, typed, enters, line, note);
  }

  // The tooltip's second line and Ctrl+Shift+L name the definition a line
  // belongs to, until a hand edit adds a line.
  void DefinitionOfLine_data() {
    QTest::addColumn<bool>("hand_edit");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("path");  // empty: none
    QTest::newRow("type") << false << 0 << "dm.dm:1"
                          << "/mob";
    QTest::newRow("variable") << false << 1 << "dm.dm:2"
                              << "/mob/var/health";
    QTest::newRow("proc's body") << false << 3 << "dm.dm:4"
                                 << "/mob/proc/Life()";
    QTest::newRow("relative path's proc body") << false << 12 << "human.dm:3"
                                               << "/mob/living/carbon/human/Life()";
    QTest::newRow("relative path's proc") << false << 16 << "human.dm:7"
                                          << "/mob/living/carbon/human/proc/breathe()";
    QTest::newRow("after a hand edit") << true << 4 << ""
                                       << "";
  }

  void DefinitionOfLine() {
    QFETCH(bool, hand_edit);
    QFETCH(int, line);
    QFETCH(QString, origin);
    QFETCH(QString, path);
    const TempTree tree;
    RunDmProject(tree);
    ScintillaCodeView& memo = *form_->CodeMemo;
    memo.setFocus();
    if (hand_edit) {
      memo.SendScintilla(Sci::SCI_DOCUMENTSTART);
      QTest::keyClick(&memo, Qt::Key_Return);
    }
    memo.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0);
    const long height = memo.SendScintilla(Sci::SCI_TEXTHEIGHT, 0);
    const QPoint at(4, static_cast<int>(line * height + height / 2));
    QHelpEvent hover(QEvent::ToolTip, at, memo.viewport()->mapToGlobal(at));
    QApplication::sendEvent(memo.viewport(), &hover);
    const QString expected_tip =
        origin.isEmpty() ? QString()
                         : QString::fromStdString(tree.Native(origin.toStdString())) + "\n" + path;
    QCOMPARE(QToolTip::text(), expected_tip);

    QApplication::clipboard()->setText("before");
    memo.SendScintilla(Sci::SCI_GOTOLINE, line);
    QTest::keyClick(&memo, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::clipboard()->text(), path.isEmpty() ? "before" : path);
  }

  // F12 on a name: the chain of the caret's type first, the one that runs
  // in bold, then the name's other definitions in read order; a proc
  // defined twice on one type marked and named.
  void DefinitionList_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("rows");  // "!" before a marked row, "*" the one that runs
    const QString human2 = "human.dm:2:/mob/living/carbon/human/Life()";
    const QString human4 = "human.dm:4:/mob/living/carbon/human/Life()";
    const QString living = "dm.dm:6:/mob/living/Life()";
    const QString mob = "dm.dm:3:/mob/proc/Life()";
    const QString obj_var = "dm.dm:9:/obj/var/Life";
    const QString obj_proc = "dm.dm:10:/obj/proc/Life()";
    QTest::newRow("in a proc of a relative path's type")
        << 16 << QStringList{"*!" + human4, "!" + human2, living, mob, obj_var, obj_proc};
    QTest::newRow("on a proc's line")
        << 5 << QStringList{"*" + living, mob, obj_var, obj_proc, "!" + human2, "!" + human4};
  }

  void DefinitionList() {
    QFETCH(int, line);
    QFETCH(QStringList, rows);
    const TempTree tree;
    RunDmProject(tree);
    ScintillaCodeView& memo = *form_->CodeMemo;
    memo.setFocus();
    // The caret inside the name "Life", its line's last word.
    memo.SendScintilla(Sci::SCI_GOTOPOS, memo.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line) - 4);
    QTest::keyClick(&memo, Qt::Key_F12);
    auto* list = form_->findChild<velkaro::DefinitionList*>();
    QVERIFY(list && list->isVisible());
    auto* items = list->findChild<QListView*>();
    const QAbstractItemModel& model = *items->model();
    QStringList shown;
    QString all;
    for (int row = 0; row < model.rowCount(); ++row) {
      const QModelIndex index = model.index(row, 0);
      const QString text = index.data().toString();
      shown << QString(index.data(Qt::FontRole).value<QFont>().bold() ? "*" : "") +
                   (index.data(Qt::DecorationRole).isValid() ? "!" : "") +
                   QString(text).remove(QString::fromStdString(tree.Folder()));
      all += text + "\n";
    }
    QCOMPARE(shown, rows);
    QCOMPARE(list->findChild<QLabel*>()->text(),
             "Life() is defined more than once on /mob/living/carbon/human");

    QTRY_COMPARE(QApplication::focusWidget(), items);
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(items, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), all);

    // Enter on the second row shows its line.
    QTest::keyClick(items, Qt::Key_Home);
    QTest::keyClick(items, Qt::Key_Down);
    QTest::keyClick(items, Qt::Key_Return);
    const int second = rows[1].contains("human.dm:2") ? 11 : 2;
    QCOMPARE(memo.SendScintilla(Sci::SCI_GETCURRENTPOS),
             memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, second));
    QTRY_COMPARE(QApplication::focusWidget(), &memo);
  }

 private:
  void Run(const std::string& root) {
    form_->FilenameEdit->setText(QString::fromStdString(root));
    QTest::mouseClick(form_->AddFileButton, Qt::LeftButton);
    QTest::mouseClick(form_->GoButton, Qt::LeftButton);
    QCOMPARE(errors_->reported, test::Texts{});
  }

  // Ctrl+G opens the box; Enter goes, the caret to the line's start with the
  // line selected, the line in sight, the view the window's focus, while the
  // box stays with its text for the next Enter; Esc closes it and the
  // keyboard goes on in the view.
  void CheckGoTo(bool hand_edit, int caret_line, const QString& typed, int enters, int line,
                 const QString& note) {
    ScintillaCodeView& memo = *form_->CodeMemo;
    memo.setFocus();
    if (hand_edit) {
      memo.SendScintilla(Sci::SCI_DOCUMENTSTART);
      QTest::keyClick(&memo, Qt::Key_Return);
    }
    if (caret_line >= 0) memo.SendScintilla(Sci::SCI_GOTOLINE, caret_line);
    const long caret = memo.SendScintilla(Sci::SCI_GETCURRENTPOS);

    QTest::keyClick(&memo, Qt::Key_G, Qt::ControlModifier);
    auto* box = form_->findChild<GoToBox*>();
    QVERIFY(box && box->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(box));
    auto* field = box->findChild<QLineEdit*>();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, typed);
    for (int i = 0; i < enters; ++i) QTest::keyClick(field, Qt::Key_Return);

    QCOMPARE(box->findChild<QLabel*>()->text(), note);
    QVERIFY(box->isVisible());
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->text(), typed);
    if (line < 0) {
      QCOMPARE(memo.SendScintilla(Sci::SCI_GETCURRENTPOS), caret);
    } else {
      QCOMPARE(memo.SendScintilla(Sci::SCI_GETCURRENTPOS),
               memo.SendScintilla(Sci::SCI_POSITIONFROMLINE, line));
      QCOMPARE(memo.SendScintilla(Sci::SCI_GETANCHOR),
               memo.SendScintilla(Sci::SCI_GETLINEENDPOSITION, line));
      const long top = memo.SendScintilla(Sci::SCI_GETFIRSTVISIBLELINE);
      QVERIFY(top <= line && line < top + memo.SendScintilla(Sci::SCI_LINESONSCREEN));
      QCOMPARE(form_->focusWidget(), &memo);
    }

    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!box->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), &memo);
  }

  void RunDmProject(const TempTree& tree) {
    tree.Write("dm.dm",
               "/mob\n\tvar/health = 100\n\tproc/Life()\n\t\thealth--\n"
               "/mob/living\n\tLife()\n\t\t..()\n"
               "/obj\n\tvar/Life = 1\n\tproc/Life()\n");
    tree.Write("human.dm",
               "mob/living/carbon/human\n\tLife()\n\t\tworld << \"a\"\n\tLife()\n\t\t..()\n"
               "\tproc/breathe()\n\t\tLife()\n");
    Run(tree.Write("root.dme", "#include \"dm.dm\"\n#include \"human.dm\"\n"));
  }

  std::unique_ptr<test::RecordingMessages> messages_;
  std::unique_ptr<test::RecordingErrors> errors_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace velkaro

QTEST_MAIN(velkaro::ReaderTest)
#include "reader_test.moc"
