/*
 * Checks that a CurveTable built from a Spectrum reads exactly as Spectrum::valueAt does. The
 * probes cover NaN, infinities, every node and the doubles next to it, gaps, and random points
 * beyond both ends, including for unsorted, duplicated or offset curves. It also checks valuesAt
 * with an added constant, and CurveTable::over, which pairs one spectrum's stored energies with
 * another curve's ordinates by index.
 */
#include "analysis/curvetable.h"

#include "spectrum/spectrum.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

Q_DECLARE_METATYPE(Spectrum)

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

Spectrum of(const QList<QPointF> &points)
{
    Spectrum s;
    for (const QPointF &p : points)
        s.append(p.x(), p.y());
    return s;
}

// Equal as stored: the same number, or both not a number.
bool same(double a, double b)
{
    // NaN never equals itself, so two NaNs count as the same here.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Abscissae that probe every node, both sides of it and the gaps between,
// beyond both ends and the values that are no ordinary numbers.
QList<double> probes(const Spectrum &s)
{
    QList<double> xs{NaN, Inf, -Inf, 0, -1e300, 1e300};
    for (const QPointF &p : s.points) {
        // Probes sit at each stored abscissa less xShift(), at the doubles just below and above
        // it, and inside the gaps.
        const double x = p.x() - s.xShift();
        xs << x << std::nextafter(x, -Inf) << std::nextafter(x, Inf) << x - 0.25 << x + 0.37;
    }
    // A fixed seed keeps the random probes the same on every run.
    std::mt19937 rng(5);
    if (!s.points.isEmpty()) {
        std::uniform_real_distribution<double> any(s.xMin - 10, s.xMax + 10);
        for (int i = 0; i < 500; ++i)
            xs << any(rng);
    }
    return xs;
}

} // namespace

class TestCurveTable : public QObject
{
    Q_OBJECT

private slots:
    void readsAsValueAt_data();
    void readsAsValueAt();
    void overTakesRawEnergiesAndCurveValues();
};

void TestCurveTable::readsAsValueAt_data()
{
    QTest::addColumn<Spectrum>("curve");

    QTest::newRow("no points") << Spectrum();
    QTest::newRow("one point") << of({{3, 7}});
    QTest::newRow("two points") << of({{1, 2}, {3, -4}});
    QTest::newRow("even steps") << of({{0, 0}, {1, 1}, {2, 4}, {3, 9}, {4, 16}, {5, 25}});
    QTest::newRow("equal first abscissae") << of({{1, 2}, {1, 4}, {2, 0}, {3, 5}});
    QTest::newRow("equal last abscissae") << of({{1, 2}, {2, 4}, {3, 0}, {3, 5}});
    QTest::newRow("equal inner abscissae") << of({{1, 2}, {2, 4}, {2, 8}, {2, 1}, {3, 5}, {4, 0}});
    QTest::newRow("out of order") << of({{1, 2}, {5, 4}, {3, 0}, {4, 5}, {2, 1}});
    QTest::newRow("a non-number abscissa") << of({{1, 2}, {NaN, 4}, {3, 0}, {4, 5}});
    QTest::newRow("an infinite end") << of({{1, 2}, {2, 4}, {3, 0}, {Inf, 5}});

    Spectrum uneven;
    std::mt19937 rng(3);
    double x = 8800;
    for (int i = 0; i < 400; ++i) {
        uneven.append(x, std::sin(x / 7));
        // Steps are exponential with mean 1, and every 50th step is 40 times longer, leaving gaps.
        x += std::exponential_distribution<double>(1.0)(rng) * (i % 50 == 0 ? 40 : 1);
    }
    QTest::newRow("uneven steps with gaps") << uneven;

    Spectrum step;
    // Adding 0.01 about 30000 times accumulates rounding, so the abscissae are not exact
    // hundredths and the step from 0 to 1 falls near 9000.
    for (double e = 8850; e < 9150; e += 0.01)
        step.append(e, e < 9000 ? 0 : 1);
    QTest::newRow("30000 repeated additions") << step;

    Spectrum offset = uneven;
    offset.useOffset = true;
    offset.offset = 2.5;
    QTest::newRow("energy offset") << offset;
}

void TestCurveTable::readsAsValueAt()
{
    QFETCH(Spectrum, curve);
    const CurveTable table = CurveTable::of(curve);
    auto check = [](double x, double got, double expected) {
        if (!same(got, expected))
            QFAIL(qPrintable(QStringLiteral("at %1: %2, valueAt %3")
                                 .arg(x, 0, 'g', 17)
                                 .arg(got, 0, 'g', 17)
                                 .arg(expected, 0, 'g', 17)));
    };
    const QList<double> xs = probes(curve);
    for (double x : xs)
        check(x, table.valueAt(x), curve.valueAt(x));

    // A run of lookups, each at its abscissa plus a constant.
    QList<double> values(xs.size());
    // Every lookup is at xs[i] − 0.125, checked against valueAt at that same point.
    table.valuesAt(xs.constData(), xs.size(), -0.125, values.data());
    for (qsizetype i = 0; i < xs.size(); ++i)
        check(xs[i] - 0.125, values[i], curve.valueAt(xs[i] - 0.125));
}

void TestCurveTable::overTakesRawEnergiesAndCurveValues()
{
    // Stored energies (the offset is not taken off), ordinates by index, and 0
    // past the end of a shorter curve.
    Spectrum raw = of({{10, 100}, {20, 200}, {30, 300}, {40, 400}});
    raw.useOffset = true;
    raw.offset = 5;
    const Spectrum curve = of({{0, 1}, {0, 2}, {0, 3}});
    // The table takes raw energies 10, 20, 30 and 40 with values 1, 2, 3 and 0, the last being
    // past the end of the three-point curve.
    const CurveTable t = CurveTable::over(raw, curve);
    QCOMPARE(t.size(), 4);
    QCOMPARE(t.valueAt(10), 1.0);
    // 15 lies midway between 10→1 and 20→2, giving 1.5. 35 lies between 30→3 and 40→0, also giving
    // 1.5.
    QCOMPARE(t.valueAt(15), 1.5);
    QCOMPARE(t.valueAt(30), 3.0);
    QCOMPARE(t.valueAt(35), 1.5);
    QCOMPARE(t.valueAt(40), 0.0);
    // Below the first node the line through 10→1 and 20→2 continues: at 5 it gives 0.5.
    QCOMPARE(t.valueAt(5), 0.5);
}

QTEST_GUILESS_MAIN(TestCurveTable)
#include "tst_curvetable.moc"
