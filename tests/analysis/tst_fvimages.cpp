#include "analysis/fvimages.h"

#include <QtTest>

#include <limits>

// The feature-value pictures from known point sets.
class TestFVImages : public QObject
{
    Q_OBJECT

private slots:
    void statsCollect();
    void windowWithoutPeakOrValleyIsLeftOut_data();
    void windowWithoutPeakOrValleyIsLeftOut();
    void placement();
    void scatterShowsTheExtremes();
    void singlePointGivesTheKernel();
    void twoPointsOfEqualHeight();
    void samePixelDoublesTheDensity();
    void densityShowsTheExtremes();
    void refusedParameters_data();
    void refusedParameters();
    void nothingToDraw();
    void zeroRangeGoesToTheMiddle();
};

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

FVStats statsOf(const QList<QPair<double, double>> &points)
{
    FVStats s;
    for (const auto &[h, g] : points)
        s.add(FeatureValue{h, 100, 100 + g});
    return s;
}

int green(const QImage &img, int x, int y)
{
    return qGreen(img.pixel(x, y));
}

bool isTransparent(const QImage &img)
{
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}

} // namespace

void TestFVImages::statsCollect()
{
    FVStats s;
    QCOMPARE(s.heightMin, std::numeric_limits<double>::max());
    QCOMPARE(s.gapMax, -std::numeric_limits<double>::max());
    s.add(FeatureValue{2, 8990, 9000});
    s.add(FeatureValue{-1, 9000, 9004});
    QCOMPARE(s.heights, (QList<double>{2, -1}));
    QCOMPARE(s.gaps, (QList<double>{10, 4}));
    QCOMPARE(s.heightMin, -1.0);
    QCOMPARE(s.heightMax, 2.0);
    QCOMPARE(s.heightSum, 1.0);
    QCOMPARE(s.heightSumSq, 5.0);
    QCOMPARE(s.gapMin, 4.0);
    QCOMPARE(s.gapMax, 10.0);
    QCOMPARE(s.gapSum, 14.0);
    QCOMPARE(s.gapSumSq, 116.0);
    s.reset();
    QVERIFY(s.heights.isEmpty() && s.gaps.isEmpty());
    QCOMPARE(s.gapSum, 0.0);
}

void TestFVImages::windowWithoutPeakOrValleyIsLeftOut_data()
{
    QTest::addColumn<FeatureValue>("fv");
    // As analyzeFeatureValue reports them: 0 marks what was not found.
    QTest::newRow("no peak, a valley after the window start") << FeatureValue{0, 0, 8975};
    QTest::newRow("neither peak nor valley") << FeatureValue{0, 0, 0};
    QTest::newRow("peak without a valley") << FeatureValue{1.4, 8988, 0};
}

void TestFVImages::windowWithoutPeakOrValleyIsLeftOut()
{
    QFETCH(FeatureValue, fv);
    FVStats measured;
    measured.add(FeatureValue{1, 8990, 9000});
    measured.add(FeatureValue{3, 8990, 9004});
    FVStats s = measured;
    s.add(fv);
    QCOMPARE(s.heights, measured.heights);
    QCOMPARE(s.gaps, (QList<double>{10, 14}));
    QCOMPARE(s.gapMin, 10.0);
    QCOMPARE(s.gapMax, 14.0);
    QCOMPARE(s.heightMin, 1.0);
    QCOMPARE(s.heightMax, 3.0);
    QCOMPARE(s.gapSum, measured.gapSum);
    QCOMPARE(s.heightSumSq, measured.heightSumSq);
    // Both pictures spread the two windows over the whole picture, as before.
    QCOMPARE(fvScatterImage(s), fvScatterImage(measured));
    QCOMPARE(*fvDensityImage(s, FVKernelParams()), *fvDensityImage(measured, FVKernelParams()));
    QCOMPARE(qBlue(fvScatterImage(s).pixel(0, fvImageSize - 1)), 255);
    QCOMPARE(qBlue(fvScatterImage(s).pixel(fvImageSize - 1, 0)), 255);
}

void TestFVImages::placement()
{
    const FVStats s = statsOf({{0, 0}, {4, 8}});
    FVPlacement p = fvPlacement(s, 1, 2);
    QCOMPARE(p.u, 127.75);
    QCOMPARE(p.w, 383.25); // the largest gap is on top
    p = fvPlacement(s, 4, 0);
    QCOMPARE(p.u, 511.0); // the last pixel, not one past it
    QCOMPARE(p.w, 511.0);
    p = fvPlacement(s, NaN, 1);
    QVERIFY(std::isnan(p.u) && std::isnan(p.w));
}

void TestFVImages::scatterShowsTheExtremes()
{
    // (0, 8) lands at (0, 0), (4, 0) at the last pixel (511, 511), (2, 4) at
    // (255.5, 255.5): every point of the run is on the picture.
    const FVStats s = statsOf({{0, 8}, {4, 0}, {2, 4}});
    const QImage img = fvScatterImage(s);
    QCOMPARE(img.size(), QSize(fvImageSize, fvImageSize));
    QCOMPARE(img.pixel(0, 0), qRgba(0, 0, 255, 255));
    QCOMPARE(img.pixel(255, 255), qRgba(0, 0, 255, 255));
    QCOMPARE(img.pixel(511, 511), qRgba(0, 0, 255, 255));
    int blue = 0;
    for (int y = 0; y < fvImageSize; ++y)
        for (int x = 0; x < fvImageSize; ++x)
            blue += qAlpha(img.pixel(x, y)) != 0;
    QCOMPARE(blue, 3);
}

void TestFVImages::singlePointGivesTheKernel()
{
    // The outer points fix the ranges and land in the corners (0, 0) and
    // (511, 511); the middle one stands alone at (255, 255).
    const FVStats one = statsOf({{-2, 8}, {0, 4}, {2, 0}});
    const std::optional<QImage> img = fvDensityImage(one, FVKernelParams{});
    QVERIFY(img);
    // Around (255, 255): yellow exactly where a^2 + b^2 <= 130, shading towards
    // red, t = 12 in the patch's corners, red beyond.
    for (int a = -10; a <= 10; ++a) {
        for (int b = -10; b <= 10; ++b) {
            const int t = green(*img, 255 + b, 255 + a);
            if (a * a + b * b <= 130)
                QCOMPARE(t, 255);
            else
                QVERIFY2(t < 255, qPrintable(QStringLiteral("a %1 b %2").arg(a).arg(b)));
        }
    }
    QCOMPARE(green(*img, 245, 245), 12);
    QCOMPARE(green(*img, 265, 265), 12);
    QCOMPARE(green(*img, 255, 244), 0);
    QCOMPARE(img->pixel(100, 400), qRgba(255, 0, 0, 255));
    // The point at (0, 0) spreads its kernel from the corner.
    QCOMPARE(green(*img, 0, 0), 255);
}

void TestFVImages::twoPointsOfEqualHeight()
{
    // Equal heights: the height range is 0 and both points sit in the middle
    // column, at the top and the bottom of the gap range.
    const FVStats s = statsOf({{1, 10}, {1, 0}});
    const QImage scatter = fvScatterImage(s);
    QCOMPARE(scatter.pixel(256, 0), qRgba(0, 0, 255, 255));
    const std::optional<QImage> img = fvDensityImage(s, FVKernelParams{3, 0.5, 1});
    QVERIFY(img);
    // C = 1: only the densest pixel is full yellow; the top point's centre is.
    QCOMPARE(green(*img, 256, 0), 255);
    QCOMPARE(green(*img, 253, 0), 127); // B = 0.5 at distance HW
}

void TestFVImages::samePixelDoublesTheDensity()
{
    const FVStats s = statsOf({{0, 8}, {2, 4}, {2, 4}, {4, 0}});
    const std::optional<QImage> img = fvDensityImage(s, FVKernelParams{2, 0.25, 1});
    QVERIFY(img);
    // M = 2 at (255, 255); the lone point at (0, 0) shows half as dense.
    QCOMPARE(green(*img, 255, 255), 255);
    QCOMPARE(green(*img, 0, 0), 127);
}

void TestFVImages::densityShowsTheExtremes()
{
    // The largest height and smallest gap land on the last pixel (511, 511),
    // the kernel's centre with it; 11 pixels away on both axes lies beyond it.
    const FVStats s = statsOf({{0, 8}, {4, 0}});
    const std::optional<QImage> img = fvDensityImage(s, FVKernelParams{10, 0.001, 1});
    QVERIFY(img);
    QCOMPARE(green(*img, 511, 511), 255);
    QCOMPARE(green(*img, 0, 0), 255);
    QCOMPARE(green(*img, 500, 500), 0);
}

void TestFVImages::refusedParameters_data()
{
    QTest::addColumn<int>("hw");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("c");
    QTest::newRow("HW 0") << 0 << 0.01 << 0.002;
    QTest::newRow("HW negative") << -3 << 0.01 << 0.002;
    QTest::newRow("HW past the cap") << fvMaxKernelHalfWidth + 1 << 0.01 << 0.002;
    QTest::newRow("B 0") << 10 << 0.0 << 0.002;
    QTest::newRow("B 1") << 10 << 1.0 << 0.002;
    QTest::newRow("B negative") << 10 << -0.5 << 0.002;
    QTest::newRow("B NaN") << 10 << NaN << 0.002;
    QTest::newRow("C 0") << 10 << 0.01 << 0.0;
    QTest::newRow("C negative") << 10 << 0.01 << -1.0;
    QTest::newRow("C NaN") << 10 << 0.01 << NaN;
}

void TestFVImages::refusedParameters()
{
    QFETCH(int, hw);
    QFETCH(double, b);
    QFETCH(double, c);
    const FVKernelParams params{hw, b, c};
    QVERIFY(fvKernelRefusal(params));
    QVERIFY(!fvDensityImage(statsOf({{0, 0}, {1, 1}}), params));
    QVERIFY(!fvKernelRefusal(FVKernelParams{fvMaxKernelHalfWidth, 0.5, 1e-9}));
}

void TestFVImages::nothingToDraw()
{
    const FVStats none;
    QVERIFY(isTransparent(fvScatterImage(none)));
    const std::optional<QImage> img = fvDensityImage(none, FVKernelParams{});
    QVERIFY(img);
    QVERIFY(isTransparent(*img));
    // Points that are not numbers are left out.
    const FVStats bad = statsOf({{NaN, 1}});
    QVERIFY(isTransparent(fvScatterImage(bad)));
    QVERIFY(isTransparent(*fvDensityImage(bad, FVKernelParams{})));
}

void TestFVImages::zeroRangeGoesToTheMiddle()
{
    const FVStats s = statsOf({{3, 5}});
    const QImage scatter = fvScatterImage(s);
    QCOMPARE(scatter.pixel(256, 256), qRgba(0, 0, 255, 255));
    const std::optional<QImage> img = fvDensityImage(s, FVKernelParams{});
    QVERIFY(img);
    QCOMPARE(green(*img, 256, 256), 255);
    QCOMPARE(green(*img, 246, 246), 12);
}

QTEST_MAIN(TestFVImages)
#include "tst_fvimages.moc"
