/*
 * Qt Test cases for the CalibCtrl calibration panel. They cover its starting widget state, crystal
 * choices, progress and edge-energy text, reading a standard spectrum and refusing unusable ones,
 * re-fitting when the standard's background form changes, the energy-shift map dialogs, button
 * signals and layout in both languages. writeStandard writes the fixture's synthetic edge as a
 * text file for the panel to read. edgeOf fits the same fixture spectrum directly, so each midx
 * the panel reports is compared with an independently built XafsSpectrum. Every slot builds its
 * own CalibCtrl, so no state passes between cases.
 */
#include "calibration/calibfixtures.h"
#include "panels/calibctrl.h"
#include "panels/eshiftmapdialog.h"
#include "support/imagefixtures.h"
#include "support/layoutcheck.h"
#include "support/windowshots.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// A standard spectrum file: the synthetic edge as plain two-column text.
QString writeStandard(const QTemporaryDir &dir, double shift = 0)
{
    // The name is fixed, so a second call on the same directory overwrites the earlier file
    // (Truncate).
    const QString name = dir.filePath(QStringLiteral("std.dat"));
    QFile f(name);
    // An empty name is returned when the file cannot be opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    const Spectrum s = calibfixtures::edgeSpectrum(shift);
    // One header line, then one "x y" pair per line.
    QByteArray text = "# energy mu\n";
    for (const QPointF &p : s.points)
        text += QByteArray::number(p.x(), 'g', 17) + ' ' + QByteArray::number(p.y(), 'g', 17) + '\n';
    f.write(text);
    return name;
}

// Expected midx of the fixture spectrum, fitted with the same line mode for pre- and post-edge, an
// empty name and a default SuggestElm.
double edgeOf(int fitMode, double shift = 0)
{
    return XafsSpectrum(calibfixtures::edgeSpectrum(shift), QString(), fitMode, fitMode, 0, SuggestElm()).midx;
}

} // namespace

// Each private slot is one QtTest case; a slot ending in _data supplies the rows for the slot of
// the same name.
class TestCalibCtrl : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void crystals_data();
    void crystals();
    void captionsAndTips();
    void progress_data();
    void progress();
    void edgeEVReadsNumbers_data();
    void edgeEVReadsNumbers();
    void readsStandard();
    void failedReadKeepsTheStandard_data();
    void failedReadKeepsTheStandard();
    void standardBackgroundForm();
    void mapDialogs();
    void buttonsSignal();
    void shownInBothLanguages_data();
    void shownInBothLanguages();
};

// A freshly built panel, before any file is read or any field is edited.
void TestCalibCtrl::defaults()
{
    CalibCtrl c;
    QCOMPARE(c.windowTitle(), "Calibration");
    QCOMPARE(c.size(), QSize(643, 303));
    QCOMPARE(c.standard(), nullptr);
    QCOMPARE(c.SelCrystal->currentText(), "Si(111)");
    QVERIFY(c.CalibTypeDMidX->isChecked());
    QVERIFY(!c.CalibTypeInnerP->isChecked());
    QCOMPARE(c.DEw->text(), "20");
    QCOMPARE(c.DEs->text(), "1");
    QCOMPARE(c.MinDEs->text(), "0.1");
    // All three step fields share the 60-pixel cap.
    for (QLineEdit *e : {c.DEw, c.DEs, c.MinDEs})
        QCOMPARE(e->maximumWidth(), 60);
    QVERIFY(c.TargetBGSimple->isChecked());
    QVERIFY(!c.TargetBGVictreen->isChecked());
    // Both Victreen choices start unchecked and disabled.
    QVERIFY(!c.TargetBGVictreen->isEnabled());
    QVERIFY(c.StdBGSimple->isChecked());
    QVERIFY(!c.StdBGVictreen->isChecked());
    QVERIFY(!c.StdBGVictreen->isEnabled());
    // The eight statistics fields are display-only: zero, read-only, tinted and right-aligned.
    for (QLineEdit *e : {c.DEMin, c.DEMax, c.DEAvr, c.DESigma, c.Width, c.Height, c.XOffset, c.YOffset}) {
        QCOMPARE(e->text(), "0");
        QVERIFY(e->isReadOnly());
        QCOMPARE(e->styleSheet(), "background-color: rgb(255, 255, 231);");
        QVERIFY(e->alignment() & Qt::AlignRight);
    }
    QCOMPARE(c.EMPFileName->styleSheet(), "background-color: rgb(255, 255, 231);");
    QVERIFY(c.EMPFileName->isReadOnly());
    QVERIFY(c.EdgeEeV->text().isEmpty());
    QVERIFY(c.EMPFileName->text().isEmpty());
    QVERIFY(!c.CheckSize->isChecked());
    QCOMPARE(c.Progress->text(), "0");
    QCOMPARE(c.Progress->minimumWidth(), 40);
    QCOMPARE(c.Progress->maximumWidth(), 40);
    QVERIFY(c.Progress->alignment() & Qt::AlignRight);
    QVERIFY(c.SelectStd->Selected->text().isEmpty());

    // The method radios are one exclusive group; the background pairs are
    // exclusive within themselves only.
    c.CalibTypeInnerP->setChecked(true);
    QVERIFY(!c.CalibTypeDMidX->isChecked());
    QVERIFY(c.TargetBGSimple->isChecked());
    QVERIFY(c.StdBGSimple->isChecked());
    // Checking the target's Victreen unchecks only its own partner.
    c.TargetBGVictreen->setChecked(true);
    QVERIFY(!c.TargetBGSimple->isChecked());
    QVERIFY(c.StdBGSimple->isChecked());
    QVERIFY(c.CalibTypeInnerP->isChecked());
}

// Rows follow the combo box order, so each index and caption must agree.
void TestCalibCtrl::crystals_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("d");
    QTest::newRow("Si(111)") << 0 << "Si(111)" << 3.1355316;
    QTest::newRow("Si(311)") << 1 << "Si(311)" << 1.637478;
    QTest::newRow("Si(333)") << 2 << "Si(333)" << 1.0451772;
    QTest::newRow("Ge(111)") << 3 << "Ge(111)" << 3.2663822;
    QTest::newRow("Ge(333)") << 4 << "Ge(333)" << 1.0887941;
}

void TestCalibCtrl::crystals()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(double, d);
    CalibCtrl c;
    QCOMPARE(c.SelCrystal->count(), 5);
    QCOMPARE(c.SelCrystal->itemText(index), name);
    c.SelCrystal->setCurrentIndex(index);
    // crystalD follows the current index, not a stored value.
    QCOMPARE(c.crystalD(), d);
}

// Captions and tool tips as the English form shows them.
void TestCalibCtrl::captionsAndTips()
{
    CalibCtrl c;
    QCOMPARE(c.ExecCalib->text(), "Exec Calib.");
    QCOMPARE(c.ClearMap->text(), "Clear Map");
    QCOMPARE(c.CalibTypeDMidX->text(), "dMidx");
    QCOMPARE(c.CalibTypeInnerP->text(), "inner P.");
    QCOMPARE(c.CalibTypeDMidX->toolTip(),
             "<html><head/><body><p>Calibrate by checking the difference of dMidx, which is a point defined as a "
             "cross point of a spectrum and mean value of pre- and post-edge lines.</p></body></html>");
    QCOMPARE(c.CalibTypeInnerP->toolTip(),
             "<html><head/><body><p>Calibrate by checking normalized inner products of the spectrum at the point "
             "and the standard spectrum. </p></body></html>");
    QCOMPARE(c.TargetBGSimple->text(), "Simple");
    QCOMPARE(c.TargetBGVictreen->text(), "Victreen");
    QCOMPARE(c.StdBGSimple->text(), "Simple");
    QCOMPARE(c.StdBGVictreen->text(), "Victreen");
    QCOMPARE(c.SaveMap->text(), "Save");
    QCOMPARE(c.LoadMap->text(), "Load");
    QCOMPARE(c.CheckSize->text(), "Chk. Size");
    QCOMPARE(c.SelectStd->Select->text(), "Select Std.");
    QVERIFY(c.InnerPCtrl->isVisibleTo(&c));

    // The labels beside the fields, as the form shows them.
    QStringList labels;
    // findChildren reaches labels at any depth, and the check below is membership only, not order
    // or count.
    for (const QLabel *l : c.findChildren<QLabel *>())
        labels << l->text();
    for (const char *text : {"%", "Calib. Conditions", "Initial E-range", "E-step", "Min. E-step", "[eV]",
                             "Target :", "Std. :", "Statistic & Properties", "Delta Energy DMin.", "Max.", "Avr.",
                             "sigma", "Width", "Height", "X Offset", "Y Offset"})
        QVERIFY2(labels.contains(QLatin1String(text)), text);
}

// The text is five characters with one decimal, padded on the left with spaces: 9.87 rounds to "
// 9.9" and 100/3 gives " 33.3".
void TestCalibCtrl::progress_data()
{
    QTest::addColumn<double>("p");
    QTest::addColumn<QString>("shown");
    QTest::newRow("9.87") << 9.87 << "  9.9";
    QTest::newRow("100") << 100.0 << "100.0";
    QTest::newRow("0") << 0.0 << "  0.0";
    QTest::newRow("33.333") << 100.0 / 3 << " 33.3";
}

void TestCalibCtrl::progress()
{
    QFETCH(double, p);
    QFETCH(QString, shown);
    CalibCtrl c;
    c.progress(p);
    QCOMPARE(c.Progress->text(), shown);
    // The static progressText gives the same text as the field, so it can be checked without a
    // panel.
    QCOMPARE(CalibCtrl::progressText(p), shown);
}

void TestCalibCtrl::edgeEVReadsNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the field afterwards
    QTest::addColumn<double>("eV");
    QTest::newRow("number") << "8979.5" << "8979.5" << 8979.5;
    QTest::newRow("exponent") << "8.98e3" << "8.98e3" << 8980.0;
    // A word is refused: the edge in force (none: the header's) stays.
    QTest::newRow("word") << "abc" << "" << 0.0;
    // "inf" parses as a double but is refused as not finite, so it is handled like a word.
    QTest::newRow("not finite") << "inf" << "" << 0.0;
    QTest::newRow("empty") << "" << "" << 0.0;
}

void TestCalibCtrl::edgeEVReadsNumbers()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(double, eV);
    CalibCtrl c;
    c.setEdgeEV(text);
    QCOMPARE(c.EdgeEeV->text(), shown);
    // edgeEV reports 0 whenever no edge is in force, as in the last three rows.
    QCOMPARE(c.edgeEV(), eV);
}

// A valid file is taken in one step. It emits newStdFileLoaded once, shows the path, fits the edge
// and writes it into EdgeEeV.
void TestCalibCtrl::readsStandard()
{
    QTemporaryDir dir;
    const QString name = writeStandard(dir);
    CalibCtrl c;
    QSignalSpy loaded(&c, &CalibCtrl::newStdFileLoaded);
    c.loadStd(name);
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(c.SelectStd->Selected->text(), name);
    QVERIFY(c.standard());
    // Straight lines match the default StdBGSimple choice.
    const double edge = edgeOf(VictLine::Straight);
    QCOMPARE(c.standard()->midx, edge);
    // The white line lifts the spectrum above the lines' mean a little before
    // the step's centre: the crossing lies just below it.
    QVERIFY2(edge < calibfixtures::edge && edge > calibfixtures::edge - 1, qPrintable(QString::number(edge, 'f', 4)));
    // Six significant digits: an edge of 8978.9876 would show as "8978.99".
    QCOMPARE(c.EdgeEeV->text(), QString::number(edge, 'g', 6));
    QCOMPARE(c.standard()->preMode, int(VictLine::Straight));
    QVERIFY(!c.standard()->sElm.use);
}

void TestCalibCtrl::failedReadKeepsTheStandard_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("earlier"); // a standard was read before
    QTest::addColumn<QByteArray>("bytes"); // written in place of a spectrum without points
    QTest::addColumn<QString>("why");
    // Reason given when a file reads but yields no spectrum points.
    const QString noPoints = QStringLiteral("no spectrum points read from x-std.dat");
    QTest::newRow("missing file") << false << true << QByteArray() << "cannot read x-std.dat";
    // As the spectrum window saves a standard that was never set.
    QTest::newRow("spectrum file without points") << true << true << QByteArray() << noPoints;
    QTest::newRow("missing file, no standard before") << false << false << QByteArray() << "cannot read x-std.dat";
    // Taken, these would give the calibration a standard without an edge.
    QTest::newRow("an image") << true << true << fixtures::tiffWithLines("8950 0\n9000 1\n9050 1\n")
                              << "x-std.dat is not a text file";
    QTest::newRow("words") << true << true << QByteArray("energy mu\nof the standard\n") << noPoints;
}

// For every unusable input, stdFileUnusable fires once with the path and a reason, and
// newStdFileLoaded does not fire. The edge text, standard pointer, points and selected name stay
// as they were.
void TestCalibCtrl::failedReadKeepsTheStandard()
{
    QFETCH(bool, write);
    QFETCH(bool, earlier);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, why);
    QTemporaryDir dir;
    CalibCtrl c;
    // Rows without an earlier standard use an empty name, so Selected must stay empty afterwards.
    const QString earlierName = earlier ? writeStandard(dir) : QString();
    if (earlier)
        c.loadStd(earlierName);
    const XafsSpectrum *standard = c.standard();
    // The points are copied before the failing load, so any change to the held standard's data
    // would show.
    const QList<QPointF> points = standard ? standard->points : QList<QPointF>();
    const QString edgeText = c.EdgeEeV->text();
    const QString name = dir.filePath(QStringLiteral("x-std.dat"));
    if (write)
        QVERIFY(bytes.isEmpty() ? XafsSpectrum().save(name, false) : fixtures::writeFile(name, bytes));
    // The spies are attached after the earlier load, so only the failing load is counted.
    QSignalSpy loaded(&c, &CalibCtrl::newStdFileLoaded);
    QSignalSpy unusable(&c, &CalibCtrl::stdFileUnusable);
    QSignalSpy cleared(c.SelectStd, &XafsFileSelect::cleared);
    c.loadStd(name);
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(unusable.count(), 1);
    QCOMPARE(unusable.at(0).at(0).toString(), name);
    QCOMPARE(unusable.at(0).at(1).toString(), why);
    QCOMPARE(c.EdgeEeV->text(), edgeText);
    // The standard held so far stays, under its own name: the background
    // form still applies to it.
    QCOMPARE(c.standard(), standard);
    QCOMPARE(c.SelectStd->Selected->text(), earlierName);
    // cleared fires only when no standard was held; with one held, the selector keeps its name.
    QCOMPARE(cleared.count(), earlier ? 0 : 1);
    if (earlier) {
        QCOMPARE(c.standard()->points, points);
        // Toggling the standard's background form re-fits the kept standard, which shows it is
        // still live.
        c.StdBGVictreen->setChecked(!c.StdBGVictreen->isChecked());
        QCOMPARE(loaded.count(), 1);
    }
}

// The standard's background radios pick the fit mode for any standard read later and re-fit the
// one already held.
void TestCalibCtrl::standardBackgroundForm()
{
    CalibCtrl c;
    QSignalSpy loaded(&c, &CalibCtrl::newStdFileLoaded);
    // Without a standard the form changes nothing.
    c.StdBGVictreen->setChecked(true);
    QCOMPARE(loaded.count(), 0);
    QVERIFY(c.EdgeEeV->text().isEmpty());

    QTemporaryDir dir;
    // Victreen was chosen before any file, so this standard is fitted with Victoreen lines at
    // once; the fixture is given a shift of 1.5.
    c.loadStd(writeStandard(dir, 1.5));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(c.standard()->preMode, int(VictLine::Victoreen));
    QCOMPARE(c.standard()->midx, edgeOf(VictLine::Victoreen, 1.5));

    // Back to straight lines: normalised again and handed over again.
    c.StdBGSimple->setChecked(true);
    QCOMPARE(loaded.count(), 2);
    // postMode is checked here and preMode above: both follow the radio.
    QCOMPARE(c.standard()->postMode, int(VictLine::Straight));
    QCOMPARE(c.standard()->midx, edgeOf(VictLine::Straight, 1.5));
    QCOMPARE(c.EdgeEeV->text(), QString::number(edgeOf(VictLine::Straight, 1.5), 'g', 6));
}

// The load and save dialogs for energy-shift maps: their filters, modes and options, and the
// signals their choices feed.
void TestCalibCtrl::mapDialogs()
{
    CalibCtrl c;
    EShiftMapDialog *open = c.loadDialog();
    EShiftMapDialog *save = c.saveDialog();
    const QStringList filters{"Energy Shift Map File (*.emp)", "Any Files (* *.*)"};
    QCOMPARE(open->nameFilters(), filters);
    QCOMPARE(save->nameFilters(), filters);
    QCOMPARE(open->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(open->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(save->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(save->acceptMode(), QFileDialog::AcceptSave);
    QVERIFY(open->testOption(QFileDialog::DontUseNativeDialog));
    // With no parent the dialog is its own top-level window; this is checked for the open dialog
    // only.
    QCOMPARE(open->parentWidget(), nullptr);

    QSignalSpy loads(&c, &CalibCtrl::loadEMap);
    QSignalSpy saves(&c, &CalibCtrl::saveEMap);
    c.LoadMap->click();
    QVERIFY(open->isVisible());
    QVERIFY(!open->isModal());
    // Emitting fileSelected directly drives the same path a user's choice would, without the
    // dialog's event loop.
    emit open->fileSelected(QStringLiteral("/data/a.emp"));
    QCOMPARE(loads.count(), 1);
    QCOMPARE(loads.at(0).at(0).toString(), "/data/a.emp");
    // The panel stays usable and the dialog opens again.
    open->hide();
    c.LoadMap->click();
    QVERIFY(open->isVisible());
    open->hide();

    c.SaveMap->click();
    QVERIFY(save->isVisible());
    // No extension is added: the chosen path reaches saveEMap as it stands.
    emit save->fileSelected(QStringLiteral("/data/b"));
    save->hide();
    QCOMPARE(saves.count(), 1);
    QCOMPARE(saves.at(0).at(0).toString(), "/data/b");

    // loadEShiftMap emits the same loadEMap as the dialog, so loads from code and from the user
    // share one signal.
    c.loadEShiftMap(QStringLiteral("/data/c.emp"));
    QCOMPARE(loads.count(), 2);
    QCOMPARE(loads.at(1).at(0).toString(), "/data/c.emp");
}

void TestCalibCtrl::buttonsSignal()
{
    CalibCtrl c;
    QSignalSpy exec(&c, &CalibCtrl::execCalibration);
    QSignalSpy clear(&c, &CalibCtrl::clearMap);
    c.ExecCalib->click();
    c.ClearMap->click();
    QCOMPARE(exec.count(), 1);
    QCOMPARE(clear.count(), 1);
}

// The rows come from windowshots::addLanguageRows and include the bool column "japanese" fetched
// below.
void TestCalibCtrl::shownInBothLanguages_data()
{
    windowshots::addLanguageRows();
}

void TestCalibCtrl::shownInBothLanguages()
{
    QFETCH(bool, japanese);
    const windowshots::Language language(japanese);
    QVERIFY(language.ok());
    {
        CalibCtrl c;
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        // Every caption fits its button at the panel's first size.
        for (const QAbstractButton *b : c.findChildren<QAbstractButton *>()) {
            if (b->isVisibleTo(&c) && !b->text().isEmpty())
                QVERIFY2(b->width() >= b->minimumSizeHint().width(), qPrintable(b->objectName()));
        }
        if (japanese)
            QVERIFY(c.ExecCalib->text() != QLatin1String("Exec Calib."));
        // The standard's edge energy shows whole.
        c.setEdgeEV(QStringLiteral("8978.99"));
        QVERIFY2(c.EdgeEeV->width() >= layoutcheck::needed(c.EdgeEeV).width(),
                 qPrintable(QString::number(c.EdgeEeV->width())));
        // One screenshot per language, named by its tag.
        QVERIFY(windowshots::save(&c, QStringLiteral("calibctrl-%1.png").arg(windowshots::languageTag(japanese))));
    }
}

QTEST_MAIN(TestCalibCtrl)
#include "tst_calibctrl.moc"
