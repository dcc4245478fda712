#include "canvastesting.h"
#include "widgets/procdispa.h"
#include "render/viewwindow.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// The colour of pixel (x, y) of tinyPicture: red x, green y.
QColor colourAt(int x, int y)
{
    return QColor(40 + 60 * x, 50 + 80 * y, 100);
}

// 4 x 3 pixels, each its own colour.
QImage tinyPicture()
{
    QImage img(4, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            img.setPixelColor(x, y, colourAt(x, y));
    return img;
}

} // namespace

class TestProcDispA : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noPicturePaintsWhiteAndKeepsTheMapping();
    void unsetViewShowsTheWholePicture();
    void zeroSizeStandsForTheRestOfThePicture();
    void keepsThePixelsOfAReplacedPicture();
    void wheelZoomsAboutTheCursorWithoutBands();
    void fitImage();

private:
    void show(QSize size);
    QImage grab() { return m_view->grab().toImage(); }

    ProcDispA* m_view = nullptr;
};

void TestProcDispA::init()
{
    m_view = new ProcDispA;
}

void TestProcDispA::cleanup()
{
    delete m_view;
    m_view = nullptr;
}

void TestProcDispA::show(QSize size)
{
    m_view->resize(size);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view));
}

void TestProcDispA::noPicturePaintsWhiteAndKeepsTheMapping()
{
    show(QSize(80, 60));
    m_view->coord.setRealRange(1, 2, 3, 4);
    QCOMPARE(countColor(grab(), Qt::white), 80 * 60);
    QCOMPARE(m_view->coord.realX0(), 1.0);
    QCOMPARE(m_view->coord.realY1(), 4.0);
}

void TestProcDispA::unsetViewShowsTheWholePicture()
{
    // What the image processor does: set a picture and repaint, no view.
    const QImage picture = tinyPicture();
    m_view->setImage(&picture);
    show(QSize(400, 600)); // stretched: each pixel 100 x 200
    QCOMPARE(m_view->shownWindow(), QRectF(0, 0, 4, 3));
    const QImage img = grab();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(img.pixelColor(50 + 100 * x, 100 + 200 * y), colourAt(x, y));

    // The owner's overlays map image pixels onto the widget.
    QCOMPARE(m_view->coord.realToScreenX(2), 200.0);
    QCOMPARE(m_view->coord.realToScreenY(1), 200.0);

    // The cursor in image pixels, not the view's origin.
    QSignalSpy moved(m_view, &ProcDispA::mouseMoved);
    moveMouse(m_view, QPoint(250, 300));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toDouble(), 2.5);
    QCOMPARE(moved.at(0).at(1).toDouble(), 1.5);
}

void TestProcDispA::zeroSizeStandsForTheRestOfThePicture()
{
    const QImage picture = tinyPicture();
    m_view->setImage(&picture);
    m_view->setViewWindow(QRectF(2, 1, 0, 0));
    show(QSize(200, 200));
    QCOMPARE(m_view->shownWindow(), QRectF(2, 1, 2, 2));
    const QImage img = grab();
    QCOMPARE(img.pixelColor(50, 50), colourAt(2, 1));
    QCOMPARE(img.pixelColor(150, 150), colourAt(3, 2));

    // An origin beyond the picture leaves nothing to show.
    m_view->setViewWindow(QRectF(5, 0, 0, 0));
    QCOMPARE(countColor(grab(), Qt::white), 200 * 200);
}

void TestProcDispA::keepsThePixelsOfAReplacedPicture()
{
    auto picture = std::make_unique<QImage>(tinyPicture());
    m_view->setImage(picture.get());
    picture.reset(); // the panel makes a new picture for every drawing
    show(QSize(40, 30));
    QCOMPARE(grab().pixelColor(35, 25), colourAt(3, 2));

    m_view->setImage(nullptr);
    QCOMPARE(countColor(grab(), Qt::white), 40 * 30);
}

void TestProcDispA::wheelZoomsAboutTheCursorWithoutBands()
{
    const QImage picture = tinyPicture();
    m_view->setImage(&picture);
    show(QSize(400, 300));
    // In the left tenth: the image view would zoom only in y there.
    moveMouse(m_view, QPoint(20, 150));
    sendWheel(m_view, QPoint(20, 150), 120);
    const QRectF v = m_view->viewWindow();
    const double in = 1 / 1.1;
    QCOMPARE(v.width(), 4 * in);
    QCOMPARE(v.height(), 3 * in);
    QCOMPARE(v.x(), 0.05 * (4 - 4 * in));
    QCOMPARE(v.y(), 0.5 * (3 - 3 * in));

    m_view->wheelZoom = false;
    sendWheel(m_view, QPoint(20, 150), 120);
    QCOMPARE(m_view->viewWindow(), v);

    // Zoomed in all the way, the view stays finite and paints one colour.
    m_view->wheelZoom = true;
    moveMouse(m_view, QPoint(20, 120)); // over pixel (0, 1), away from its edges
    for (int i = 0; i < 500; ++i)
        sendWheel(m_view, QPoint(20, 120), 120);
    QCOMPARE(m_view->viewWindow().width(), ViewLimits::minSize);
    const QImage img = grab();
    QCOMPARE(countColor(img, colourAt(0, 1)), 400 * 300);
}

void TestProcDispA::fitImage()
{
    m_view->fitImage(); // no picture: nothing
    QVERIFY(m_view->viewWindow().isNull());

    const QImage picture = tinyPicture();
    m_view->setImage(&picture);
    m_view->setViewWindow(QRectF(1, 1, 1, 1));
    m_view->fitImage();
    QCOMPARE(m_view->viewWindow(), QRectF(0, 0, 4, 3));

    // Windows that cannot be shown are refused.
    m_view->setViewWindow(QRectF(0, std::nan(""), 1, 1));
    QCOMPARE(m_view->viewWindow(), QRectF(0, 0, 4, 3));
}

QTEST_MAIN(TestProcDispA)
#include "tst_procdispa.moc"
