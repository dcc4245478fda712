/*
 * Tests for DrawText, which draws text sized to a box, optionally capped at a point size, either
 * straight in a rectangle or turned by an angle. Each check paints onto a white image and measures
 * where pixels changed, so the expectations concern where ink lands and how large it is. The tests
 * also pin the calls' effects on the painter. Font and world transform are restored, a zero-sized
 * box draws nothing and raises no warning, and a background fill covers the turned box.
 */
#include "render/drawtext.h"
#include "support/imagediff.h"

#include <QPainter>
#include <QtTest>

namespace {

QImage blank(QSize size = QSize(200, 120))
{
    // RGB32 filled white gives a known background for differingPixels.
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Ink of one DrawText call on a white picture.
template <typename Draw>
QRect inkOf(Draw draw, QSize size = QSize(200, 120))
{
    QImage img = blank(size);
    {
        // The painter is scoped so it is destroyed, ending its drawing, before the image is
        // compared.
        QPainter p(&img);
        p.setPen(Qt::black);
        draw(&p);
    }
    // The area that differs from an untouched blank image is taken as the ink's extent.
    return differingPixels(img, blank(size));
}

} // namespace

class TestDrawText : public QObject
{
    Q_OBJECT

private slots:
    void keepsPainterFontAndTransform();
    void fitReturnsTrialBounds();
    void emptyTextFitsAtTenPoints();
    void capLimitsTheSize();
    void longTextStaysInsideItsRect();
    void tooSmallBoxDrawsNothing();
    void rotatedTextReadsDownwardInItsStrip();
    void rotationDirection_data();
    void rotationDirection();
    void rotatedBackground();
};

void TestDrawText::keepsPainterFontAndTransform()
{
    QImage img = blank();
    QPainter p(&img);
    QFont own;
    own.setPointSizeF(7.5);
    p.setFont(own);
    p.translate(3, 4);
    // Both calls pass a default QFont and draw under the translation. The checks below need the
    // painter's own 7.5-point font and its transform back afterwards.
    const QTransform before = p.worldTransform();

    DrawText::drawTextInRect(&p, QRectF(0, 0, 100, 30), QFont(), Qt::AlignLeft, true, "abc", 0);
    QCOMPARE(p.font(), own);
    QCOMPARE(p.worldTransform(), before);

    DrawText::drawRotatedText(&p, 37, QRectF(50, 50, 80, 20), QFont(), Qt::AlignCenter, true,
                              "abc", 12, true, Qt::yellow);
    QCOMPARE(p.font(), own);
    QCOMPARE(p.worldTransform(), before);
}

void TestDrawText::fitReturnsTrialBounds()
{
    QImage img = blank();
    QPainter p(&img);
    const QRectF fitted =
        DrawText::drawTextInRect(&p, QRectF(0, 0, 100, 30), QFont(), Qt::AlignLeft, true, "8979.5", 0);
    // With the flag true, the call returns the text's bounds measured at the 10-point trial size,
    // not at the fitted size.
    QVERIFY(fitted.width() > 0 && fitted.height() > 0);

    QFont ten;
    ten.setPointSizeF(10);
    p.setFont(ten);
    QCOMPARE(fitted.size(), p.boundingRect(QRectF(0, 0, 5000, 5000), Qt::AlignLeft, "8979.5").size());

    const QRectF plain =
        DrawText::drawTextInRect(&p, QRectF(0, 0, 100, 30), QFont(), Qt::AlignLeft, false, "8979.5", 0);
    // With the flag false, no bounds are returned.
    QVERIFY(plain.isEmpty());
}

void TestDrawText::emptyTextFitsAtTenPoints()
{
    QImage img = blank();
    QPainter p(&img);
    QRectF measured;
    // Empty text leaves the trial size at 10 when there is no cap, while a cap of 6 lowers it to
    // 6.
    QCOMPARE(DrawText::fittedPointSize(&p, QSizeF(500, 3), QFont(), Qt::AlignLeft, "", 0, measured),
             10.0);
    QVERIFY(measured.isEmpty());
    QCOMPARE(DrawText::fittedPointSize(&p, QSizeF(500, 3), QFont(), Qt::AlignLeft, "", 6, measured),
             6.0);
}

void TestDrawText::capLimitsTheSize()
{
    QFont twelve;
    twelve.setPointSizeF(12);
    const QRectF big(10, 10, 180, 100);
    const QRect capped = inkOf([&](QPainter* p) {
        DrawText::drawTextInRect(p, big, QFont(), Qt::AlignCenter, true, "Ag", 12);
    });
    const QRect direct = inkOf([&](QPainter* p) {
        p->setFont(twelve);
        p->drawText(big, Qt::AlignCenter, "Ag");
    });
    // A cap of 12, on a box large enough for bigger text, yields exactly the ink of a plain
    // 12-point drawText.
    QCOMPARE(capped, direct);

    // Without the cap the same text grows to fill the rectangle.
    const QRect uncapped = inkOf([&](QPainter* p) {
        DrawText::drawTextInRect(p, big, QFont(), Qt::AlignCenter, true, "Ag", 0);
    });
    QVERIFY(uncapped.height() > 2 * direct.height());
}

void TestDrawText::longTextStaysInsideItsRect()
{
    const QRectF small(20, 30, 60, 12);
    const QRect ink = inkOf([&](QPainter* p) {
        DrawText::drawTextInRect(p, small, QFont(), Qt::AlignCenter, true,
                                 "a rather long tick label", 12);
    });
    QVERIFY(!ink.isEmpty());
    // One pixel of slack on each side allows for antialiasing at the rectangle's edges.
    QVERIFY2(small.toAlignedRect().adjusted(-1, -1, 1, 1).contains(ink),
             qPrintable(QStringLiteral("ink %1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));

    // A rectangle given corner-first from the other side is the same rectangle.
    const QRect reversed = inkOf([&](QPainter* p) {
        // x 80 with width -60 and y 42 with height -12 normalise to 20, 30 with size 60 by 12.
        DrawText::drawTextInRect(p, QRectF(80, 42, -60, -12), QFont(), Qt::AlignCenter, true,
                                 "a rather long tick label", 12);
    });
    QCOMPARE(reversed, ink);
}

void TestDrawText::tooSmallBoxDrawsNothing()
{
    // Any Qt warning during this test fails it, so a zero-width or zero-height box must be refused
    // quietly.
    QTest::failOnWarning(QRegularExpression(".*"));
    const QRect ink = inkOf([&](QPainter* p) {
        DrawText::drawTextInRect(p, QRectF(10, 10, 0, 20), QFont(), Qt::AlignCenter, true, "12", 12);
        DrawText::drawRotatedText(p, 90, QRectF(10, 10, 40, 0), QFont(), Qt::AlignCenter, true, "12",
                                  12, true, Qt::red);
    });
    QVERIFY(ink.isEmpty());
}

void TestDrawText::rotatedTextReadsDownwardInItsStrip()
{
    const QRect ink = inkOf([&](QPainter* p) {
        // For turned text, the rectangle's x and y act as the box's centre. A 95 by 20 box about
        // 10, 50, turned by 90 degrees, stands in x 0..20 and y 2.5..97.5.
        DrawText::drawRotatedText(p, 90, QRectF(10, 50, 95, 20), QFont(), Qt::AlignCenter, true,
                                  "43210.5", 10);
    });
    QVERIFY(!ink.isEmpty());
    QVERIFY(QRect(0, 2, 20, 97).contains(ink));
    // Ink much taller than it is wide shows that the text runs down the strip.
    QVERIFY(ink.height() > 2 * ink.width());
}

void TestDrawText::rotationDirection_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<bool>("startsAtTop");
    QTest::newRow("90 reads downward") << 90.0 << true;
    QTest::newRow("270 reads upward") << 270.0 << false;
}

void TestDrawText::rotationDirection()
{
    QFETCH(double, angle);
    QFETCH(bool, startsAtTop);
    // A short text aligned to the start of a long box sits at the end it reads from.
    const QRect ink = inkOf([&](QPainter* p) {
        // Once turned, the box about 60, 60 stands in x 50..70 and y 10..110. Text aligned to its
        // start lies above y 60 at 90 degrees and below it at 270.
        DrawText::drawRotatedText(p, angle, QRectF(60, 60, 100, 20), QFont(),
                                  Qt::AlignLeft | Qt::AlignVCenter, false, "1.5", 0);
    });
    QVERIFY(!ink.isEmpty());
    QVERIFY(QRect(50, 10, 20, 100).contains(ink));
    QCOMPARE(ink.center().y() < 60, startsAtTop);
}

void TestDrawText::rotatedBackground()
{
    QImage img = blank();
    {
        QPainter p(&img);
        p.setPen(Qt::black);
        DrawText::drawRotatedText(&p, 90, QRectF(100, 60, 80, 20), QFont(), Qt::AlignCenter, true, "x",
                                  10, true, Qt::yellow);
    }
    // The box, 80 along the text and 20 across, stands upright about the centre.
    QCOMPARE(img.pixelColor(91, 22), QColor(Qt::yellow));
    QCOMPARE(img.pixelColor(108, 97), QColor(Qt::yellow));
    // Points just above the box at y 15 and just left of it at x 85 stay white.
    QCOMPARE(img.pixelColor(100, 15), QColor(Qt::white));
    QCOMPARE(img.pixelColor(85, 60), QColor(Qt::white));
}

// QTEST_MAIN provides a GUI application object, which font metrics and text drawing need.
QTEST_MAIN(TestDrawText)
#include "tst_drawtext.moc"
