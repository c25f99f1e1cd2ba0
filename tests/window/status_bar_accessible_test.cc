// The status bar as a screen reader reads it: reached from the window, its
// panels named by what they show, where they show it, before and after a run.

#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QSizeGrip>
#include <QTest>
#include <memory>

#include "tests/window/window_test_support.h"
#include "window/main_form.h"
#include "window/panel_status_bar.h"

namespace velkaro {
namespace {

using test::Texts;

// The first element under `root`, depth first, with that role and name.
QAccessibleInterface* FindElement(QAccessibleInterface* root, QAccessible::Role role,
                                  const QString& name) {
  if (root->role() == role && root->text(QAccessible::Name) == name) return root;
  for (int i = 0; i < root->childCount(); ++i) {
    if (QAccessibleInterface* found = FindElement(root->child(i), role, name)) return found;
  }
  return nullptr;
}

}  // namespace

class StatusBarAccessibleTest : public QObject {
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

  void PanelsAreTheBarsFirstChildren() {
    PanelStatusBar& bar = *form_->StatusBar;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&bar);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::StatusBar);
    QCOMPARE(accessible->childCount(), 4);
    for (int i = 0; i < 3; ++i) {
      const auto panel = static_cast<std::size_t>(i);
      QAccessibleInterface* child = accessible->child(i);
      QVERIFY(child && child->isValid());
      QCOMPARE(child->role(), QAccessible::StaticText);
      QVERIFY(child->state().readOnly);
      QCOMPARE(child->text(QAccessible::Name), bar.PanelText(panel));
      const QRect shown(bar.mapToGlobal(bar.PanelRect(panel).topLeft()),
                        bar.PanelRect(panel).size());
      QCOMPARE(child->rect(), shown);
      QCOMPARE(child->parent(), accessible);
      QCOMPARE(accessible->indexOfChild(child), i);
      // The same element every time it is asked for.
      QCOMPARE(accessible->child(i), child);
      const QPoint inside = shown.topLeft() + QPoint(4, shown.height() / 2);
      QCOMPARE(accessible->childAt(inside.x(), inside.y()), child);
    }
    QAccessibleInterface* grip = accessible->child(3);
    QVERIFY(grip && qobject_cast<QSizeGrip*>(grip->object()));
    QCOMPARE(accessible->indexOfChild(grip), 3);
    QVERIFY(accessible->child(4) == nullptr);
    QVERIFY(accessible->child(-1) == nullptr);
  }

  // A reader walking down from the window finds the counts a run leaves.
  void ReaderFindsTheCountsOfARun() {
    const test::TempTree tree;
    tree.Write("code/world", "hello world\n\n");
    const std::string root = tree.Write(
        "main",
        "// start\n#include \"code\\world\"\n#include \"extra\\start.dmp\"\n#define LAST\n");
    form_->FilenameEdit->setText(QString::fromStdString(root));
    QTest::mouseClick(form_->AddFileButton, Qt::LeftButton);
    QTest::mouseClick(form_->GoButton, Qt::LeftButton);
    QCOMPARE(test::PanelTexts(*form_),
             Texts({"Line Count: 4", "Total Bytes: 39", "Total Files: 2"}));

    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form_.get());
    for (const char* text : {"Line Count: 4", "Total Bytes: 39", "Total Files: 2"}) {
      QVERIFY2(FindElement(window, QAccessible::StaticText, QString::fromLatin1(text)), text);
    }
  }

 private:
  std::unique_ptr<test::RecordingMessages> messages_;
  std::unique_ptr<test::RecordingErrors> errors_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace velkaro

QTEST_MAIN(velkaro::StatusBarAccessibleTest)
#include "status_bar_accessible_test.moc"
