/*
 * Checks the two pictures built from alignment planes: comparisonPicture, which colours each
 * reference pixel by whether it and the shifted current pixel are set, and planePicture, which
 * maps one plane through a colour table. Binary planes come from the text-row fixtures, and each
 * coloured result is read back into rows of letters, so a whole picture compares as one string
 * list.
 */
#include "alignfixtures.h"
#include "calibration/alignpicture.h"
#include "render/colortables.h"

#include <QtTest>

#include <climits>

class TestAlignPicture : public QObject
{
    Q_OBJECT

private slots:
    void comparisonColours_data();
    void comparisonColours();
    void comparisonNeedsTwoPlanesOfOneSize();
    void plainViewOfAFlatPlane();
    void plainViewOfABinaryPlane();
};

// Each picture as text: Y yellow, R red, G green, K black, B blue.
static QStringList picture(const QImage &img)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            // The key's bits are red 4, green 2 and blue 1, each counted only when that channel is
            // full; indexing names with it gives 0 K, 1 B, 2 G, 4 R and 6 Y, while the other mixes
            // read '?'.
            const int key = (qRed(c) == 255) * 4 + (qGreen(c) == 255) * 2 + (qBlue(c) == 255);
            // A channel strictly between 0 and 255 makes the pixel '?', so a shaded colour can
            // never pass for one of the five letters.
            const bool pure = (qRed(c) == 0 || qRed(c) == 255) && (qGreen(c) == 0 || qGreen(c) == 255) && (qBlue(c) == 0 || qBlue(c) == 255);
            const char *names = "KBG?R?Y?";
            row += pure ? QChar::fromLatin1(names[key]) : u'?';
        }
        rows << row;
    }
    return rows;
}

void TestAlignPicture::comparisonColours_data()
{
    QTest::addColumn<QStringList>("ref");
    QTest::addColumn<QStringList>("cur");
    QTest::addColumn<QPoint>("shift");
    QTest::addColumn<QStringList>("expected");

    const QStringList pattern{"#..#", ".##.", "#..."};
    // Output pixel (x, y) compares reference (x, y) with current (x - shift.x, y - shift.y). In
    // the (2,0) row, pixel (2,0) sees current (0,0), which is set, against an unset reference, so
    // it is G; a pixel whose current position lies off the plane is B.
    QTest::newRow("same at (0,0): yellow and black only") << pattern << pattern << QPoint(0, 0) << QStringList{"YKKY", "KYYK", "YKKK"};
    QTest::newRow("reference only red, current only green") << QStringList{"##..", "...."} << QStringList{"#.#.", "...."} << QPoint(0, 0)
                                                             << QStringList{"YRGK", "KKKK"};
    // Moved right by 2: the two leftmost columns are not reached.
    QTest::newRow("shift (2,0)") << pattern << pattern << QPoint(2, 0) << QStringList{"BBGR", "BBRG", "BBGK"};
    QTest::newRow("shift (0,-1)") << pattern << pattern << QPoint(0, -1) << QStringList{"RGGR", "GRRK", "BBBB"};
    QTest::newRow("shift (-1,1)") << pattern << pattern << QPoint(-1, 1) << QStringList{"BBBB", "KRYB", "YGKB"};
    // With x at INT_MIN every current position lies far off the plane, so the whole picture is
    // blue.
    QTest::newRow("beyond the frame") << pattern << pattern << QPoint(INT_MIN, 5) << QStringList{"BBBB", "BBBB", "BBBB"};
}

void TestAlignPicture::comparisonColours()
{
    QFETCH(QStringList, ref);
    QFETCH(QStringList, cur);
    QFETCH(QPoint, shift);
    QFETCH(QStringList, expected);
    const QImage img = comparisonPicture(binPlane(ref), binPlane(cur), shift);
    // Every row expects 24-bit RGB, the format picture() reads channel by channel.
    QCOMPARE(img.format(), QImage::Format_RGB888);
    QCOMPARE(picture(img), expected);
}

void TestAlignPicture::comparisonNeedsTwoPlanesOfOneSize()
{
    // Planes of different heights give a null image instead of a picture, and so do two empty
    // planes.
    QVERIFY(comparisonPicture(binPlane({"#."}), binPlane({"#.", ".."}), QPoint(0, 0)).isNull());
    QVERIFY(comparisonPicture(BinImage(), BinImage(), QPoint(0, 0)).isNull());
}

// One value throughout has no range to scale over: every pixel takes the
// lowest colour of the window, as a plane of zeros would.
void TestAlignPicture::plainViewOfAFlatPlane()
{
    ProcImage p;
    p.width = 3;
    p.height = 2;
    p.data.assign(6, 7.5);
    p.findMinMax();
    const ColorWindow heat{HeatMode, 0, 1};
    const QImage img = planePicture(p, heat);
    QCOMPARE(img.size(), QSize(3, 2));
    QCOMPARE(img.format(), QImage::Format_RGB888);
    const RgbTriple &lowest = heatTable.front();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(img.pixel(x, y), qRgb(lowest[0], lowest[1], lowest[2]));
    // An empty plane gives a null image.
    QVERIFY(planePicture(ProcImage(), heat).isNull());
}

void TestAlignPicture::plainViewOfABinaryPlane()
{
    // Set pixels take the last heat-table entry and unset pixels the first.
    const QImage heat = planePicture(binPlane({"#.", ".#"}), ColorWindow{HeatMode, 0, 1});
    const RgbTriple &top = heatTable.back();
    const RgbTriple &bottom = heatTable.front();
    QCOMPARE(heat.pixel(0, 0), qRgb(top[0], top[1], top[2]));
    QCOMPARE(heat.pixel(1, 0), qRgb(bottom[0], bottom[1], bottom[2]));
    QCOMPARE(heat.pixel(1, 1), qRgb(top[0], top[1], top[2]));

    // Gray mode gives an 8-bit grayscale image whose two levels are the ends of the gray table.
    const QImage gray = planePicture(binPlane({"#."}), ColorWindow{GrayMode, 0, 1});
    QCOMPARE(gray.format(), QImage::Format_Grayscale8);
    QCOMPARE(qGray(gray.pixel(0, 0)), int(grayTable.back()));
    QCOMPARE(qGray(gray.pixel(1, 0)), int(grayTable.front()));
}

// QImage needs no GUI application here, so the test runs under a core application.
QTEST_GUILESS_MAIN(TestAlignPicture)
#include "tst_alignpicture.moc"
