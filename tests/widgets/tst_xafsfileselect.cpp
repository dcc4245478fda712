/*
 * Tests the XafsFileSelect file chooser by reaching into its public widgets, its fileChosen flag
 * and its file dialog. Before each test the global dataRoot is pointed at a temporary folder and a
 * new chooser is made. After each test the chooser is deleted and dataRoot is restored, so no test
 * sees another's state. The signals newFile, cleared and changedUse are counted with QSignalSpy,
 * and the chooser's slots are called directly, as its owner would call them.
 */
#include "core/globals.h"
#include "widgets/filedialog.h"
#include "widgets/xafsfileselect.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestXafsFileSelect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshChooser();
    void loadTakesAMissingName();
    void loadMovesTheDialogToTheFilesFolder();
    void dialogPickIsTaken();
    void sameFileTwiceIsAnnouncedTwice();
    void fileNameValid_data();
    void fileNameValid();
    void putBackShowsTheNameBefore();
    void clearKeepsTheChosenMark();
    void clearButtonClears();
    void useBox();
    void selectButtonShowsTheDialog();
    void buttonWidths();

private:
    // There is one folder for the whole test object; each test only points dataRoot at it.
    QTemporaryDir m_dir;
    QString m_oldRoot;
    XafsFileSelect *m_sel = nullptr;
};

void TestXafsFileSelect::init()
{
    m_oldRoot = dataRoot;
    // The canonical path, free of symbolic links and dot segments, is what the dialog's directory
    // is compared with below.
    dataRoot = QDir(m_dir.path()).canonicalPath();
    // The chooser is made after dataRoot is set, so its dialog opens in the temporary folder.
    m_sel = new XafsFileSelect;
}

void TestXafsFileSelect::cleanup()
{
    delete m_sel;
    dataRoot = m_oldRoot;
}

void TestXafsFileSelect::freshChooser()
{
    QCOMPARE(m_sel->objectName(), QStringLiteral("XafsFileSelect"));
    QCOMPARE(m_sel->windowTitle(), QStringLiteral("XAFS File Select"));
    QVERIFY(!m_sel->fileChosen);
    QVERIFY(m_sel->Use->isHidden());
    QVERIFY(m_sel->Use->isChecked());
    QVERIFY(m_sel->Use->text().isEmpty());
    QVERIFY(m_sel->Selected->isReadOnly());
    QVERIFY(m_sel->Selected->text().isEmpty());
    // A fresh field has its own colour, which is neither of the two colours fileNameValid sets.
    QCOMPARE(m_sel->Selected->styleSheet(), QStringLiteral("background-color: rgb(253, 255, 225);"));
    QCOMPARE(m_sel->Select->text(), QStringLiteral("Select"));
    QCOMPARE(m_sel->Clear->text(), QStringLiteral("Clear"));
    QCOMPARE(m_sel->Clear->sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
    QCOMPARE(m_sel->gridLayout->spacing(), 3);

    _FileDialog *d = m_sel->fileDialog();
    // The dialog has no QObject parent, so it is a top-level window of its own.
    QVERIFY(!d->parent());
    QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(d->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(d->nameFilters(),
             (QStringList{QStringLiteral("XAFS Data File (*.dat)"), QStringLiteral("Any Files (* *.*)")}));
    QCOMPARE(d->directory().absolutePath(), dataRoot);
}

void TestXafsFileSelect::loadTakesAMissingName()
{
    QSignalSpy spy(m_sel, &XafsFileSelect::newFile);
    // This folder does not exist, so load must accept a name without checking it on disk.
    const QString name = dataRoot + QStringLiteral("/gone/missing.dat");
    m_sel->load(name);
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), name);
    QVERIFY(m_sel->fileChosen);
    QCOMPARE(m_sel->Selected->text(), name);
    // No folder to go to: the dialog stays where it was.
    QCOMPARE(m_sel->fileDialog()->directory().absolutePath(), dataRoot);
    // The owner's failed read colours the field.
    m_sel->fileNameValid(false);
    QCOMPARE(m_sel->Selected->styleSheet(), QStringLiteral("background-color: rgb(255, 240, 240);"));
}

void TestXafsFileSelect::loadMovesTheDialogToTheFilesFolder()
{
    QDir(dataRoot).mkpath(QStringLiteral("std"));
    const QString name = dataRoot + QStringLiteral("/std/Cu.dat");
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The file exists and the path holds a '..' step, yet the dialog must still end in the plain
    // std folder under dataRoot.
    m_sel->load(dataRoot + QStringLiteral("/std/../std/Cu.dat"));
    QCOMPARE(m_sel->fileDialog()->directory().absolutePath(), dataRoot + QStringLiteral("/std"));
}

void TestXafsFileSelect::dialogPickIsTaken()
{
    QSignalSpy spy(m_sel, &XafsFileSelect::newFile);
    // Emitting the dialog's own signal acts as a user's pick without the dialog being shown.
    emit m_sel->fileDialog()->fileSelected(QStringLiteral("/x/picked.dat"));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/x/picked.dat"));
    QCOMPARE(m_sel->Selected->text(), QStringLiteral("/x/picked.dat"));
    QVERIFY(m_sel->fileChosen);
}

void TestXafsFileSelect::sameFileTwiceIsAnnouncedTwice()
{
    QSignalSpy spy(m_sel, &XafsFileSelect::newFile);
    m_sel->load(QStringLiteral("a.dat"));
    m_sel->fileSelected(QStringLiteral("a.dat"));
    // Naming the same file twice, once by load and once by fileSelected, emits newFile both times;
    // nothing is filtered out as a repeat.
    QCOMPARE(spy.size(), 2);
}

void TestXafsFileSelect::putBackShowsTheNameBefore()
{
    m_sel->load(QStringLiteral("/x/good.dat"));
    // good.dat is confirmed as readable, which makes it the name the later putBack calls return
    // to.
    m_sel->fileNameValid(true);
    const QString valid = m_sel->Selected->styleSheet();
    QSignalSpy spy(m_sel, &XafsFileSelect::newFile);
    // The owner could not read the next file: the name it keeps comes back.
    m_sel->load(QStringLiteral("/x/bad.dat"));
    m_sel->putBack();
    QCOMPARE(m_sel->Selected->text(), QStringLiteral("/x/good.dat"));
    QCOMPARE(m_sel->Selected->styleSheet(), valid);
    m_sel->load(QStringLiteral("/x/worse.dat"));
    m_sel->putBack();
    QCOMPARE(m_sel->Selected->text(), QStringLiteral("/x/good.dat"));
    // Only the two loads emit newFile; putBack emits none.
    QCOMPARE(spy.size(), 2);
    QVERIFY(m_sel->fileChosen);
}

void TestXafsFileSelect::fileNameValid_data()
{
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("style");
    // Each verdict replaces the field's whole style sheet with its own background colour.
    QTest::newRow("valid") << true << "background-color: rgb(255, 255, 224);";
    QTest::newRow("invalid") << false << "background-color: rgb(255, 240, 240);";
}

void TestXafsFileSelect::fileNameValid()
{
    QFETCH(bool, valid);
    QFETCH(QString, style);
    m_sel->fileNameValid(valid);
    QCOMPARE(m_sel->Selected->styleSheet(), style);
}

void TestXafsFileSelect::clearKeepsTheChosenMark()
{
    m_sel->load(QStringLiteral("a.dat"));
    QSignalSpy spy(m_sel, &XafsFileSelect::cleared);
    m_sel->clear();
    QCOMPARE(spy.size(), 1);
    QVERIFY(m_sel->Selected->text().isEmpty());
    // Clearing empties the field but leaves fileChosen set once any name has arrived.
    QVERIFY(m_sel->fileChosen);
}

void TestXafsFileSelect::clearButtonClears()
{
    m_sel->load(QStringLiteral("a.dat"));
    QSignalSpy spy(m_sel, &XafsFileSelect::cleared);
    // A click on the Clear button takes the same path as clear().
    QTest::mouseClick(m_sel->Clear, Qt::LeftButton);
    QCOMPARE(spy.size(), 1);
    QVERIFY(m_sel->Selected->text().isEmpty());
}

void TestXafsFileSelect::useBox()
{
    QSignalSpy spy(m_sel, &XafsFileSelect::changedUse);
    m_sel->showUse(true);
    QVERIFY(!m_sel->Use->isHidden());
    // The box starts checked, so unchecking it is a change: it emits changedUse(false), the spy's
    // first entry.
    m_sel->setUse(false);
    QVERIFY(!m_sel->Use->isChecked());
    m_sel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_sel));
    // The click checks the box again and emits changedUse(true), the spy's second entry.
    QTest::mouseClick(m_sel->Use, Qt::LeftButton);
    QVERIFY(m_sel->Use->isChecked());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    m_sel->showUse(false);
    QVERIFY(m_sel->Use->isHidden());
}

void TestXafsFileSelect::selectButtonShowsTheDialog()
{
    QTest::mouseClick(m_sel->Select, Qt::LeftButton);
    QVERIFY(m_sel->fileDialog()->isVisible());
    // The dialog opens without blocking, so the test carries on while it is shown.
    QVERIFY(!m_sel->fileDialog()->isModal());
    m_sel->fileDialog()->hide();
}

void TestXafsFileSelect::buttonWidths()
{
    m_sel->setMaxSelectBW(50);
    m_sel->setMaxClearBW(40);
    QCOMPARE(m_sel->Select->maximumWidth(), 50);
    QCOMPARE(m_sel->Clear->maximumWidth(), 40);
}

QTEST_MAIN(TestXafsFileSelect)
#include "tst_xafsfileselect.moc"
