/*
 * Checks QuadSurfFit through Qt Test. addPoint collects samples, and solve() fits z = c0 x² + c1
 * y² + c2 xy + c3 x + c4 y + c5. solve() returns false when the points cannot fix the surface, and
 * value() evaluates the fit. clear() empties the samples, after which nothing can be solved.
 */
#include "spectrum/quadsurffit.h"

#include <QtTest>

#include <cmath>
#include <functional>

using Surface = std::function<double(double, double)>;
// Registering the std::function type lets the surfaces travel as a test data column.
Q_DECLARE_METATYPE(Surface)

class TestQuadSurfFit : public QObject
{
    Q_OBJECT

private slots:
    void exactSurfaces_data();
    void exactSurfaces();
    void clearedFitIsSingular();
    void failedFitKeepsCoefficients_data();
    void failedFitKeepsCoefficients();
};

void TestQuadSurfFit::exactSurfaces_data()
{
    QTest::addColumn<Surface>("z");
    QTest::addColumn<int>("size"); // grid of size x size points
    QTest::addColumn<QList<double>>("expected");

    // A 3 x 3 grid gives nine points for six coefficients. The plane 1 + 2x + 3y fills only c3, c4
    // and c5.
    QTest::newRow("plane") << Surface([](double x, double y) { return 1 + 2 * x + 3 * y; }) << 3
                           << QList<double>{0, 0, 0, 2, 3, 1};
    QTest::newRow("x^2 - xy") << Surface([](double x, double y) { return x * x - x * y; }) << 3
                              << QList<double>{1, 0, -1, 0, 0, 0};
    QTest::newRow("every term, energy-shift map sized")
        << Surface([](double x, double y) { return 1e-6 * x * x + 2e-6 * y * y - 1e-6 * x * y + 1e-3 * x - 2e-3 * y + 3; })
        << 2048 << QList<double>{1e-6, 2e-6, -1e-6, 1e-3, -2e-3, 3};
}

void TestQuadSurfFit::exactSurfaces()
{
    QFETCH(Surface, z);
    QFETCH(int, size);
    QFETCH(QList<double>, expected);

    QuadSurfFit fit;
    // The 2048 grid is sampled every 31st index, 0 to 2046, which gives 67 points per axis and
    // keeps the point count small.
    const int step = size > 100 ? 31 : 1;
    for (int y = 0; y < size; y += step)
        for (int x = 0; x < size; x += step)
            fit.addPoint(x, y, z(x, y));
    QVERIFY(fit.solve());
    const double c[6] = {fit.c0, fit.c1, fit.c2, fit.c3, fit.c4, fit.c5};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(std::fabs(c[i] - expected[i]) < 1e-9, qPrintable(QStringLiteral("c%1 = %2").arg(i).arg(c[i])));
    // For the large grid, (size - 1, size / 2) is (2047, 1024), a point that was not sampled.
    QVERIFY(std::fabs(fit.value(size - 1, size / 2) - z(size - 1, size / 2)) < 1e-9);
}

void TestQuadSurfFit::clearedFitIsSingular()
{
    QuadSurfFit fit;
    fit.addPoint(1, 2, 3);
    fit.clear();
    QCOMPARE(fit.count(), 0.0);
    QVERIFY(!fit.solve());
}

void TestQuadSurfFit::failedFitKeepsCoefficients_data()
{
    QTest::addColumn<bool>("column");
    QTest::addColumn<int>("offset");
    QTest::newRow("one row") << false << 0;
    QTest::newRow("one column") << true << 0;
    // Away from the origin the pivots of a single row are not exactly zero,
    // but the surface is still undetermined across the row.
    QTest::newRow("one row at y = 5") << false << 5;
    QTest::newRow("one column at x = 300") << true << 300;
    QTest::newRow("two rows") << false << -1;
}

void TestQuadSurfFit::failedFitKeepsCoefficients()
{
    QFETCH(bool, column);
    QFETCH(int, offset);

    // A map of one row (or column) of about 1 eV shifts cannot fix a surface;
    // its coefficients must not turn into the right-hand sums.
    QuadSurfFit fit;
    for (int i = 0; i < 2048; ++i) {
        // Offset -1 alternates the cross coordinate between 0 and 1, which gives two rows.
        const int across = offset < 0 ? i % 2 : offset;
        fit.addPoint(column ? across : i, column ? i : across, 1 + 0.001 * i);
    }
    QVERIFY(!fit.solve());
    // The coefficients of the fresh fit stay 0 after the failed solve, so value() gives 0
    // anywhere.
    for (double c : {fit.c0, fit.c1, fit.c2, fit.c3, fit.c4, fit.c5})
        QCOMPARE(c, 0.0);
    QCOMPARE(fit.value(1000, 1000), 0.0);
}

QTEST_GUILESS_MAIN(TestQuadSurfFit)
#include "tst_quadsurffit.moc"
