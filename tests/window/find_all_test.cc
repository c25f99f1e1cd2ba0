// The find box's regular expressions, driven as a user drives them: keys in
// the box, the match selected in the view, the box's note.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "window/code_view/find_box.h"
#include "window/code_view/scintilla_code_view.h"

namespace velkaro {
namespace {

using Sci = QsciScintillaBase;

const QString kWrappedToStart = "Reached the end, continued from the start";
const QString kWrappedToEnd = "Reached the start, continued from the end";

}  // namespace

class FindAllTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    window_ = std::make_unique<QWidget>();
    window_->resize(800, 600);
    view_ = new ScintillaCodeView(window_.get());
    view_->resize(800, 600);
    box_ = new FindBox(*view_, *window_);
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
  }

  void cleanup() { window_.reset(); }

  // In "alpha beta Alpha\r\nbeta alphabet\r\n": a regular expression found
  // from the caret by F3 and Shift+F3, and the box's note after.
  void RegexFinds_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("match_case");
    QTest::addColumn<bool>("whole_word");
    QTest::addColumn<long>("caret");
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<long>("start");  // of the match selected; -1 for none
    QTest::addColumn<long>("end");
    QTest::addColumn<QString>("note");
    QTest::newRow("next") << "b\\w+" << false << false << 0L << false << 6L << 10L << "";
    QTest::newRow("next wraps") << "\\bb\\w+" << false << false << 19L << false << 6L << 10L
                                << kWrappedToStart;
    QTest::newRow("previous") << "b\\w+" << false << false << 18L << true << 6L << 10L << "";
    // The word ending before the caret, not the part of one before it.
    QTest::newRow("previous from inside a word")
        << "\\w+" << false << false << 20L << true << 11L << 16L << "";
    QTest::newRow("previous wraps")
        << "alpha\\w+" << false << false << 3L << true << 23L << 31L << kWrappedToEnd;
    QTest::newRow("an empty match is stepped past")
        << "^" << false << false << 0L << false << 18L << 18L << "";
    QTest::newRow("backwards too") << "^" << false << false << 18L << true << 0L << 0L << "";
    QTest::newRow("$ before CR LF") << "\\w+$" << false << false << 0L << false << 11L << 16L << "";
    QTest::newRow("case ignored") << "ALPHA\\b" << false << false << 1L << false << 11L << 16L
                                  << "";
    QTest::newRow("case matched") << "ALPHA\\b" << true << false << 1L << false << -1L << -1L
                                  << "not found";
    QTest::newRow("whole word passes over a longer word")
        << "alpha" << false << true << 17L << false << 0L << 5L << kWrappedToStart;
    QTest::newRow("refused") << "beta(" << false << false << 3L << false << -1L << -1L
                             << "Error at offset 5: missing closing parenthesis";
  }

  void RegexFinds() {
    QFETCH(QString, pattern);
    QFETCH(bool, match_case);
    QFETCH(bool, whole_word);
    QFETCH(long, caret);
    QFETCH(bool, backwards);
    QFETCH(long, start);
    QFETCH(long, end);
    QFETCH(QString, note);
    view_->Text().Clear();
    view_->Text().Append("alpha beta Alpha");
    view_->Text().Append("beta alphabet");
    view_->Flush();
    view_->SendScintilla(Sci::SCI_GOTOPOS, caret);
    OpenBox(pattern);
    QLineEdit& field = Field();
    CheckBox(0).setChecked(match_case);
    CheckBox(1).setChecked(whole_word);
    // Alt+R, the box's key for it, clicks it as a button's key does: shown
    // pressed for a moment.
    QTest::keyClick(&field, Qt::Key_R, Qt::AltModifier);
    QTRY_VERIFY(CheckBox(2).isChecked());

    QTest::keyClick(&field, Qt::Key_F3, backwards ? Qt::ShiftModifier : Qt::NoModifier);

    QCOMPARE(view_->SendScintilla(Sci::SCI_GETSELECTIONSTART), start < 0 ? caret : start);
    QCOMPARE(view_->SendScintilla(Sci::SCI_GETSELECTIONEND), start < 0 ? caret : end);
    QCOMPARE(Note(), note);
  }

 private:
  // Opens the box with `text` in its field, which has the keyboard.
  void OpenBox(const QString& text) {
    box_->Open();
    // A tool window counts as active with its main window, before it is.
    QTRY_COMPARE(QApplication::activeWindow(), box_);
    QCOMPARE(QApplication::focusWidget(), &Field());
    Field().setText(text);
  }

  QLineEdit& Field() const { return *box_->findChild<QLineEdit*>(); }

  // Match case, whole word, regular expression.
  QCheckBox& CheckBox(int index) const { return *box_->findChildren<QCheckBox*>().at(index); }
  QString Note() const { return box_->findChild<QLabel*>()->text(); }

  std::unique_ptr<QWidget> window_;
  ScintillaCodeView* view_ = nullptr;
  FindBox* box_ = nullptr;
};

}  // namespace velkaro

QTEST_MAIN(velkaro::FindAllTest)
#include "find_all_test.moc"
