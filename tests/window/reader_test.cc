// The window as a reader uses it with the compiler's errors in hand: the
// origins name files as the disk spells them.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "tests/window/window_test_support.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/main_form.h"

namespace velkaro {

using test::TempTree;

class ReaderTest : public QObject {
  Q_OBJECT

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
    QCOMPARE(memo.OriginText(0).toStdString(), tree.Path("code/sub/b.dm:1"));
    QCOMPARE(memo.OriginText(1).toStdString(), tree.Path("code/sub/b.dm:2"));
    QCOMPARE(memo.OriginText(2).toStdString(), tree.Path("root.dme:2"));
  }

 private:
  void Run(const std::string& root) {
    form_->FilenameEdit->setText(QString::fromStdString(root));
    QTest::mouseClick(form_->AddFileButton, Qt::LeftButton);
    QTest::mouseClick(form_->GoButton, Qt::LeftButton);
    QCOMPARE(errors_->reported, test::Texts{});
  }

  std::unique_ptr<test::RecordingMessages> messages_;
  std::unique_ptr<test::RecordingErrors> errors_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace velkaro

QTEST_MAIN(velkaro::ReaderTest)
#include "reader_test.moc"
