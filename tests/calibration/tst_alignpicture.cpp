#include "alignfixtures.h"
#include "calibration/alignpicture.h"
#include "calibration/imagealignmodel.h"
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
    void modelChecksInOrder();
    void newSourceDropsItsPlanesAndKeepsTheReference();
};

// Each picture as text: Y yellow, R red, G green, K black, B blue.
static QStringList picture(const QImage &img)
{
    QStringList rows;
    for (int y = 0; y < img.height(); ++y) {
        QString row;
        for (int x = 0; x < img.width(); ++x) {
            const QRgb c = img.pixel(x, y);
            const int key = (qRed(c) == 255) * 4 + (qGreen(c) == 255) * 2 + (qBlue(c) == 255);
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
    QTest::newRow("same at (0,0): yellow and black only") << pattern << pattern << QPoint(0, 0) << QStringList{"YKKY", "KYYK", "YKKK"};
    QTest::newRow("reference only red, current only green") << QStringList{"##..", "...."} << QStringList{"#.#.", "...."} << QPoint(0, 0)
                                                             << QStringList{"YRGK", "KKKK"};
    // Moved right by 2: the two leftmost columns are not reached.
    QTest::newRow("shift (2,0)") << pattern << pattern << QPoint(2, 0) << QStringList{"BBGR", "BBRG", "BBGK"};
    QTest::newRow("shift (0,-1)") << pattern << pattern << QPoint(0, -1) << QStringList{"RGGR", "GRRK", "BBBB"};
    QTest::newRow("shift (-1,1)") << pattern << pattern << QPoint(-1, 1) << QStringList{"BBBB", "KRYB", "YGKB"};
    QTest::newRow("beyond the frame") << pattern << pattern << QPoint(INT_MIN, 5) << QStringList{"BBBB", "BBBB", "BBBB"};
}

void TestAlignPicture::comparisonColours()
{
    QFETCH(QStringList, ref);
    QFETCH(QStringList, cur);
    QFETCH(QPoint, shift);
    QFETCH(QStringList, expected);
    const QImage img = comparisonPicture(binPlane(ref), binPlane(cur), shift);
    QCOMPARE(img.format(), QImage::Format_RGB888);
    QCOMPARE(picture(img), expected);
}

void TestAlignPicture::comparisonNeedsTwoPlanesOfOneSize()
{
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
    QVERIFY(planePicture(ProcImage(), heat).isNull());
}

void TestAlignPicture::plainViewOfABinaryPlane()
{
    const QImage heat = planePicture(binPlane({"#.", ".#"}), ColorWindow{HeatMode, 0, 1});
    const RgbTriple &top = heatTable.back();
    const RgbTriple &bottom = heatTable.front();
    QCOMPARE(heat.pixel(0, 0), qRgb(top[0], top[1], top[2]));
    QCOMPARE(heat.pixel(1, 0), qRgb(bottom[0], bottom[1], bottom[2]));
    QCOMPARE(heat.pixel(1, 1), qRgb(top[0], top[1], top[2]));

    const QImage gray = planePicture(binPlane({"#."}), ColorWindow{GrayMode, 0, 1});
    QCOMPARE(gray.format(), QImage::Format_Grayscale8);
    QCOMPARE(qGray(gray.pixel(0, 0)), int(grayTable.back()));
    QCOMPARE(qGray(gray.pixel(1, 0)), int(grayTable.front()));
}

void TestAlignPicture::modelChecksInOrder()
{
    ImageAlignModel model;
    QCOMPARE(model.check(), AlignCheck::NoBinImage);
    QCOMPARE(alignCheckMessage(model.check()), QStringLiteral("no bin image"));
    QVERIFY(!model.binarize(1));
    QVERIFY(!model.setReference());
    QVERIFY(!model.detectEdges());

    const auto small = hillsImage(20, 16);
    model.setSource(small.get());
    QVERIFY(model.detectEdges());
    QVERIFY(model.binarize(10));
    QCOMPARE(model.check(), AlignCheck::NoRefImage);
    QCOMPARE(alignCheckMessage(model.check()), QStringLiteral("no ref bin image"));
    QVERIFY(model.comparisonPicture(QPoint(0, 0)).isNull());
    QCOMPARE(model.scoreAt(QPoint(0, 0)), 0.0);

    QVERIFY(model.setReference());
    QCOMPARE(model.check(), AlignCheck::Ok);
    QVERIFY(alignCheckMessage(model.check()).isEmpty());
    QCOMPARE(model.scoreAt(QPoint(0, 0)), 1.0);
    QCOMPARE(model.comparisonPicture(QPoint(0, 0)).size(), QSize(20, 16));

    // A reference of another size blocks the comparison until a new one is set.
    const auto large = hillsImage(24, 16);
    model.setSource(large.get());
    model.detectEdges();
    model.binarize(10);
    QCOMPARE(model.check(), AlignCheck::SizeMismatch);
    QCOMPARE(alignCheckMessage(model.check()), QStringLiteral("size mis-match"));
    QVERIFY(model.comparisonPicture(QPoint(0, 0)).isNull());
    const ClimbResult r = model.climb(QPoint(2, 3), 0.25);
    QVERIFY(!r.moved);
    QCOMPARE(r.shift, QPoint(2, 3));
    QVERIFY(model.setReference());
    QCOMPARE(model.check(), AlignCheck::Ok);
}

// A shift is only ever found for the image last measured: a new image (or
// none) drops the planes of the one before, so nothing measured on one image
// can be handed to another.
void TestAlignPicture::newSourceDropsItsPlanesAndKeepsTheReference()
{
    const auto a = hillsImage(20, 16);
    const auto b = hillsImage(20, 16, 1, 1);
    ImageAlignModel model;
    model.setSource(a.get());
    model.detectEdges();
    model.binarize(10);
    model.setReference();
    QCOMPARE(model.measuredImage(), a.get());

    model.setSource(b.get());
    QCOMPARE(model.source(), b.get());
    QCOMPARE(model.measuredImage(), nullptr);
    QVERIFY(!model.hasEdgeImage());
    QVERIFY(model.hasRefImage());
    model.detectEdges();
    QCOMPARE(model.measuredImage(), nullptr);
    model.binarize(10);
    QCOMPARE(model.measuredImage(), b.get());

    model.setSource(nullptr);
    QCOMPARE(model.width(), 0);
    QCOMPARE(model.height(), 0);
    QCOMPARE(model.measuredImage(), nullptr);
    QCOMPARE(model.check(), AlignCheck::NoBinImage);
    QVERIFY(model.plainPicture(true, ColorWindow{HeatMode, 0, 1}).isNull());
    QVERIFY(model.plainPicture(false, ColorWindow{HeatMode, 0, 1}).isNull());
    QVERIFY(model.hasRefImage());
}

QTEST_GUILESS_MAIN(TestAlignPicture)
#include "tst_alignpicture.moc"
