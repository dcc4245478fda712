/*
 * Checks fourierCorrelations, which makes one walk over the analysis windows and returns one set
 * of sums per Fourier component. For each window it pairs the first image's box sum g with the
 * magnitude h of that component of the window's raw spectrum, and accumulates sgg, shh and sgh. A
 * plain per-component DFT walk is the reference for these sums. A grid reaching past the right
 * border must match one that stops inside it. A progress callback that returns false must end the
 * walk with an empty list.
 */
#include "calibration/fouriercheck.h"
#include "image/tiffdata.h"
#include "spectrum/fft.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"

#include <QtTest>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// Pixel values cycle through 100..122 with a phase shifted by k*k*5, so every image in the stack
// differs and the spectra along the stack have more than a flat component.
TiffData *record(int w, int h, int k)
{
    auto *img = new TiffData;
    img->allocate(TiffData::Tiff16, 0, w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img->setValue(x, y, 100 + ((x * 7 + y * 3 + k * k * 5) % 23));
    img->energy = 9000 + k;
    return img;
}

// The check as one walk per component, with a plain DFT.
FourierCorrelation literal(const StackSpectra &spectra, const TiffData &first, int n, int component,
                           AnalyzeCond cond)
{
    FourierCorrelation s;
    // cond is taken by value, so walking it with start() and next() leaves the caller's grid ready
    // for the next component.
    cond.start();
    do {
        const double g = first.boxSum(cond.cx, cond.cy, cond.xw, cond.yw);
        const Spectrum raw = spectra.rawSpectrumAt(cond.cx, cond.cy, cond.xw, cond.yw);
        std::complex<double> z;
        // Only the first n points enter the sum, and n is also the period: component 1 with n = 5
        // turns by 2π/5 per image.
        for (int t = 0; t < raw.points.size() && t < n; ++t)
            z += raw.points[t].y() * std::polar(1.0, -2 * std::numbers::pi * component * t / n);
        const double h = std::abs(z);
        s.sgg += g * g;
        s.shh += h * h;
        s.sgh += g * h;
    } while (cond.next());
    return s;
}

} // namespace

class TestFourierCheck : public QObject
{
    Q_OBJECT

private slots:
    void oneWalkGivesTheSumsOfOneWalkPerComponent_data();
    void oneWalkGivesTheSumsOfOneWalkPerComponent();
    void windowsCentredPastTheImagesAreLeftOut();
    void stopsWhenTold();
};

void TestFourierCheck::oneWalkGivesTheSumsOfOneWalkPerComponent_data()
{
    QTest::addColumn<int>("images");
    QTest::newRow("one image") << 1;
    QTest::newRow("five images") << 5;
}

void TestFourierCheck::oneWalkGivesTheSumsOfOneWalkPerComponent()
{
    QFETCH(int, images);
    ImageStack i1, i0;
    for (int k = 0; k < images; ++k)
        i1.append(record(12, 9, k));
    SpectrumSettings settings;
    settings.imageW = 12;
    settings.imageH = 9;
    const StackSpectra spectra(i1, i0, settings);
    AnalyzeCond cond;
    cond.setArea(12, 9, 1, 1, QRectF(0, 0, 12, 9), 0, 0);
    FFT fft;
    const QList<FourierCorrelation> sums = fourierCorrelations(spectra, *i1.first(), images, cond, fft);
    QCOMPARE(sums.size(), images);
    for (int i = 0; i < images; ++i) {
        const FourierCorrelation want = literal(spectra, *i1.first(), images, i, cond);
        // Both walks add the same g terms in the same order, so sgg agrees to rounding. shh and
        // sgh also get an absolute slack because the FFT and the plain DFT round h differently,
        // which matters where the sums are near zero.
        QVERIFY(std::abs(sums[i].sgg - want.sgg) <= 1e-9 * want.sgg);
        QVERIFY(std::abs(sums[i].shh - want.shh) <= 1e-9 * want.shh + 1e-6);
        QVERIFY(std::abs(sums[i].sgh - want.sgh) <= 1e-9 * want.sgh + 1e-6);
    }
    // Component 0 is the sum over the images: for one image it is g itself.
    if (images == 1)
        QCOMPARE(sums[0].r(), 1.0);
}

// A grid over the right border whose second window of each row is centred
// past the images (though it covers their last column) gives the sums of its
// first windows alone.
void TestFourierCheck::windowsCentredPastTheImagesAreLeftOut()
{
    ImageStack i1, i0;
    for (int k = 0; k < 3; ++k)
        i1.append(record(12, 9, k));
    SpectrumSettings settings;
    settings.imageW = 12;
    settings.imageH = 9;
    const StackSpectra spectra(i1, i0, settings);
    AnalyzeCond crossing;
    crossing.setArea(12, 9, 2, 2, QRectF(6, 0, 10, 9), 0, 0); // centres at 8 and 13
    AnalyzeCond inside;
    inside.setArea(12, 9, 2, 2, QRectF(6, 0, 5, 9), 0, 0); // centres at 8
    QCOMPARE(crossing.windowsPerRow(), 2);
    QCOMPARE(inside.windowsPerRow(), 1);
    FFT fft;
    const QList<FourierCorrelation> got = fourierCorrelations(spectra, *i1.first(), 3, crossing, fft);
    const QList<FourierCorrelation> want = fourierCorrelations(spectra, *i1.first(), 3, inside, fft);
    QCOMPARE(got.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The window centred at 13 must add nothing at all, so the sums are compared exactly
        // rather than within a tolerance.
        QCOMPARE(got[i].sgg, want[i].sgg);
        QCOMPARE(got[i].shh, want[i].shh);
        QCOMPARE(got[i].sgh, want[i].sgh);
    }
}

void TestFourierCheck::stopsWhenTold()
{
    ImageStack i1, i0;
    for (int k = 0; k < 3; ++k)
        i1.append(record(64, 64, k));
    SpectrumSettings settings;
    settings.imageW = 64;
    settings.imageH = 64;
    const StackSpectra spectra(i1, i0, settings);
    AnalyzeCond cond;
    cond.setArea(64, 64, 0, 0, QRectF(0, 0, 64, 64), 0, 0);
    FFT fft;
    int calls = 0;
    const QList<FourierCorrelation> sums =
        fourierCorrelations(spectra, *i1.first(), 3, cond, fft, [&calls](qsizetype done, qsizetype total) {
            ++calls;
            // This asks to go on only while done is below half of total. The first false reply
            // must stop the walk and give an empty list. A count under 4096/64 = 64 shows the walk
            // ended early.
            return done < total / 2;
        });
    QVERIFY(sums.isEmpty());
    QVERIFY(calls > 0 && calls < 4096 / 64);
}

QTEST_GUILESS_MAIN(TestFourierCheck)
#include "tst_fouriercheck.moc"
