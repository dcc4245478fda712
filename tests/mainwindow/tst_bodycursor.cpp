#include "bodyfixture.h"
#include "stackfiles.h"
#include "support/imagediff.h"
#include "support/messagecapture.h"
#include "support/paintcounter.h"
#include "support/turns.h"

#include "analysis/analyzed2dres.h"
#include "core/textutil.h"
#include "panels/analyzer.h"
#include "widgets/crosssview.h"
#include "widgets/imgdispa.h"
#include "widgets/spektrane.h"
#include "widgets/valuegate.h"

#include <QPainter>
#include <QStyleOptionFrame>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <functional>
#include <optional>

namespace {

constexpr int W = 60;
constexpr int H = 40;

// The "Res" lines of a Fourier check, one per component.
QStringList fourierLines(Body &body)
{
    const MessageCapture log;
    body.execFourierA();
    QStringList lines;
    for (const QString &m : log.messages())
        if (m.startsWith(QStringLiteral("Res ")))
            lines << m;
    return lines;
}

// Shows the edge-jump map over the analysis grid, each window holding what
// `valueAt` gives for its centre column, or nothing where it gives none;
// the windows written are counted into `written` when given. False
// without a grid.
bool showMap(Body &body, AnalyzeCond &c, const std::function<std::optional<double>(int cx)> &valueAt,
             int *written = nullptr)
{
    if (!body.setupAnalyzeCond(c))
        return false;
    Analyzed2DRes *map = &body.analyzer->dMutMap;
    map->setAnalyzeCond(c);
    c.start();
    do {
        const std::optional<double> v = valueAt(c.cx);
        if (!v)
            continue;
        map->setData(c.cx, c.cy, c.xw, c.yw, *v);
        if (written)
            ++*written;
    } while (c.next());
    map->genImg();
    body.analyzer->ShowDMuT->setChecked(true);
    return true;
}

// Each window holding its column.
bool showColumnMap(Body &body, AnalyzeCond &c)
{
    return showMap(body, c, [](int cx) { return double(cx); });
}

// Analysis windows of 5 x 3 pixels over the whole image.
void useWindowsOverTheImage(Body &body)
{
    body.aHWidth_->setText(QStringLiteral("2"));
    body.aVWidth_->setText(QStringLiteral("1"));
    body.selAreaFull();
}

// The view's picture with the overlay, as the screen save paints it.
QImage paintedView(Body &body)
{
    QImage img(body.dispA->size(), QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    body.dispA->drawImage(&p);
    body.draw(&p);
    return img;
}

} // namespace

// The cursor over the image view: the spectrum, profiles and fields that
// follow it, the overlay drawn over the picture, the remembered positions and
// the statistics panel fed from the overlay.
class TestBodyCursor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void movesInOneTurnGiveOneSpectrumAtTheLatest();
    void noSpectrumWhileAnalysing();
    void profilesAndValueFollowTheCursor();
    void mapValueShowsWholeInItsField_data();
    void mapValueShowsWholeInItsField();
    void displayChoiceRedrawsAtOnce();
    void overlayDrawsBinBoxAndCrossHair();
    void positionsDrawnTwiceRestoreThePicture();
    void positionLabelSitsHalfABinBelowThePoint();
    void highlightOutlinesWindowsInTheRange();
    void highlightLeavesOutWindowsNeverRecorded();
    void statisticsWalkTheMapsOwnWindows_data();
    void statisticsWalkTheMapsOwnWindows();
    void boundedPaintsAfterAStatisticsRefresh();
    void closedStatisticsPanelCostsNothing();
    void hugeHalfSizesPaintBoxesAroundTheView_data();
    void hugeHalfSizesPaintBoxesAroundTheView();
    void rememberedPositionIsReadWhole_data();
    void rememberedPositionIsReadWhole();
    void rememberedPositions();
    void positionOffTheImagesIsRefusedWhole_data();
    void positionOffTheImagesIsRefusedWhole();
    void newCurPosKeepsWhatLiesOutside();
    void imageShiftMovesTheSpectrum();
    void screenSavedWithOverlayAtTheLastPaintSize();
    void fourierCheckIsOneState_data();
    void fourierCheckIsOneState();

private:
    std::unique_ptr<BodyInFolder> m_env;
    Body *m_body = nullptr;
};

void TestBodyCursor::init()
{
    m_env = std::make_unique<BodyInFolder>();
    m_body = m_env->makeForStacks();
    QVERIFY(m_body);
    Body &body = *m_body;
    // A bright disc on a plain I1 background; I0 flat.
    const quint64 s1 = body.i1Requests.add(0);
    const quint64 s0 = body.i0Requests.add(0);
    const int n = 6;
    for (int k = 0; k < n; ++k) {
        body.loadedI1(newRecord(W, H,
                                [k](int x, int y) {
                                    const bool disc = (x - 20) * (x - 20) + (y - 20) * (y - 20) < 100;
                                    return disc ? 300 + 20 * k : 900;
                                }),
                      k, n, k + 1 < n, s1);
        body.loadedI0(newRecord(W, H, [](int, int) { return 1000; }), k, n, k + 1 < n, s0);
    }
    QCOMPARE(body.i1Images.size(), qsizetype(n));
    body.vHWidth_->setText(QStringLiteral("2"));
    body.vVWidth_->setText(QStringLiteral("1"));
    body.resize(1200, 900);
    body.show();
    QVERIFY(QTest::qWaitForWindowExposed(&body));
    QCoreApplication::processEvents();
}

void TestBodyCursor::cleanup()
{
    m_env.reset();
}

void TestBodyCursor::movesInOneTurnGiveOneSpectrumAtTheLatest()
{
    Body &body = *m_body;
    QSignalSpy positions(&body, &Body::currentPosition);
    body.showXafsSpectrum(12.7, 3.2);
    body.showXafsSpectrum(20.9, 20.1);
    QCOMPARE(positions.count(), 0);
    QTRY_COMPARE(positions.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(positions.count(), 1);
    QCOMPARE(positions.first(), QList<QVariant>({20, 20, 2, 1}));
    QCOMPARE(body.PosX->text(), "  20");
    QCOMPARE(body.PosY->text(), "  20");
    QCOMPARE(body.EShiftOnTbl->text(), " 0.000");
    // No standard chosen: no edge difference, not the spectrum's own edge energy.
    QCOMPARE(body.EShiftFromStd->text(), QString());
    QCOMPARE(body.spektrane->energyMarker, body.i1Images.last()->energy);
    // The disc's absorption rises over the energies: a jump is found.
    QVERIFY(!body.DMut->text().isEmpty());
    QCOMPARE(body.DMut->cursorPosition(), 0);

    XafsSpectrum standard = body.spektrane->target();
    standard.midx -= 1.5;
    body.spektrane->standard = standard;
    body.showXafsSpectrum(20.9, 20.1);
    QTRY_COMPARE(body.EShiftFromStd->text(), " 1.50");
}

void TestBodyCursor::noSpectrumWhileAnalysing()
{
    Body &body = *m_body;
    body.showXafsSpectrum(5, 6);
    QTRY_COMPARE(body.PosX->text(), "   5");
    QSignalSpy positions(&body, &Body::currentPosition);
    body.analyzing = true;
    body.showXafsSpectrum(30, 30);
    // The queued cursor work runs now, while the analysis goes on.
    QCoreApplication::sendPostedEvents(&body, QEvent::MetaCall);
    body.analyzing = false;
    QCOMPARE(positions.count(), 0);
    QCOMPARE(body.PosX->text(), "   5");
}

void TestBodyCursor::profilesAndValueFollowTheCursor()
{
    Body &body = *m_body;
    body.ShowData->setChecked(true);
    body.dispA->setRealMousePos(20, 20);
    QTRY_COMPARE(body.HCross->profile().points.size(), qsizetype(W));
    QCOMPARE(body.VCross->profile().points.size(), qsizetype(H));
    QCOMPARE(body.HCross->position(), 20);
    QCOMPARE(body.VCross->position(), H - 20);
    // Less light passes the disc: its absorption stands above the background.
    const auto &row = body.HCross->profile().points;
    QVERIFY(row[20].y() > row[50].y());
    body.SelectI1Files->Selected->setCurrentIndex(0);
    body.dispA->setRealMousePos(20, 20);
    QTRY_COMPARE(body.Value->text(), "300");
    body.dispA->setRealMousePos(50, 5);
    QTRY_COMPARE(body.Value->text(), "900");
}

// The "Val:" field holds the map value at the cursor whole, as a Sum Up map
// of bright images gives it: a field that cuts it at its edge shows another
// number. Values too long for the field show in exponent form.
void TestBodyCursor::mapValueShowsWholeInItsField_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text"); // empty: any text that reads back as the value
    QTest::newRow("Sum Up map") << 697174541.25 << "697,174,541.2500";
    QTest::newRow("nine digits, negative") << -999999999.9999 << "-999,999,999.9999";
    QTest::newRow("small") << 0.5 << "0.5000";
    QTest::newRow("ten digits") << 6971745412.5 << "";
    QTest::newRow("three-digit exponent") << -1.5e308 << "";
}

void TestBodyCursor::mapValueShowsWholeInItsField()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    Body &body = *m_body;
    useWindowsOverTheImage(body);
    AnalyzeCond c;
    QVERIFY(showMap(body, c, [value](int) { return value; }));
    body.ShowResAnalysis->setChecked(true);
    body.dispA->setRealMousePos(32, 20);
    QTRY_VERIFY(body.Value->text() != QStringLiteral("0.0"));
    const QString shown = body.Value->text();
    if (!text.isEmpty())
        QCOMPARE(shown, text);
    const std::optional<double> back = decimalNumberOf(QString(shown).remove(u','));
    QVERIFY2(back, qPrintable(shown));
    QVERIFY2(std::abs(*back - value) <= std::abs(value) * 1e-9 + 5e-5, qPrintable(shown));
    // The room the field gives its text, as it lays the text out.
    QStyleOptionFrame opt;
    opt.initFrom(body.Value);
    opt.lineWidth = body.Value->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, body.Value);
    const QRect room = body.Value->style()->subElementRect(QStyle::SE_LineEditContents, &opt, body.Value);
    const int advance = body.Value->fontMetrics().horizontalAdvance(shown);
    // Less the line edit's own margin of 2 pixels on either side.
    QVERIFY2(advance <= room.width() - 4, qPrintable(QStringLiteral("%1: %2 > %3").arg(shown).arg(advance).arg(room.width() - 4)));
}

void TestBodyCursor::displayChoiceRedrawsAtOnce()
{
    // Switching the shown series redraws the profiles and the spectrum for
    // the cursor where it is, without waiting for the mouse to move.
    Body &body = *m_body;
    body.ShowData->setChecked(true);
    body.SelectI0Files->Selected->setCurrentIndex(2);
    body.dispA->setRealMousePos(30, 20);
    body.showXafsSpectrum(30, 20);
    QTRY_COMPARE(body.PosX->text(), "  30");
    QTRY_COMPARE(body.HCross->profile().points.size(), qsizetype(W));
    QCOMPARE(body.spektrane->energyMarker, body.i1Images.last()->energy);
    QSignalSpy positions(&body, &Body::currentPosition);

    QTest::mouseClick(body.ShowI0, Qt::LeftButton);
    QVERIFY(body.ShowI0->isChecked());
    // The I0 image's box sums (1000 a pixel), no longer absorption: boxes of
    // 3 x 3 pixels along the row, 5 x 3 up the column.
    QTRY_COMPARE(body.HCross->profile().points[30].y(), 9000.0);
    QCOMPARE(body.VCross->profile().points[20].y(), 15000.0);
    QCOMPARE(body.Value->text(), "1,000");
    // The spectrum again, at the same point, marking the I0 image's energy.
    QTRY_COMPARE(positions.count(), 1);
    QCOMPARE(positions.first(), QList<QVariant>({30, 20, 2, 1}));
    QCOMPARE(body.spektrane->energyMarker, body.i0Images.at(2)->energy);

    QTest::mouseClick(body.ShowData, Qt::LeftButton);
    QTRY_COMPARE(positions.count(), 2);
    QCOMPARE(body.spektrane->energyMarker, body.i1Images.last()->energy);
    QVERIFY(body.HCross->profile().points[30].y() < 1);
}

void TestBodyCursor::overlayDrawsBinBoxAndCrossHair()
{
    Body &body = *m_body;
    body.curX = 30;
    body.curY = 20;
    const QImage img = paintedView(body);
    const ChCoord &c = body.dispA->coord;
    // Bin box from x = 28 across 5 pixels; its left edge at mid height.
    const int left = int(c.realToScreenX(28));
    const int mid = int(c.realToScreenY(20.5));
    QCOMPARE(img.pixelColor(left, mid), QColor(255, 0, 0));
    // The cross-hair at y = 20, well away from the box.
    const int farX = int(c.realToScreenX(45));
    QVERIFY(farX > 0 && farX < img.width());
    const int lineY = int(c.realToScreenY(20));
    int yellow = 0;
    for (int y = lineY - 1; y <= lineY + 1; ++y)
        yellow += img.pixelColor(farX, y) == QColor(192, 192, 0) ? 1 : 0;
    QCOMPARE(yellow, 1);
}

void TestBodyCursor::positionsDrawnTwiceRestoreThePicture()
{
    Body &body = *m_body;
    body.curX = 45;
    body.curY = 30;
    const QImage plain = paintedView(body);
    body.PosSelect->addItem(QStringLiteral("[A00] 20 20"));
    const QImage once = paintedView(body);
    QVERIFY(once != plain);
    body.PosSelect->addItem(QStringLiteral("[A00] 20 20"));
    QCOMPARE(paintedView(body), plain);
}

void TestBodyCursor::positionLabelSitsHalfABinBelowThePoint()
{
    // Two labels on the same point differ only in their text: the pixels
    // where the pictures differ are the labels' ink, which lies in the label
    // box, 15 pixels high and the bin's half height below the point.
    Body &body = *m_body;
    body.vVWidth_->setText(QStringLiteral("3"));
    body.curX = 5;
    body.curY = 5;
    const int x = 30;
    const int y = 15;
    const auto withLabel = [&body](const QString &label) {
        body.PosSelect->clear();
        body.PosSelect->addItem(QStringLiteral("[%1] %2 %3").arg(label).arg(x).arg(y));
        return paintedView(body);
    };
    const QRect ink = differingPixels(withLabel(QStringLiteral("A00")), withLabel(QStringLiteral("W88")));
    const ChCoord &c = body.dispA->coord;
    // One image row must span enough screen rows to tell the places apart.
    QVERIFY(c.realToScreenDY(1) >= 4);
    const int top = int(std::floor(c.realToScreenY(y + 3)));
    QVERIFY(!ink.isEmpty());
    QVERIFY2(ink.top() >= top && ink.bottom() < top + 15,
             qPrintable(QStringLiteral("ink rows %1..%2, label box from %3").arg(ink.top()).arg(ink.bottom()).arg(top)));
}

void TestBodyCursor::highlightOutlinesWindowsInTheRange()
{
    Body &body = *m_body;
    useWindowsOverTheImage(body);
    AnalyzeCond c;
    int right = 0;
    QVERIFY(showMap(body, c, [&right](int cx) {
        right += cx < 30 ? 0 : 1;
        return cx < 30 ? 1.0 : 5.0;
    }));
    body.stats.ShowOverImage->setChecked(true);
    body.statsHighlight = true;
    body.statsRangeLo = 4;
    body.statsRangeHi = 6;
    body.curX = 0;
    body.curY = 0;
    const QList<QRectF> windows = body.highlightedWindows();
    QCOMPARE(windows.size(), qsizetype(right));
    // Each 2hw x 2vw box is one pixel smaller than the window.
    for (const QRectF &r : windows) {
        QCOMPARE(r.size(), QSizeF(4, 2));
        QVERIFY(r.x() + 2 >= 30);
    }
    const QImage img = paintedView(body);
    const ChCoord &cc = body.dispA->coord;
    const QRectF first = windows.first();
    const QColor pink(255, 200, 200);
    QCOMPARE(img.pixelColor(int(cc.realToScreenX(first.x())), int(cc.realToScreenY(first.y() + 1))), pink);
    QVERIFY(img.pixelColor(int(cc.realToScreenX(10)), int(cc.realToScreenY(first.y() + 1))) != pink);
}

// A map recorded over the left part of the area only: the windows never
// recorded hold no 0 to fall in a range that takes 0.
void TestBodyCursor::highlightLeavesOutWindowsNeverRecorded()
{
    Body &body = *m_body;
    useWindowsOverTheImage(body);
    AnalyzeCond c;
    int left = 0;
    QVERIFY(showMap(body, c, [](int cx) { return cx < 30 ? std::optional<double>(1.0) : std::nullopt; }, &left));
    QVERIFY(left > 0 && left < c.windowCount());
    body.statsRangeLo = -1;
    body.statsRangeHi = 2;
    const QList<QRectF> windows = body.highlightedWindows();
    QCOMPARE(windows.size(), qsizetype(left));
    for (const QRectF &r : windows)
        QVERIFY(r.x() + 2 < 30);
}

void TestBodyCursor::statisticsWalkTheMapsOwnWindows_data()
{
    QTest::addColumn<QString>("half");
    // Sampled on the grid in force, one window of the map counted several
    // times (smaller half sizes) or not at all (larger ones).
    QTest::newRow("smaller half sizes") << QStringLiteral("1");
    QTest::newRow("larger half sizes") << QStringLiteral("4");
    QTest::newRow("the same") << QStringLiteral("2");
}

void TestBodyCursor::statisticsWalkTheMapsOwnWindows()
{
    QFETCH(QString, half);
    Body &body = *m_body;
    useWindowsOverTheImage(body);
    AnalyzeCond c;
    QVERIFY(showMap(body, c, [](int cx) { return double(cx % 7); }));
    const int windows = int(c.windowCount());
    body.aHWidth_->setText(half);
    body.aVWidth_->setText(half);
    body.stats.show();
    QTRY_COMPARE(body.stats.map(), &body.analyzer->dMutMap);
    body.showStatistics();
    QCOMPARE(body.stats.statistics().count, windows);
    body.statsRangeLo = -1;
    body.statsRangeHi = 10;
    QCOMPARE(body.highlightedWindows().size(), qsizetype(windows));
    body.stats.hide();
}

void TestBodyCursor::boundedPaintsAfterAStatisticsRefresh()
{
    Body &body = *m_body;
    AnalyzeCond c;
    QVERIFY(showColumnMap(body, c));
    body.stats.ShowOverImage->setChecked(true);
    // The statistics are taken when the panel opens: its paints count too.
    PaintCounter view(body.dispA);
    PaintCounter histogram(body.stats.DA);
    body.stats.show();
    QCoreApplication::processEvents();
    body.ShowStatistics->click();
    QTRY_VERIFY(body.statsHighlight);
    QTRY_VERIFY(view.paints >= 1);
    // Turns of the event loop for any further paints to come, which there
    // must not be many of: a paint that sets off another shows in each turn.
    turnEventLoop();
    QCOMPARE(body.stats.statistics().count, int(c.windowCount()));
    QVERIFY2(view.paints >= 1 && view.paints <= 3, qPrintable(QString::number(view.paints)));
    QVERIFY2(histogram.paints <= 3, qPrintable(QString::number(histogram.paints)));
}

// Paints take no statistics while the panel is closed; showing it takes them
// over the area as it stands, held to the image.
void TestBodyCursor::closedStatisticsPanelCostsNothing()
{
    Body &body = *m_body;
    Analyzed2DRes *map = &body.analyzer->dMutMap;
    body.selAreaFull();
    AnalyzeCond c;
    QVERIFY(showColumnMap(body, c));
    QVERIFY(!body.stats.isVisible());
    body.dispA->setSelectedArea(-1000000, -1000000, 1000000, 1000000);
    paintedView(body);
    QCOMPARE(body.stats.map(), nullptr);
    QCOMPARE(body.stats.statistics().count, 0);

    body.stats.show();
    QTRY_COMPARE(body.stats.map(), map);
    AnalyzeCond held;
    QVERIFY(body.setupAnalyzeCond(held));
    QVERIFY(held.windowCount() <= W * H);
    QCOMPARE(body.stats.statistics().count, int(held.windowCount()));
    body.stats.hide();
}

void TestBodyCursor::hugeHalfSizesPaintBoxesAroundTheView_data()
{
    QTest::addColumn<QString>("half");
    QTest::addColumn<QString>("position");
    QTest::newRow("int max") << QStringLiteral("2147483647") << QStringLiteral("[A] 20 20");
    QTest::newRow("negative, far position") << QStringLiteral("-2000000000")
                                            << QStringLiteral("[A] -2000000000 2000000000");
}

void TestBodyCursor::hugeHalfSizesPaintBoxesAroundTheView()
{
    // Half sizes near INT_MAX once overflowed in 2 hw + 1; the boxes now lie
    // far outside the view, and only the cross-hair and picture remain.
    QFETCH(QString, half);
    QFETCH(QString, position);
    Body &body = *m_body;
    body.aHWidth_->setText(QStringLiteral("2"));
    body.aVWidth_->setText(QStringLiteral("1"));
    body.selAreaFull();
    Analyzed2DRes *map = &body.analyzer->dMutMap;
    AnalyzeCond c;
    QVERIFY(body.setupAnalyzeCond(c));
    map->setAnalyzeCond(c);
    c.start();
    do
        map->setData(c.cx, c.cy, c.xw, c.yw, 5.0);
    while (c.next());
    map->genImg();
    body.analyzer->ShowDMuT->setChecked(true);
    body.vHWidth_->setText(half);
    body.vVWidth_->setText(half);
    body.PosSelect->addItem(position);
    body.curX = 30;
    body.curY = 20;
    body.stats.ShowOverImage->setChecked(true);
    body.statsHighlight = true;
    body.statsRangeLo = 4;
    body.statsRangeHi = 6;
    QVERIFY(!body.highlightedWindows().isEmpty());
    for (const QRectF &r : body.highlightedWindows())
        QVERIFY(r.width() > 4e9 - 2 && r.contains(QPointF(W / 2.0, H / 2.0)));
    const QImage img = paintedView(body);
    const ChCoord &cc = body.dispA->coord;
    // Inside the image no box edge shows: neither the red bin box nor the pink highlight.
    for (int x = int(cc.realToScreenX(2)); x < int(cc.realToScreenX(W - 2)); ++x) {
        for (int y = int(cc.realToScreenY(2)); y < int(cc.realToScreenY(H - 2)); ++y) {
            const QColor px = img.pixelColor(x, y);
            QVERIFY2(px != QColor(255, 0, 0) && px != QColor(255, 200, 200),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void TestBodyCursor::rememberedPositionIsReadWhole_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("x"); // -1: none
    QTest::addColumn<int>("y");
    QTest::newRow("blanks between") << "[A00]   12   7" << "[A00]" << 12 << 7;
    // The label is the user's text: its blanks do not move the numbers.
    QTest::newRow("a blank in the label") << "[A B] 12 7" << "[A B]" << 12 << 7;
    QTest::newRow("numbers in the label") << "[A 1 2]  12 7 " << "[A 1 2]" << 12 << 7;
    QTest::newRow("reals truncate as typed ones") << "[A] 12.7 7" << "[A]" << 12 << 7;
    QTest::newRow("a word for x") << "[A] x 7" << "[A]" << -1 << 7;
    QTest::newRow("x missing") << "[A] 7" << "" << -1 << 7;
    QTest::newRow("beyond reach") << "[A] 1e30 7" << "[A]" << -1 << 7;
    QTest::newRow("nan") << "[A] 3 nan" << "[A]" << 3 << -1;
}

void TestBodyCursor::rememberedPositionIsReadWhole()
{
    QFETCH(QString, item);
    QFETCH(QString, label);
    QFETCH(int, x);
    QFETCH(int, y);
    const Body::RememberedPos pos = Body::rememberedPos(item);
    QCOMPARE(pos.label, label);
    QCOMPARE(pos.x.value_or(-1), x);
    QCOMPARE(pos.y.value_or(-1), y);
}

void TestBodyCursor::rememberedPositions()
{
    Body &body = *m_body;
    body.PosLbl->setText(QStringLiteral("A09"));
    body.PosX->setText(QStringLiteral("  11"));
    body.PosY->setText(QStringLiteral("   9"));
    body.savePos();
    QCOMPARE(body.PosSelect->itemText(0), "[A09]   11    9");
    QCOMPARE(body.PosLbl->text(), "A10");
    body.PosSelect->addItem(QStringLiteral("[my spot] 21 13"));
    body.PosSelect->setCurrentIndex(1);
    body.curX = 3;
    body.curY = 3;
    body.rememberPos();
    QCOMPARE(body.curX, 21);
    QCOMPARE(body.curY, 13);
    body.PosSelect->setCurrentIndex(0);
    body.rememberPos();
    QCOMPARE(body.curX, 11);
    QCOMPARE(body.curY, 9);
    body.deletePos();
    QCOMPARE(body.PosSelect->count(), 1);
}

// A position with either half off the images, or no number, is refused
// whole: the cursor takes neither half, and the refusal says so.
void TestBodyCursor::positionOffTheImagesIsRefusedWhole_data()
{
    QTest::addColumn<bool>("remembered"); // else typed into the fields
    QTest::addColumn<QString>("x");
    QTest::addColumn<QString>("y");
    QTest::addColumn<QString>("notice");
    const QString off = QStringLiteral("Position %1 not taken: not on the images (60 x 40); Position stays (3, 4)");
    QTest::newRow("remembered, x past the width") << true << "60" << "15" << off.arg("[B] 60 15");
    QTest::newRow("remembered, y past the height") << true << "15" << "40" << off.arg("[B] 15 40");
    QTest::newRow("remembered, x below 0") << true << "-1" << "15" << off.arg("[B] -1 15");
    QTest::newRow("remembered, x a word") << true << "abc" << "15" << off.arg("[B] abc 15");
    QTest::newRow("typed, x past the width") << false << "60" << "15" << off.arg("60 15");
    QTest::newRow("typed, y past the height") << false << "17.8" << "500" << off.arg("17.8 500");
}

void TestBodyCursor::positionOffTheImagesIsRefusedWhole()
{
    QFETCH(bool, remembered);
    QFETCH(QString, x);
    QFETCH(QString, y);
    QFETCH(QString, notice);
    Body &body = *m_body;
    body.curX = 3;
    body.curY = 4;
    QSignalSpy refused(body.positionGate(), &ValueGate::refused);
    if (remembered) {
        body.PosSelect->clear();
        body.PosSelect->addItem(QStringLiteral("[B] %1 %2").arg(x, y));
        body.rememberPos();
    } else {
        body.PosX->setText(x);
        body.PosY->setText(y);
        body.newCurPos();
        QCOMPARE(body.PosX->text(), "   3");
        QCOMPARE(body.PosY->text(), "   4");
    }
    QCOMPARE(body.curX, 3);
    QCOMPARE(body.curY, 4);
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), notice);
}

void TestBodyCursor::newCurPosKeepsWhatLiesOutside()
{
    Body &body = *m_body;
    body.curX = 1;
    body.curY = 1;
    body.PosX->setText(QStringLiteral("17.8"));
    body.PosY->setText(QStringLiteral("5"));
    body.newCurPos();
    QCOMPARE(body.curX, 17);
    QCOMPARE(body.curY, 5);
    // Beyond the image's reach the position is refused whole: no number is
    // held to another.
    body.PosX->setText(QStringLiteral("3"));
    body.PosY->setText(QStringLiteral("1e30"));
    body.newCurPos();
    QCOMPARE(body.curX, 17);
    QCOMPARE(body.curY, 5);
    QCOMPARE(body.PosY->text(), "   5");
    body.selAreaFull();
    QCOMPARE(body.dispA->selectedArea(), QRectF(0, 0, W - 1, H - 1));
    QVERIFY(body.dispA->isAreaSelected());
}

void TestBodyCursor::imageShiftMovesTheSpectrum()
{
    Body &body = *m_body;
    body.SelectI1Files->Selected->setCurrentIndex(2);
    body.giveProcData();
    body.imgProc.EdgeDetect->click();
    QCOMPARE(body.imgProc.measuredImage(), body.i1Images.at(2));
    // (12, 20) lies in the disc, (9, 20) outside it.
    const Spectrum before = body.rawSpectrumAt(12, 20, 0, 0);
    body.setImgShift(3, 0);
    const Spectrum after = body.rawSpectrumAt(15, 20, 0, 0);
    QCOMPARE(after.points[2].y(), before.points[2].y());
    QCOMPARE(body.rawSpectrumAt(12, 20, 0, 0).points[2].y(), 900.0);
    // The other images are not moved.
    QCOMPARE(body.rawSpectrumAt(12, 20, 0, 0).points[1].y(), before.points[1].y());
    body.clearAllShifts();
    QCOMPARE(body.rawSpectrumAt(12, 20, 0, 0).points, before.points);
}

void TestBodyCursor::screenSavedWithOverlayAtTheLastPaintSize()
{
    Body &body = *m_body;
    body.curX = 30;
    body.curY = 20;
    body.dispA->repaint();
    QCOMPARE(body.lastPaintSize, body.dispA->size());
    const QString base = m_env->dir.filePath(QStringLiteral("s.dat"));
    body.saveScreenAs(base);
    const QImage saved(m_env->dir.filePath(QStringLiteral("s.png")));
    QCOMPARE(saved.size(), body.dispA->size());
    QCOMPARE(saved.convertToFormat(QImage::Format_RGB32), paintedView(body));
}

void TestBodyCursor::fourierCheckIsOneState_data()
{
    QTest::addColumn<bool>("newLoad");
    QTest::newRow("stacks cleared") << false;
    QTest::newRow("a new load") << true;
}

void TestBodyCursor::fourierCheckIsOneState()
{
    QFETCH(bool, newLoad);
    Body &body = *m_body;
    // A window per pixel: the check lets events run many times on its way.
    body.aHWidth_->setText(QStringLiteral("0"));
    body.aVWidth_->setText(QStringLiteral("0"));
    body.selAreaFull();
    const QStringList alone = fourierLines(body);
    QCOMPARE(alone.size(), 6);

    bool happened = false;
    QTimer::singleShot(0, &body, [&] {
        body.clearI1Files();
        body.clearI0Files();
        if (newLoad) {
            const quint64 s1 = body.i1Requests.add(0);
            const quint64 s0 = body.i0Requests.add(0);
            for (int k = 0; k < 2; ++k) {
                body.loadedI1(newRecord(W, H, [k](int x, int y) { return 50 + x * y + 40 * k; }), k, 2, k < 1, s1);
                body.loadedI0(newRecord(W, H, [](int, int) { return 700; }), k, 2, k < 1, s0);
            }
            body.finishedLoadI1Files();
            body.finishedLoadI0Files();
        }
        happened = true;
    });
    QCOMPARE(fourierLines(body), alone);
    QVERIFY(happened);
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestBodyCursor)
#include "tst_bodycursor.moc"
