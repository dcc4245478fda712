/*
 * Checks the edge, threshold and binary-image functions of the calibration code against Qt Test
 * data tables. The edge value of a pixel is max(|Gx|, |Gy|) over its 3 x 3 window, where Gx is the
 * right column's sum less the left column's and Gy is the bottom row's sum less the top row's.
 * edgeOperator checks it on fixed 5 x 5 planes, and edgesOfEveryStoredKind recomputes it through
 * value() on random pictures of every stored sample kind. binarize, thresholdAtSlider and
 * sliderAtThreshold turn edge values into a 0/1 plane and into slider positions from 0 to 999, and
 * back again.
 */
#include "alignfixtures.h"
#include "calibration/procimage.h"
#include "image/sampleimages.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

class TestProcImage : public QObject
{
    Q_OBJECT

private slots:
    void edgeOperator_data();
    void edgeOperator();
    void edgesOfEveryStoredKind_data();
    void edgesOfEveryStoredKind();
    void edgesIgnoreTheImageShift();
    void edgesOfAnImageWithoutPixels();
    void binarizeAtThreshold_data();
    void binarizeAtThreshold();
    void thresholdAtSlider_data();
    void thresholdAtSlider();
    void sliderAtThreshold_data();
    void sliderAtThreshold();
    void binaryRange_data();
    void binaryRange();
};

using Values = QList<double>;

void TestProcImage::edgeOperator_data()
{
    // Planes and edge images are row-major: value i sits at x = i % 5, y = i / 5.
    QTest::addColumn<Values>("plane"); // 5 x 5
    QTest::addColumn<Values>("edges");
    // min and max are the least and greatest value of the whole edge image, carried with the
    // result.
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    // A uniform image: nothing inside, the zeros outside make its border an edge.
    QTest::newRow("uniform") << Values{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}
                             << Values{2, 3, 3, 3, 2, 3, 0, 0, 0, 3, 3, 0, 0, 0, 3, 3, 0, 0, 0, 3, 2, 3, 3, 3, 2} << 0.0 << 3.0;
    // At (1, 0) the right column holds 0 + 10 + 10 = 20 and the left column only zeros, so Gx =
    // 20, while Gy = 10; at (3, 1) both columns sum to 30, so the edge is 0.
    QTest::newRow("vertical step") << Values{0, 0, 10, 10, 10, 0, 0, 10, 10, 10, 0, 0, 10, 10, 10, 0, 0, 10, 10, 10, 0, 0, 10, 10, 10}
                                   << Values{0, 20, 20, 30, 20, 0, 30, 30, 0, 30, 0, 30, 30, 0, 30, 0, 30, 30, 0, 30, 0, 20, 20, 30, 20}
                                   << 0.0 << 30.0;
    QTest::newRow("horizontal step") << Values{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}
                                     << Values{0, 0, 0, 0, 0, 20, 30, 30, 30, 20, 20, 30, 30, 30, 20, 30, 0, 0, 0, 30, 20, 30, 30, 30, 20}
                                     << 0.0 << 30.0;
    // Each of the eight neighbours sees the 4 in one outer column or row of its window, giving 4;
    // the centre sees it only in the middle of its window, giving 0.
    QTest::newRow("impulse") << Values{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}
                             << Values{0, 0, 0, 0, 0, 0, 4, 4, 4, 0, 0, 4, 0, 4, 0, 0, 4, 4, 4, 0, 0, 0, 0, 0, 0} << 0.0 << 4.0;
    // |Gx| and |Gy| both count: a falling ramp gives the same as a rising one.
    QTest::newRow("negative slope") << Values{0, 0, 0, 0, 0, 0, -1, -2, -3, 0, 0, -1, -2, -3, 0, 0, -1, -2, -3, 0, 0, 0, 0, 0, 0}
                                    << Values{1, 3, 6, 5, 3, 2, 4, 6, 5, 6, 3, 6, 6, 6, 9, 2, 4, 6, 5, 6, 1, 3, 6, 5, 3}
                                    << 1.0 << 9.0;
}

void TestProcImage::edgeOperator()
{
    QFETCH(Values, plane);
    QFETCH(Values, edges);
    QFETCH(double, min);
    QFETCH(double, max);
    // edgeImageOf works on a bare row-major buffer given with its width and height, without a
    // TiffData around it.
    const ProcImage e = edgeImageOf(plane.constData(), 5, 5);
    QCOMPARE(e.width, 5);
    QCOMPARE(e.height, 5);
    QCOMPARE(Values(e.data.begin(), e.data.end()), edges);
    QCOMPARE(e.min, min);
    QCOMPARE(e.max, max);
}

void TestProcImage::edgesOfEveryStoredKind_data()
{
    addSampleKindRows();
}

// Every stored sample type gives the nine-point operator's values, here
// evaluated literally through value() on a random picture whose sizes keep
// the row buffers' edges in play (one-pixel-wide and one-pixel-high planes).
void TestProcImage::edgesOfEveryStoredKind()
{
    QFETCH(int, kind);
    QFETCH(int, format);
    // The fixed seed gives the same pixel values, from 0 to 199, on every run.
    std::mt19937 gen(11);
    // The 1-wide, 1-high and 1 x 1 sizes put every pixel on the border, so each window reaches
    // outside the picture on at least two sides.
    for (const QSize size : {QSize(7, 5), QSize(1, 4), QSize(6, 1), QSize(1, 1)}) {
        QList<double> values;
        for (int i = 0; i < size.width() * size.height(); ++i)
            values << double(gen() % 200);
        const auto img = makeImage(TiffData::StorageKind(kind), format, size.width(), values);
        QVERIFY(img);
        const ProcImage e = edgeImage(*img);
        QCOMPARE(e.width, size.width());
        QCOMPARE(e.height, size.height());
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // The expected value reads every neighbour through value(), including those
                // outside the picture, so it uses whatever value() gives there.
                auto v = [&](int i, int j) { return img->value(i, j); };
                const double gx = (v(x + 1, y - 1) + v(x + 1, y) + v(x + 1, y + 1)) - (v(x - 1, y - 1) + v(x - 1, y) + v(x - 1, y + 1));
                const double gy = (v(x - 1, y + 1) + v(x, y + 1) + v(x + 1, y + 1)) - (v(x - 1, y - 1) + v(x, y - 1) + v(x + 1, y - 1));
                QCOMPARE(e.at(x, y), std::max(std::fabs(gx), std::fabs(gy)));
            }
        }
    }
}

// The edge image is of the stored pixels: an image already shifted gives
// the same edges as before, so a shift measured on it is its whole shift.
void TestProcImage::edgesIgnoreTheImageShift()
{
    const auto img = hillsImage(40, 30);
    const ProcImage before = edgeImage(*img);
    // The shift is changed only after the first edge image has been taken, on the same pixels.
    img->dx = 3;
    img->dy = -2;
    const ProcImage after = edgeImage(*img);
    // The whole buffers are compared, not just their sizes.
    QVERIFY(before.data == after.data);
    QCOMPARE(after.max, before.max);
}

void TestProcImage::edgesOfAnImageWithoutPixels()
{
    TiffData none;
    QVERIFY(edgeImage(none).isEmpty());
    // A public size that does not match the buffer is not walked.
    const auto img = makeImage(TiffData::Tiff16, 0, 4, Values(16, 1.0));
    img->width = 400;
    QVERIFY(edgeImage(*img).isEmpty());
    // A null buffer gives an empty image even when a size is given.
    QVERIFY(edgeImageOf(nullptr, 3, 3).isEmpty());
}

void TestProcImage::binarizeAtThreshold_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<QList<int>>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    // Over the plane 0, 1, 2, 3, NaN, inf.
    QTest::newRow("equal gives 0") << 2.0 << QList<int>{0, 0, 0, 1, 0, 1};
    // The NaN pixel stays 0 even below every value, since any comparison with NaN is false; the
    // infinite pixel is set for every finite threshold.
    QTest::newRow("below all") << -1.0 << QList<int>{1, 1, 1, 1, 0, 1};
    QTest::newRow("at the maximum") << 3.0 << QList<int>{0, 0, 0, 0, 0, 1};
    QTest::newRow("above all") << inf << QList<int>{0, 0, 0, 0, 0, 0};
    // With a NaN threshold no comparison holds, so nothing is set, not even the infinite pixel.
    QTest::newRow("NaN threshold") << std::nan("") << QList<int>{0, 0, 0, 0, 0, 0};
}

void TestProcImage::binarizeAtThreshold()
{
    QFETCH(double, threshold);
    QFETCH(QList<int>, expected);
    ProcImage p;
    p.width = 3;
    p.height = 2;
    // Row-major 3 x 2 plane: NaN at (1, 1), infinity at (2, 1).
    p.data = {0, 1, 2, 3, std::nan(""), std::numeric_limits<double>::infinity()};
    const BinImage b = binarize(p, threshold);
    QCOMPARE(b.width, 3);
    QCOMPARE(b.height, 2);
    QCOMPARE(QList<int>(b.data.begin(), b.data.end()), expected);
}

void TestProcImage::thresholdAtSlider_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("threshold");

    QTest::newRow("bottom is the minimum") << 0 << 2.0 << 6.0 << 2.0;
    // 0 + 100 / 1000 * (50 - 0) = 5.
    QTest::newRow("default position") << 100 << 0.0 << 50.0 << 5.0;
    QTest::newRow("middle") << 500 << 10.0 << 30.0 << 20.0;
    // Position 999 of 1000 steps lands one step below the maximum; no position reaches it.
    QTest::newRow("top is just under the maximum") << 999 << 0.0 << 1000.0 << 999.0;
    // With min equal to max, every position gives that one value.
    QTest::newRow("empty range") << 400 << 5.0 << 5.0 << 5.0;
}

void TestProcImage::thresholdAtSlider()
{
    QFETCH(int, position);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, threshold);
    QCOMPARE(::thresholdAtSlider(position, min, max), threshold);
}

void TestProcImage::sliderAtThreshold_data()
{
    QTest::addColumn<double>("threshold");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<int>("position");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("minimum") << 2.0 << 2.0 << 6.0 << 0;
    // (3 - 2) / (6 - 2) * 1000 = 250.
    QTest::newRow("quarter") << 3.0 << 2.0 << 6.0 << 250;
    // 0.0015 * 1000 = 1.5 is cut to 1, not rounded to 2.
    QTest::newRow("truncated") << 0.0015 << 0.0 << 1.0 << 1;
    QTest::newRow("just under the maximum") << 0.9995 << 0.0 << 1.0 << 999;
    // (6 - 2) / 4 * 1000 = 1000, one past the last position, so it is clamped to 999.
    QTest::newRow("maximum clamps to the top") << 6.0 << 2.0 << 6.0 << 999;
    QTest::newRow("above the maximum") << 1e9 << 2.0 << 6.0 << 999;
    QTest::newRow("below the minimum") << -7.0 << 2.0 << 6.0 << 0;
    // (1.9995 - 2) / 4 * 1000 = -0.125, clamped to 0.
    QTest::newRow("fraction below the minimum") << 1.9995 << 2.0 << 6.0 << 0;
    // A NaN threshold falls to the bottom position.
    QTest::newRow("NaN") << std::nan("") << 2.0 << 6.0 << 0;
    QTest::newRow("infinite") << inf << 2.0 << 6.0 << 999;
    QTest::newRow("minus infinite") << -inf << 2.0 << 6.0 << 0;
    // A flat edge image has no range to divide by.
    QTest::newRow("flat, at the value") << 5.0 << 5.0 << 5.0 << 999;
    QTest::newRow("flat, below") << 4.0 << 5.0 << 5.0 << 0;
    QTest::newRow("flat, above") << 6.0 << 5.0 << 5.0 << 999;
    // (3 - 6) / (2 - 6) * 1000 = 750: a reversed range still divides by its own span.
    QTest::newRow("reversed range") << 3.0 << 6.0 << 2.0 << 750;
}

void TestProcImage::sliderAtThreshold()
{
    QFETCH(double, threshold);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(int, position);
    QCOMPARE(::sliderAtThreshold(threshold, min, max), position);
}

void TestProcImage::binaryRange_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<qint64>("count");

    // '#' cells are set and '.' cells clear; count is the number of set cells.
    QTest::newRow("mixed") << QStringList{"#.", ".#"} << 0.0 << 1.0 << qint64(2);
    QTest::newRow("all clear") << QStringList{"..", ".."} << 0.0 << 0.0 << qint64(0);
    QTest::newRow("all set") << QStringList{"##", "##"} << 1.0 << 1.0 << qint64(4);
    // With no rows at all, min, max and count are all 0.
    QTest::newRow("empty") << QStringList{} << 0.0 << 0.0 << qint64(0);
}

void TestProcImage::binaryRange()
{
    QFETCH(QStringList, rows);
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(qint64, count);
    const BinImage b = binPlane(rows);
    QCOMPARE(b.min(), min);
    QCOMPARE(b.max(), max);
    QCOMPARE(b.count(), count);
}

QTEST_GUILESS_MAIN(TestProcImage)
#include "tst_procimage.moc"
