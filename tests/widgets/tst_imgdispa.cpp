#include "canvastesting.h"
#include "analysis/analyzed2dres.h"
#include "widgets/colorbar.h"
#include "render/colortables.h"
#include "widgets/imgdispa.h"
#include "render/viewwindow.h"
#include "image/tiffdata.h"
#include "support/paintcounter.h"

#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

namespace {

// A float record of w x h pixels whose display image (default gray window,
// range 0..256) shows each value as that gray level.
std::unique_ptr<TiffData> grayRecord(int w, int h, const std::function<double(int, int)>& value)
{
    auto r = std::make_unique<TiffData>();
    if (!r->allocate(TiffData::Float32, 2, w, h))
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r->setValue(x, y, value(x, y));
    r->minValue = 0;
    r->maxValue = 256;
    return r;
}

// 4 x 3 pixels, each its own gray: 16 (top left) to 192 (bottom right).
int tinyGray(int x, int y)
{
    return 16 * (1 + x + 4 * y);
}

std::unique_ptr<TiffData> tinyRecord()
{
    return grayRecord(4, 3, [](int x, int y) { return tinyGray(x, y); });
}

// A map over a w x h grid with value x + 10 y at each pixel, its picture made.
std::unique_ptr<Analyzed2DRes> rampMap(int w, int h)
{
    auto map = std::make_unique<Analyzed2DRes>(QStringLiteral("ramp"));
    AnalyzeCond c;
    c.width = w;
    c.height = h;
    map->setAnalyzeCond(c);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            map->setData(x, y, 0, 0, x + 10.0 * y);
    map->genImg();
    return map;
}

const QColor white(Qt::white);

QColor gray(int g)
{
    return QColor(g, g, g);
}

} // namespace

class TestImgDispA : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startsEmpty();
    void setDataFitsOnceAndKeepsTheView();
    void resetWithFill();
    void noWidgetSizeFitsOnceSized();
    void pixels_data();
    void pixels();
    void paintsTheCurrentDisplayImage();
    void dataModeShowsTheRangeOnTheRecordsBar();
    void overlayWithoutMapDrawsNothingAndMapsDownward();
    void overlayShowsTheMapAndItsRange();
    void changedMapIsShownAtOnce_data();
    void changedMapIsShownAtOnce();
    void deletedMapIsDropped();
    void selection_data();
    void selection();
    void clickKeepsTheSelection();
    void rightPressClears();
    void dragWithoutContentDoesNothing();
    void movesReportImagePoints();
    void wheel_data();
    void wheel();
    void hugeZoomStaysFinite();
    void zeroSizeWidget();
    void setSelectedAreaAndZoomIn();
    void setAreasAreHeldToTheImage_data();
    void setAreasAreHeldToTheImage();
    void areaWithNoPixelOnTheImageIsRefused_data();
    void areaWithNoPixelOnTheImageIsRefused();
    void dragAcrossAZoomedOutViewIsHeld();
    void dragBesideTheImageIsNoSelection();
    void recallPutsBackTheAreaBeforeTheLastSelection_data();
    void recallPutsBackTheAreaBeforeTheLastSelection();
    void areaSetBeforeTheImageIsHeldWhenRead();
    void realMousePosIsExact();
    void coordFollowsTheViewBeforeAPaint();
    void viewImage();

private:
    // Shows the view at the given size with a record.
    void showWith(TiffData* record, QSize size);
    QImage grab() { return m_view->grab().toImage(); }

    ImgDispA* m_view = nullptr;
    std::unique_ptr<TiffData> m_record; // 4 x 3
    std::unique_ptr<TiffData> m_square; // 100 x 100
};

void TestImgDispA::initTestCase()
{
    initColorTables();
}

void TestImgDispA::init()
{
    m_view = new ImgDispA;
    m_record = tinyRecord();
    m_square = grayRecord(100, 100, [](int x, int y) { return x + y; });
    QVERIFY(m_record && m_square);
}

void TestImgDispA::cleanup()
{
    delete m_view;
    m_view = nullptr;
    m_record.reset();
    m_square.reset();
}

void TestImgDispA::showWith(TiffData* record, QSize size)
{
    m_view->resize(size);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    m_view->setData(record);
}

void TestImgDispA::startsEmpty()
{
    QVERIFY(!m_view->data());
    QVERIFY(!m_view->overlayMap());
    QVERIFY(!m_view->showsOverlay());
    QVERIFY(m_view->viewWindow().isNull());
    QVERIFY(!m_view->isAreaSelected());
    QVERIFY(!m_view->isSelecting());
    QVERIFY(!m_view->resetMax());
    QVERIFY(m_view->wheelZoom);
    QVERIFY(m_view->panEnabled);
    m_view->resize(50, 40);
    const QImage img = grab();
    QCOMPARE(countColor(img, white), 50 * 40);
}

void TestImgDispA::setDataFitsOnceAndKeepsTheView()
{
    QVERIFY(!m_record->displayImage);
    showWith(m_record.get(), QSize(400, 400));
    QVERIFY(m_record->displayImage); // built for a record that had none
    QCOMPARE(m_view->viewWindow(), QRectF(0, -0.5, 4, 4));

    // Stepping to another image keeps the zoom.
    m_view->setViewWindow(QRectF(1, 1, 2, 1));
    auto other = tinyRecord();
    m_view->setData(other.get());
    QCOMPARE(m_view->viewWindow(), QRectF(1, 1, 2, 1));
    QCOMPARE(m_view->shownPicture(), other->displayImage.get());

    m_view->setData(nullptr);
    QVERIFY(!m_view->shownPicture());
    QCOMPARE(countColor(grab(), white), 400 * 400);
}

void TestImgDispA::resetWithFill()
{
    auto wide = grayRecord(200, 100, [](int, int) { return 50; });
    showWith(wide.get(), QSize(400, 400));
    QCOMPARE(m_view->viewWindow(), QRectF(0, -50, 200, 200));
    m_view->setResetMax(true);
    QCOMPARE(m_view->viewWindow(), QRectF(0, -50, 200, 200)); // only at the next reset
    m_view->resetImageViewWindow();
    QCOMPARE(m_view->viewWindow(), QRectF(50, 0, 100, 100));
}

void TestImgDispA::noWidgetSizeFitsOnceSized()
{
    m_view->resize(0, 0);
    m_view->setData(m_record.get());
    QVERIFY(m_view->viewWindow().isEmpty()); // no fit into nothing
    m_view->resize(400, 300);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
    QCOMPARE(m_view->viewWindow(), QRectF(0, 0, 4, 3));
}

void TestImgDispA::pixels_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("view"); // null: as fitted
    QTest::addColumn<QPoint>("probe");
    QTest::addColumn<int>("gray"); // -1: white

    // Fitted, each image pixel a 100 x 100 square.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QTest::addRow("fitted %d,%d", x, y)
                << QSize(400, 300) << QRectF() << QPoint(50 + 100 * x, 50 + 100 * y) << tinyGray(x, y);
    // Square widget: the image's rows span y 50..350, white bands above and below.
    QTest::newRow("band above") << QSize(400, 400) << QRectF() << QPoint(200, 20) << -1;
    QTest::newRow("band below") << QSize(400, 400) << QRectF() << QPoint(200, 380) << -1;
    QTest::newRow("letterboxed first") << QSize(400, 400) << QRectF() << QPoint(50, 60) << tinyGray(0, 0);
    QTest::newRow("letterboxed last") << QSize(400, 400) << QRectF() << QPoint(350, 340) << tinyGray(3, 2);
    // Zoomed on pixels (1, 1) and (2, 1), each 200 x 300.
    QTest::newRow("zoomed left") << QSize(400, 300) << QRectF(1, 1, 2, 1) << QPoint(10, 10) << tinyGray(1, 1);
    QTest::newRow("zoomed right") << QSize(400, 300) << QRectF(1, 1, 2, 1) << QPoint(390, 290) << tinyGray(2, 1);
    QTest::newRow("zoomed, half pixels") << QSize(400, 300) << QRectF(0.5, 0.5, 2, 1) << QPoint(150, 150)
                                         << tinyGray(1, 1);
    // Zoomed out: pixels 50 x 50, the image at x 100..300, y 50..200.
    const QRectF out(-2, -1, 8, 6);
    QTest::newRow("zoomed out, beside") << QSize(400, 300) << out << QPoint(50, 100) << -1;
    QTest::newRow("zoomed out, below") << QSize(400, 300) << out << QPoint(200, 250) << -1;
    QTest::newRow("zoomed out, first") << QSize(400, 300) << out << QPoint(125, 75) << tinyGray(0, 0);
    QTest::newRow("zoomed out, last") << QSize(400, 300) << out << QPoint(275, 175) << tinyGray(3, 2);
    QTest::newRow("view beside the image") << QSize(400, 300) << QRectF(10, 10, 4, 3) << QPoint(200, 150) << -1;
}

void TestImgDispA::pixels()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, view);
    QFETCH(QPoint, probe);
    QFETCH(int, gray);

    showWith(m_record.get(), size);
    if (!view.isNull())
        m_view->setViewWindow(view);
    QCOMPARE(grab().pixelColor(probe), gray < 0 ? white : ::gray(gray));
}

void TestImgDispA::paintsTheCurrentDisplayImage()
{
    showWith(m_record.get(), QSize(400, 300));
    QCOMPARE(grab().pixelColor(50, 50), gray(16));

    // Recolouring replaces the picture the view showed; the view must follow.
    m_record->makeDisplayImage(ColorWindow{GrayMode, 0.5, 1});
    const QImage img = grab();
    QCOMPARE(img.pixelColor(50, 50), gray(0));              // 16 / 256 is below the window
    QCOMPARE(img.pixelColor(350, 250), gray((192 - 128) * 2)); // (0.75 - 0.5) / 0.5 of the ramp
}

void TestImgDispA::dataModeShowsTheRangeOnTheRecordsBar()
{
    ColorBar bar;
    m_record->colorBar = &bar;
    m_record->minValue = 3;
    m_record->maxValue = 700;
    showWith(m_record.get(), QSize(40, 30));
    grab();
    QCOMPARE(bar.displayMin(), 3.0);
    QCOMPARE(bar.displayMax(), 700.0);
}

void TestImgDispA::overlayWithoutMapDrawsNothingAndMapsDownward()
{
    showWith(m_record.get(), QSize(400, 300));
    m_view->setShowOverLayer(true);
    const QImage img = grab();
    QCOMPARE(countColor(img, white), 400 * 300);

    // The owner's overlays still map image rows downward, as in data mode.
    const ChCoord& c = m_view->coord;
    QCOMPARE(c.realToScreenY(0), 0.0);
    QCOMPARE(c.realToScreenY(3), 300.0);
    QCOMPARE(c.screenToRealX(200), 2.0);

    auto empty = std::make_unique<Analyzed2DRes>(QStringLiteral("empty"));
    m_view->setOverlayMap(empty.get());
    QCOMPARE(countColor(grab(), white), 400 * 300); // a map without data shows nothing either
}

void TestImgDispA::overlayShowsTheMapAndItsRange()
{
    ColorBar bar;
    currentColorBar = &bar;
    auto map = rampMap(4, 3);
    showWith(m_record.get(), QSize(400, 300));
    m_view->setOverlayMap(map.get());
    m_view->setShowOverLayer(true);
    QCOMPARE(m_view->shownPicture(), map->img());

    QImage img = grab();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(img.pixelColor(50 + 100 * x, 50 + 100 * y), map->img()->pixelColor(x, y));
    QCOMPARE(bar.displayMin(), 0.0);
    QCOMPARE(bar.displayMax(), 23.0);

    // A fixed scale is what the bar shows; the new picture is drawn.
    map->setScale(-10, 50);
    map->setFixedScale(true);
    bar.setDisplayRange(0, 1);
    img = grab();
    QCOMPARE(bar.displayMin(), -10.0);
    QCOMPARE(bar.displayMax(), 50.0);
    QCOMPARE(img.pixelColor(350, 250), map->img()->pixelColor(3, 2));

    // Back in data mode the record's picture shows again.
    m_view->setShowOverLayer(false);
    QCOMPARE(grab().pixelColor(50, 50), gray(16));
    currentColorBar = nullptr;
}

namespace {

// What happens to a map after it is shown.
enum class MapChange { MadeAnew, CopiedOver, Cleared, OtherMapMade };

} // namespace

Q_DECLARE_METATYPE(MapChange)

void TestImgDispA::changedMapIsShownAtOnce_data()
{
    QTest::addColumn<MapChange>("change");
    QTest::addColumn<double>("lo"); // the bar's range afterwards
    QTest::addColumn<double>("hi");
    QTest::addColumn<bool>("repainted");
    // New values 100 + x + 10 y, as a sum or a run leaves them.
    QTest::newRow("made anew") << MapChange::MadeAnew << 100.0 << 123.0 << true;
    // A map of 2 x 2 captured over it.
    QTest::newRow("copied over") << MapChange::CopiedOver << 0.0 << 11.0 << true;
    // No picture: blank, and the bar keeps the range it had.
    QTest::newRow("cleared") << MapChange::Cleared << 0.0 << 23.0 << true;
    // A map not shown does not reach the bar.
    QTest::newRow("other map made") << MapChange::OtherMapMade << 0.0 << 23.0 << false;
}

void TestImgDispA::changedMapIsShownAtOnce()
{
    QFETCH(MapChange, change);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(bool, repainted);
    ColorBar bar;
    currentColorBar = &bar;
    auto map = rampMap(4, 3);
    auto other = rampMap(2, 2);
    showWith(m_record.get(), QSize(40, 30));
    m_view->setOverlayMap(map.get());
    m_view->setShowOverLayer(true);
    // Taken when the map is put on view, not at the next paint.
    QCOMPARE(bar.displayMin(), 0.0);
    QCOMPARE(bar.displayMax(), 23.0);
    const PaintCounter counter(m_view);
    QTRY_VERIFY(counter.paints > 0);
    const int paintsBefore = counter.paints;

    switch (change) {
    case MapChange::MadeAnew:
        map->setAnalyzeCond(map->cond());
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                map->setData(x, y, 0, 0, 100 + x + 10.0 * y);
        map->genImg();
        break;
    case MapChange::CopiedOver:
        map->copyFrom(other.get());
        break;
    case MapChange::Cleared:
        map->clear();
        break;
    case MapChange::OtherMapMade:
        other->genImg();
        break;
    }
    // The bar has the range before the view paints.
    QCOMPARE(counter.paints, paintsBefore);
    QCOMPARE(bar.displayMin(), lo);
    QCOMPARE(bar.displayMax(), hi);
    if (repainted) {
        // Without a mouse move or any other prompt.
        QTRY_VERIFY(counter.paints > paintsBefore);
        if (change == MapChange::Cleared)
            QCOMPARE(countColor(grab(), white), 40 * 30);
        else
            QCOMPARE(grab().pixelColor(5, 5), map->img()->pixelColor(0, 0));
    }
    currentColorBar = nullptr;
}

void TestImgDispA::deletedMapIsDropped()
{
    auto map = rampMap(4, 3);
    showWith(m_record.get(), QSize(40, 30));
    m_view->setOverlayMap(map.get());
    m_view->setShowOverLayer(true);
    map.reset();
    QVERIFY(!m_view->overlayMap());
    QCOMPARE(countColor(grab(), white), 40 * 30);
}

void TestImgDispA::selection_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("pan");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("emitted");
    QTest::addColumn<QRectF>("view");

    // A 100 x 100 image fitted into 400 x 400: four widget pixels per image pixel.
    const QRectF fitted(0, 0, 100, 100);
    QTest::newRow("drag") << 0 << true << QPoint(40, 80) << QPoint(120, 200) << QRectF(10, 20, 20, 30) << true << 1
                          << fitted;
    QTest::newRow("right to left, upward") << 0 << true << QPoint(200, 200) << QPoint(120, 80)
                                           << QRectF(30, 20, 20, 30) << true << 1 << fitted;
    QTest::newRow("ctrl: zoom into the area") << int(Qt::ControlModifier) << true << QPoint(200, 200)
                                              << QPoint(120, 80) << QRectF(30, 20, 20, 30) << true << 1
                                              << QRectF(30, 20, 20, 30);
    // A box includes both corners: a line holds a row of pixels.
    QTest::newRow("line") << 0 << true << QPoint(40, 80) << QPoint(120, 80) << QRectF(10, 20, 20, 0) << true << 1
                          << fitted;
    QTest::newRow("shift: pan") << int(Qt::ShiftModifier) << true << QPoint(200, 200) << QPoint(120, 80)
                                << QRectF() << false << 0 << QRectF(20, 30, 100, 100);
    QTest::newRow("shift without pan") << int(Qt::ShiftModifier) << false << QPoint(200, 200) << QPoint(120, 80)
                                       << QRectF() << false << 0 << fitted;
    QTest::newRow("alt: nothing") << int(Qt::AltModifier) << true << QPoint(200, 200) << QPoint(120, 80)
                                  << QRectF() << false << 0 << fitted;
}

void TestImgDispA::selection()
{
    QFETCH(int, modifiers);
    QFETCH(bool, pan);
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRectF, area);
    QFETCH(bool, selected);
    QFETCH(int, emitted);
    QFETCH(QRectF, view);

    showWith(m_square.get(), QSize(400, 400));
    m_view->panEnabled = pan;
    QSignalSpy newArea(m_view, &ImgDispA::newAreaSelected);
    QSignalSpy moved(m_view, &ImgDispA::mouseMoved);

    dragMouse(m_view, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), from, to);
    QCOMPARE(m_view->selectedArea(), area);
    QCOMPARE(m_view->isAreaSelected(), selected);
    QVERIFY(!m_view->isSelecting());
    QCOMPARE(newArea.count(), emitted);
    QCOMPARE(m_view->viewWindow(), view);
    QCOMPARE(moved.count(), 0); // moves with a button held are no cursor moves
}

void TestImgDispA::clickKeepsTheSelection()
{
    showWith(m_square.get(), QSize(400, 400));
    m_view->setSelectedArea(1, 2, 3, 4);
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 80), QPoint(120, 200));
    QSignalSpy newArea(m_view, &ImgDispA::newAreaSelected);

    // The rubber band while dragging, from the press point.
    sendMouse(m_view, QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton);
    moveMouse(m_view, QPoint(180, 240));
    QVERIFY(m_view->isSelecting());
    QCOMPARE(m_view->selectedArea(), QRectF(50, 50, -5, 10));
    QCOMPARE(m_view->previousArea(), QRectF(10, 20, 20, 30));

    // Released where it began: a click, which leaves both areas as they were.
    moveMouse(m_view, QPoint(200, 200));
    sendMouse(m_view, QEvent::MouseButtonRelease, QPoint(200, 200), Qt::LeftButton);
    QCOMPARE(m_view->selectedArea(), QRectF(10, 20, 20, 30));
    QCOMPARE(m_view->previousArea(), QRectF(1, 2, 2, 2));
    QVERIFY(m_view->isAreaSelected());
    QCOMPARE(newArea.count(), 0);
}

void TestImgDispA::rightPressClears()
{
    showWith(m_square.get(), QSize(400, 400));
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 80), QPoint(120, 200));
    QVERIFY(m_view->isAreaSelected());

    QSignalSpy right(m_view, &ImgDispA::mouseRPressed);
    sendMouse(m_view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    QCOMPARE(right.count(), 1);
    QVERIFY(!m_view->isAreaSelected());
    QCOMPARE(m_view->selectedArea(), QRectF());
    sendMouse(m_view, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::RightButton);
    QCOMPARE(right.count(), 1);
}

void TestImgDispA::dragWithoutContentDoesNothing()
{
    m_view->resize(400, 400);
    m_view->setViewWindow(QRectF(0, 0, 100, 100));
    QSignalSpy moved(m_view, &ImgDispA::mouseMoved);
    dragMouse(m_view, Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 200), QPoint(100, 100));
    QCOMPARE(m_view->viewWindow(), QRectF(0, 0, 100, 100));
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 200), QPoint(100, 100));
    QVERIFY(!m_view->isAreaSelected());
    QCOMPARE(moved.count(), 0);
}

void TestImgDispA::movesReportImagePoints()
{
    showWith(m_record.get(), QSize(400, 400)); // view (0, -0.5, 4, 4)
    QSignalSpy moved(m_view, &ImgDispA::mouseMoved);
    moveMouse(m_view, QPoint(150, 30));
    moveMouse(m_view, QPoint(0, 0));
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(0).at(0).toDouble(), 1.5);
    QCOMPARE(moved.at(0).at(1).toDouble(), -0.2);
    QCOMPARE(moved.at(1).at(1).toDouble(), -0.5);
    QCOMPARE(m_view->cursorPos(), QPointF(0, -0.5));
}

void TestImgDispA::wheel_data()
{
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<int>("delta");
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<QRectF>("view");

    const double in = 1 / 1.1;
    const double d = 100 - 100 * in;
    QTest::newRow("forward in the centre") << QPoint(250, 250) << 120 << true
                                           << QRectF(d / 2, d / 2, 100 * in, 100 * in);
    QTest::newRow("back in the centre") << QPoint(250, 250) << -120 << true << QRectF(-5, -5, 110, 110);
    QTest::newRow("left band: height only") << QPoint(30, 250) << 120 << true << QRectF(0, d / 2, 100, 100 * in);
    QTest::newRow("bottom band: width only") << QPoint(250, 480) << 120 << true
                                             << QRectF(d / 2, 0, 100 * in, 100);
    QTest::newRow("wheel zoom off") << QPoint(250, 250) << 120 << false << QRectF(0, 0, 100, 100);
}

void TestImgDispA::wheel()
{
    QFETCH(QPoint, cursor);
    QFETCH(int, delta);
    QFETCH(bool, zoom);
    QFETCH(QRectF, view);

    showWith(m_square.get(), QSize(500, 500));
    m_view->wheelZoom = zoom;
    moveMouse(m_view, cursor);
    const QPointF under = m_view->cursorPos();
    sendWheel(m_view, cursor, delta);
    const QRectF v = m_view->viewWindow();
    QVERIFY2(std::abs(v.x() - view.x()) < 1e-9 && std::abs(v.y() - view.y()) < 1e-9
                 && std::abs(v.width() - view.width()) < 1e-9 && std::abs(v.height() - view.height()) < 1e-9,
             qPrintable(QStringLiteral("view %1 %2 %3 %4").arg(v.x()).arg(v.y()).arg(v.width()).arg(v.height())));
    const QPointF now = m_view->cursorPos();
    QVERIFY(std::abs(now.x() - under.x()) < 1e-9 && std::abs(now.y() - under.y()) < 1e-9);
}

void TestImgDispA::hugeZoomStaysFinite()
{
    showWith(m_record.get(), QSize(400, 300));
    moveMouse(m_view, QPoint(123, 45));
    for (int i = 0; i < 2000; ++i)
        sendWheel(m_view, QPoint(123, 45), 120);
    QCOMPARE(m_view->viewWindow().width(), ViewLimits::minSize);
    const QImage in = grab(); // one pixel over the whole widget
    QCOMPARE(countColor(in, in.pixelColor(0, 0)), 400 * 300);

    for (int i = 0; i < 4000; ++i)
        sendWheel(m_view, QPoint(123, 45), -120);
    QCOMPARE(m_view->viewWindow().width(), ViewLimits::maxSize);
    grab();
    QVERIFY(isUsableViewWindow(m_view->viewWindow()));
}

void TestImgDispA::zeroSizeWidget()
{
    m_view->resize(0, 0);
    m_view->setViewWindow(QRectF(0, 0, 4, 3));
    QSignalSpy moved(m_view, &ImgDispA::mouseMoved);
    m_view->setScreenMousePos(0, 0);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toDouble(), 0.0);
    sendWheel(m_view, QPoint(0, 0), 120);
    QCOMPARE(m_view->viewWindow(), QRectF(0, 0, 4, 3));
    m_view->resetImageViewWindow();
    QCOMPARE(m_view->viewWindow(), QRectF(0, 0, 4, 3));

    // Painting onto an image of the canvas's size works without the widget.
    m_view->setData(m_record.get());
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    m_view->drawImage(&p);
    p.end();
    QCOMPARE(img.pixelColor(5, 5), gray(16));
    QCOMPARE(img.pixelColor(35, 25), gray(192));
}

void TestImgDispA::setSelectedAreaAndZoomIn()
{
    showWith(m_square.get(), QSize(400, 400));
    QSignalSpy newArea(m_view, &ImgDispA::newAreaSelected);

    // Reversed corners are put in order, as a drag leaves them, so that the
    // map's picture can be cut from the area ...
    m_view->setSelectedArea(10, 20, 5, 8);
    QCOMPARE(m_view->selectedArea(), QRectF(5, 8, 5, 12));
    QVERIFY(m_view->isAreaSelected());
    QCOMPARE(newArea.count(), 0);
    // ... and the view zooms into it.
    m_view->setViewWAsSelectedArea();
    QCOMPARE(m_view->viewWindow(), QRectF(5, 8, 5, 12));

    // An area without width cannot be a view.
    m_view->setSelectedArea(3, 3, 3, 9);
    m_view->setViewWAsSelectedArea();
    QCOMPARE(m_view->viewWindow(), QRectF(5, 8, 5, 12));

    // Nothing selected, nothing to zoom into.
    sendMouse(m_view, QEvent::MouseButtonPress, QPoint(10, 10), Qt::RightButton);
    m_view->setViewWAsSelectedArea();
    QCOMPARE(m_view->viewWindow(), QRectF(5, 8, 5, 12));

    // The area before the last selection began comes back on request.
    m_view->setSelectedArea(1, 2, 3, 4);
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0), QPoint(200, 200));
    m_view->recallOldSelectedArea();
    QCOMPARE(m_view->selectedArea(), QRectF(1, 2, 2, 2));
}

void TestImgDispA::setAreasAreHeldToTheImage_data()
{
    constexpr int intMax = std::numeric_limits<int>::max();
    QTest::addColumn<QList<int>>("corners"); // x1, y1, x2, y2
    QTest::addColumn<QRectF>("area");        // on the 100 x 100 image
    QTest::addColumn<bool>("cut");
    QTest::newRow("inside") << QList<int>{10, 20, 30, 50} << QRectF(10, 20, 20, 30) << false;
    QTest::newRow("the whole image") << QList<int>{0, 0, 100, 100} << QRectF(0, 0, 100, 100) << false;
    QTest::newRow("a million") << QList<int>{0, 0, 1000000, 1000000} << QRectF(0, 0, 100, 100) << true;
    QTest::newRow("the int range") << QList<int>{0, 0, intMax, intMax} << QRectF(0, 0, 100, 100) << true;
    QTest::newRow("reversed, from below 0") << QList<int>{60, 70, -5, -9} << QRectF(0, 0, 60, 70) << true;
    // Both corners are pixels of the area.
    QTest::newRow("the first column") << QList<int>{0, 0, 0, 50} << QRectF(0, 0, 0, 50) << false;
    QTest::newRow("a column") << QList<int>{10, 10, 10, 50} << QRectF(10, 10, 0, 40) << false;
    QTest::newRow("up to the first pixel") << QList<int>{-10, -10, 0, 0} << QRectF(0, 0, 0, 0) << true;
    QTest::newRow("the last pixel") << QList<int>{99, 99, 120, 120} << QRectF(99, 99, 1, 1) << true;
}

void TestImgDispA::areaWithNoPixelOnTheImageIsRefused_data()
{
    QTest::addColumn<QList<int>>("corners"); // x1, y1, x2, y2, beside the 100 x 100 image
    QTest::newRow("right") << QList<int>{140, 20, 180, 60};
    QTest::newRow("below") << QList<int>{20, 100, 60, 140};
    QTest::newRow("left") << QList<int>{-50, 20, -10, 60};
    QTest::newRow("above, reversed") << QList<int>{60, -10, 20, -50};
    QTest::newRow("left, a column short") << QList<int>{-50, 20, -1, 60};
    QTest::newRow("a line past the last column") << QList<int>{100, 0, 100, 50};
    QTest::newRow("past the far corner") << QList<int>{100, 100, 120, 120};
}

void TestImgDispA::areaWithNoPixelOnTheImageIsRefused()
{
    QFETCH(QList<int>, corners);
    showWith(m_square.get(), QSize(400, 400));
    QVERIFY(m_view->setSelectedArea(10, 20, 30, 50));
    QSignalSpy held(m_view, &ImgDispA::areaHeldToImage);
    QVERIFY(!m_view->setSelectedArea(corners[0], corners[1], corners[2], corners[3]));
    // The area in force stays; none is made from a line on the border.
    QCOMPARE(m_view->selectedArea(), QRectF(10, 20, 20, 30));
    QVERIFY(m_view->isAreaSelected());
    QCOMPARE(held.count(), 0);
}

void TestImgDispA::setAreasAreHeldToTheImage()
{
    QFETCH(QList<int>, corners);
    QFETCH(QRectF, area);
    QFETCH(bool, cut);
    showWith(m_square.get(), QSize(400, 400));
    QSignalSpy held(m_view, &ImgDispA::areaHeldToImage);
    QSignalSpy newArea(m_view, &ImgDispA::newAreaSelected);
    m_view->setSelectedArea(corners[0], corners[1], corners[2], corners[3]);
    QCOMPARE(m_view->selectedArea(), area);
    QVERIFY(m_view->isAreaSelected());
    QCOMPARE(newArea.count(), 0);
    QCOMPARE(held.count(), cut ? 1 : 0);
    if (cut) {
        const QRectF asked = QRectF(QPointF(corners[0], corners[1]), QPointF(corners[2], corners[3])).normalized();
        QCOMPARE(held.at(0).at(0).toRectF(), asked);
        QCOMPARE(held.at(0).at(1).toRectF(), area);
    }
}

void TestImgDispA::dragAcrossAZoomedOutViewIsHeld()
{
    showWith(m_square.get(), QSize(400, 400));
    // Far out: the image is a speck in the middle of the view.
    m_view->setViewWindow(QRectF(-1e6, -1e6, 2e6 + 100, 2e6 + 100));
    QSignalSpy held(m_view, &ImgDispA::areaHeldToImage);
    QSignalSpy newArea(m_view, &ImgDispA::newAreaSelected);
    sendMouse(m_view, QEvent::MouseButtonPress, QPoint(10, 20), Qt::LeftButton);
    moveMouse(m_view, QPoint(390, 380));
    // The rubber band stops at the border too.
    QCOMPARE(m_view->selectedArea(), QRectF(0, 0, 100, 100));
    sendMouse(m_view, QEvent::MouseButtonRelease, QPoint(390, 380), Qt::LeftButton);
    QCOMPARE(m_view->selectedArea(), QRectF(0, 0, 100, 100));
    QCOMPARE(newArea.count(), 1);
    QCOMPARE(held.count(), 1);
    const QRectF asked = held.at(0).at(0).toRectF();
    QVERIFY2(asked.left() < -9e5 && asked.bottom() > 9e5, qPrintable(QStringLiteral("%1 %2").arg(asked.left()).arg(asked.bottom())));

    // A drag inside the image is taken as it is, without a word.
    m_view->setViewWindow(QRectF(0, 0, 100, 100));
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(40, 80), QPoint(120, 200));
    QCOMPARE(m_view->selectedArea(), QRectF(10, 20, 20, 30));
    QCOMPARE(held.count(), 1);
}

// Held to the image, a drag beside it would be a line on its border, which
// holds pixels: the drag as made decides.
void TestImgDispA::dragBesideTheImageIsNoSelection()
{
    showWith(m_square.get(), QSize(400, 400));
    QVERIFY(m_view->setSelectedArea(10, 20, 30, 50));
    // 0.75 image pixels a widget pixel, the image from widget pixel 133.3 on.
    m_view->setViewWindow(QRectF(-100, -100, 300, 300));
    QSignalSpy newArea(m_view, &ImgDispA::newAreaSelected);
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 200), QPoint(100, 300)); // left of it
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(200, 10), QPoint(300, 100)); // above it
    QCOMPARE(newArea.count(), 0);
    QCOMPARE(m_view->selectedArea(), QRectF(10, 20, 20, 30));
    QVERIFY(m_view->isAreaSelected());
    // Up to the image's first pixels, it is taken.
    dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10), QPoint(160, 160));
    QCOMPARE(newArea.count(), 1);
    QCOMPARE(m_view->selectedArea(), QRectF(0, 0, 20, 20));
}

void TestImgDispA::recallPutsBackTheAreaBeforeTheLastSelection_data()
{
    QTest::addColumn<bool>("before"); // an area was selected before
    QTest::addColumn<bool>("byDrag"); // the last selection: a drag, else set
    QTest::newRow("set after set") << true << false;
    QTest::newRow("drag after set") << true << true;
    QTest::newRow("set, none before") << false << false;
    QTest::newRow("drag, none before") << false << true;
}

// What taking a dark area relies on: the area of analysis comes back, by
// whichever way the dark area was selected, and none comes back as none.
void TestImgDispA::recallPutsBackTheAreaBeforeTheLastSelection()
{
    QFETCH(bool, before);
    QFETCH(bool, byDrag);
    showWith(m_square.get(), QSize(400, 400));
    if (before)
        QVERIFY(m_view->setSelectedArea(40, 40, 90, 90));
    if (byDrag)
        dragMouse(m_view, Qt::LeftButton, Qt::NoModifier, QPoint(0, 0), QPoint(80, 80));
    else
        QVERIFY(m_view->setSelectedArea(0, 0, 20, 20));
    QCOMPARE(m_view->selectedArea(), QRectF(0, 0, 20, 20));
    m_view->recallOldSelectedArea();
    QCOMPARE(m_view->isAreaSelected(), before);
    if (before)
        QCOMPARE(m_view->selectedArea(), QRectF(40, 40, 50, 50));
    // Again: nothing more changes.
    m_view->recallOldSelectedArea();
    QCOMPARE(m_view->isAreaSelected(), before);
    if (before)
        QCOMPARE(m_view->selectedArea(), QRectF(40, 40, 50, 50));
}

void TestImgDispA::areaSetBeforeTheImageIsHeldWhenRead()
{
    m_view->resize(400, 400);
    QSignalSpy held(m_view, &ImgDispA::areaHeldToImage);
    // Without an image there is nothing to hold to: the area stays as given ...
    m_view->setSelectedArea(0, 0, 1000000, 1000000);
    QCOMPARE(m_view->selectedArea(), QRectF(0, 0, 1000000, 1000000));
    // ... until an image is shown.
    showWith(m_square.get(), QSize(400, 400));
    QCOMPARE(m_view->selectedArea(), QRectF(0, 0, 100, 100));
    QCOMPARE(held.count(), 0);
}

void TestImgDispA::realMousePosIsExact()
{
    auto record = grayRecord(2048, 2048, [](int x, int y) { return (x + y) % 256; });
    showWith(record.get(), QSize(600, 600));
    // A fractional view origin: 100 maps to a widget pixel that maps back to 99.99...
    m_view->setViewWindow(QRectF(4.545, 4.545, 10, 10));
    QSignalSpy moved(m_view, &ImgDispA::mouseMoved);
    QSignalSpy moved0(m_view, &DispA::mouseMoved0);

    m_view->setRealMousePos(10, 12.5);
    QCOMPARE(moved0.count(), 1);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toDouble(), 10.0);
    QCOMPARE(moved.at(0).at(1).toDouble(), 12.5);
    QCOMPARE(m_view->cursorPos(), QPointF(10, 12.5));
    QCOMPARE(m_view->mouse.pos, QPoint(327, 477)); // trunc(5.455 * 60), trunc(7.955 * 60)

    // A point far off the view still moves the cursor, off the widget.
    m_view->setRealMousePos(2000, -300);
    QCOMPARE(moved.count(), 2);
    QCOMPARE(moved.at(1).at(0).toDouble(), 2000.0);
    QVERIFY(m_view->mouse.pos.x() > 600);

    // The mouse takes over again.
    moveMouse(m_view, QPoint(60, 120));
    QCOMPARE(moved.count(), 3);
    QCOMPARE(m_view->cursorPos(), QPointF(5.545, 6.545));

    // Not a number: nothing moves.
    m_view->setRealMousePos(std::nan(""), 3);
    QCOMPARE(moved.count(), 3);
}

void TestImgDispA::coordFollowsTheViewBeforeAPaint()
{
    showWith(m_record.get(), QSize(400, 400));
    grab();
    m_view->setViewWindow(QRectF(1, 1, 2, 2));
    // No paint since: the owner's conversions already use the new view.
    const ChCoord& c = m_view->coord;
    QCOMPARE(c.screenToRealX(200), 2.0);
    QCOMPARE(c.screenToRealY(400), 3.0);
    QCOMPARE(c.realToScreenX(1), 0.0);
}

void TestImgDispA::viewImage()
{
    QVERIFY(m_view->viewImage().isNull()); // nothing shown

    auto record = grayRecord(20, 20, [](int x, int y) { return 20 + x + 10 * y; });
    showWith(record.get(), QSize(300, 300));
    m_view->setViewWindow(QRectF(-10, -10, 30, 30));
    QImage img = m_view->viewImage();
    QCOMPARE(img.size(), QSize(30, 30));
    QCOMPARE(img.pixelColor(0, 0), gray(0)); // beyond the image: blank
    QCOMPARE(img.pixelColor(10, 10), gray(20));
    QCOMPARE(img.pixelColor(29, 29), gray(20 + 19 + 190));

    m_view->setViewWindow(QRectF(2.5, 3.7, 4.2, 1.1));
    img = m_view->viewImage();
    QCOMPARE(img.size(), QSize(5, 2)); // columns 2..6, rows 3..4
    QCOMPARE(img.pixelColor(0, 0), gray(20 + 2 + 30));

    auto map = rampMap(20, 20);
    m_view->setOverlayMap(map.get());
    m_view->setShowOverLayer(true);
    QCOMPARE(m_view->viewImage(), map->img()->copy(2, 3, 5, 2));
}

QTEST_MAIN(TestImgDispA)
#include "tst_imgdispa.moc"
