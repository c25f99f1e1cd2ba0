// Root files from outside the window: FILE arguments at start, and files
// dropped on the window.

#include "window/root_files.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/window/window_test_support.h"
#include "window/code_view/scintilla_code_view.h"
#include "window/list_box_file_list.h"
#include "window/main_form.h"
#include "window/panel_status_bar.h"
#include "window/start_arguments.h"

Q_DECLARE_METATYPE(std::vector<std::string>)
Q_DECLARE_METATYPE(velkaro::StartArguments::Action)

namespace velkaro {

using test::Texts;

class RootFilesTest : public QObject {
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

  // Relative names are made absolute against the current directory, by
  // joining and nothing else; the window is otherwise as at any start.
  void FileArgumentsAtStart() {
    const test::TempTree tree;
    const test::CurrentDirectory cwd(tree.Path(""));
    const char* const argv[] = {"velkaro", "./sub/../Main.DME", "/elsewhere/b.dme"};
    const StartArguments arguments = ParseStartArguments(3, argv);
    QCOMPARE(arguments.action, StartArguments::Action::kStart);

    AppendRootFiles(*form_->FileList, arguments.files);

    // Joined with the system's separator; what was given stays as given.
    const std::string joined = tree.root().string() +
                               static_cast<char>(std::filesystem::path::preferred_separator) +
                               "./sub/../Main.DME";
    QCOMPARE(Entries(), Texts({joined, "/elsewhere/b.dme"}));
    QCOMPARE(Panels(), Texts({"Line Count: 0", "Total Bytes: 0", "Total Files: 0"}));
    QCOMPARE(test::StoredText(*form_->CodeMemo), "CodeMemo");
    QVERIFY(errors_->reported.empty());
  }

  // The whole command line is read before Qt starts: Qt's own options, with
  // their values, are set apart for Qt, and any other option is an error.
  void Arguments_data() {
    QTest::addColumn<std::vector<std::string>>("args");
    QTest::addColumn<StartArguments::Action>("action");
    QTest::addColumn<std::vector<std::string>>("files");
    QTest::addColumn<std::vector<std::string>>("qt");
    using Action = StartArguments::Action;
    const Texts none;
    QTest::newRow("none") << none << Action::kStart << none << none;
    QTest::newRow("files in order") << Texts{"b", "a"} << Action::kStart << Texts{"b", "a"} << none;
    QTest::newRow("lone dash is a file") << Texts{"-"} << Action::kStart << Texts{"-"} << none;
    QTest::newRow("after --, options are files")
        << Texts{"--", "--version", "-x", "-platform"} << Action::kStart
        << Texts{"--version", "-x", "-platform"} << none;
    QTest::newRow("version") << Texts{"a", "--version"} << Action::kVersion << none << none;
    QTest::newRow("help") << Texts{"--help", "a"} << Action::kHelp << none << none;
    QTest::newRow("help after a Qt option")
        << Texts{"-platform", "offscreen", "-h"} << Action::kHelp << none << none;
    QTest::newRow("unknown option") << Texts{"a", "-x"} << Action::kUsageError << none << none;
    QTest::newRow("unknown after a Qt option")
        << Texts{"-reverse", "--bogus"} << Action::kUsageError << none << none;
    QTest::newRow("a Qt name with a joined value it does not take")
        << Texts{"-platform=offscreen"} << Action::kUsageError << none << none;
    QTest::newRow("a Qt option without its value")
        << Texts{"a", "-style"} << Action::kUsageError << none << none;

    // Each option with its value, a pair to a line.
    // clang-format off
    const Texts with_values = {
        "-platform", "offscreen",
        "-platformpluginpath", "p",
        "-platformtheme", "t",
        "-plugin", "p",
        "-qwindowgeometry", "g",
        "-qwindowicon", "i",
        "-qwindowtitle", "t",
        "-qdevicepixelratio", "2",
        "-session", "s",
        "-qmljsdebugger", "port:1",
        "-style", "Fusion",
        "-stylesheet", "f",
        "-display", ":1",
        "-geometry", "800x600",
        "-title", "t",
        "-icon", "i",
        "-name", "n",
        "-visual", "v",
    };
    // clang-format on
    // Files among them; Qt's values are never files.
    Texts with_files = with_values;
    with_files.insert(with_files.begin() + 2, "a.dme");
    with_files.push_back("b.dme");
    QTest::newRow("every Qt option with a value")
        << with_files << Action::kStart << Texts{"a.dme", "b.dme"} << with_values;
    const Texts flags = {"-reverse", "-testability", "-widgetcount", "-nograb", "-dograb", "-sync"};
    QTest::newRow("every Qt flag") << flags << Action::kStart << none << flags;
    QTest::newRow("joined values, two dashes")
        << Texts{"-style=Fusion", "--stylesheet=f.qss", "-qmljsdebugger=port:1", "a", "--platform",
                 "offscreen",     "--reverse"}
        << Action::kStart << Texts{"a"}
        << Texts{"-style=Fusion", "--stylesheet=f.qss", "-qmljsdebugger=port:1",
                 "--platform",    "offscreen",          "--reverse"};
    QTest::newRow("a value like an option is a value")
        << Texts{"-qwindowtitle", "--version", "-title", "-x", "a"} << Action::kStart << Texts{"a"}
        << Texts{"-qwindowtitle", "--version", "-title", "-x"};
  }

  void Arguments() {
    QFETCH(std::vector<std::string>, args);
    QFETCH(StartArguments::Action, action);
    QFETCH(std::vector<std::string>, files);
    QFETCH(std::vector<std::string>, qt);
    std::vector<const char*> argv{"velkaro"};
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const StartArguments parsed = ParseStartArguments(static_cast<int>(argv.size()), argv.data());
    QCOMPARE(parsed.action, action);
    QCOMPARE(parsed.files, files);
    QCOMPARE(parsed.qt_options, qt);
    QCOMPARE(parsed.error.empty(), action != StartArguments::Action::kUsageError);
  }

  void DropOfLocalAndRemoteFiles_data() {
    QTest::addColumn<QString>("on");
    QTest::newRow("window") << QString();
    QTest::newRow("code view") << QStringLiteral("code view");
    QTest::newRow("file name box") << QStringLiteral("file name box");
  }

  // Local files are appended in the order given, as Add File appends,
  // wherever on the window they are dropped; a remote address is left out,
  // and the status bar is not updated. File managers offer the names as text
  // as well, which the code view and the box would take themselves.
  void DropOfLocalAndRemoteFiles() {
    QFETCH(QString, on);
    QWidget* target = form_.get();
    if (on == "code view") target = form_->CodeMemo->viewport();
    if (on == "file name box") target = form_->FilenameEdit;
    const test::TempTree tree;
    // Named as the system's file manager names them.
    const std::string first = tree.Native("b.dme");
    const std::string second = tree.Native("code dir/a.dme");
    tree.Write("b.dme", "b\n");
    tree.Write("code dir/a.dme", "a\n");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl(QStringLiteral("https://example.org/remote.dme")),
                  QUrl::fromLocalFile(QString::fromStdString(second))});
    data.setText(QString::fromStdString(first + "\n" + second));

    QVERIFY(Drop(*target, data));

    QCOMPARE(Entries(), Texts({first, second}));
    QCOMPARE(Panels(), Texts({"Line Count: 0", "Total Bytes: 0", "Total Files: 0"}));
    QCOMPARE(test::StoredText(*form_->CodeMemo), "CodeMemo");
    QCOMPARE(form_->FilenameEdit->text(), QString());
  }

#ifndef _WIN32
  // A name that is not UTF-8 is added by its own bytes, as on the command
  // line, and the run finds the file by it.
  void DropOfANameThatIsNotUtf8() {
    const test::TempTree tree;
    const std::string name = tree.Write("caf\xE9 1.dm", "latin\n");
    QMimeData data;
    data.setUrls(
        {QUrl::fromEncoded("file://" + QByteArray::fromStdString(name).toPercentEncoding("/"))});

    QVERIFY(Drop(*form_, data));
    QCOMPARE(Entries(), Texts({tree.Native("caf\xE9 1.dm")}));
    QTest::mouseClick(form_->GoButton, Qt::LeftButton);
    QVERIFY(errors_->reported.empty());
    QCOMPARE(test::StoredText(*form_->CodeMemo), "latin\r\n");
  }
#endif

  // A drag that brings no local file is refused, and a drop of it adds nothing.
  void DropOfRemoteFilesOnly() {
    QMimeData data;
    data.setUrls({QUrl(QStringLiteral("https://example.org/remote.dme"))});
    data.setText(QStringLiteral("/some/file.dme"));

    QVERIFY(!Drop(*form_, data));

    QCOMPARE(form_->FileList->Count(), std::size_t{0});
  }

 private:
  // Drags the data over the control and drops it there; whether the drag was
  // taken.
  static bool Drop(QWidget& control, const QMimeData& data) {
    const QPoint where = control.rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &enter);
    QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &drop);
    return enter.isAccepted();
  }

  Texts Panels() const { return test::PanelTexts(*form_); }
  Texts Entries() const { return test::FileListEntries(*form_); }

  std::unique_ptr<test::RecordingMessages> messages_;
  std::unique_ptr<test::RecordingErrors> errors_;
  std::unique_ptr<TMainForm> form_;
};

}  // namespace velkaro

QTEST_MAIN(velkaro::RootFilesTest)
#include "root_files_test.moc"
