/*
 * Checks FFT through Qt Test. setSize fixes the transform length, forwardY takes the ordinates of
 * a Spectrum, and magnitudes() exposes size() values. setSize must come first: without it, or
 * after a size of zero or less, size() is 0 and magnitudes() is null. The data rows show how short
 * input is padded and how long input is cut.
 */
#include "spectrum/fft.h"

#include "spectrum/spectrum.h"

#include <QtTest>

using Doubles = QList<double>;

namespace {

Spectrum ordinates(const Doubles &ys)
{
    Spectrum s;
    for (qsizetype i = 0; i < ys.size(); ++i)
        s.append(i, ys[i]);
    return s;
}

// A null magnitudes pointer becomes an empty list, so near() fails on the length instead of
// reading memory.
Doubles magnitudes(FFT &fft)
{
    const double *m = fft.magnitudes();
    return m ? Doubles(m, m + fft.size()) : Doubles();
}

// Elements must agree within 1e-12 absolute, and lists of different lengths never match.
bool near(const Doubles &a, const Doubles &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-12)
            return false;
    }
    return true;
}

} // namespace

class TestFFT : public QObject
{
    Q_OBJECT

private slots:
    void magnitudes_data();
    void magnitudes();
    void nothingBeforeSetSize();
    void sameSizeKeepsResults();
    void nonPositiveSizeReleases_data();
    void nonPositiveSizeReleases();
};

void TestFFT::magnitudes_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<Doubles>("ys");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("constant") << 4 << Doubles{1, 1, 1, 1} << Doubles{4, 0, 0, 0};
    // The sums are unscaled: {1, 0, -1, 0} gives 1 - (-1) = 2 in bins 1 and 3, and 1 - 1 = 0 in
    // bins 0 and 2.
    QTest::newRow("cosine") << 4 << Doubles{1, 0, -1, 0} << Doubles{0, 2, 0, 2};
    // The missing fourth point counts as 0, so bin 1 is 1 - i - 1 = -i, with magnitude 1.
    QTest::newRow("padded with 0") << 4 << Doubles{1, 1, 1} << Doubles{3, 1, 1, 1};
    QTest::newRow("extra points ignored") << 4 << Doubles{1, 1, 1, 1, 5} << Doubles{4, 0, 0, 0};
    QTest::newRow("single point") << 1 << Doubles{-3} << Doubles{3};
}

void TestFFT::magnitudes()
{
    QFETCH(int, n);
    QFETCH(Doubles, ys);
    QFETCH(Doubles, expected);

    FFT fft;
    fft.setSize(n);
    fft.forwardY(ordinates(ys));
    const Doubles actual = ::magnitudes(fft);
    QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1").arg(actual.size())));
}

void TestFFT::nothingBeforeSetSize()
{
    FFT fft;
    fft.forwardY(ordinates({1, 2, 3}));
    QCOMPARE(fft.size(), 0);
    QCOMPARE(fft.magnitudes(), nullptr);

    // Sized but not yet transformed: zeros rather than whatever memory held.
    fft.setSize(8);
    QVERIFY(near(::magnitudes(fft), Doubles(8, 0.0)));
}

void TestFFT::sameSizeKeepsResults()
{
    FFT fft;
    fft.setSize(4);
    fft.forwardY(ordinates({1, 0, -1, 0}));
    fft.setSize(4);
    QVERIFY(near(::magnitudes(fft), {0, 2, 0, 2}));

    // A new length replans and starts afresh.
    fft.setSize(2);
    // Only the first two points are taken at size 2, so {1, 0} gives 1 and 1.
    fft.forwardY(ordinates({1, 0, -1, 0}));
    QVERIFY(near(::magnitudes(fft), {1, 1}));
}

void TestFFT::nonPositiveSizeReleases_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("0") << 0;
    QTest::newRow("negative") << -3;
}

void TestFFT::nonPositiveSizeReleases()
{
    QFETCH(int, n);
    FFT fft;
    fft.setSize(4);
    fft.setSize(n);
    QCOMPARE(fft.size(), 0);
    fft.forwardY(ordinates({1, 1, 1, 1}));
    QCOMPARE(fft.magnitudes(), nullptr);

    fft.setSize(4); // usable again afterwards
    fft.forwardY(ordinates({1, 1, 1, 1}));
    QVERIFY(near(::magnitudes(fft), {4, 0, 0, 0}));
}

QTEST_GUILESS_MAIN(TestFFT)
#include "tst_fft.moc"
