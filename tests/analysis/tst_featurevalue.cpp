#include "analysis/featurevalue.h"

#include <QtTest>

#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

VictLine flatLine(double level)
{
    VictLine l;
    l.mode = VictLine::Straight;
    l.a = level;
    return l;
}

// Points from `from` in steps of `step` with the given smoothed values, a
// pre-edge line at 0.1 and a post-edge line at 1.0.
XafsSpectrum smoothedSpectrum(double from, double step, const QList<double> &values)
{
    XafsSpectrum s;
    for (qsizetype i = 0; i < values.size(); ++i)
        s.append(from + double(i) * step, values[i]);
    s.smoothed = values;
    s.pre = flatLine(0.1);
    s.post = flatLine(1.0);
    return s;
}

// Every 1 eV from 8960: 0.2 up to 8975, a rise to 1.5 at 8988, a fall to 1.0 at
// 8994, a rise to 1.2 at 9000, then 1.2.
QList<double> whiteLine()
{
    QList<double> v;
    for (int e = 8960; e <= 9060; ++e) {
        double a = 0.2;
        if (e > 8975 && e <= 8988)
            a = 0.2 + 1.3 * (e - 8975) / 13.0;
        else if (e > 8988 && e <= 8994)
            a = 1.5 - 0.5 * (e - 8988) / 6.0;
        else if (e > 8994 && e <= 9000)
            a = 1.0 + 0.2 * (e - 8994) / 6.0;
        else if (e > 9000)
            a = 1.2;
        v << a;
    }
    return v;
}

} // namespace


class TestFeatureValue : public QObject
{
    Q_OBJECT

private slots:
    void features_data();
    void features();
    void linesAreReadLessTheOffset();
};

void TestFeatureValue::features_data()
{
    QTest::addColumn<XafsSpectrum>("s");
    QTest::addColumn<double>("e0");
    QTest::addColumn<double>("elimReg");
    QTest::addColumn<FeatureValue>("expected");

    const XafsSpectrum wl = smoothedSpectrum(8960, 1, whiteLine());
    QTest::newRow("peak 8 eV above the edge") << wl << 8980.0 << 1.0 << FeatureValue{1.4, 8988, 8994};
    // The valley must keep 7 eV: the rising runs from 8994 and 8995 are too close.
    QTest::newRow("valley kept 7 eV away") << wl << 8980.0 << 7.0 << FeatureValue{1.4, 8988, 8996};
    // Nothing rises twice more than 13 eV after the peak.
    QTest::newRow("no valley") << wl << 8980.0 << 13.0 << FeatureValue{1.4, 8988, 0};

    QList<double> dip = whiteLine();
    dip[16] = 0.5; // 8976 .. 8978 fall below the post-edge line first
    dip[17] = 0.4;
    dip[18] = 0.3;
    QTest::newRow("falling run below the post-edge line") << smoothedSpectrum(8960, 1, dip) << 8980.0 << 1.0
                                                          << FeatureValue{1.4, 8988, 8994};

    // Falling from the first point: indices 0 and 1 are never a peak, 2 is.
    const QList<double> falling{3.0, 2.9, 2.8, 2.7, 2.6, 2.5, 2.4, 2.3};
    QTest::newRow("peak at index 2") << smoothedSpectrum(100, 1, falling) << 105.0 << 1.0 << FeatureValue{2.7, 102, 0};

    // Points every 0.25 eV: the curve falls from 50 to 50.5, then rises. With
    // elimReg 1 the rising runs at 50.5 .. 51 are too close; 51.25 is the first.
    QList<double> close{0.2, 0.2, 0.2, 2.0, 1.9, 1.8};
    for (int i = 1; i <= 12; ++i)
        close << 1.8 + 0.01 * i;
    QTest::newRow("rising run 0.5 eV after the peak") << smoothedSpectrum(49.25, 0.25, close) << 50.0 << 1.0
                                                      << FeatureValue{1.9, 50, 51.25};

    // No peak: the valley search starts at the first point.
    QList<double> rising;
    for (int i = 0; i < 30; ++i)
        rising << 0.1 * i;
    QTest::newRow("no peak") << smoothedSpectrum(8975, 1, rising) << 8980.0 << 1.0 << FeatureValue{0, 0, 8975};
    QTest::newRow("no peak, first energies within elimReg") << smoothedSpectrum(0.5, 0.5, rising) << 5.0 << 1.0
                                                            << FeatureValue{0, 0, 1.5};

    // Ends 7 eV above the edge: the last rising pair has no third point.
    const QList<double> tail{0.2, 0.2, 1.5, 1.4, 1.3, 1.2, 1.1, 1.15};
    QTest::newRow("spectrum ends inside the window") << smoothedSpectrum(8980, 1, tail) << 8980.0 << 1.0
                                                     << FeatureValue{1.4, 8982, 0};

    QTest::newRow("no points") << XafsSpectrum() << 8980.0 << 1.0 << FeatureValue{0, 0, 0};
    XafsSpectrum raw;
    raw.points = wl.points;
    QTest::newRow("never normalised") << raw << 8980.0 << 1.0 << FeatureValue{0, 0, 0};
    // No window start: no peak, and the valley search runs to the last point.
    QTest::newRow("edge energy not a number") << wl << NaN << 1.0 << FeatureValue{0, 0, 8975};
    QTest::newRow("elimReg not a number") << wl << 8980.0 << NaN << FeatureValue{1.4, 8988, 0};
}

void TestFeatureValue::features()
{
    QFETCH(XafsSpectrum, s);
    QFETCH(double, e0);
    QFETCH(double, elimReg);
    QFETCH(FeatureValue, expected);
    const FeatureValue fv = analyzeFeatureValue(s, e0, elimReg);
    QCOMPARE(fv.height, expected.height);
    QCOMPARE(fv.peakE, expected.peakE);
    QCOMPARE(fv.valleyE, expected.valleyE);
}

void TestFeatureValue::linesAreReadLessTheOffset()
{
    // The window and the reported energies stay on the stored energies; the
    // lines are read 2 eV lower.
    XafsSpectrum s = smoothedSpectrum(8960, 1, whiteLine());
    s.useOffset = true;
    s.offset = 2;
    s.pre.slope = 0.001;
    s.pre.a = 0.1 - 0.001 * 8986;
    const FeatureValue fv = analyzeFeatureValue(s, 8980, 1);
    QCOMPARE(fv.peakE, 8988.0);
    QCOMPARE(fv.height, 1.4);
    QCOMPARE(fv.valleyE, 8994.0);
}

QTEST_GUILESS_MAIN(TestFeatureValue)
#include "tst_featurevalue.moc"
