/*
 * Qt Test suite for the SelectDataFiles panel and the setup windows it owns. Before each test,
 * init points the global data root at a temporary directory and builds a fresh panel; after it,
 * cleanup deletes the panel and restores the root. The tests check the form's layout and default
 * texts, and how typed option texts are read. They check that setters refuse meaningless values
 * through ValueGate's refused signal, with a notice that starts with the panel title. They also
 * cover how added files get their energies, navigation and the show-latest gate, bad-pixel lists
 * read from the dialog or the configuration, and the LoadJob snapshot.
 */
#include "core/globals.h"
#include "core/paramstore.h"
#include "core/translation.h"
#include "widgets/eofsetup.h"
#include "widgets/filedialog.h"
#include "widgets/pathcombobox.h"
#include "widgets/selectdatafiles.h"
#include "widgets/valuegate.h"
#include "support/imagefixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

namespace {

// The tool tip shared by the exposure-time field and both of its labels. It is compared verbatim,
// so it must match the form's text character for character.
const QString expTip = QStringLiteral(
    "<html><head/><body><p>The exporsure eime is used when the time is not recorded in image file.</p></body></html>");

// Column of a widget in the panel's one-row grid.
int columnOf(QGridLayout *grid, QWidget *w)
{
    // Initialised so that the result is -1 unless the layout reports the widget in row 0.
    int row = -1, col = -1, rs = 0, cs = 0;
    grid->getItemPosition(grid->indexOf(w), &row, &col, &rs, &cs);
    // Only row 0 counts. Any other row gives -1, which never equals a column index in freshPanel.
    return row == 0 ? col : -1;
}

} // namespace

// Test object run by QTEST_MAIN. Each private slot is one test case, and init and cleanup run
// around every one of them.
class TestSelectDataFiles : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test.
    void init();
    // Runs after every test, even a failed one.
    void cleanup();

    void freshPanel();
    void freshAdditionalSetup();
    void optionGetters_data();
    void optionGetters();
    void settersRefuseCountsThatMeanNothing();
    void setExpTimeMS_data();
    void setExpTimeMS();
    void addFileListsTheEnergy();
    void countKeepsThePanelWidth_data();
    void countKeepsThePanelWidth();
    void listedFileShowsItsName_data();
    void listedFileShowsItsName();
    void energyIsDecidedOnArrival();
    void navigationStopsAtTheEnds();
    void showLatestGate();
    void setDispUnit();
    void energySettersReachTheEnergyWindow();
    void methodSettersFollowTheExclusiveGroup();
    void setEngByRefReadsTheList();
    void setTitleNamesEveryWindow();
    void pickedFilesCarryTheMode();
    void buttonsOpenTheWindows();
    void darkAreaSignalsAreRelayed();
    void darkAreaText_data();
    void darkAreaText();
    void japaneseCaptionsKeepTheNumbers();
    void badPixelListFromTheDialog();
    void unreadableBadPixelList_data();
    void unreadableBadPixelList();
    void badPixelListFromTheConfiguration();
    void loadJobCarriesTheOptions();

private:
    // Writes a two-point bad-pixel list into the data root and returns its path, or an empty
    // string if writing failed.
    QString writeBadPixels(const QString &name);

    // Lives as long as the test object, so every test's data root stays inside the same temporary
    // directory.
    QTemporaryDir m_dir;
    // The global data root in force before init, put back by cleanup.
    QString m_oldRoot;
    // Created in init and deleted in cleanup, so no test sees another test's files or settings.
    SelectDataFiles *m_panel = nullptr;
};

void TestSelectDataFiles::init()
{
    // Saved before it is overwritten, so cleanup can restore the value other code expects.
    m_oldRoot = dataRoot;
    // The canonical path is used so that comparisons with a dialog's absolutePath still match when
    // the temporary path goes through a symlink.
    dataRoot = QDir(m_dir.path()).canonicalPath();
    // Built after the root is set, because its file dialogs take their starting directory from it
    // (checked in freshPanel and freshAdditionalSetup).
    m_panel = new SelectDataFiles;
}

void TestSelectDataFiles::cleanup()
{
    // The panel is deleted before the root is restored, so nothing it does on destruction sees the
    // next test's root.
    delete m_panel;
    dataRoot = m_oldRoot;
}

QString TestSelectDataFiles::writeBadPixels(const QString &name)
{
    const QString path = QDir(dataRoot).filePath(name);
    // A size header followed by the points (10,20) and (30,40). Tests expect exactly these two
    // points back.
    return fixtures::writeFile(path, "# Size 256 256\n10 20\n30 40\n") ? path : QString();
}

void TestSelectDataFiles::freshPanel()
{
    SelectDataFiles &p = *m_panel;
    QCOMPARE(p.objectName(), QStringLiteral("SelectDataFiles"));
    QCOMPARE(p.windowTitle(), QStringLiteral("SelectDataFiles"));
    // The form's fixed starting size, with no spacing beyond 3 and no margins.
    QCOMPARE(p.size(), QSize(1319, 29));
    QCOMPARE(p.gridLayout->spacing(), 3);
    QCOMPARE(p.gridLayout->contentsMargins(), QMargins());

    // Each entry's list index is the grid column it must occupy. nullptr marks column 15, which
    // holds no widget and is checked separately below.
    const QList<QWidget *> byColumn = {p.Select,   p.LoadNewFiles, p.AddFiles, p.Clear,     p.Selected,
                                       p.label_2,  p.ExpTime,      p.label_5,  p.label_3,   p.CutFirst,
                                       p.SkipLabel, p.Skip,        p.label_4,  p.CutLast,   p.Count,
                                       nullptr,    p.line,         p.label,    p.EngOfFilesSetup, p.line_2,
                                       p.AdditionalSetup};
    // Entries that are null are skipped here, because columnOf would have nothing to look up.
    for (int c = 0; c < byColumn.size(); ++c)
        if (byColumn[c])
            QCOMPARE(columnOf(p.gridLayout, byColumn[c]), c);
    QCOMPARE(p.gridLayout->itemAtPosition(0, 15), nullptr);

    QCOMPARE(p.Select->text(), QStringLiteral("Data Select"));
    QCOMPARE(p.LoadNewFiles->text(), QStringLiteral("New"));
    QVERIFY(p.LoadNewFiles->isChecked());
    QCOMPARE(p.AddFiles->text(), QStringLiteral("Add"));
    QVERIFY(!p.AddFiles->isChecked());
    QCOMPARE(p.Clear->text(), QStringLiteral("Clear"));
    QCOMPARE(p.Clear->maximumWidth(), 50);
    QCOMPARE(p.Selected->count(), 0);
    QCOMPARE(p.label_2->text(), QStringLiteral("Exp."));
    QCOMPARE(p.ExpTime->text(), QStringLiteral("50"));
    QCOMPARE(p.label_5->text(), QStringLiteral("[ms]"));
    // The casts give the initializer list a single element type; the three widgets have different
    // classes.
    for (QWidget *w : {static_cast<QWidget *>(p.ExpTime), static_cast<QWidget *>(p.label_2),
                       static_cast<QWidget *>(p.label_5)})
        QCOMPARE(w->toolTip(), expTip);
    QCOMPARE(p.label_3->text(), QStringLiteral("Cut F."));
    QCOMPARE(p.CutFirst->text(), QStringLiteral("0"));
    QCOMPARE(p.SkipLabel->text(), QStringLiteral("Skip"));
    QCOMPARE(p.Skip->text(), QStringLiteral("1"));
    QCOMPARE(p.label_4->text(), QStringLiteral("Cut L."));
    QCOMPARE(p.CutLast->text(), QStringLiteral("0"));
    // All four numeric fields share the same 40-pixel limit and right alignment.
    for (QLineEdit *e : {p.ExpTime, p.CutFirst, p.Skip, p.CutLast}) {
        QCOMPARE(e->maximumWidth(), 40);
        QVERIFY(e->alignment() & Qt::AlignRight);
    }
    QCOMPARE(p.Count->text(), QStringLiteral("0"));
    QCOMPARE(p.Count->frameShape(), QFrame::StyledPanel);
    QVERIFY(p.Count->alignment() & Qt::AlignRight);
    QCOMPARE(p.line->frameShape(), QFrame::VLine);
    QCOMPARE(p.line->frameShadow(), QFrame::Sunken);
    QCOMPARE(p.label->text(), QStringLiteral("X ax."));
    QCOMPARE(p.EngOfFilesSetup->text(), QStringLiteral("Setup"));
    QCOMPARE(p.EngOfFilesSetup->maximumWidth(), 50);
    QCOMPARE(p.AdditionalSetup->text(), QStringLiteral("Add. Setup"));

    // The image dialog has no parent, so it is its own top-level window. It accepts several
    // existing files and starts in the data root.
    SelectImgDialog *d = p.imgDialog();
    QVERIFY(!d->parent());
    QVERIFY(d->windowTitle().isEmpty());
    QCOMPARE(d->fileMode(), QFileDialog::ExistingFiles);
    QCOMPARE(d->directory().absolutePath(), dataRoot);
    // The energy setup and additional setup windows are top-level too.
    QVERIFY(!p.eofSetup()->parent());
    QVERIFY(!p.additionalSetup()->parent());
}

void TestSelectDataFiles::freshAdditionalSetup()
{
    SelectDataFilesAdditionalSetup &a = *m_panel->additionalSetup();
    QCOMPARE(a.objectName(), QStringLiteral("SelectDataFilesAdditionalSetup"));
    QCOMPARE(a.windowTitle(), QStringLiteral("Select Data Files Additional Setup"));
    QCOMPARE(a.size(), QSize(296, 214));
    QCOMPARE(a.ShowLatest->text(), QStringLiteral("Show Latest Image on Load"));
    QVERIFY(a.ShowLatest->isChecked());
    QCOMPARE(a.IgnoreLiveFiles->text(), QStringLiteral("Ignore  'Live' file"));
    QVERIFY(a.IgnoreLiveFiles->isChecked());
    QCOMPARE(a.SetDA->text(), QStringLiteral("Set Dark Area"));
    QCOMPARE(a.UpDateDA->text(), QStringLiteral("Up Date"));
    QCOMPARE(a.ClearDA->text(), QStringLiteral("CLR"));
    QCOMPARE(a.ClearDA->maximumWidth(), 30);
    QCOMPARE(a.label->text(), QStringLiteral("Dark Area:"));
    QCOMPARE(a.DarkArea->text(), QStringLiteral("(-,-)-(-,-)"));
    QCOMPARE(a.SelectErrPsDef->text(), QStringLiteral("Select Err. Ps. Def."));
    QCOMPARE(a.UseErrPs->text(), QStringLiteral("Use Err Points Mask"));
    QVERIFY(a.UseErrPs->isChecked());
    QVERIFY(a.ErrPsFile->text().isEmpty());
    QCOMPARE(a.line->frameShape(), QFrame::HLine);
    QCOMPARE(a.line_2->frameShape(), QFrame::HLine);

    // The bad-pixel dialog is Qt's own (non-native) dialog. It opens files, and AnyFile mode lets
    // a path be typed even when the file does not exist.
    _FileDialog *d = a.errPsDialog();
    QVERIFY(d->windowTitle().isEmpty());
    QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(d->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(d->directory().absolutePath(), dataRoot);
    // The panel's getters mirror the two boxes, which are checked by default.
    QVERIFY(m_panel->ignoreLive());
    QVERIFY(m_panel->showLatest());
}

// Each row gives the typed texts and the values the getters must return. A Skip text of 0 or below
// reads as 1, and a negative cut reads as 0, while a negative exposure is kept (-4). Texts that do
// not parse give the form's defaults of 1, 0 and 50.
void TestSelectDataFiles::optionGetters_data()
{
    QTest::addColumn<QString>("skip");
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("exp");
    QTest::addColumn<int>("skipValue");
    QTest::addColumn<int>("cutValue");
    QTest::addColumn<double>("expValue");

    QTest::newRow("plain") << "3" << "12" << "12.5" << 3 << 12 << 12.5;
    QTest::newRow("zero") << "0" << "0" << "0" << 1 << 0 << 0.0;
    QTest::newRow("negative") << "-3" << "-2" << "-4" << 1 << 0 << -4.0;
    // Texts that are no numbers: the values in force (the form's) count.
    QTest::newRow("not numbers") << "abc" << "x1" << "fast" << 1 << 0 << 50.0;
    // 5000000000 lies beyond the int range, so Skip and the cuts fall back. The exponent form 5e3
    // is still read as 5000 for the exposure.
    QTest::newRow("beyond 32 bits") << "5000000000" << "5000000000" << "5e3" << 1 << 0 << 5000.0;
    // Decimals are not whole numbers, so the integer fields fall back. "1,5" uses a comma and is
    // not read, so the exposure falls back to 50.
    QTest::newRow("decimal in an integer field") << "2.5" << "1.0" << "1,5" << 1 << 0 << 50.0;
}

void TestSelectDataFiles::optionGetters()
{
    QFETCH(QString, skip);
    QFETCH(QString, cut);
    QFETCH(QString, exp);
    QFETCH(int, skipValue);
    QFETCH(int, cutValue);
    QFETCH(double, expValue);
    m_panel->Skip->setText(skip);
    // CutFirst and CutLast get the same text because both are checked against cutValue.
    m_panel->CutFirst->setText(cut);
    m_panel->CutLast->setText(cut);
    m_panel->ExpTime->setText(exp);
    QCOMPARE(m_panel->skip(), skipValue);
    QCOMPARE(m_panel->cutFirst(), cutValue);
    QCOMPARE(m_panel->cutLast(), cutValue);
    QCOMPARE(m_panel->expTimeMS(), expValue);
}

// A Skip below 1 and a negative cut load what nobody asked for: refused where
// they are set, as a command sets them and as they are typed, with a word; the
// count in force stays.
void TestSelectDataFiles::settersRefuseCountsThatMeanNothing()
{
    // The title is set first, because every refusal notice begins with it.
    m_panel->setTitle(QStringLiteral("I1 Data"));
    // 2 becomes the Skip in force, and it is what each later notice reports as staying.
    m_panel->setSkip(2);
    // The spies are attached before the bad values are set, so they count only the refusals below.
    QSignalSpy skipTold(ValueGate::of(m_panel->Skip), &ValueGate::refused);
    QSignalSpy lastTold(ValueGate::of(m_panel->CutLast), &ValueGate::refused);
    QSignalSpy firstTold(ValueGate::of(m_panel->CutFirst), &ValueGate::refused);
    // Of the three calls, only 7 is a valid value. That is why firstTold stays empty while the
    // other two spies each get one notice.
    m_panel->setSkip(-3);
    m_panel->setCutF(7);
    m_panel->setCutL(-1);
    QCOMPARE(m_panel->Skip->text(), QStringLiteral("2"));
    QCOMPARE(m_panel->CutFirst->text(), QStringLiteral("7"));
    QCOMPARE(m_panel->CutLast->text(), QStringLiteral("0"));
    QCOMPARE(m_panel->skip(), 2);
    QCOMPARE(m_panel->cutFirst(), 7);
    QCOMPARE(m_panel->cutLast(), 0);
    QCOMPARE(skipTold.size(), 1);
    // The notice reads as "title: label value not taken: reason; label stays current value".
    QCOMPARE(skipTold.at(0).at(0).toString(), "I1 Data: Skip -3 not taken: below 1; Skip stays 2");
    QCOMPARE(lastTold.size(), 1);
    QCOMPARE(lastTold.at(0).at(0).toString(), "I1 Data: Cut L. -1 not taken: below 0; Cut L. stays 0");
    QCOMPARE(firstTold.size(), 0);

    // The string overload is refused the same way, which makes the second Skip notice.
    m_panel->setSkip(QStringLiteral("0"));
    // Typing "x" and then emitting editingFinished acts like a user finishing an edit. The gate
    // puts back "2" and sends the third notice.
    m_panel->Skip->setText(QStringLiteral("x"));
    emit m_panel->Skip->editingFinished();
    QCOMPARE(m_panel->Skip->text(), QStringLiteral("2"));
    QCOMPARE(skipTold.size(), 3);
    QCOMPARE(skipTold.at(2).at(0).toString(), "I1 Data: Skip x not taken: not a whole number; Skip stays 2");
    // A load request takes the Skip in force, not any refused text.
    QCOMPARE(m_panel->loadJob({}).skip, 2);

    // The getter reads back whatever the setter stored, in both directions.
    m_panel->setShowLatest(false);
    QVERIFY(!m_panel->showLatest());
    m_panel->setShowLatest(true);
    QVERIFY(m_panel->showLatest());
}

void TestSelectDataFiles::setExpTimeMS_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("style");
    // Text keeps six significant digits, so 12.345678 shows as 12.3457 and 1234567 as 1.23457e+06.
    // With ok false the field is painted pink, and with ok true it is white.
    QTest::newRow("differing times") << 12.345678 << false << "12.3457" << "background-color: rgb(255, 192, 192);";
    QTest::newRow("shared time") << 100.0 << true << "100" << "background-color: rgb(255, 255, 255);";
    QTest::newRow("long time") << 1234567.0 << true << "1.23457e+06" << "background-color: rgb(255, 255, 255);";
}

void TestSelectDataFiles::setExpTimeMS()
{
    QFETCH(double, ms);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, style);
    m_panel->setExpTimeMS(ms, ok);
    QCOMPARE(m_panel->ExpTime->text(), text);
    QCOMPARE(m_panel->ExpTime->styleSheet(), style);
    // The cursor is put at 0 so the start of a long number stays in sight.
    QCOMPARE(m_panel->ExpTime->cursorPosition(), 0);
}

void TestSelectDataFiles::addFileListsTheEnergy()
{
    const QStringList names = {"C:/Data/Cu_8979_0000.tif", "C:/Data/Cu_8980_5000.tif", "C:/Data/Cu_8982_0000.tif"};
    // Energies read from the names: 8980_5000 gives 8980.5, so the second digit group supplies the
    // fraction.
    const QList<double> energies = {8979.0, 8980.5, 8982.0};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_panel->addFile(names[i], i, 3), energies[i]);
    QCOMPARE(m_panel->Count->text(), QStringLiteral("3"));
    QCOMPARE(m_panel->Selected->count(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(m_panel->Selected->itemText(i), names[i]);
        // Each item carries its energy as item data.
        QCOMPARE(m_panel->Selected->itemData(i).toDouble(), energies[i]);
    }
    // Clearing empties the list and resets the count to 0.
    m_panel->clearFiles();
    QCOMPARE(m_panel->Selected->count(), 0);
    QCOMPARE(m_panel->Count->text(), QStringLiteral("0"));
}

void TestSelectDataFiles::countKeepsThePanelWidth_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("sameWidth");
    // The Count label has room for three digits, so the panel width stays the same up to 999. 1000
    // needs a fourth digit, and the panel grows.
    QTest::newRow("9") << 9 << true;
    QTest::newRow("120") << 120 << true;
    QTest::newRow("999") << 999 << true;
    QTest::newRow("1000: wider, the count whole") << 1000 << false;
}

void TestSelectDataFiles::countKeepsThePanelWidth()
{
    QFETCH(int, files);
    QFETCH(bool, sameWidth);
    // The minimum width is measured before any file is added.
    const int width = m_panel->minimumSizeHint().width();
    for (int i = 0; i < files; ++i)
        m_panel->addFile(QStringLiteral("f%1.tif").arg(i), i, files);
    const QString count = QString::number(files);
    QCOMPARE(m_panel->Count->text(), count);
    QCOMPARE(m_panel->minimumSizeHint().width() == width, sameWidth);
    // The label always stays wider than its text, so the count is never clipped.
    QVERIFY(m_panel->Count->minimumWidth() > m_panel->Count->fontMetrics().horizontalAdvance(count));
    m_panel->clearFiles();
    // Clearing shrinks the panel back to its starting minimum.
    QCOMPARE(m_panel->minimumSizeHint().width(), width);
}

void TestSelectDataFiles::listedFileShowsItsName_data()
{
    QTest::addColumn<int>("extraWidth");
    QTest::addColumn<bool>("whole");
    // At the narrowest width the shown text must be shortened. With 2000 extra pixels the whole
    // path fits.
    QTest::newRow("panel at its narrowest") << 0 << false;
    QTest::newRow("room for the whole path") << 2000 << true;
}

// A deep folder must not hide which image is listed: the box keeps the end of
// the path in sight, the whole path stays the item and its tool tip.
void TestSelectDataFiles::listedFileShowsItsName()
{
    QFETCH(int, extraWidth);
    QFETCH(bool, whole);
    const QString path = QStringLiteral("/home/beamline/2026/sample-holder-3/scan-0042/i0_8950_00eV.tif");
    // Shown before its first file, as the main window shows it.
    m_panel->resize(m_panel->minimumSizeHint().width() + extraWidth, m_panel->sizeHint().height());
    m_panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_panel));
    m_panel->addFile(path, 0, 1);

    // Selected must be a PathComboBox, because shownText is only on that class.
    auto *box = qobject_cast<PathComboBox *>(m_panel->Selected);
    QVERIFY(box);
    // The current text and the tool tip always hold the full path, whatever is shown.
    QCOMPARE(box->currentText(), path);
    QCOMPARE(box->toolTip(), path);
    const QString shown = box->shownText();
    QCOMPARE(shown == path, whole);
    // Shortening keeps the end of the path, where the file name is.
    QVERIFY2(shown.endsWith(QStringLiteral("0eV.tif")), qPrintable(shown));

    // What is drawn is that text: a plain box holding it draws the same.
    QComboBox plain(m_panel);
    plain.addItem(shown);
    // Same geometry and same text, so identical pixels show that the box draws its shownText.
    plain.setGeometry(box->geometry());
    plain.show();
    // Both grabs are converted to one pixel format, so only the content is compared.
    const QImage drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(plain.grab().toImage().convertToFormat(QImage::Format_RGB32), drawn);
}

void TestSelectDataFiles::energyIsDecidedOnArrival()
{
    // Energy is computed from the file index when each file is added, using start 8000 and step 1
    // by default.
    m_panel->setEngByCalc(true);
    m_panel->setEvenInEng(true);
    m_panel->addFile(QStringLiteral("a.tif"), 0, 2);
    m_panel->setEngCalcStart(7000);
    m_panel->addFile(QStringLiteral("b.tif"), 1, 2);
    // a.tif got 8000 + 0×1 before the start changed. b.tif got 7000 + 1×1 = 7001. The earlier item
    // is not recomputed.
    QCOMPARE(m_panel->Selected->itemData(0).toDouble(), 8000.0);
    QCOMPARE(m_panel->Selected->itemData(1).toDouble(), 7001.0);
}

void TestSelectDataFiles::navigationStopsAtTheEnds()
{
    for (int i = 0; i < 3; ++i)
        m_panel->addFile(QStringLiteral("f%1.tif").arg(i), i, 3);
    QCOMPARE(m_panel->Selected->currentIndex(), 0);
    // prev at the first item does nothing.
    m_panel->prev();
    QCOMPARE(m_panel->Selected->currentIndex(), 0);
    m_panel->next();
    m_panel->next();
    QCOMPARE(m_panel->Selected->currentIndex(), 2);
    // next at the last item does nothing.
    m_panel->next();
    QCOMPARE(m_panel->Selected->currentIndex(), 2);
    m_panel->prev();
    QCOMPARE(m_panel->Selected->currentIndex(), 1);
    // Indexes outside 0..2 are ignored, so the current item stays 1.
    m_panel->select(3);
    m_panel->select(-1);
    QCOMPARE(m_panel->Selected->currentIndex(), 1);
    m_panel->select(0);
    QCOMPARE(m_panel->Selected->currentIndex(), 0);
}

void TestSelectDataFiles::showLatestGate()
{
    QSignalSpy spy(m_panel, &SelectDataFiles::currentIndexChanged);
    m_panel->addFile(QStringLiteral("f0.tif"), 0, 3); // the first item becomes current
    m_panel->addFile(QStringLiteral("f1.tif"), 1, 3);
    m_panel->addFile(QStringLiteral("f2.tif"), 2, 3);
    m_panel->select(2);
    // Only two signals: the first add makes item 0 current, the later adds leave the current item
    // alone, and select(2) moves it.
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toInt(), 2);

    spy.clear();
    // With show-latest off, no change of item reaches currentIndexChanged, not even one made on
    // the box directly.
    m_panel->setShowLatest(false);
    m_panel->select(1);
    m_panel->prev();
    m_panel->next();
    m_panel->Selected->setCurrentIndex(2); // as the user does
    QCOMPARE(spy.size(), 0);

    m_panel->setShowLatest(true);
    m_panel->clearFiles();
    // After the gate is back on, clearing the list reports -1 for "no item".
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), -1);
}

void TestSelectDataFiles::setDispUnit()
{
    QComboBox *unit = m_panel->eofSetup()->DisplayUnit;
    m_panel->setTitle(QStringLiteral("I1 Data"));
    QSignalSpy told(ValueGate::of(unit), &ValueGate::refused);
    // Units are numbered 0 eV, 1 keV and 2 deg, so 3 is refused and unit 0 stays.
    m_panel->setDispUnit(3);
    QCOMPARE(unit->currentIndex(), 0);
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(),
             "I1 Data: Sel. Unit 3 not taken: no unit has that number (0 eV, 1 keV, 2 deg); Sel. Unit stays 0");
    m_panel->setDispUnit(2);
    QCOMPARE(unit->currentText(), QStringLiteral("deg"));
    // No unit has a negative number either: the unit in force stays.
    m_panel->setDispUnit(-1);
    QCOMPARE(unit->currentIndex(), 2);
    QCOMPARE(told.size(), 2);
    QCOMPARE(told.at(1).at(0).toString(),
             "I1 Data: Sel. Unit -1 not taken: no unit has that number (0 eV, 1 keV, 2 deg); Sel. Unit stays 2");
}

void TestSelectDataFiles::energySettersReachTheEnergyWindow()
{
    EOFSetup *e = m_panel->eofSetup();
    m_panel->setEngCalcStart(7000);
    // End follows Start as Start + Delta × points: 7000 + 1×1000 = 8000.
    QCOMPARE(e->Start->text(), QStringLiteral("7000"));
    QCOMPARE(e->End->text(), QStringLiteral("8000"));
    m_panel->setEngCalcDelta(2);
    // With Delta 2: 7000 + 2×1000 = 9000.
    QCOMPARE(e->End->text(), QStringLiteral("9000"));
    m_panel->setEngCalcEnd(7500);
    // Setting End recomputes Delta: (7500 − 7000) / 1000 = 0.5.
    QCOMPARE(e->Delta->text(), QStringLiteral("0.5"));
    m_panel->setEngCalcNum(100);
    QCOMPARE(e->NumOfPoints->text(), QStringLiteral("100"));
    // Setting the point count keeps Start and End: (7500 − 7000) / 100 = 5.
    QCOMPARE(e->Delta->text(), QStringLiteral("5"));
    m_panel->setEngByNameFactor(0.5);
    QCOMPARE(e->Factor->text(), QStringLiteral("0.5"));

    // A pattern set by command brings its factor as typing it does: a keV
    // pattern gives 1000, so the name reads in eV.
    m_panel->setEngByNameFactor(1);
    m_panel->setEngByNameRegExp(QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV"));
    QCOMPARE(e->Pattern->text(), QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV"));
    QCOMPARE(e->Factor->text(), QStringLiteral("1000"));
    // 08_979123 is read as 8.979123 keV, and × 1000 gives 8979.123 eV.
    QCOMPARE(m_panel->addFile(QStringLiteral("scan_08_979123KeV.tif"), 0, 1), 8979.123);
}

void TestSelectDataFiles::methodSettersFollowTheExclusiveGroup()
{
    EOFSetup *e = m_panel->eofSetup();
    // Setting a button in the exclusive group to false changes nothing. FromFileName is checked by
    // default and stays checked.
    m_panel->setEngByName(false);
    QVERIFY(e->FromFileName->isChecked());
    // Setting true moves the check to that button and clears the other one.
    m_panel->setEngByCalc(true);
    QVERIFY(e->FromFileNum->isChecked());
    QVERIFY(!e->FromFileName->isChecked());
    m_panel->setEngByCalc(false); // "eng_by_calc_i1 0"
    QVERIFY(e->FromFileNum->isChecked());
    m_panel->setEngByName(true);
    QVERIFY(e->FromFileName->isChecked());
    QVERIFY(!e->FromFileNum->isChecked());

    // The same rule holds for the even-spacing pair: false leaves the check where it is, and true
    // moves it.
    m_panel->setEvenInDeg(false);
    QVERIFY(e->EvenInAngle->isChecked());
    m_panel->setEvenInEng(true);
    QVERIFY(e->EvenInEnergy->isChecked());
    QVERIFY(!e->EvenInAngle->isChecked());
    m_panel->setEvenInEng(false);
    QVERIFY(e->EvenInEnergy->isChecked());
    m_panel->setEvenInDeg(true);
    QVERIFY(e->EvenInAngle->isChecked());
}

void TestSelectDataFiles::setEngByRefReadsTheList()
{
    const QString ref = m_dir.filePath(QStringLiteral("ref.dat"));
    // A header line followed by angles. Only the first angle is used here, for the file at index
    // 0.
    QVERIFY(fixtures::writeFile(ref, "angles\n14.308084449070329\n12.690016092583072\n"));
    m_panel->setEngByRef(ref);
    QVERIFY(m_panel->eofSetup()->FromRefFile->isChecked());
    QCOMPARE(m_panel->eofSetup()->RefFilePath->text(), ref);
    // The first angle converts to 9000 eV, compared within 1e-6 because of rounding.
    QVERIFY(qAbs(m_panel->addFile(QStringLiteral("a.tif"), 0, 1) - 9000) < 1e-6);
}

void TestSelectDataFiles::setTitleNamesEveryWindow()
{
    // One title goes to the Select button and to all three windows.
    m_panel->setTitle(QStringLiteral("I1 Data"));
    QCOMPARE(m_panel->Select->text(), QStringLiteral("I1 Data"));
    QCOMPARE(m_panel->imgDialog()->windowTitle(), QStringLiteral("I1 Data"));
    QCOMPARE(m_panel->eofSetup()->windowTitle(), QStringLiteral("I1 Data"));
    QCOMPARE(m_panel->additionalSetup()->windowTitle(), QStringLiteral("I1 Data"));
}

void TestSelectDataFiles::pickedFilesCarryTheMode()
{
    // filesSelected carries the picked files and whether New mode was on (true) or Add mode was on
    // (false).
    QSignalSpy spy(m_panel, &SelectDataFiles::filesSelected);
    const QStringList files = {QStringLiteral("/d/a.tif"), QStringLiteral("/d/b.tif")};
    emit m_panel->imgDialog()->filesSelected(files);
    m_panel->AddFiles->setChecked(true);
    // New and Add are exclusive, so checking Add clears New.
    QVERIFY(!m_panel->LoadNewFiles->isChecked());
    emit m_panel->imgDialog()->filesSelected(files);
    m_panel->AddFiles->setChecked(false);
    // Unchecking the checked button directly is not taken; Add stays checked.
    QVERIFY(m_panel->AddFiles->isChecked());
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toStringList(), files);
    QCOMPARE(spy.at(0).at(1).toBool(), true);
    QCOMPARE(spy.at(1).at(1).toBool(), false);
}

void TestSelectDataFiles::buttonsOpenTheWindows()
{
    // Clear only emits clear; the panel relays the click.
    QSignalSpy cleared(m_panel, &SelectDataFiles::clear);
    QTest::mouseClick(m_panel->Clear, Qt::LeftButton);
    QCOMPARE(cleared.size(), 1);

    QTest::mouseClick(m_panel->Select, Qt::LeftButton);
    QVERIFY(m_panel->imgDialog()->isVisible());
    QTest::mouseClick(m_panel->EngOfFilesSetup, Qt::LeftButton);
    QVERIFY(m_panel->eofSetup()->isVisible());
    QTest::mouseClick(m_panel->AdditionalSetup, Qt::LeftButton);
    QVERIFY(m_panel->additionalSetup()->isVisible());
    // The image dialog opens without blocking the rest of the window.
    QVERIFY(!m_panel->imgDialog()->isModal());
    // All three windows are top-level, so they are hidden before the test ends.
    m_panel->imgDialog()->hide();
    m_panel->eofSetup()->hide();
    m_panel->additionalSetup()->hide();
}

void TestSelectDataFiles::darkAreaSignalsAreRelayed()
{
    SelectDataFilesAdditionalSetup *a = m_panel->additionalSetup();
    QSignalSpy set(m_panel, &SelectDataFiles::setDarkArea);
    QSignalSpy update(m_panel, &SelectDataFiles::updateDarkArea);
    QSignalSpy clear(m_panel, &SelectDataFiles::clearDarkArea);
    QTest::mouseClick(a->SetDA, Qt::LeftButton);
    QTest::mouseClick(a->UpDateDA, Qt::LeftButton);
    QTest::mouseClick(a->UpDateDA, Qt::LeftButton);
    QTest::mouseClick(a->ClearDA, Qt::LeftButton);
    QCOMPARE(set.size(), 1);
    // Each click is relayed once, so two clicks on Up Date give two signals.
    QCOMPARE(update.size(), 2);
    QCOMPARE(clear.size(), 1);

    // The panel shows a rectangle given to it in the form used by darkAreaText.
    m_panel->darkArea(QRectF(10.7, 20.2, 5.6, 3.9));
    QCOMPARE(a->DarkArea->text(), QStringLiteral("(10,20)-(16,24)"));
}

void TestSelectDataFiles::darkAreaText_data()
{
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<QString>("text");
    // Corners are truncated toward zero: left 10.7 → 10, top 20.2 → 20, right 10.7 + 5.6 = 16.3 →
    // 16, bottom 20.2 + 3.9 = 24.1 → 24.
    QTest::newRow("truncated sums") << QRectF(10.7, 20.2, 5.6, 3.9) << "(10,20)-(16,24)";
    // Truncating toward zero gives −0.5 → 0 and −2.7 → −2. The far corner, −0.3 and −2.6, becomes
    // 0 and −2.
    QTest::newRow("toward zero") << QRectF(-0.5, -2.7, 0.2, 0.1) << "(0,-2)-(0,-2)";
    QTest::newRow("empty") << QRectF() << "(0,0)-(0,0)";
    // Coordinates beyond the 32-bit range are shown in full.
    QTest::newRow("huge") << QRectF(3e10, 0, 1, 1) << "(30000000000,0)-(30000000001,1)";
    // A coordinate that is not finite shows "-". Here x is NaN and x plus an infinite width is NaN
    // too, while y gives 1 and 1 + 2 = 3.
    QTest::newRow("not finite") << QRectF(qQNaN(), 1, qInf(), 2) << "(-,1)-(-,3)";
}

void TestSelectDataFiles::darkAreaText()
{
    QFETCH(QRectF, area);
    QFETCH(QString, text);
    // The :: picks the free function; without it the name would resolve to this test slot.
    QCOMPARE(::darkAreaText(area), text);
}

void TestSelectDataFiles::japaneseCaptionsKeepTheNumbers()
{
    QTranslator translator;
    // The translation is installed only while the panel is built and removed right after, so other
    // tests see English captions.
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    SelectDataFiles p;
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(p.LoadNewFiles->text(), QStringLiteral("新規"));
    QCOMPARE(p.additionalSetup()->UseErrPs->text(), QStringLiteral("不良画素マスクを使用"));
    QCOMPARE(p.eofSetup()->FromFileNum->text(), QStringLiteral("ファイル番号からエネルギーを計算"));
    // The default numbers are texts of the form too; they must read the same.
    QCOMPARE(p.expTimeMS(), 50.0);
    QCOMPARE(p.skip(), 1);
    QCOMPARE(p.cutFirst(), 0);
    QCOMPARE(p.Count->text(), QStringLiteral("0"));
    EOFSetup *e = p.eofSetup();
    QCOMPARE((QStringList{e->Start->text(), e->Delta->text(), e->End->text(), e->NumOfPoints->text(),
                          e->Factor->text()}),
             (QStringList{"8000", "1", "9000", "1000", "1"}));
    QCOMPARE(e->DisplayUnit->count(), 3);
    p.setEngByCalc(true);
    // Calculation mode at index 1000: 8000 + 1000×1 = 9000.
    QCOMPARE(p.addFile(QStringLiteral("a.tif"), 1000, 1001), 9000.0);
}

void TestSelectDataFiles::badPixelListFromTheDialog()
{
    SelectDataFilesAdditionalSetup *a = m_panel->additionalSetup();
    // UseErrPs is checked by default, but without a list nothing is in use.
    QVERIFY(!m_panel->errPoints().use);
    QVERIFY(m_panel->errPoints().points().isEmpty());
    QTest::mouseClick(a->SelectErrPsDef, Qt::LeftButton);
    QVERIFY(a->errPsDialog()->isVisible());
    a->errPsDialog()->hide();

    const QString list = writeBadPixels(QStringLiteral("bad.txt"));
    // Emitting fileSelected acts like picking the file in the dialog. The list is read, its path
    // is shown, and it comes into use.
    emit a->errPsDialog()->fileSelected(list);
    QCOMPARE(a->ErrPsFile->text(), list);
    QCOMPARE(m_panel->errPoints().points(), (QList<QPoint>{{10, 20}, {30, 40}}));
    QVERIFY(m_panel->errPoints().use);

    // The use box switches the list on and off, and a new list takes its state.
    a->show();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    // The click lands at x = 6, half-way down the box, so it hits the check box indicator.
    QTest::mouseClick(a->UseErrPs, Qt::LeftButton, {}, QPoint(6, a->UseErrPs->height() / 2));
    QVERIFY(!a->UseErrPs->isChecked());
    QVERIFY(!m_panel->errPoints().use);
    // A newly read list takes the box's current state, so it stays unused until the box is checked
    // again.
    emit a->errPsDialog()->fileSelected(list);
    QVERIFY(!m_panel->errPoints().use);
    QCOMPARE(m_panel->errPoints().points().size(), 2);
    a->UseErrPs->setChecked(true);
    QVERIFY(m_panel->errPoints().use);
}

void TestSelectDataFiles::unreadableBadPixelList_data()
{
    QTest::addColumn<bool>("earlier");     // a list was read before
    QTest::addColumn<QByteArray>("bytes"); // of the file chosen; "missing": none
    QTest::addColumn<QString>("why");      // %1: the file chosen
    // "missing" marks a row where no file is written.
    QTest::newRow("missing, after a list") << true << QByteArray("missing") << "cannot read %1";
    QTest::newRow("missing, the first list") << false << QByteArray("missing") << "cannot read %1";
    QTest::newRow("0 bytes, after a list") << true << QByteArray() << "%1 is empty";
    QTest::newRow("0 bytes, the first list") << false << QByteArray() << "%1 is empty";
    const QString noPixels = QStringLiteral("no pixels read from %1");
    // A TIFF that contains text lines is still refused as not being a text file.
    QTest::newRow("an image, after a list")
        << true << fixtures::tiffWithLines("12 34\n56 78\n") << "%1 is not a text file";
    QTest::newRow("words, after a list") << true << QByteArray("hot pixels of\nthe detector\n") << noPixels;
    QTest::newRow("a size and no pixel, after a list") << true << QByteArray("# Size 8 8\n") << noPixels;
}

void TestSelectDataFiles::unreadableBadPixelList()
{
    QFETCH(bool, earlier);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    SelectDataFilesAdditionalSetup *a = m_panel->additionalSetup();
    m_panel->setTitle(QStringLiteral("I1 Data"));
    // With no earlier list, ErrPsFile is expected to stay empty.
    const QString list = earlier ? writeBadPixels(QStringLiteral("bad.txt")) : QString();
    if (earlier)
        emit a->errPsDialog()->fileSelected(list);
    const QList<QPoint> points = m_panel->errPoints().points();
    const bool use = m_panel->errPoints().use;
    QCOMPARE(use, earlier);
    const QString chosen = QDir(dataRoot).filePath(QStringLiteral("chosen.txt"));
    if (bytes == "missing")
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can't Open \"%1\"").arg(chosen)));
    else
        QVERIFY(fixtures::writeFile(chosen, bytes));
    QSignalSpy told(ValueGate::of(a->ErrPsFile), &ValueGate::refused);
    emit a->errPsDialog()->fileSelected(chosen);

    // The images loaded next are repaired with the list in use before.
    QCOMPARE(a->ErrPsFile->text(), list);
    QCOMPARE(m_panel->errPoints().points(), points);
    QCOMPARE(m_panel->errPoints().use, use);
    QCOMPARE(m_panel->loadJob({}).errPs.points(), points);
    QCOMPARE(m_panel->loadJob({}).errPs.use, use);
    QCOMPARE(told.size(), 1);
    // The notice adds "; the list … stays in use" only when an earlier list exists.
    const QString notice = QStringLiteral("I1 Data: bad-pixel list not taken: ") + why.arg(chosen);
    QCOMPARE(told.at(0).at(0).toString(),
             earlier ? notice + QStringLiteral("; the list %1 stays in use").arg(list) : notice);
}

void TestSelectDataFiles::badPixelListFromTheConfiguration()
{
    const QString list = writeBadPixels(QStringLiteral("configured.txt"));
    // Both panels built next read the list named by this entry.
    cfg.addParam(QStringLiteral("errpoints"), list, QStringLiteral(" ") + list, QString());
    SelectDataFiles i1, i0;
    // Set again with empty values, so panels built afterwards find no list.
    cfg.addParam(QStringLiteral("ErrPoints"), QString(), QString(), QString());
    for (SelectDataFiles *p : {&i1, &i0}) {
        QCOMPARE(p->additionalSetup()->ErrPsFile->text(), list);
        QCOMPARE(p->errPoints().points().size(), 2);
        QVERIFY(p->errPoints().use);
    }
    // Without the key nothing is read, and nothing is reported.
    SelectDataFiles none;
    QVERIFY(none.additionalSetup()->ErrPsFile->text().isEmpty());
    QVERIFY(none.errPoints().points().isEmpty());
}

void TestSelectDataFiles::loadJobCarriesTheOptions()
{
    emit m_panel->additionalSetup()->errPsDialog()->fileSelected(writeBadPixels(QStringLiteral("bad.txt")));
    m_panel->setSkip(2);
    // −4 is refused, so the cut in force stays 0.
    m_panel->setCutF(-4);
    m_panel->setCutL(3);
    // The Ignore Live state is carried into the request.
    m_panel->additionalSetup()->IgnoreLiveFiles->setChecked(false);
    const QStringList files = {QStringLiteral("a.tif"), QStringLiteral("b.tif")};
    LoadJob job = m_panel->loadJob(files);
    QCOMPARE(job.files, files);
    QCOMPARE(job.skip, 2);
    QCOMPARE(job.cutFirst, 0);
    QCOMPARE(job.cutLast, 3);
    QVERIFY(!job.ignoreLive);
    QVERIFY(job.errPs.use);
    QCOMPARE(job.errPs.points().size(), 2);
    // The request keeps its copy whatever the panel does next.
    m_panel->additionalSetup()->UseErrPs->setChecked(false);
    // A path that does not exist is refused, but even an accepted change would leave the copied
    // job alone.
    emit m_panel->additionalSetup()->errPsDialog()->fileSelected(QStringLiteral("/no/such/list"));
    QVERIFY(job.errPs.use);
    QCOMPARE(job.errPs.points().size(), 2);
}

// Generates main with the application object. The moc include is needed because a Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestSelectDataFiles)
#include "tst_selectdatafiles.moc"
