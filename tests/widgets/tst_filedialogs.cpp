/*
 * Tests the file dialogs and FDGroup, which keeps a set of dialogs looking at the same folder.
 * Each case points the global dataRoot at a temporary folder, and cleanup restores it; every
 * dialog takes its start folder from dataRoot when it is built. FDGroup reacts to a member's
 * directoryEntered or currentChanged by moving every other member, and never the sender. The save
 * cases type into Qt's own file-name edit and accept the dialog. Then they check the refusal box,
 * the fileSelected signal and the folder. The language case builds the start-up translations from
 * its row's arguments and compares the Qt texts of the widgets.
 */
#include "core/globals.h"
#include "core/translation.h"
#include "widgets/fdgroup.h"
#include "widgets/filedialog.h"
#include "support/imagefixtures.h"
#include "support/japanesetext.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestFileDialogs : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileDialogStartsInTheDataRoot();
    void fileDialogKeepsItsStartFolder();
    void selectImgDialog_data();
    void selectImgDialog();
    void enteringAFolderMovesTheOthers();
    void highlightingAFileMovesTheOthersToItsFolder();
    void pathWithoutAFolderMovesNothing();
    void addingTwiceAddsOnce();
    void saveNeedsAFileBase_data();
    void saveNeedsAFileBase();
    void qtTextsFollowTheLanguage_data();
    void qtTextsFollowTheLanguage();

private:
    QString makeDir(const QString &name);

    QTemporaryDir m_dir;
    QString m_oldRoot;
};

void TestFileDialogs::init()
{
    // Later cases create folders and files under this path, so an invalid temporary folder ends
    // the case here.
    QVERIFY(m_dir.isValid());
    m_oldRoot = dataRoot;
    dataRoot = QDir(m_dir.path()).canonicalPath();
}

void TestFileDialogs::cleanup()
{
    dataRoot = m_oldRoot;
}

QString TestFileDialogs::makeDir(const QString &name)
{
    // Makes the folder and any parents under the current root and returns its full path, even if
    // it already existed.
    QDir(dataRoot).mkpath(name);
    return QDir(dataRoot).filePath(name);
}

void TestFileDialogs::fileDialogStartsInTheDataRoot()
{
    _FileDialog d(QStringLiteral("Pick"), nullptr);
    QVERIFY(d.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(d.windowTitle(), QStringLiteral("Pick"));
    QCOMPARE(d.directory().absolutePath(), dataRoot);
    QVERIFY(!d.parent());
}

void TestFileDialogs::fileDialogKeepsItsStartFolder()
{
    _FileDialog d(QString(), nullptr);
    const QString first = dataRoot;
    // Changing the root after construction must not move a dialog that already exists, only
    // dialogs built later.
    dataRoot = makeDir(QStringLiteral("later"));
    QCOMPARE(d.directory().absolutePath(), first);
    _FileDialog e(QString(), nullptr);
    QCOMPARE(e.directory().absolutePath(), dataRoot);
}

void TestFileDialogs::selectImgDialog_data()
{
    QTest::addColumn<bool>("single");
    QTest::addColumn<QFileDialog::FileMode>("mode");
    QTest::newRow("several files") << false << QFileDialog::ExistingFiles;
    QTest::newRow("one file") << true << QFileDialog::ExistingFile;
}

void TestFileDialogs::selectImgDialog()
{
    QFETCH(bool, single);
    QFETCH(QFileDialog::FileMode, mode);
    // single picks ExistingFile, otherwise ExistingFiles, as the rows show.
    SelectImgDialog d(single, QStringLiteral("I1 Data"), nullptr);
    QCOMPARE(d.fileMode(), mode);
    QCOMPARE(d.acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(d.testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(d.windowTitle(), QStringLiteral("I1 Data"));
    QCOMPARE(d.directory().absolutePath(), dataRoot);
    QCOMPARE(d.nameFilters(),
             (QStringList{QStringLiteral("VOLK Files, IMG Files, Tiff Files (*.dat *.img *.his *.tif *.tiff)"),
                          QStringLiteral("Any Files (* *.*)")}));
}

void TestFileDialogs::enteringAFolderMovesTheOthers()
{
    const QString run1 = makeDir(QStringLiteral("run1"));
    _FileDialog a(QString(), nullptr), b(QString(), nullptr), c(QString(), nullptr);
    FDGroup g;
    g.addDialog(&a);
    g.addDialog(&b);
    g.addDialog(&c);

    emit a.directoryEntered(run1);
    // Only the other members follow; the sender keeps its own folder, which here is still the
    // root.
    QCOMPARE(a.directory().absolutePath(), dataRoot); // the sender is left alone
    QCOMPARE(b.directory().absolutePath(), run1);
    QCOMPARE(c.directory().absolutePath(), run1);
}

void TestFileDialogs::highlightingAFileMovesTheOthersToItsFolder()
{
    const QString run2 = makeDir(QStringLiteral("run2"));
    QVERIFY(fixtures::writeFile(run2 + QStringLiteral("/a.tif"), QByteArray()));
    // A link to the folder: the others go to the real folder.
    const QString link = dataRoot + QStringLiteral("/link2");
    // The link makes the highlighted path differ from run2 as written, while the others must end
    // up in the resolved folder.
    QVERIFY(QFile::link(run2, link));

    _FileDialog a(QString(), nullptr), b(QString(), nullptr), c(QString(), nullptr);
    FDGroup g;
    g.addDialog(&a);
    g.addDialog(&b);
    g.addDialog(&c);

    // The others go to the folder that holds the highlighted file, after resolving the link: run2.
    emit b.currentChanged(link + QStringLiteral("/a.tif"));
    QCOMPARE(a.directory().absolutePath(), run2);
    QCOMPARE(b.directory().absolutePath(), dataRoot);
    QCOMPARE(c.directory().absolutePath(), run2);

    // A highlighted folder counts by its parent.
    emit a.currentChanged(run2);
    QCOMPARE(b.directory().absolutePath(), dataRoot);
}

void TestFileDialogs::pathWithoutAFolderMovesNothing()
{
    _FileDialog a(QString(), nullptr), b(QString(), nullptr);
    FDGroup g;
    g.addDialog(&a);
    g.addDialog(&b);
    // A path that does not exist, an empty path and an empty folder are all ignored; b stays at
    // the root.
    emit a.currentChanged(dataRoot + QStringLiteral("/no/such/file.tif"));
    emit a.currentChanged(QString());
    emit a.directoryEntered(QString());
    QCOMPARE(b.directory().absolutePath(), dataRoot);
}

void TestFileDialogs::addingTwiceAddsOnce()
{
    _FileDialog a(QString(), nullptr);
    FDGroup g;
    g.addDialog(&a);
    // Adding the same dialog again does not make a second entry.
    g.addDialog(&a);
    QCOMPARE(g.dialogs().size(), 1);
}

void TestFileDialogs::saveNeedsAFileBase_data()
{
    QTest::addColumn<QFileDialog::AcceptMode>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("selected"); // under the data root; empty: refused
    QTest::addColumn<QString>("folder");   // the dialog's folder after, under the data root

    const auto save = QFileDialog::AcceptSave;
    // These were taken, and the saves wrote " .png", ".png", "-0.tif" or a
    // batch file named " ".
    QTest::newRow("blank") << save << " " << QString() << "";
    QTest::newRow("bare suffix") << save << ".png" << QString() << "";
    QTest::newRow("blank before the suffix") << save << " .png" << QString() << "";
    QTest::newRow("dots before the suffix") << save << "..png" << QString() << "";
    QTest::newRow("a name") << save << "map.png" << "map.png" << "";
    QTest::newRow("a name in a folder") << save << "sub/map" << "sub/map" << "";
    // A folder named is entered, as before.
    QTest::newRow("a folder") << save << "sub" << QString() << "sub";
    // Opening takes existing files by any name.
    QTest::newRow("opening a bare suffix") << QFileDialog::AcceptOpen << ".png" << ".png" << "";
}

// A save dialog refuses a name that gives the files no base, as commands do:
// it says so and stays open, and nothing is selected.
void TestFileDialogs::saveNeedsAFileBase()
{
    QFETCH(QFileDialog::AcceptMode, mode);
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QString, folder);
    makeDir(QStringLiteral("sub"));
    // An existing file named ".png" lets the open row select it, while the save rows refuse the
    // same name.
    QVERIFY(fixtures::writeFile(dataRoot + QStringLiteral("/.png"), QByteArray()));
    _FileDialog d(QStringLiteral("Save Image"), nullptr);
    d.setFileMode(QFileDialog::AnyFile);
    d.setAcceptMode(mode);
    QSignalSpy picked(&d, &QFileDialog::fileSelected);
    d.show();
    // Qt's non-native dialog names its widgets, so the file-name edit and the refusal box can be
    // found by object name.
    auto *edit = d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(typed);
    // accept() runs the same check as pressing the button: it either refuses, enters a folder or
    // selects a file.
    d.accept();

    auto *refusal = d.findChild<QMessageBox *>(QStringLiteral("nameRefusal"));
    // A row with neither a file nor a folder is a refusal.
    const bool refused = selected.isEmpty() && folder.isEmpty();
    QCOMPARE(refusal && refusal->isVisible(), refused);
    if (refused) {
        QCOMPARE(refusal->text(), QStringLiteral("No file name in \"%1\": nothing saved. A name needs more than "
                                                 "blanks or dots before its suffix.")
                                      .arg(QFileInfo(typed).fileName()));
        QCOMPARE(refusal->windowTitle(), QStringLiteral("Save Image"));
    }
    // fileSelected fires only for an accepted name, with the name joined to the dialog's folder.
    QCOMPARE(picked.size(), selected.isEmpty() ? 0 : 1);
    if (!selected.isEmpty())
        QCOMPARE(picked.first().first().toString(), dataRoot + u'/' + selected);
    // The dialog stays open whenever nothing was selected, both after a refusal and after entering
    // a folder.
    QCOMPARE(d.isVisible(), selected.isEmpty());
    QCOMPARE(d.directory().absolutePath(), folder.isEmpty() ? dataRoot : dataRoot + u'/' + folder);
}

void TestFileDialogs::qtTextsFollowTheLanguage_data()
{
    // Each row supplies the start-up arguments and whether Japanese is expected.
    addStartupLanguageRows();
}

// The dialog's own labels, buttons and column headers are Qt's texts: with the
// translations of start-up they are Japanese, and English with "-e".
void TestFileDialogs::qtTextsFollowTheLanguage()
{
    QFETCH(QStringList, args);
    QFETCH(bool, japanese);
    // Without Qt's Japanese catalogue on the machine, the Japanese rows cannot pass, so the case
    // is skipped.
    if (!qtJapaneseCatalogueInstalled())
        QSKIP(qPrintable(qtJapaneseCatalogueMissing()));

    // The translations set up from the row's arguments are held for the rest of the case, before
    // the dialog is built.
    const StartupTranslations translations(args);

    SelectImgDialog d(false, QString(), nullptr);
    auto *buttons = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    auto *view = d.findChild<QTreeView *>(QStringLiteral("treeView"));
    auto *lookIn = d.findChild<QLabel *>(QStringLiteral("lookInLabel"));
    auto *fileName = d.findChild<QLabel *>(QStringLiteral("fileNameLabel"));
    auto *fileType = d.findChild<QLabel *>(QStringLiteral("fileTypeLabel"));
    QVERIFY(buttons && view && lookIn && fileName && fileType);
    // Pairs each English Qt text with what the widget shows now.
    const QList<std::pair<QString, QString>> texts{
        {QStringLiteral("Look in:"), lookIn->text()},
        {QStringLiteral("File &name:"), fileName->text()},
        {QStringLiteral("Files of type:"), fileType->text()},
        {QStringLiteral("&Open"), buttons->button(QDialogButtonBox::Open)->text()},
        {QStringLiteral("Cancel"), buttons->button(QDialogButtonBox::Cancel)->text()},
        {QStringLiteral("Name"), view->model()->headerData(0, Qt::Horizontal).toString()},
    };
    for (const auto &[english, text] : texts) {
        if (japanese)
            QVERIFY2(containsJapanese(text), qPrintable(english + " -> " + text));
        else
            QCOMPARE(text, english);
    }
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
