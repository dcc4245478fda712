/*
 * Exercises the Spektrane XAFS viewer through its public members and signals. Each test gets a
 * fresh widget from init, with its plot canvas pinned to 600 x 400 and shown. The test then drives
 * it by setting target, standard and reference spectra, or by sending mouse, wheel and click
 * events. It checks the energy range, the read-out fields, the written files and the emitted
 * signals. cleanup deletes the widget, so no zoom, pan, flag or added reference carries into the
 * next test. The save tests all write into one temporary directory, and the colour tables are set
 * up once before any widget exists.
 */
#include "spektranefixtures.h"

#include "core/globals.h"
#include "core/translation.h"
#include "render/colortables.h"
#include "support/trybounds.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <cmath>

namespace {

// The canvas is held at 600 x 400: the plot area spans x 60..570, y 360..20.
constexpr int canvasW = 600;
constexpr int canvasH = 400;

// Gives an empty array when the file cannot be opened, so a missing saved file fails the
// comparison that follows instead of stopping the test.
QByteArray fileBytes(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the expected text by letting the spectrum write itself with the given shift flag. The
// comparisons therefore check which spectrum was written, and with which flag, without pinning the
// file format.
QByteArray textOf(const XafsSpectrum& s, bool subtractShift)
{
    QByteArray out;
    s.writeData(out, subtractShift);
    return out;
}

// 8900, 9000, 9100 eV.
XafsSpectrum span8900to9100()
{
    // The full range is 8900..9100, so pixel 315, half-way across the plot area, reads 9000 eV.
    return plainSpectrum({{8900, 0}, {9000, 1}, {9100, 2}});
}

} // namespace

// QtTest runs each private slot as a test; a slot with a _data partner runs once per row that the
// partner adds.
class TestSpektrane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void formAsBuilt();
    void captionsTranslated();
    void startingState();
    void targetReturnsEdgeAgainstStandard_data();
    void targetReturnsEdgeAgainstStandard();
    void xRangeFollowsTargetsWhileFlagIsSet();
    void xRangeLessTheEnergyOffset();
    void wheelZoomsTheEnergyAxisAboutTheCursor();
    void wheelDoesNothingWithoutTarget();
    void leftDragPans_data();
    void leftDragPans();
    void readOut_data();
    void readOut();
    void pointIndexAt_data();
    void pointIndexAt();
    void viewSwitchesFromCommands();
    void switchRepaintsAtOnce_data();
    void switchRepaintsAtOnce();
    void savedNamesFromPositionAndBin_data();
    void savedNamesFromPositionAndBin();
    void savedContents();
    void failedSaveIsNotReported();
    void failedSaveNamesItsFiles();
    void saveButtonOpensTheDialog();
    void toStarsSendsTheSpectrumText();

private:
    // Created in init and deleted in cleanup. Tests that need an unshown or differently sized
    // widget build a local one instead.
    Spektrane* m_plot = nullptr;
    // Lives for the whole run, so files saved by earlier tests and rows stay in it until the
    // process ends.
    QTemporaryDir m_dir;
};

void TestSpektrane::initTestCase()
{
    // Runs once, before the first widget is created in init.
    initColorTables();
    QVERIFY(m_dir.isValid());
}

void TestSpektrane::init()
{
    m_plot = new Spektrane;
    // Only the canvas is fixed, not the window, so the plot area maps to the pixel positions the
    // tests assume.
    m_plot->Xafs->setFixedSize(canvasW, canvasH);
    m_plot->show();
    // Waiting for exposure lets the synthetic mouse and wheel events act on a laid-out canvas of
    // the fixed size.
    QVERIFY(QTest::qWaitForWindowExposed(m_plot));
}

void TestSpektrane::cleanup()
{
    delete m_plot;
    m_plot = nullptr;
}

// Uses its own unshown widget to check the form as built: object names, captions, default check
// states, tooltips and the read-only value fields.
void TestSpektrane::formAsBuilt()
{
    Spektrane fresh;
    QCOMPARE(fresh.objectName(), QStringLiteral("Spektrane"));
    QCOMPARE(fresh.windowTitle(), QStringLiteral("XAFS"));
    QCOMPARE(fresh.size(), QSize(626, 452));
    for (const char* name : {"gridLayout", "horizontalLayout", "gridLayout_2", "gridLayout_3"})
        QVERIFY2(fresh.findChild<QLayout*>(name), name);
    for (const char* name : {"frame", "widget"})
        QVERIFY2(fresh.findChild<QWidget*>(name), name);
    QVERIFY(fresh.findChild<DispA*>("Xafs"));
    QCOMPARE(fresh.findChild<QLabel*>("Position")->text(), QStringLiteral("0"));
    QCOMPARE(fresh.findChild<QLabel*>("ExtMsg")->text(), QStringLiteral("TextLabel"));
    for (const char* name : {"XVal", "YVal"}) {
        const auto* edit = fresh.findChild<QLineEdit*>(name);
        QVERIFY2(edit, name);
        QCOMPARE(edit->text(), QStringLiteral("0"));
        QVERIFY(edit->isReadOnly());
        QCOMPARE(edit->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 232);"));
    }
    const struct {
        const char* name;
        const char* caption;
        bool checked;
    } boxes[] = {{"Normalized", "Normalized", true}, {"ECorrect", "E. Correct", true}, {"ShowRaw", "Raw", false},
                 {"ShowFFT", "FFT", false}};
    for (const auto& b : boxes) {
        const auto* box = fresh.findChild<QCheckBox*>(b.name);
        QVERIFY2(box, b.name);
        QCOMPARE(box->text(), QString::fromLatin1(b.caption));
        QCOMPARE(box->isChecked(), b.checked);
    }
    QCOMPARE(fresh.findChild<QPushButton*>("Save")->text(), QStringLiteral("Save"));
    const auto* reset = fresh.findChild<QPushButton*>("ResetXScale");
    QCOMPARE(reset->text(), QStringLiteral("S.R."));
    QCOMPARE(reset->toolTip(), QStringLiteral("<html><head/><body><p>Reset X Axis Scale</p></body></html>"));
    const auto* toStars = fresh.findChild<QPushButton*>("toStars_");
    QCOMPARE(toStars->text(), QStringLiteral("To Network"));
    // isHidden and not isVisible, because the local widget is never shown and isVisible would be
    // false for every child.
    QVERIFY(toStars->isHidden());
}

// The translator is installed only while the widget is constructed and removed straight after it.
// The captions checked afterwards are the ones set at construction.
void TestSpektrane::captionsTranslated()
{
    QTranslator translator;
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    Spektrane translated;
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(translated.Normalized->text(), QStringLiteral("規格化"));
    QCOMPARE(translated.toStars_->text(), QStringLiteral("ネットワークへ送信"));
    QVERIFY(translated.ResetXScale->toolTip().contains(QStringLiteral("X軸")));
}

// Checks the defaults before any spectrum arrives: wheel zoom and pan off, no element rows,
// following on and a 0..1 range.
void TestSpektrane::startingState()
{
    QVERIFY(!m_plot->Xafs->wheelZoom);
    QVERIFY(!m_plot->Xafs->panEnabled);
    // -1 means no marker; the plot tests show that this value draws nothing.
    QCOMPARE(m_plot->energyMarker, -1.0);
    QVERIFY(m_plot->xRangeFlag);
    QVERIFY(!m_plot->elemRows);
    QCOMPARE(m_plot->currentXRange(), (PlotRange{0, 1}));
    QCOMPARE(m_plot->fullXRange(), (PlotRange{0, 1}));
    // allSpectra lists the target first and the standard second; added references follow them.
    QCOMPARE(m_plot->allSpectra().size(), 2);
    QCOMPARE(m_plot->allSpectra().at(0), &m_plot->target());
    QCOMPARE(m_plot->allSpectra().at(1), &m_plot->standard);
    XafsSpectrum reference;
    // addSpectrum takes an address, and the comparison below shows that allSpectra returns that
    // same object, not a copy.
    m_plot->addSpectrum(&reference);
    QCOMPARE(m_plot->allSpectra().last(), &reference);
}

void TestSpektrane::targetReturnsEdgeAgainstStandard_data()
{
    QTest::addColumn<bool>("standardGiven");
    QTest::addColumn<bool>("targetHasPoints");
    QTest::addColumn<bool>("shown");
    QTest::newRow("standard at 8990") << true << true << true;
    // Against nothing the difference would be the spectrum's own edge energy.
    QTest::newRow("no standard") << false << true << false;
    // The standard has points here, so only the target's lack of points hides the difference.
    QTest::newRow("spectrum without points") << true << false << false;
}

void TestSpektrane::targetReturnsEdgeAgainstStandard()
{
    QFETCH(bool, standardGiven);
    QFETCH(bool, targetHasPoints);
    QFETCH(bool, shown);
    m_plot->standard = standardGiven ? span8900to9100() : XafsSpectrum();
    // midx is set even on an empty standard, so only the point counts decide whether a difference
    // is returned.
    m_plot->standard.midx = 8990;
    XafsSpectrum s = targetHasPoints ? span8900to9100() : XafsSpectrum();
    s.midx = 9003.25;
    QSignalSpy updated(m_plot, &Spektrane::updated);
    // The returned value is target midx minus standard midx: 9003.25 - 8990 = 13.25, present only
    // when both spectra have points.
    const std::optional<double> dE = m_plot->setTargetSpectrum(s);
    QCOMPARE(dE.has_value(), shown);
    if (shown)
        QCOMPARE(*dE, 9003.25 - 8990);
    // updated fires exactly once whatever the outcome, and the target keeps the midx it was given.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_plot->target().midx, 9003.25);
}

void TestSpektrane::xRangeFollowsTargetsWhileFlagIsSet()
{
    m_plot->setTargetSpectrum(edgeSpectrum());
    // In these tests edgeSpectrum's full span is 8800..9200.
    QCOMPARE(m_plot->currentXRange(), (PlotRange{8800, 9200}));
    moveMouse(m_plot->Xafs, QPoint(315, 200));
    sendWheel(m_plot->Xafs, QPoint(315, 200), 120);
    // One notch at the middle zooms in, so the width drops below the 400 eV span.
    QVERIFY(m_plot->currentXRange().width() < 400);

    // Following: each new target shows its whole span.
    m_plot->setTargetSpectrum(span8900to9100());
    QCOMPARE(m_plot->currentXRange(), (PlotRange{8900, 9100}));
    QCOMPARE(m_plot->fullXRange(), (PlotRange{8900, 9100}));

    // Kept: zoom and pan survive new targets.
    m_plot->xRangeFlag = false;
    // With the flag off, this zoomed range must survive both a new target far away, at 7000..7500,
    // and resetXRange.
    sendWheel(m_plot->Xafs, QPoint(315, 200), 120);
    const PlotRange zoomed = m_plot->currentXRange();
    m_plot->setTargetSpectrum(plainSpectrum({{7000, 1}, {7500, 2}}));
    QCOMPARE(m_plot->currentXRange(), zoomed);
    m_plot->resetXRange();
    // While the flag is off, resetXRange leaves the zoom in place as well.
    QCOMPARE(m_plot->currentXRange(), zoomed);

    // "S.R." goes back to the span of the last target that arrived while following.
    QSignalSpy updated(m_plot, &Spektrane::updated);
    // The button restores 8900..9100 even though the flag is still off, unlike resetXRange. It
    // ignores the 7000..7500 target and emits updated exactly once.
    QTest::mouseClick(m_plot->ResetXScale, Qt::LeftButton);
    QCOMPARE(m_plot->currentXRange(), (PlotRange{8900, 9100}));
    QCOMPARE(updated.count(), 1);
}

// With useOffset set, the shown energies are the stored ones less the offset: 8900 - 10 = 8890 and
// 9100 - 10 = 9090, for both the current range and the full range.
void TestSpektrane::xRangeLessTheEnergyOffset()
{
    XafsSpectrum s = span8900to9100();
    s.useOffset = true;
    s.offset = 10;
    m_plot->setTargetSpectrum(s);
    QCOMPARE(m_plot->currentXRange(), (PlotRange{8890, 9090}));
    QCOMPARE(m_plot->fullXRange(), (PlotRange{8890, 9090}));
}

void TestSpektrane::wheelZoomsTheEnergyAxisAboutTheCursor()
{
    m_plot->setTargetSpectrum(span8900to9100());
    // Pixel 315 is half-way across the plot area: 9000 eV.
    moveMouse(m_plot->Xafs, QPoint(315, 200));
    QSignalSpy updated(m_plot, &Spektrane::updated);
    // A +120 notch zooms by 1.1 about the cursor at 9000: each end moves to 9000 ∓ 100/1.1, giving
    // 8909.0909... and 9090.9090...
    sendWheel(m_plot->Xafs, QPoint(315, 200), 120);
    QCOMPARE(m_plot->currentXRange().lo, 8909.090909090909);
    QCOMPARE(m_plot->currentXRange().hi, 9090.909090909091);
    // The cursor energy stays 9000 through the zoom, and XVal reports it.
    QCOMPARE(m_plot->XVal->text(), QStringLiteral("9000"));
    // Each wheel step emits updated once; the full range is untouched by zooming.
    QCOMPARE(updated.count(), 1);
    QCOMPARE(m_plot->fullXRange(), (PlotRange{8900, 9100}));

    // A -120 notch undoes the zoom exactly, back to 8900..9100.
    sendWheel(m_plot->Xafs, QPoint(315, 200), -120);
    QCOMPARE(m_plot->currentXRange().lo, 8900.0);
    QCOMPARE(m_plot->currentXRange().hi, 9100.0);

    // Zooming in without end keeps a range the plot can still map.
    for (int i = 0; i < 1000; ++i)
        sendWheel(m_plot->Xafs, QPoint(315, 200), 120);
    QVERIFY(isUsablePlotRange(m_plot->currentXRange().lo, m_plot->currentXRange().hi));
    // The range still contains the cursor energy, so repeated zooming stays anchored where the
    // cursor is.
    QVERIFY(m_plot->currentXRange().lo <= 9000 && m_plot->currentXRange().hi >= 9000);
}

// Without a target the wheel leaves the 0..1 range and both read-outs at their defaults, and emits
// nothing.
void TestSpektrane::wheelDoesNothingWithoutTarget()
{
    QSignalSpy updated(m_plot, &Spektrane::updated);
    moveMouse(m_plot->Xafs, QPoint(315, 200));
    sendWheel(m_plot->Xafs, QPoint(315, 200), 120);
    QCOMPARE(m_plot->currentXRange(), (PlotRange{0, 1}));
    QCOMPARE(m_plot->XVal->text(), QStringLiteral("0"));
    QCOMPARE(m_plot->Position->text(), QStringLiteral("0"));
    QCOMPARE(updated.count(), 0);
}

void TestSpektrane::leftDragPans_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("mods");
    QTest::addColumn<double>("shift");
    // 51 pixels are 20 eV; the curve follows the mouse, so the range moves back.
    QTest::newRow("left") << Qt::LeftButton << Qt::KeyboardModifiers() << -20.0;
    // Held Shift or Ctrl, or the right button, must not pan; these rows expect the range
    // unchanged.
    QTest::newRow("Shift+left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0.0;
    QTest::newRow("Ctrl+left") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << 0.0;
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << 0.0;
}

void TestSpektrane::leftDragPans()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, mods);
    QFETCH(double, shift);
    m_plot->setTargetSpectrum(span8900to9100());
    QSignalSpy updated(m_plot, &Spektrane::updated);
    sendMouse(m_plot->Xafs, QEvent::MouseButtonPress, QPoint(300, 200), button, mods);
    // Only x counts: 300 to 351 is 51 pixels, which at 200 eV over 510 pixels is 20 eV, so the
    // range becomes 8880..9080. The 10 pixel change in y moves nothing.
    sendMouse(m_plot->Xafs, QEvent::MouseMove, QPoint(330, 200), Qt::NoButton, mods);
    sendMouse(m_plot->Xafs, QEvent::MouseMove, QPoint(351, 210), Qt::NoButton, mods);
    sendMouse(m_plot->Xafs, QEvent::MouseButtonRelease, QPoint(351, 210), button, mods);
    QCOMPARE(m_plot->currentXRange().lo, 8900 + shift);
    QCOMPARE(m_plot->currentXRange().hi, 9100 + shift);
    // Panning keeps the full range, so S.R. still returns to 8900..9100.
    QCOMPARE(m_plot->fullXRange(), (PlotRange{8900, 9100}));
    // Unlike the wheel, panning emits no updated signal.
    QCOMPARE(updated.count(), 0);

    // A move without a button afterwards pans no more.
    moveMouse(m_plot->Xafs, QPoint(400, 200));
    QCOMPARE(m_plot->currentXRange().lo, 8900 + shift);
}

void TestSpektrane::readOut_data()
{
    QTest::addColumn<int>("pixel");
    QTest::addColumn<double>("offset");
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("position");
    // Energies 1, 2, 4 across the plot area: pixel p shows 1 + 3 (p - 60) / 510.
    QTest::newRow("left end") << 60 << 0.0 << "1.0" << "0";
    // Pixel 383 shows 1 + 3 * 323 / 510 = 2.9, below the midpoint 3 between the points at 2 and 4,
    // so the nearest point is index 1.
    QTest::newRow("just below the midpoint 3") << 383 << 0.0 << "2.9" << "1";
    // Pixel 400 shows 1 + 3 * 340 / 510 = 3.0, exactly on the midpoint, and the higher index 2 is
    // chosen.
    QTest::newRow("at the midpoint 3") << 400 << 0.0 << "3.0" << "2";
    QTest::newRow("right end") << 570 << 0.0 << "4.0" << "2";
    // The data are stored 10 eV higher, with the offset in use, and still give the same read-out
    // as the offset-free row at that pixel.
    QTest::newRow("stored with an offset") << 383 << 10.0 << "2.9" << "1";
}

void TestSpektrane::readOut()
{
    QFETCH(int, pixel);
    QFETCH(double, offset);
    QFETCH(QString, x);
    QFETCH(QString, position);
    XafsSpectrum s = plainSpectrum({{1 + offset, 0}, {2 + offset, 1}, {4 + offset, 2}});
    s.useOffset = offset != 0;
    s.offset = offset;
    // The normalized curve has its own offset fields, which are set to match the spectrum's.
    s.normalized.useOffset = s.useOffset;
    s.normalized.offset = offset;
    m_plot->setTargetSpectrum(s);
    moveMouse(m_plot->Xafs, QPoint(pixel, 200));
    // XVal uses one decimal, so 2.94 shows as 2.9.
    QCOMPARE(m_plot->XVal->text(), x);
    // Row 200 of the rows 360..20 shows 0..2: 2 * 160 / 340.
    QCOMPARE(m_plot->YVal->text(), QString::number(2.0 * 160 / 340, 'f', 3));
    // Position holds the index of the point nearest the cursor energy.
    QCOMPARE(m_plot->Position->text(), position);
}

void TestSpektrane::pointIndexAt_data()
{
    QTest::addColumn<double>("c");
    QTest::addColumn<int>("index");
    // Points at 1, 2 and 4 have midpoints 1.5 and 3. A value on a midpoint goes to the higher
    // index, and values outside the points clamp to the first or last index.
    QTest::newRow("below the first") << -5.0 << 0;
    QTest::newRow("below the first midpoint") << 1.49 << 0;
    QTest::newRow("at the first midpoint") << 1.5 << 1;
    QTest::newRow("below the second midpoint") << 2.9 << 1;
    QTest::newRow("at the second midpoint") << 3.0 << 2;
    QTest::newRow("beyond the last") << 100.0 << 2;
}

void TestSpektrane::pointIndexAt()
{
    QFETCH(double, c);
    QFETCH(int, index);
    QCOMPARE(Spektrane::pointIndexAt(plainSpectrum({{1, 0}, {2, 0}, {4, 0}}), c), qsizetype(index));
    // A spectrum with no points gives -1 for any value.
    QCOMPARE(Spektrane::pointIndexAt(Spectrum(), c), qsizetype(-1));
}

void TestSpektrane::viewSwitchesFromCommands()
{
    QSignalSpy painted(m_plot->Xafs, &DispA::drawImage1);
    // The setters move the check boxes and repaint the canvas. QTRY_VERIFY lets the repaint arrive
    // from the event loop.
    m_plot->setNormalize(false);
    m_plot->setEnergyCorrection(false);
    QVERIFY(!m_plot->Normalized->isChecked());
    QVERIFY(!m_plot->ECorrect->isChecked());
    QTRY_VERIFY(painted.count() > 0);
    m_plot->setNormalize(true);
    m_plot->setEnergyCorrection(true);
    QVERIFY(m_plot->Normalized->isChecked());
    QVERIFY(m_plot->ECorrect->isChecked());
}

void TestSpektrane::switchRepaintsAtOnce_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("rawFirst");     // the raw view is on before the switch
    QTest::addColumn<bool>("rangeChanges"); // the switch changes the plot's ranges
    // E. Correct alone leaves the ranges unchanged, while the other switches change them. FFT
    // starts with the raw view on, because the Fourier view is taken from the raw data.
    QTest::newRow("Normalized off") << "Normalized" << false << true;
    QTest::newRow("E. Correct off") << "ECorrect" << false << false;
    QTest::newRow("Raw on") << "ShowRaw" << false << true;
    QTest::newRow("FFT on") << "ShowFFT" << true << true;
}

void TestSpektrane::switchRepaintsAtOnce()
{
    // A switch clicked over a shown spectrum repaints the plot in the view it
    // asks for, with no mouse move over the plot and no new spectrum.
    QFETCH(QString, box);
    QFETCH(bool, rawFirst);
    QFETCH(bool, rangeChanges);
    m_plot->setTargetSpectrum(edgeSpectrum(3, 2));
    // The raw data are 40 points, so the raw and Fourier views have something to show.
    m_plot->setRawSpectrum(sampled(1, 40, 1, [](double e) { return 100 + 10 * std::sin(e); }));
    m_plot->ShowRaw->setChecked(rawFirst);
    QSignalSpy painted(m_plot->Xafs, &DispA::drawImage1);
    QTRY_VERIFY(painted.count() > 0);
    // Draining events after the first paint makes the ranges taken as before come from a finished
    // paint.
    QCoreApplication::processEvents();
    const auto ranges = [this] {
        const ChCoord& c = m_plot->plotCoord();
        return QList<double>{c.realX0(), c.realX1(), c.realY0(), c.realY1()};
    };
    const QList<double> before = ranges();
    painted.clear();

    QCheckBox* sw = m_plot->findChild<QCheckBox*>(box);
    QVERIFY(sw);
    const bool was = sw->isChecked();
    QTest::mouseClick(sw, Qt::LeftButton);
    QCOMPARE(sw->isChecked(), !was);
    QTRY_VERIFY(painted.count() > 0);
    const QList<double> shown = ranges();
    // What a paint of the plot as it stands gives.
    m_plot->Xafs->grab();
    // grab paints afresh from the current state, so equal ranges show that the paint caused by the
    // click already used the new view.
    QCOMPARE(shown, ranges());
    QCOMPARE(shown != before, rangeChanges);
}

void TestSpektrane::savedNamesFromPositionAndBin_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("stem");
    // Position and bin (3, 4, 10, 10) go between stem and suffix. Without a suffix the screen name
    // keeps a trailing dot, while the data files always end in -T.dat, -std.dat or -otherN.dat.
    QTest::newRow("with suffix") << "a.dat" << "a-3-4-10x10.dat" << "a-3-4-10x10";
    QTest::newRow("without suffix") << "a" << "a-3-4-10x10." << "a-3-4-10x10";
    QTest::newRow("other suffix") << "b.txt" << "b-3-4-10x10.txt" << "b-3-4-10x10";
}

void TestSpektrane::savedNamesFromPositionAndBin()
{
    QFETCH(QString, chosen);
    QFETCH(QString, base);
    QFETCH(QString, stem);
    XafsSpectrum reference = edgeSpectrum(2);
    m_plot->addSpectrum(&reference);
    m_plot->setTargetSpectrum(edgeSpectrum());
    m_plot->currentPosition(3, 4, 10, 10);
    QSignalSpy saved(m_plot, &Spektrane::savedXafsData);
    QSignalSpy screen(m_plot, &Spektrane::saveScreenAs);
    QSignalSpy unsaved(m_plot, &Spektrane::notSaved);

    // saveData writes the target, the standard and one file per added reference, numbered from 0,
    // then returns true.
    QVERIFY(m_plot->saveData(m_dir.filePath(chosen)));
    QCOMPARE(unsaved.count(), 0);
    const QString target = m_dir.filePath(stem + "-T.dat");
    for (const QString& f : {target, m_dir.filePath(stem + "-std.dat"), m_dir.filePath(stem + "-other0.dat")})
        QVERIFY2(QFile::exists(f), qPrintable(f));
    QCOMPARE(saved.count(), 1);
    // savedXafsData carries the target file's path only, and saveScreenAs carries the base name
    // with the chosen suffix.
    QCOMPARE(saved.at(0).at(0).toString(), target);
    QCOMPARE(screen.count(), 1);
    QCOMPARE(screen.at(0).at(0).toString(), m_dir.filePath(base));
}

void TestSpektrane::savedContents()
{
    XafsSpectrum reference = edgeSpectrum(2, 7);
    m_plot->addSpectrum(&reference);
    m_plot->standard = edgeSpectrum(3, 5);
    m_plot->setTargetSpectrum(edgeSpectrum(1, 4));
    m_plot->currentPosition(12, 30, 5, 5);
    QVERIFY(m_plot->saveData(m_dir.filePath("pt.dat")));

    // The target is written with its energy shift taken off, the others as they are.
    const QByteArray target = fileBytes(m_dir.filePath("pt-12-30-5x5-T.dat"));
    QCOMPARE(target, textOf(m_plot->target(), true));
    // Row 7 is the first data row after the header. Its energy, 8800 less the 4 subtracted here,
    // shows the target was written shifted.
    const QByteArray firstRow = target.split('\n').at(7);
    QCOMPARE(firstRow.split('\t').at(0).toDouble(), 8800.0 - 4);
    // Its header's edge is that of the energies written.
    const QByteArray midx = target.split('\n').at(1);
    QVERIFY(midx.startsWith("# midx    : "));
    // The header midx has limited digits, so it is compared to the shifted edge within 0.01, not
    // exactly.
    QVERIFY2(std::fabs(midx.mid(12).toDouble() - (m_plot->target().midx - 4)) < 0.01, midx.constData()); // six digits
    // The standard and the references are written as they are, with no shift taken off.
    QCOMPARE(fileBytes(m_dir.filePath("pt-12-30-5x5-std.dat")), textOf(m_plot->standard, false));
    QCOMPARE(fileBytes(m_dir.filePath("pt-12-30-5x5-other0.dat")), textOf(reference, false));
}

void TestSpektrane::failedSaveIsNotReported()
{
    m_plot->setTargetSpectrum(edgeSpectrum());
    QSignalSpy saved(m_plot, &Spektrane::savedXafsData);
    QSignalSpy screen(m_plot, &Spektrane::saveScreenAs);
    const QString missing = m_dir.filePath("no such folder/a.dat");
    // A missing folder makes saveData return false and suppresses savedXafsData, yet saveScreenAs
    // still fires once, and the folder is not created.
    QVERIFY(!m_plot->saveData(missing));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(screen.count(), 1);
    QVERIFY(!QFile::exists(m_dir.filePath("no such folder")));
}

void TestSpektrane::failedSaveNamesItsFiles()
{
    XafsSpectrum reference = edgeSpectrum(2);
    m_plot->addSpectrum(&reference);
    m_plot->setTargetSpectrum(edgeSpectrum());
    m_plot->currentPosition(3, 4, 1, 2);
    QSignalSpy unsaved(m_plot, &Spektrane::notSaved);
    const QString missing = m_dir.filePath("no such folder/a.dat");
    QVERIFY(!m_plot->saveData(missing));
    // Every file that was not written, in one signal, with the first that
    // failed and why.
    QCOMPARE(unsaved.count(), 1);
    // The names still carry the position and bin, here 1x2, under the missing folder.
    const QString stem = m_dir.filePath("no such folder/a-3-4-1x2");
    // All three files are listed in saving order: target, standard, then references.
    QCOMPARE(unsaved.at(0).at(0).toStringList(),
             (QStringList{stem + "-T.dat", stem + "-std.dat", stem + "-other0.dat"}));
    // The message names only the first failed file, without its folder, followed by the system's
    // error text.
    QCOMPARE(unsaved.at(0).at(1).toString(),
             QStringLiteral("a-3-4-1x2-T.dat cannot be written: No such file or directory"));
}

void TestSpektrane::saveButtonOpensTheDialog()
{
    // dataRoot is the directory the dialog is expected to open in.
    dataRoot = m_dir.path();
    m_plot->setTargetSpectrum(edgeSpectrum());
    m_plot->currentPosition(1, 2, 3, 4);
    // The click returns with the dialog already visible, so the dialog is shown without blocking
    // the test.
    QTest::mouseClick(m_plot->Save, Qt::LeftButton);
    QFileDialog* dialog = m_plot->saveDialog();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->parent());
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(dialog->nameFilters(), (QStringList{"Data File (*.dat)", "Any Files (* *.*)"}));
    QCOMPARE(dialog->directory().absolutePath(), QDir(m_dir.path()).absolutePath());

    QSignalSpy saved(m_plot, &Spektrane::savedXafsData);
    // Emitting fileSelected runs the same save as choosing a file, and position 1, 2, 3, 4 shows
    // up in the written name.
    emit dialog->fileSelected(m_dir.filePath("chosen.dat"));
    QCOMPARE(saved.count(), 1);
    QVERIFY(QFile::exists(m_dir.filePath("chosen-1-2-3x4-T.dat")));
    // Hidden here because it has no parent and is not deleted with the widget.
    dialog->hide();
}

void TestSpektrane::toStarsSendsTheSpectrumText()
{
    const XafsSpectrum s = edgeSpectrum(1, 4);
    m_plot->setTargetSpectrum(s);
    QSignalSpy sent(m_plot, &Spektrane::sendXafsDataToStars);
    // toStars emits the target's text with the shift left in, so the first energy is 8800, unlike
    // the -T.dat file.
    m_plot->toStars();
    QCOMPARE(sent.count(), 1);
    const QByteArray data = sent.at(0).at(0).toByteArray();
    QCOMPARE(data, textOf(s, false));
    // The text opens with a type line ahead of the header rows.
    QVERIFY(data.startsWith("###Vendrakola::XafsSpectrum\n"));
    QCOMPARE(data.split('\n').at(7).split('\t').at(0).toDouble(), 8800.0);
}

QTEST_MAIN(TestSpektrane)
#include "tst_spektrane.moc"
