/*
 * Drives the batch window through its load, save, run, stop and log methods, offscreen, and checks
 * the results in the editor text, the log text, the status bar and the files on disk. initTestCase
 * points the global batchRoot at a temporary folder and dataRoot at "/data" before any window is
 * built, and later tests rely on both: the dialogs open in batchRoot, and runs expand $DataRoot$
 * from dataRoot. Tests that run commands give the window a BatchHarness dispatcher, which records
 * what is sent. With BatchHarness(false), each command waits until the test completes it, so lists
 * can be queued, stopped or dropped at a chosen moment.
 */
#include "panels/batchctrl.h"
#include "batch/batchfile.h"

#include "core/globals.h"
#include "core/textfile.h"
#include "support/batchharness.h"
#include "support/failingwrites.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/swapinpipe.h"
#include "support/trybounds.h"
#include "widgets/filedialog.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QtTest>

// The batch window offscreen, with the interpreter in its thread and a fake
// executor: load, save, run, stop and the progress log.
class TestBatchCtrl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void form();
    void dialogs();
    void saveAndLoadAgain();
    void loadReadsOldFiles_data();
    void loadReadsOldFiles();
    void failedLoadAndSaveWriteErrLines();
    void fileThatGivesNothingKeepsTheScript_data();
    void fileThatGivesNothingKeepsTheScript();
    void fileTooLargeKeepsTheScript_data();
    void fileTooLargeKeepsTheScript();
    void longRunWithoutBlankIsWrappedAnywhere_data();
    void longRunWithoutBlankIsWrappedAnywhere();
    void saveGivesTheBatchSuffix_data();
    void saveGivesTheBatchSuffix();
    void typedNameAsksBeforeReplacingTheScript();
    void failuresShowBelowEitherTab_data();
    void failuresShowBelowEitherTab();
    void fileTakenEndsTheFailureNotice();
    void saveFailingHalfWayKeepsTheOldFile();
    void batchFileSwappedForAPipe();
    void buttonsClearAndShowDialogs();
    void execEmptyEditor();
    void runLoadedFile();
    void startUpScriptWithALineTooLongRunsNothing();
    void execTwiceRunsBothInTurn();
    void stopWhileWaiting();
    void logRunsOnWithoutLineEnds();
    void logLinesAreBounded();
    void showCmdErr();

private:
    // Every test writes into the one folder shared by all tests, so a name such as chosen.bat or
    // good.bat is written fresh by each test that reads it.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void TestBatchCtrl::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // batchRoot is a global that each BatchCtrl reads when it is built; dialogs() expects both
    // file dialogs to start here, and tests needing a folder of their own swap it and put it back.
    batchRoot = m_dir.path();
    // runLoadedFile expects $DataRoot$ to expand to this value, giving /data/a1.png and
    // /data/a2.png.
    dataRoot = QStringLiteral("/data");
}

void TestBatchCtrl::form()
{
    BatchCtrl w;
    QCOMPARE(w.objectName(), QStringLiteral("BatchCtrl"));
    QCOMPARE(w.windowTitle(), QStringLiteral("BatchCtrl"));
    // Checked before show, so this is the window's own starting size and not one the layout chose
    // once shown.
    QCOMPARE(w.size(), QSize(800, 658));
    QCOMPARE(w.tabWidget->count(), 2);
    QCOMPARE(w.tabWidget->currentIndex(), 0);
    QCOMPARE(w.tabWidget->tabText(0), QStringLiteral("Batch Cmds"));
    QCOMPARE(w.tabWidget->tabText(1), QStringLiteral("Progress Log"));
    QCOMPARE(w.tabWidget->widget(0)->findChild<QPlainTextEdit *>(), w.BatchCmds);
    QCOMPARE(w.tabWidget->widget(1)->findChild<QPlainTextEdit *>(), w.BatchLogs);
    // The log stays editable, because logRunsOnWithoutLineEnds moves its cursor and expects Log to
    // insert text there.
    QVERIFY(!w.BatchLogs->isReadOnly());

    QStringList buttons;
    // Each entry joins objectName and label, so a renamed button and a relabelled one both fail
    // the comparison; the order here is the list's, and the show below checks the order on screen.
    for (QPushButton *b : {w.Load, w.Save, w.Clear, w.ClearLog, w.Exec, w.Stop})
        buttons << b->objectName() + u'=' + b->text();
    QCOMPARE(buttons, QStringList({"Load=Load", "Save=Save", "Clear=Clear", "ClearLog=Clear Log", "Exec=Exec.",
                                   "Stop=Stop"}));
    // Left to right, with the space between Save and Clear.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Load->x() < w.Save->x());
    // More than 100 px between Save's right edge and Clear's left edge: the gap between the file
    // buttons and the others must survive the layout.
    QVERIFY(w.Clear->x() - w.Save->geometry().right() > 100);
    QVERIFY(w.Clear->x() < w.ClearLog->x() && w.ClearLog->x() < w.Exec->x() && w.Exec->x() < w.Stop->x());
}

void TestBatchCtrl::dialogs()
{
    BatchCtrl w;
    // Both dialogs exist as soon as the window is built, so they can be checked without a click
    // and without showing anything.
    for (_FileDialog *d : {w.saveDialog(), w.loadDialog()}) {
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QString());
        QCOMPARE(QDir(d->directory()).absolutePath(), QDir(batchRoot).absolutePath());
        QCOMPARE(d->fileMode(), QFileDialog::AnyFile);
        QCOMPARE(d->nameFilters(), QStringList({"Batch File (*.bat)", "Any Files (* *.*)"}));
        // Qt's own dialog is required: later tests find its line edit named "fileNameEdit", and a
        // native dialog would have no such child.
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    }
    QCOMPARE(w.saveDialog()->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(w.loadDialog()->acceptMode(), QFileDialog::AcceptOpen);
}

void TestBatchCtrl::saveAndLoadAgain()
{
    // A blank line, a non-ASCII comment character and a quoted path with a space must all survive
    // a round trip; the text ends without a newline.
    const QString text = QStringLiteral("seek_image 1\n\n# note \u30c7\nsave_data \"C:/a b\"");
    BatchCtrl w;
    w.BatchCmds->setPlainText(text);
    w.save(path("a.bat"));
    QFile file(path("a.bat"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // save writes the header line, then the editor text as UTF-8 with nothing added after it, so
    // the missing final newline stays missing.
    QCOMPARE(file.readAll(), QByteArray("## Vendrakola Batch File\n") + text.toUtf8());
    file.close();

    BatchCtrl other;
    other.BatchCmds->setPlainText(QStringLiteral("old text"));
    other.load(path("a.bat"));
    // After load, the header is an ordinary first line of the editor text and the text gains a
    // final newline; the old text is replaced whole.
    QCOMPARE(other.BatchCmds->toPlainText(), QStringLiteral("## Vendrakola Batch File\n") + text + u'\n');

    // Saved again, the file still has one header line.
    other.save(path("b.bat"));
    QFile again(path("b.bat"));
    QVERIFY(again.open(QIODevice::ReadOnly));
    // The header is not doubled: the editor's first line already is the header. The newline that
    // load added is written back too.
    QCOMPARE(again.readAll(), QByteArray("## Vendrakola Batch File\n") + text.toUtf8() + '\n');
    // Neither a successful save nor a successful load writes anything to the log.
    QVERIFY(other.BatchLogs->toPlainText().isEmpty());
}

void TestBatchCtrl::loadReadsOldFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("editor");

    QTest::newRow("crlf") << QByteArray("## Vendrakola Batch File\r\nseek_image 1\r\n")
                          << "## Vendrakola Batch File\nseek_image 1\n";
    // The lone byte 0xFC is not valid UTF-8, so the file is read as Latin-1 and the u with umlaut
    // comes through; a final newline is added.
    QTest::newRow("latin-1") << QByteArray("save_image C:/M\xfcller/a.png") << QStringLiteral("save_image C:/M\u00fcller/a.png\n");
    // A file of 0 bytes gives nothing: the script in the window stays.
    QTest::newRow("empty") << QByteArray() << QStringLiteral("before");
    // Saved as UTF-16 by a desktop editor, with its byte order mark.
    const QString text = QStringLiteral("## Vendrakola Batch File\r\nsave_image C:/\u30c7/a.png\r\n");
    // QString's code units are in host byte order, so on a little-endian machine these bytes,
    // after the FF FE mark, are UTF-16 LE.
    QByteArray le = "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QByteArray be = le;
    // Swapping each byte pair turns the mark into FE FF and every code unit into big-endian, so
    // one text serves both rows.
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    const QString editor = QStringLiteral("## Vendrakola Batch File\nsave_image C:/\u30c7/a.png\n");
    QTest::newRow("UTF-16 LE") << le << editor;
    QTest::newRow("UTF-16 BE") << be << editor;
}

void TestBatchCtrl::loadReadsOldFiles()
{
    QFETCH(QByteArray, bytes);
    QFile file(path("old.bat"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("before"));
    // setBatchFile is the start-up route; the "empty" row shows that it too leaves the editor text
    // alone when the file gives nothing.
    w.setBatchFile(path("old.bat"));
    QTEST(w.BatchCmds->toPlainText(), "editor");
}

void TestBatchCtrl::failedLoadAndSaveWriteErrLines()
{
    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 1"));
    const QString missing = path("no such folder/x.bat");
    // The save fails because the folder does not exist. Its log line carries the file name and the
    // system's reason before the full path.
    w.save(missing);
    QVERIFY(!QFile::exists(missing));
    w.load(path("gone.bat"));
    // A folder given as the file gets the same cannot-read line as a missing file.
    w.load(m_dir.path()); // a folder
    // None of the three failures touched the script in the editor.
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("seek_image 1"));
    QCOMPARE(w.BatchLogs->toPlainText(),
             QStringLiteral("Err: cannot write the batch file (x.bat cannot be written: No such file or directory): "
                            "%1\nErr: cannot read the batch file %2\nErr: cannot read the batch file %3\n")
                 .arg(missing, path("gone.bat"), m_dir.path()));
}

void TestBatchCtrl::fileThatGivesNothingKeepsTheScript_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why"); // %1: the file
    // The why strings are templates: the test fills %1 with the path of the chosen file.
    QTest::newRow("0 bytes") << QByteArray() << "%1 is empty";
    // Taken, an image would fill the window with lines of its bytes, and
    // "-x" would run them.
    QTest::newRow("an image") << fixtures::tiffWithLines("seek_image 3\n") << "%1 is not a text file";
    // Lines of only spaces, tabs or CR count as no lines, so the file gives nothing and is
    // refused.
    QTest::newRow("blank lines") << QByteArray("\n  \n\t\r\n") << "no lines read from %1";
    // Judged as every other chosen file judges the same bytes.
    QTest::newRow("one CR") << QByteArray("\r") << "no lines read from %1";
    // Past the bytes every reader looks at first: the window reads the whole
    // file before taking it, and a run would write the NUL into the log.
    QTest::newRow("8000 CRs, then a NUL") << QByteArray(8000, '\r') + QByteArray(1, '\0')
                                          << "%1 is not a text file";
    // The NUL comes after 20000 bytes of x, past what a look at the first bytes would cover; it is
    // still found and the file refused.
    QTest::newRow("commands, then a NUL far inside")
        << "seek_image 3\n" + QByteArray(20000, 'x') + QByteArray(1, '\0') + "\nseek_image 4\n"
        << "%1 is not a text file";
    QTest::newRow("a first line too long")
        << QByteArray(maxTextLineBytes + 1, 'x') + "\nseek_image 3\n"
        << "no lines read from %1: its line 1 is longer than 1048576 bytes";
    // The lines after it would be lost: a script without them is not the
    // one the file holds.
    QTest::newRow("a later line too long")
        << "seek_image 3\nsave_image " + QByteArray(1100000, 'x') + "\r\nseek_image 4\n"
        << "no lines read from %1: its line 2 is longer than 1048576 bytes";
    QTest::newRow("a NUL inside a line too long")
        << "seek_image 3\n" + QByteArray(600000, 'x') + QByteArray(1, '\0') + QByteArray(600000, 'x')
               + "\nseek_image 4\n"
        << "no lines read from %1: its line 2 is longer than 1048576 bytes";
    // A UTF-16 file is judged after decoding: the zero high bytes of ASCII letters are no NUL, but
    // a 0000 code unit is. The length 16 is passed because the literal holds zero bytes.
    QTest::newRow("UTF-16 holding a NUL")
        << QByteArray("\xFF\xFEs\0e\0e\0k\0\n\0\0\0\n\0", 16) << "%1 is not a text file";
    // Here the NUL code unit follows 9000 'x' units, 18000 bytes in, again beyond the first bytes.
    QTest::newRow("UTF-16 holding a NUL far inside")
        << "\xFF\xFE" + QByteArray("x\0", 2).repeated(9000) + QByteArray("\n\0\0\0\n\0", 6) << "%1 is not a text file";
    // A line exactly at the bound is accepted, so reading goes on to the next line and finds the
    // NUL there.
    QTest::newRow("a line of the bound, then a NUL")
        << "seek_image 3\n" + QByteArray(maxTextLineBytes, 'x') + "\r\n" + QByteArray(1, '\0') + "\n"
        << "%1 is not a text file";
}

void TestBatchCtrl::fileThatGivesNothingKeepsTheScript()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    const QString name = path("chosen.bat");
    QVERIFY(fixtures::writeFile(name, bytes));
    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 1"));
    // load is the chosen-file route; its refusal says why and that the commands in the window
    // stay.
    w.load(name);
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("seek_image 1"));
    QCOMPARE(w.BatchLogs->toPlainText(),
             "Err: Batch file not taken: " + why.arg(name) + "; the commands in the window stay\n");
}

// The editor takes a moment and a kilobyte for every line: a file of more
// lines or bytes than it takes within a few seconds is refused whole, read
// no further than its bound, and the script stays. One within both is taken.
void TestBatchCtrl::fileTooLargeKeepsTheScript_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("taken");
    // Each comment line is 4 bytes, so this file passes maxBatchFileLines while staying small in
    // bytes.
    QTest::newRow("comment lines past the bound")
        << QByteArray("# a\n").repeated(maxBatchFileLines + 1) << false;
    // Blank lines count toward the line bound too, though on their own they would give no script.
    QTest::newRow("blank lines past the bound") << QByteArray(maxBatchFileLines + 1, '\n') << false;
    // Each repeat is 13 + 2 + 1000 + 1 = 1016 bytes, so maxFileSize / 1016 + 1 repeats just pass
    // maxFileSize.
    QTest::newRow("bytes past the bound")
        << ("seek_image 3\n# " + QByteArray(1000, 'a') + '\n').repeated(BatchCtrl::maxFileSize / 1016 + 1)
        << false;
    // 200 repeats make 400 lines of 1016 bytes per pair, 203200 bytes in all; this row expects the
    // file taken.
    QTest::newRow("within both") << ("seek_image 3\n# " + QByteArray(1000, 'a') + '\n').repeated(200) << true;
}

void TestBatchCtrl::fileTooLargeKeepsTheScript()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, taken);
    const QString name = path("large.bat");
    QVERIFY(fixtures::writeFile(name, bytes));
    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 1"));
    const MessageCapture quiet;
    w.load(name);
    if (taken) {
        // 400 lines plus the empty block after the final newline make 401 blocks.
        QCOMPARE(w.BatchCmds->blockCount(), 401);
        QCOMPARE(w.BatchLogs->toPlainText(), QString());
        return;
    }
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("seek_image 1"));
    // The size refusal has its own message, without the "not taken" wording, and the editor text
    // is untouched.
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("Err: the batch file %1 is too large\n").arg(name));
}

void TestBatchCtrl::longRunWithoutBlankIsWrappedAnywhere_data()
{
    QTest::addColumn<QByteArray>("line");
    // Stored as int and compared as int below.
    QTest::addColumn<int>("wrap"); // QTextOption::WrapMode
    // longestWordWrapped letters still wrap at word boundaries; the row with one letter more
    // switches the editor to WrapAnywhere.
    const QByteArray word(longestWordWrapped, 'a');
    // 20000 short words give a very long line that still has blanks, so wrapping at word
    // boundaries stays.
    QTest::newRow("words") << ("load_I1_files ADD " + QByteArray("a.tif ").repeated(20000))
                           << int(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTest::newRow("the longest word wrapped at its boundaries") << "# " + word
                                                                << int(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTest::newRow("one letter more") << "# " + word + 'a' << int(QTextOption::WrapAnywhere);
    // This one held the window for more than a minute.
    QTest::newRow("the longest line a file may hold") << "# " + QByteArray(maxTextLineBytes - 3, 'a')
                                                      << int(QTextOption::WrapAnywhere);
}

// A line with nowhere to wrap it is taken whole and wrapped where it meets
// the editor's edge; the next file of words wraps at their boundaries again.
void TestBatchCtrl::longRunWithoutBlankIsWrappedAnywhere()
{
    QFETCH(QByteArray, line);
    QFETCH(int, wrap);
    const QString name = path("long.bat");
    QVERIFY(fixtures::writeFile(name, "seek_image 3\n" + line + "\nseek_image 4\n"));
    QVERIFY(fixtures::writeFile(path("short.bat"), "seek_image 5\n"));
    BatchCtrl w;
    w.load(name);
    QCOMPARE(w.BatchLogs->toPlainText(), QString());
    // Four blocks: two commands, the long line and the empty block after the final newline.
    QCOMPARE(w.BatchCmds->blockCount(), 4);
    // The long line is kept whole in block 1 and not split across blocks.
    QCOMPARE(w.BatchCmds->document()->findBlockByNumber(1).text(), QString::fromLatin1(line));
    QCOMPARE(int(w.BatchCmds->wordWrapMode()), wrap);
    // Loading a short file resets the wrap mode, so WrapAnywhere does not stay on for later
    // scripts.
    w.load(path("short.bat"));
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("seek_image 5\n"));
    QCOMPARE(w.BatchCmds->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void TestBatchCtrl::saveGivesTheBatchSuffix_data()
{
    QTest::addColumn<bool>("typed"); // in the save dialog, else handed to the panel's save
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written"); // in the batch folder

    // Each name is tried once through the dialog's edit field and once through save itself; both
    // routes must name the file alike.
    for (const bool typed : {true, false}) {
        const char *way = typed ? "typed" : "handed";
        // Without the suffix, the script was not listed by Load.
        QTest::addRow("%s, no suffix", way) << typed << "script" << "script.bat";
        QTest::addRow("%s, the batch suffix", way) << typed << "script.bat" << "script.bat";
        // A name that has a suffix of its own keeps it; only a name with none gets .bat.
        QTest::addRow("%s, a suffix of its own", way) << typed << "script.txt" << "script.txt";
        // The dot in the folder v1.2 is not taken as the file's suffix, so "script" inside it
        // still gets .bat.
        QTest::addRow("%s, into a folder with a dot", way) << typed << "v1.2/script" << "v1.2/script.bat";
    }
}

// A name saved without a suffix gets ".bat", by the dialog or any other way,
// and Load then finds the script under its filter.
void TestBatchCtrl::saveGivesTheBatchSuffix()
{
    QFETCH(bool, typed);
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The folder must exist for the last rows to be written into it.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("v1.2")));
    // batchRoot is swapped for this test's own folder, so the dialogs open there and the
    // single-file check below sees no other test's files; the guard puts it back even when a check
    // returns early.
    const QString before = std::exchange(batchRoot, folder.path());
    const auto restore = qScopeGuard([&before] { batchRoot = before; });

    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 2"));
    if (typed) {
        w.Save->click();
        // fileNameEdit is the object name of the name field in Qt's own file dialog.
        auto *edit = w.saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(edit);
        edit->setText(name);
        w.saveDialog()->accept();
        // The dialog closed, so the typed name was taken without a question.
        QVERIFY(!w.saveDialog()->isVisible());
    } else {
        w.save(folder.filePath(name));
    }
    const QString file = folder.filePath(written);
    QVERIFY(QFile::exists(file));
    // Exactly one file in its folder: the written name, and no second file under the bare name.
    QCOMPARE(QDir(QFileInfo(file).path()).entryList(QDir::Files), QStringList{QFileInfo(file).fileName()});
    QCOMPARE(w.BatchLogs->toPlainText(), QString());

    w.BatchCmds->clear();
    // Load starts with the .bat filter, so a script saved without the suffix would not be listed.
    QCOMPARE(w.loadDialog()->selectedNameFilter(), QStringLiteral("Batch File (*.bat)"));
    // Emitting fileSelected stands in for the user picking the file in the load dialog.
    emit w.loadDialog()->fileSelected(file);
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("## Vendrakola Batch File\nseek_image 2\n"));
}

// The dialog asks about replacing the file that would be written: a name
// typed without the suffix names an existing script too.
void TestBatchCtrl::typedNameAsksBeforeReplacingTheScript()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // An existing script.bat, the file a typed "script" is written to.
    QVERIFY(fixtures::writeFile(folder.filePath(QStringLiteral("script.bat")), "seek_image 1\n"));
    const QString before = std::exchange(batchRoot, folder.path());
    const auto restore = qScopeGuard([&before] { batchRoot = before; });

    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 2"));
    w.Save->click();
    auto *edit = w.saveDialog()->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(QStringLiteral("script"));
    QString asked;
    // The replace question is modal and runs its own loop inside accept(); this zero-delay timer
    // fires from that loop, reads the question and answers No.
    QTimer::singleShot(0, &w, [&asked] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            asked = box->text();
            box->button(QMessageBox::No)->click();
        }
    });
    w.saveDialog()->accept();
    QCoreApplication::processEvents();
    // The question names script.bat, so the suffix was added before the dialog checked whether the
    // file exists.
    QVERIFY2(asked.startsWith(QStringLiteral("script.bat already exists")), qPrintable(asked));
    // Answering No leaves the save dialog open for another name.
    QVERIFY(w.saveDialog()->isVisible());
    QFile file(folder.filePath(QStringLiteral("script.bat")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("seek_image 1\n"));
    // The old script kept its bytes, and no bare "script" file was written beside it.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("script.bat")});
}

namespace {
// Which failing action each row of failuresShowBelowEitherTab performs.
enum class Failure { LoadMissing, LoadEmpty, LoadLongName, SaveIntoNoFolder, ScriptLine, CommandNotCarriedOut };
}

void TestBatchCtrl::failuresShowBelowEitherTab_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("shown"); // %1: the batch folder

    QTest::newRow("load of a missing file") << Failure::LoadMissing << "Err: cannot read the batch file %1/gone.bat";
    QTest::newRow("load of a file that gives nothing")
        << Failure::LoadEmpty << "Err: Batch file not taken: %1/empty.bat is empty; the commands in the window stay";
    // One line, cut as the log cuts it.
    QTest::newRow("load of a name of 64 KiB")
        << Failure::LoadLongName
        << QStringLiteral("Err: cannot read the batch file %1/")
               + QString(BatchCtrl::maxLogLineLength, u'x').left(BatchCtrl::maxLogLineLength - 33 - m_dir.path().size())
               + QChar(u'\u2026');
    QTest::newRow("save into a missing folder")
        << Failure::SaveIntoNoFolder
        << "Err: cannot write the batch file (x.bat cannot be written: No such file or directory): %1/no such "
           "folder/x.bat";
    // The comment "# y" is dropped; the line is shown up to it with its trailing blank kept.
    QTest::newRow("script line of no command") << Failure::ScriptLine << "Err: frobnicate x ";
    QTest::newRow("command the main window cannot carry out")
        << Failure::CommandNotCarriedOut << "Err: analyzer_select_main_mode_sumUp 1 ";
}

// The log is a hidden tab while the script is edited: a failure shows in the
// window's status bar too, whichever tab is open, and stays in the log.
void TestBatchCtrl::failuresShowBelowEitherTab()
{
    QFETCH(Failure, failure);
    QFETCH(QString, shown);
    // The expected text is filled in here, where the batch folder is known.
    shown = shown.arg(m_dir.path());
    // The 0-byte file the LoadEmpty row reads.
    QVERIFY(fixtures::writeFile(path("empty.bat"), QByteArray()));
    BatchHarness h;
    BatchCtrl w;
    w.setDispatcher(h.dispatcher());
    // Shown, so the status bar's visibility can be checked.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const MessageCapture quiet;
    switch (failure) {
    case Failure::LoadMissing:
        w.load(path("gone.bat"));
        break;
    case Failure::LoadEmpty:
        w.load(path("empty.bat"));
        break;
    case Failure::LoadLongName:
        w.load(path(QString(64 * 1024, u'x')));
        break;
    case Failure::SaveIntoNoFolder:
        w.save(path("no such folder/x.bat"));
        break;
    case Failure::ScriptLine:
        w.BatchCmds->setPlainText(QStringLiteral("frobnicate x # y"));
        w.Exec->click();
        // The script runs in the interpreter thread; the log ends in "end" once the list is done,
        // so the failure line is in by then.
        QTRY_VERIFY(w.BatchLogs->toPlainText().endsWith(QStringLiteral("end")));
        break;
    case Failure::CommandNotCarriedOut:
        w.showCmdErr(CmdLine(QStringLiteral("analyzer_select_main_mode_sumUp 1 # x")));
        break;
    }
    // The script tab stays current: the failure is not shown by switching to the log.
    QCOMPARE(w.tabWidget->currentIndex(), 0);
    QVERIFY(w.statusBar()->isVisible());
    QCOMPARE(w.statusBar()->currentMessage(), shown);
    // With a newline after it, so the log holds the whole line.
    QVERIFY(w.BatchLogs->toPlainText().contains(shown + u'\n'));
}

// A failure told about a load or save does not stand beside the script
// loaded or saved next.
void TestBatchCtrl::fileTakenEndsTheFailureNotice()
{
    QVERIFY(fixtures::writeFile(path("good.bat"), "seek_image 3\n"));
    BatchCtrl w;
    const MessageCapture quiet;
    w.load(path("gone.bat"));
    // A failed load leaves its message in the status bar.
    QVERIFY(!w.statusBar()->currentMessage().isEmpty());
    w.load(path("good.bat"));
    // The next successful load clears the message.
    QCOMPARE(w.statusBar()->currentMessage(), QString());

    w.save(path("no such folder/x.bat"));
    QVERIFY(!w.statusBar()->currentMessage().isEmpty());
    w.save(path("good.bat"));
    // A successful save clears a failed save's message the same way.
    QCOMPARE(w.statusBar()->currentMessage(), QString());
    // Only the two failures wrote Err lines; the successes added none.
    QCOMPARE(w.BatchLogs->toPlainText().count(QStringLiteral("Err: ")), 2);
}

// A disk that fills up part way: the batch file saved before stays, byte
// for byte, with nothing left beside it, and the log says so.
void TestBatchCtrl::saveFailingHalfWayKeepsTheOldFile()
{
    BatchCtrl w;
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("seek_image %1").arg(i);
    w.BatchCmds->setPlainText(lines.join(u'\n'));
    const QString folder = path(QStringLiteral("full"));
    // a.bat is written here before the save, for the checks below.
    const OldFiles old(folder, {QStringLiteral("a.bat")});
    QVERIFY(old.written());
    const QString name = QDir(folder).filePath(QStringLiteral("a.bat"));
    {
        // With a 64-byte file size limit in force, the 20-line script plus its header, well over
        // 64 bytes, fails part way; leaving the scope lifts the limit.
        const FileSizeLimit limit(64);
        QVERIFY(limit.active());
        w.save(name);
    }
    // Empty changed() and strays() lists: a.bat kept its bytes, and nothing was left beside it.
    QCOMPARE(old.changed(), QStringList());
    QCOMPARE(old.strays(), QStringList());
    // The reason in brackets comes from the system, here "File too large".
    QCOMPARE(w.BatchLogs->toPlainText(),
             QStringLiteral("Err: cannot write the batch file (a.bat cannot be written: File too large): %1\n").arg(name));

    // With room, the file is replaced.
    w.save(name);
    // Empty unchanged(): a.bat now holds the new script.
    QCOMPARE(old.unchanged(), QStringList());
    QCOMPARE(old.strays(), QStringList());
}

// A pipe put in a batch file's place right before it is opened (as "-b"
// names it at start-up, or a dialog picked it) holds nothing.
void TestBatchCtrl::batchFileSwappedForAPipe()
{
    BatchCtrl w;
    const QString name = path("script.bat");
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("seek_image 2\n");
    file.close();
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 1"));
    const SwapInPipe swap(name);
    // The reader reports that the path is not a regular file and reads nothing from it.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
    w.load(name);
    QVERIFY(swap.swapped());
    // The load did not wait on the pipe.
    QVERIFY(!swap.stopAndCheckBlocked());
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("seek_image 1"));
    // The window gives the same message as for a missing file, and the script stays.
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("Err: cannot read the batch file %1\n").arg(name));
}

void TestBatchCtrl::buttonsClearAndShowDialogs()
{
    BatchCtrl w;
    w.BatchCmds->setPlainText(QStringLiteral("a"));
    w.BatchLogs->setPlainText(QStringLiteral("b"));
    // Clear Log empties only the log, and Clear empties only the script.
    w.ClearLog->click();
    QVERIFY(w.BatchLogs->toPlainText().isEmpty());
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("a"));
    w.Clear->click();
    QVERIFY(w.BatchCmds->toPlainText().isEmpty());

    w.Save->click();
    QVERIFY(w.saveDialog()->isVisible());
    // The save dialog is not modal, so the test goes on while it is open.
    QVERIFY(!w.saveDialog()->isModal());
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 2"));
    // A name without a suffix gets .bat on this route too.
    emit w.saveDialog()->fileSelected(path("chosen"));
    QVERIFY(QFile::exists(path("chosen.bat")));
    w.Load->click();
    QVERIFY(w.loadDialog()->isVisible());
    w.BatchCmds->clear();
    emit w.loadDialog()->fileSelected(path("chosen.bat"));
    QCOMPARE(w.BatchCmds->toPlainText(), QStringLiteral("## Vendrakola Batch File\nseek_image 2\n"));
}

void TestBatchCtrl::execEmptyEditor()
{
    BatchHarness h;
    BatchCtrl w;
    w.setDispatcher(h.dispatcher());
    QSignalSpy ended(&w, &BatchCtrl::listEnded);
    w.Exec->click();
    // An empty editor still gives one empty line, followed by the ":end" line.
    QCOMPARE(w.cmdLines(), QStringList({"", ":end"}));
    QTRY_COMPARE(ended.size(), 1);
    // listEnded's second argument says how the list ended.
    QCOMPARE(ended[0][1].value<BatchListEnd>(), BatchListEnd::Finished);
    QTRY_COMPARE(w.BatchLogs->toPlainText(), QStringLiteral("end"));
    // Nothing is sent to the dispatcher for an empty list.
    QVERIFY(h.sent.isEmpty());
}

void TestBatchCtrl::runLoadedFile()
{
    QFile file(path("run.bat"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A :for loop over i from 1 to 2; $i$ and $DataRoot$ are substituted into each save_image.
    file.write("## Vendrakola Batch File\n:for i $i$ 1 2\nsave_image $DataRoot$/a$i$.png\n:next i\n");
    file.close();

    BatchHarness h;
    BatchCtrl w;
    w.setDispatcher(h.dispatcher());
    w.setBatchFile(path("run.bat"));
    w.execBatchSlot();
    QTRY_VERIFY(w.BatchLogs->toPlainText().endsWith(QStringLiteral("end")));
    // sentTexts joins command and argument with "|", and $DataRoot$ became the /data set in
    // initTestCase.
    QCOMPARE(h.sentTexts(), QStringList({"save_image|/data/a1.png", "save_image|/data/a2.png"}));
    // A "next i" line follows each pass, the last one too, where $i$ stays 2; the log ends in
    // "end" with no newline.
    QCOMPARE(w.BatchLogs->toPlainText(),
             QStringLiteral("for i : $i$ = 1\nsave_image : /data/a1.png\nnext i : $i$ = 2\n"
                            "save_image : /data/a2.png\nnext i : $i$ = 2\nend"));
}

// A start-up script ("-b", "-x") is loaded and run as here: a file holding
// a line longer than 1 MiB is not taken, and nothing of it runs.
void TestBatchCtrl::startUpScriptWithALineTooLongRunsNothing()
{
    QFile file(path("long.bat"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("seek_image 1\nsave_image " + QByteArray(1100000, 'x') + "\r\nseek_image 2\n");
    file.close();

    BatchHarness h;
    BatchCtrl w;
    w.setDispatcher(h.dispatcher());
    w.setBatchFile(path("long.bat"));
    // Empty: a new window's editor held nothing, and the refused file did not replace it.
    QCOMPARE(w.BatchCmds->toPlainText(), QString());
    QCOMPARE(w.BatchLogs->toPlainText(),
             QStringLiteral("Err: Batch file not taken: no lines read from %1: its line 2 is longer than 1048576 "
                            "bytes; the commands in the window stay\n")
                 .arg(path("long.bat")));
    // Running then runs the empty editor, so nothing of the file is sent.
    w.execBatchSlot();
    QTRY_VERIFY(w.BatchLogs->toPlainText().endsWith(QStringLiteral("end")));
    QCOMPARE(h.sentTexts(), QStringList());
}

void TestBatchCtrl::execTwiceRunsBothInTurn()
{
    // With false, each sent command waits until completeLast, so the test decides when each one
    // finishes.
    BatchHarness h(false);
    BatchCtrl w;
    w.setDispatcher(h.dispatcher());
    QSignalSpy ended(&w, &BatchCtrl::listEnded);
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 1"));
    w.Exec->click();
    // The second Exec queues a second list while the first waits; the first list still runs
    // seek_image 1, though the editor now holds seek_image 2.
    w.BatchCmds->setPlainText(QStringLiteral("seek_image 2"));
    w.Exec->click();
    QTRY_COMPARE(h.sent.size(), 1);
    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.sent.size(), 2);
    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(ended.size(), 2);
    // listEnded's first argument numbers the lists in the order they started, 1 then 2.
    QCOMPARE(ended[0][0].toULongLong(), quint64(1));
    QCOMPARE(ended[1][0].toULongLong(), quint64(2));
    QCOMPARE(h.sentTexts(), QStringList({"seek_image|1", "seek_image|2"}));
    // "end" has no line end after it, so the second list's lines run on from it.
    QTRY_COMPARE(w.BatchLogs->toPlainText(), QStringLiteral("seek_image : 1\nendseek_image : 2\nend"));
}

void TestBatchCtrl::stopWhileWaiting()
{
    BatchHarness h(false);
    BatchCtrl w;
    w.setDispatcher(h.dispatcher());
    QSignalSpy ended(&w, &BatchCtrl::listEnded);
    w.BatchCmds->setPlainText(QStringLiteral("analyzer_exec_2da\nsave_data x"));
    w.Exec->click();
    // Two lists: the second waits behind the first, which is held at analyzer_exec_2da.
    w.Exec->click();
    QTRY_COMPARE(h.sent.size(), 1);
    // Stop ends the running list as Stopped and drops the waiting one as Dropped, both reported.
    w.Stop->click();
    QTRY_COMPARE(ended.size(), 2);
    QCOMPARE(ended[0][1].value<BatchListEnd>(), BatchListEnd::Stopped);
    QCOMPARE(ended[1][1].value<BatchListEnd>(), BatchListEnd::Dropped);
    h.completeLast(ANALYZER_EXEC_LCF);
    h.settle();
    // A late completion resumes nothing: only the first command was ever sent, and save_data x
    // never ran.
    QCOMPARE(h.sent.size(), 1);
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("analyzer_exec_2da : \n"));
}

void TestBatchCtrl::logRunsOnWithoutLineEnds()
{
    BatchCtrl w;
    w.Log(QStringLiteral("end"));
    w.Log(QStringLiteral("echo x"));
    w.Log(QStringLiteral("seek_image : 1\n"));
    // Log appends each text as given and adds no line ends.
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("endecho xseek_image : 1\n"));

    // A text goes in at the cursor, which then moves to the end.
    QTextCursor c = w.BatchLogs->textCursor();
    // Places the cursor right after "end".
    c.setPosition(3);
    w.BatchLogs->setTextCursor(c);
    w.Log(QStringLiteral("|"));
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("end|echo xseek_image : 1\n"));
    // After the insertion the cursor was moved to the end, so "z" lands there.
    w.Log(QStringLiteral("z"));
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("end|echo xseek_image : 1\nz"));
}

// The log keeps its latest maxLogLines lines, each cut at maxLogLineLength
// characters with "…", also a line built from texts without line ends.
void TestBatchCtrl::logLinesAreBounded()
{
    BatchCtrl w;
    const QString longText(3 * BatchCtrl::maxLogLineLength, u'x');
    // The first line is the 5-character prefix plus 3 * maxLogLineLength x's, far over the bound.
    w.Log(QStringLiteral("Err: ") + longText + QStringLiteral("\nnext\n"));
    // The kept line is maxLogLineLength characters, prefix included, followed by the ellipsis.
    const QString cut = QStringLiteral("Err: ") + longText.left(BatchCtrl::maxLogLineLength - 5) + QChar(u'\u2026');
    QCOMPARE(w.BatchLogs->toPlainText(), cut + QStringLiteral("\nnext\n"));

    // maxLogLineLength texts of 6 characters without line ends build one line six times the bound;
    // it is cut the same way as it grows.
    for (int i = 0; i < BatchCtrl::maxLogLineLength; ++i)
        w.Log(QStringLiteral("echo y"));
    const QString runOn = QStringLiteral("echo y").repeated(BatchCtrl::maxLogLineLength).left(BatchCtrl::maxLogLineLength);
    QCOMPARE(w.BatchLogs->toPlainText(), cut + QStringLiteral("\nnext\n") + runOn + QChar(u'\u2026'));

    w.clearLog();
    // maxLogLines + 10 lines, each ending in a newline.
    for (int i = 0; i < BatchCtrl::maxLogLines + 10; ++i)
        w.Log(QStringLiteral("line %1\n").arg(i));
    const QStringList lines = w.BatchLogs->toPlainText().split(u'\n');
    QCOMPARE(lines.size(), BatchCtrl::maxLogLines);
    QCOMPARE(lines.first(), QStringLiteral("line 11"));
    QCOMPARE(lines[lines.size() - 2], QStringLiteral("line %1").arg(BatchCtrl::maxLogLines + 9));
}

void TestBatchCtrl::showCmdErr()
{
    BatchCtrl w;
    // showCmdErr also writes the command, its comment dropped, as a debug message; the test
    // expects it and keeps it out of the output.
    QTest::ignoreMessage(QtDebugMsg, R"(cmd "analyzer_select_main_mode_sumUp 1 ")");
    w.showCmdErr(CmdLine(QStringLiteral("analyzer_select_main_mode_sumUp 1 # x")));
    // The log line has the same wording as the status bar message in failuresShowBelowEitherTab.
    QCOMPARE(w.BatchLogs->toPlainText(), QStringLiteral("Err: analyzer_select_main_mode_sumUp 1 \n"));
}

QTEST_MAIN(TestBatchCtrl)
#include "tst_batchctrl.moc"
