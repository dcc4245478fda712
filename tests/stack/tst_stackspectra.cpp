/*
 * Tests StackSpectra, which turns an I1 stack, an I0 stack and SpectrumSettings into spectra over
 * a bin of pixels. It also covers the engine's raw sums, row and column profiles, absorption
 * formula and dark scaling, and the helpers updateDarkAreaSeries, readTotalI0File and setTotalI0.
 * The main check builds a Scene from a Case and compares the engine with plainSpectrum, which
 * restates each correction pixel by pixel through value(). Other tests work small images by hand,
 * vary the load order, and run one const engine from several threads.
 */
#include "core/textitems.h"
#include "spectrum/xafsspectrum.h"
#include "stack/darkfiles.h"
#include "stack/imagestack.h"
#include "stack/stackspectra.h"
#include "stackfixtures.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

namespace {

// The window of the Scene images, 6 x 5 pixels.
constexpr int W = 6;
constexpr int H = 5;
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Ascending and Descending load five I0 images in rising or falling energy; NoI0 loads none and
// OneI0 one.
enum I0Layout { Ascending, Descending, NoI0, OneI0 };
// AngleTotals writes a totals file with an I0 column, PlainTotals one of two columns that lists no
// I0.
enum Totals { NoTotals, AngleTotals, PlainTotals };

// One configuration of the window: the form values and what is loaded.
struct Case {
    int frames = 7; // I1 images
    // Frames averaged into one spectrum point; values below 1 count as 1.
    int eBins = 1;
    bool useI0 = true;
    bool fluo = false;
    bool dark = false;
    // Dark exposure in ms; at 0 or below, the dark image is subtracted unscaled.
    double darkExp = 50;
    bool darkAreas = false;
    int totals = NoTotals;
    int i0 = Ascending;
    bool shifted = false;
    // x, y is the bin's centre and hw, vw its half widths, so 1, 1 is a 3 x 3 bin.
    int x = 2;
    int y = 2;
    int hw = 1;
    int vw = 1;
    // The number of points the spectrum must have, counted by hand for each row.
    int points = 7; // by hand
    // Both ends of each side are taken, so 1, 0, 1, 2 covers x 1 to 2 and y 0 to 2.
    QRectF area{1, 0, 1, 2}; // the dark area, 2 x 3 pixels
};

// Five rows for seven default frames: frames 5 and 6 have no row.
const QList<double> totalsI0{2500, 2600, 2700, 2800, 2900}; // the angle file's I0 column

// The stacks, dark image and settings of one case, built the way the window
// holds them.
struct Scene {
    ImageStack i1;
    ImageStack i0;
    std::unique_ptr<TiffData> dark;
    SpectrumSettings settings;
    QRectF darkArea;
    // Holds the totals file while the Scene lives.
    QTemporaryDir dir;

    // I1 frame m sits at 8988 + 2.5 m eV, 8988 to 9003 for seven frames, and I0 image k at 8991 +
    // 3 k, so the first frames lie below every I0 energy and need the lowest pair extended.
    explicit Scene(const Case &c)
    {
        for (int m = 0; m < c.frames; ++m)
            i1.append(newImage(W, H, 8988 + 2.5 * m,
                               [m](int x, int y) { return 1000 + 37 * m + 11 * x + 5 * y + ((x * y + m) % 7) * 3; }));
        const int i0Count = c.i0 == NoI0 ? 0 : c.i0 == OneI0 ? 1 : 5;
        for (int j = 0; j < i0Count; ++j) {
            // Descending loads k = 4 first, so load order runs against energy order.
            const int k = c.i0 == Descending ? i0Count - 1 - j : j;
            i0.append(newImage(W, H, 8991 + 3.0 * k,
                               [k](int x, int y) { return 3000 + 50 * k + 7 * x + 3 * y + (x + k) % 3; }));
        }
        // Frame 2 moves by (1, -1) and, where there are at least two I0 images, I0 image 1 moves
        // by -2 in x.
        if (c.shifted) {
            i1.at(2)->dx = 1;
            i1.at(2)->dy = -1;
            if (i0Count > 1)
                i0.at(1)->dx = -2;
        }
        settings.eBins = c.eBins;
        // Exposures of 100 and 40 ms scale the dark image by 100 / darkExp for I1 and 40 / darkExp
        // for I0.
        settings.i1ExpTimeMs = 100;
        settings.i0ExpTimeMs = 40;
        settings.darkExpTimeMs = c.darkExp;
        settings.useI0 = c.useI0;
        settings.fluoType = c.fluo;
        settings.imageW = W;
        settings.imageH = H;
        if (c.dark) {
            dark.reset(newImage(W, H, 0, [](int x, int y) { return 20 + x + 2 * y; }));
            settings.darkImage = dark.get();
        }
        darkArea = c.area;
        if (c.darkAreas) {
            settings.useI1DarkArea = settings.useI0DarkArea = true;
            // Both series are measured over the same area with the same dark image, one value per
            // image in load order.
            updateDarkAreaSeries(settings.i1DarkAreaVals, i1.images(), darkArea, dark.get());
            updateDarkAreaSeries(settings.i0DarkAreaVals, i0.images(), darkArea, dark.get());
        }
        if (c.totals != NoTotals) {
            QByteArray text;
            if (c.totals == AngleTotals) {
                // Three header lines, then rows whose second column is the angle, falling by 0.01
                // from 14, and whose fourth is the I0 from totalsI0.
                text = "9809 totals\nD= 3.13553\nOffset\n";
                for (qsizetype r = 0; r < totalsI0.size(); ++r)
                    text += "0 " + QByteArray::number(14.0 - 0.01 * r) + " 0 " + QByteArray::number(totalsI0[r])
                            + " 1000\n";
            } else {
                // Energy and one value per line, with no I0 column.
                text = "8988 0.1\n8990.5 0.2\n8993 0.3\n";
            }
            const QString file = dir.filePath(QStringLiteral("totals.dat"));
            fixtures::writeFile(file, text);
            XafsSpectrum totals;
            readTotalI0File(file, totals);
            settings.setTotalI0(totals);
        }
    }
};

// The spectrum computed as plainly as it can be said, pixel by pixel through
// value(), from the images alone.
double plainBox(const TiffData *img, int x, int y, int hw, int vw)
{
    // Sums all (2 |hw| + 1)(2 |vw| + 1) pixels through value(), with no clipping to the window or
    // to a shift; a negative half width counts as its size.
    double s = 0;
    for (int j = -std::abs(vw); j <= std::abs(vw); ++j)
        for (int i = -std::abs(hw); i <= std::abs(hw); ++i)
            s += img->value(x + i, y + j);
    return s;
}

// The mean over the area's pixels that lie on the image as it is shifted.
double plainMean(const TiffData *img, const QRectF &r)
{
    // Corner and size are truncated to integers and both ends taken, so a width of w covers w + 1
    // columns; a pixel counts only where its stored place (x - dx, y - dy) lies in the image, and
    // with none the mean is 0.
    const int x0 = int(r.x()), y0 = int(r.y()), w = int(r.width()), h = int(r.height());
    double s = 0;
    int n = 0;
    for (int y = y0; y <= y0 + h; ++y)
        for (int x = x0; x <= x0 + w; ++x)
            if (x - img->dx >= 0 && x - img->dx < img->width && y - img->dy >= 0 && y - img->dy < img->height) {
                s += img->value(x, y);
                ++n;
            }
    return n > 0 ? s / n : 0.0;
}

// Whether pixel (x, y) lies on the image as it is shifted.
bool onImage(const TiffData *img, int x, int y)
{
    // (x, y) on the shifted image reads the stored pixel (x - dx, y - dy).
    return x - img->dx >= 0 && x - img->dx < img->width && y - img->dy >= 0 && y - img->dy < img->height;
}

// The sum of img over the pixels of the bin that lie on the W x H window and,
// when given, on the frame's image as shifted.
double plainBoxOn(const TiffData *img, int x, int y, int hw, int vw, const TiffData *frame)
{
    // With frame null only the window clips; given a frame, a dark or I0 image is summed just over
    // the pixels that frame covers.
    double s = 0;
    for (int j = y - std::abs(vw); j <= y + std::abs(vw); ++j)
        for (int i = x - std::abs(hw); i <= x + std::abs(hw); ++i)
            if (i >= 0 && i < W && j >= 0 && j < H && (!frame || onImage(frame, i, j)))
                s += img->value(i, j);
    return s;
}

// The pixels of the bin that lie on the W x H window and on the frame's image.
double plainCount(int x, int y, int hw, int vw, const TiffData *frame)
{
    // The npix of plainSpectrum: a 3 x 3 bin at (0, 0) on an unshifted frame counts the 2 x 2 = 4
    // pixels at the window's corner.
    int n = 0;
    for (int j = y - std::abs(vw); j <= y + std::abs(vw); ++j)
        for (int i = x - std::abs(hw); i <= x + std::abs(hw); ++i)
            n += i >= 0 && i < W && j >= 0 && j < H && (!frame || onImage(frame, i, j));
    return n;
}

// f over the I0 images interpolated linearly in energy, the end pairs
// extended; the single image's value for one image, `none` for no image.
double plainOverI0(const QList<TiffData *> &loaded, double e, const std::function<double(const TiffData *)> &f,
                   double none)
{
    QList<TiffData *> s = loaded;
    // A stable sort by energy: I0 images of equal energy keep their load order, so Descending
    // loads give the same pairs as Ascending.
    std::stable_sort(s.begin(), s.end(), [](const TiffData *a, const TiffData *b) { return a->energy < b->energy; });
    const qsizetype n = s.size();
    // No I0 image gives none, which is 1 for the I0 sum and 0 for the I0 dark area; one image
    // gives its own value at every energy.
    if (n == 0)
        return none;
    if (n == 1)
        return f(s[0]);
    // lo stays 0 below the first energy, so the first pair is extended downwards; at or above the
    // last, the last pair is used. For 8988 eV against I0 at 8991 and 8994, the value is s0 - (s1
    // - s0).
    qsizetype lo = 0;
    if (e >= s.last()->energy)
        lo = n - 2;
    else if (e >= s.first()->energy)
        while (!(e < s[lo + 1]->energy))
            ++lo;
    const double e0 = s[lo]->energy, e1 = s[lo + 1]->energy;
    const double s0 = f(s[lo]), s1 = f(s[lo + 1]);
    // Two images of one energy give their mean, with no division by zero.
    return e0 == e1 ? (s0 + s1) / 2 : s0 + (e - e0) * (s1 - s0) / (e1 - e0);
}

double plainI0(const QList<TiffData *> &loaded, double e, int x, int y, int hw, int vw, const TiffData *frame = nullptr)
{
    // I0 is summed over the bin's pixels on the window and on the I1 frame's own image, so I1 and
    // I0 cover the same pixels.
    return plainOverI0(loaded, e, [&](const TiffData *img) { return plainBoxOn(img, x, y, hw, vw, frame); }, 1);
}

// Every frame counts the pixels of the bin on its own image as shifted, in
// every term; its I0 dark area comes from the I0 images its I0 does.
QList<QPointF> plainSpectrum(const Case &c, const Scene &scene)
{
    QList<QPointF> out;
    // A centre off the window gives no points, whatever the half widths.
    if (c.x < 0 || c.y < 0 || c.x >= W || c.y >= H)
        return out;
    const TiffData *dark = scene.dark.get();
    // Only a positive dark exposure scales; 0 and -5 subtract the dark sum as it is.
    const bool scaled = c.darkExp > 0;
    const int n = std::max(c.eBins, 1);
    const QRectF area = scene.darkArea;
    const double darkMean = dark ? plainMean(dark, area) : 0;
    const QList<TiffData *> &i1 = scene.i1.images();
    const QList<TiffData *> &i0 = scene.i0.images();
    // Frames go in groups of n, the last one shorter: 7 frames with EBins 3 give groups of 3, 3
    // and 1. Scene loads I1 in rising energy, so load order is energy order here.
    for (int k = 0; k < i1.size(); k += n) {
        const int count = std::min<int>(n, int(i1.size()) - k);
        double s1 = 0, s0 = 0, se = 0, rows = 0, t0 = 0;
        for (int m = k; m < k + count; ++m) {
            const TiffData *frame = i1[m];
            const double e = frame->energy;
            const double npix = plainCount(c.x, c.y, c.hw, c.vw, frame);
            const double d = dark ? plainBoxOn(dark, c.x, c.y, c.hw, c.vw, frame) : 0;
            // With darkExp 50, a dark sum d takes 2 d from I1 and 0.8 d from I0.
            const double dI1 = scaled ? d / c.darkExp * 100 : d;
            const double dI0 = scaled ? d / c.darkExp * 40 : d;
            // The I1 dark area is the frame's area mean less the dark image's, times the bin's
            // pixel count.
            const double da1 = c.darkAreas ? (plainMean(frame, area) - darkMean) * npix : 0;
            // The I0 dark area at the frame's energy is interpolated from the I0 images like I0
            // itself, and is 0 with no I0 image.
            const double da0 = c.darkAreas
                                   ? plainOverI0(i0, e, [&](const TiffData *img) { return plainMean(img, area) - darkMean; }, 0)
                                         * npix
                                   : 0;
            s1 += plainBoxOn(frame, c.x, c.y, c.hw, c.vw, frame) - (dI1 + da1);
            // With UseI0 off, I0 counts one per pixel of the bin.
            s0 += c.useI0 ? plainI0(i0, e, c.x, c.y, c.hw, c.vw, frame) - (dI0 + da0) : npix;
            se += e;
            // A frame's total-I0 row counts only where the file has one; the group's I0 is the
            // mean of the rows present, 0 when there are none.
            if (m < totalsI0.size()) {
                t0 += totalsI0[m];
                ++rows;
            }
        }
        const double vi1 = s1 / count;
        double vi0 = s0 / count;
        // A two-column file lists no I0 values: it is not taken.
        if (c.totals == AngleTotals)
            vi0 = rows > 0 ? t0 / rows : 0;
        double v;
        // Fluorescence takes I1 / I0, 0 for an I0 of 0; transmission takes log(I0 / I1) when the
        // product is positive and the marker 1.0 otherwise.
        if (c.fluo)
            v = vi0 != 0 ? vi1 / vi0 : 0;
        else
            v = vi1 * vi0 > 0 ? std::log(vi0 / vi1) : 1.0;
        // The point's energy is the group's mean energy.
        out << QPointF(se / count, v);
    }
    return out;
}

bool close(double a, double b)
{
    // Equal values pass first so that zeros and equal infinities match; otherwise a relative
    // tolerance of 1e-12 applies.
    return a == b || std::abs(a - b) <= 1e-12 * std::max(std::abs(a), std::abs(b));
}

// The spectrum of three one-pixel I1 images of 1000 counts, loaded in
// ascending energy, under the given settings.
Spectrum overThreeImages(SpectrumSettings s)
{
    // A 1 x 1 window and bin, three frames of 1000 at 9000, 9001 and 9002 eV, and no I0 images;
    // with total I0 set, point m reads log(row m / 1000).
    s.imageW = s.imageH = 1;
    ImageStack i1, none;
    for (int m = 0; m < 3; ++m)
        i1.append(newImage(1, 1, 9000 + m, [](int, int) { return 1000; }));
    return StackSpectra(i1, none, s).spectrumAt(0, 0, 0, 0);
}

} // namespace

// Lets Case travel as a data column.
Q_DECLARE_METATYPE(Case)

class TestStackSpectra : public QObject
{
    Q_OBJECT

private slots:
    void spectrumAt_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("plain") << Case{};
        // Seven frames in threes: groups of 3, 3 and 1 make 3 points.
        QTest::newRow("EBins 3, short last group") << Case{.eBins = 3, .points = 3};
        QTest::newRow("EBins 7 = every frame") << Case{.eBins = 7, .points = 1};
        // A group larger than the stack takes all seven frames as one point.
        QTest::newRow("EBins 9 > frames") << Case{.eBins = 9, .points = 1};
        QTest::newRow("EBins 0 counts as 1") << Case{.eBins = 0};
        QTest::newRow("EBins -3 counts as 1") << Case{.eBins = -3};
        QTest::newRow("UseI0 off") << Case{.useI0 = false};
        QTest::newRow("FluoType") << Case{.fluo = true};
        QTest::newRow("dark image scaled") << Case{.dark = true};
        QTest::newRow("dark image, exposure 0: unscaled") << Case{.dark = true, .darkExp = 0};
        QTest::newRow("dark image, exposure -5: unscaled") << Case{.dark = true, .darkExp = -5};
        QTest::newRow("dark image, UseI0 off") << Case{.useI0 = false, .dark = true};
        // Five I0 images against seven frames: the I0 dark-area series holds five values.
        QTest::newRow("dark areas, I0 stack shorter") << Case{.darkAreas = true};
        QTest::newRow("dark areas and dark image") << Case{.dark = true, .darkAreas = true};
        QTest::newRow("dark areas, UseI0 off") << Case{.useI0 = false, .darkAreas = true};
        QTest::newRow("dark areas, I0 loaded descending") << Case{.darkAreas = true, .i0 = Descending};
        QTest::newRow("dark areas, one I0 image") << Case{.darkAreas = true, .i0 = OneI0};
        QTest::newRow("dark areas, no I0 images") << Case{.darkAreas = true, .i0 = NoI0};
        QTest::newRow("totals, angle file") << Case{.totals = AngleTotals};
        QTest::newRow("totals, angle file, EBins 2, UseI0 off")
            << Case{.eBins = 2, .useI0 = false, .totals = AngleTotals, .points = 4};
        QTest::newRow("totals, two columns: none") << Case{.totals = PlainTotals};
        QTest::newRow("totals, two columns: none, FluoType") << Case{.fluo = true, .totals = PlainTotals};
        QTest::newRow("I0 loaded descending") << Case{.i0 = Descending};
        QTest::newRow("no I0 images") << Case{.i0 = NoI0};
        QTest::newRow("one I0 image") << Case{.i0 = OneI0};
        QTest::newRow("shifted images") << Case{.shifted = true};
        QTest::newRow("edge pixel (0, 0)") << Case{.dark = true, .darkAreas = true, .x = 0, .y = 0};
        // Half widths 3 and 4 from the bottom right pixel reach well past the window on two sides.
        QTest::newRow("bin beyond the corner") << Case{.x = W - 1, .y = H - 1, .hw = 3, .vw = 4};
        QTest::newRow("bin beyond the corner, dark image and areas")
            << Case{.dark = true, .darkAreas = true, .x = W - 1, .y = H - 1, .hw = 3, .vw = 4};
        QTest::newRow("bin past the left border, UseI0 off") << Case{.useI0 = false, .x = 0, .hw = 2, .vw = 2};
        QTest::newRow("bin past the top, shifted images, dark areas")
            << Case{.darkAreas = true, .shifted = true, .y = 0, .vw = 2};
        QTest::newRow("dark area past the right border")
            << Case{.dark = true, .darkAreas = true, .area = QRectF(W - 2, 1, 3, 2)};
        QTest::newRow("dark area past the top left corner, shifted images")
            << Case{.darkAreas = true, .shifted = true, .area = QRectF(-2, -1, 3, 2)};
        QTest::newRow("negative half sizes") << Case{.darkAreas = true, .hw = -1, .vw = -2};
        QTest::newRow("1 x 1 bin") << Case{.x = 4, .y = 3, .hw = 0, .vw = 0};
        // x = W is one past the last column: no points.
        QTest::newRow("outside: x = width") << Case{.x = W, .points = 0};
        QTest::newRow("outside: y = -1") << Case{.y = -1, .points = 0};
        QTest::newRow("no I1 images") << Case{.frames = 0, .points = 0};
        // EBins 2 over seven frames gives 4 points, the last of one frame.
        QTest::newRow("everything") << Case{.eBins = 2, .fluo = true, .dark = true, .darkAreas = true,
                                            .i0 = Descending, .shifted = true, .hw = 2, .vw = 1, .points = 4};
    }

    void spectrumAt()
    {
        QFETCH(Case, c);
        // Each row builds its Scene and compares every point, x and y, with plainSpectrum within
        // close().
        const Scene scene(c);
        const StackSpectra engine(scene.i1, scene.i0, scene.settings);
        const Spectrum got = engine.spectrumAt(c.x, c.y, c.hw, c.vw);
        const QList<QPointF> want = plainSpectrum(c, scene);
        // Both counts are checked against the hand count, so the engine and the reference cannot
        // agree on a wrong one.
        QCOMPARE(got.points.size(), qsizetype(c.points));
        QCOMPARE(want.size(), qsizetype(c.points));
        for (qsizetype i = 0; i < want.size(); ++i) {
            QVERIFY2(close(got.points[i].x(), want[i].x()) && close(got.points[i].y(), want[i].y()),
                     qPrintable(QStringLiteral("point %1: (%2, %3) against (%4, %5)")
                                    .arg(i)
                                    .arg(got.points[i].x(), 0, 'g', 17)
                                    .arg(got.points[i].y(), 0, 'g', 17)
                                    .arg(want[i].x(), 0, 'g', 17)
                                    .arg(want[i].y(), 0, 'g', 17)));
            // Every point must also be finite.
            QVERIFY(std::isfinite(got.points[i].y()));
        }
    }

    // Worked by hand: a 2 x 2 image of ones, the 3 x 3 bin at (0, 0) holds
    // its 4 pixels.
    void edgeBinCountsItsPixelsOnTheImages()
    {
        ImageStack i1, i0;
        i1.append(newImage(2, 2, 9000, [](int, int) { return 1; }));
        SpectrumSettings s;
        s.useI0 = false;
        s.imageW = s.imageH = 2;
        const StackSpectra plain(i1, i0, s);
        // Four pixels of 1 in I1 and, with UseI0 off, an I0 of the same 4: log(4 / 4) = 0.
        QCOMPARE(plain.spectrumAt(0, 0, 1, 1).points, (QList<QPointF>{{9000, 0.0}}));

        // A dark area of mean 0.25 per pixel takes 4 x 0.25 from the 4 counted.
        s.useI1DarkArea = true;
        // One value for the single frame: the I1 left, 3, against an I0 of 4 gives log(4 / 3).
        s.i1DarkAreaVals = {0.25};
        const StackSpectra withArea(i1, i0, s);
        QCOMPARE(withArea.spectrumAt(0, 0, 1, 1).points, (QList<QPointF>{{9000, std::log(4.0 / 3.0)}}));
        // A frame the series does not reach subtracts nothing.
        s.i1DarkAreaVals.clear();
        // An empty series has no value for frame 0, so the spectrum is the uncorrected one.
        QCOMPARE(StackSpectra(i1, i0, s).spectrumAt(0, 0, 1, 1).points, plain.spectrumAt(0, 0, 1, 1).points);
    }

    // Images even in every pixel: a bin at the border, with every correction,
    // gives the spectrum of a bin inside, also where a frame's shift leaves
    // part of the bin uncovered on its image.
    void borderBinsMatchABinInside_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("useI0");
        QTest::addColumn<QPoint>("shift"); // of frame 2
        QTest::newRow("left, UseI0 off") << 0 << 2 << false << QPoint();
        QTest::newRow("right, UseI0 off") << W - 1 << 2 << false << QPoint();
        QTest::newRow("top, with I0") << 2 << 0 << true << QPoint();
        QTest::newRow("bottom right corner, with I0") << W - 1 << H - 1 << true << QPoint();
        QTest::newRow("top left corner, UseI0 off") << 0 << 0 << false << QPoint();
        QTest::newRow("left, frame shifted right, with I0") << 0 << 2 << true << QPoint(1, 0);
        QTest::newRow("left, frame shifted right, UseI0 off") << 0 << 2 << false << QPoint(1, 0);
        QTest::newRow("top, frame shifted down and right, with I0") << 2 << 0 << true << QPoint(1, 1);
        QTest::newRow("right, frame shifted left, with I0") << W - 1 << 2 << true << QPoint(-1, 0);
        QTest::newRow("inside, frame shifted down: bin over its uncovered row")
            << 3 << 1 << true << QPoint(0, 1);
    }

    void borderBinsMatchABinInside()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, useI0);
        QFETCH(QPoint, shift);
        ImageStack i1, i0;
        for (int m = 0; m < 4; ++m) {
            // Each frame is even, I1 1000 + 150 m and I0 3000 + 10 m in every pixel, so the
            // per-pixel mean of any bin is the same.
            i1.append(newImage(W, H, 9000 + m, [m](int, int) { return 1000 + 150 * m; }));
            i0.append(newImage(W, H, 9000 + m, [m](int, int) { return 3000 + 10 * m; }));
        }
        // The bin inside, (2, 2) of 3 x 3, stays on the shifted frame.
        i1.at(2)->dx = shift.x();
        i1.at(2)->dy = shift.y();
        const std::unique_ptr<TiffData> dark(newImage(W, H, 0, [](int, int) { return 40; }));
        SpectrumSettings s;
        s.useI0 = useI0;
        s.imageW = W;
        s.imageH = H;
        // Equal exposures make the dark scale 1: frame 0 keeps 1000 - 40 - 100 = 860 per pixel in
        // I1 and 3000 - 40 - 300 = 2660 in I0, so its point is log(2660 / 860) with I0 on.
        s.i1ExpTimeMs = s.i0ExpTimeMs = s.darkExpTimeMs = 100;
        s.darkImage = dark.get();
        s.useI1DarkArea = s.useI0DarkArea = true;
        s.i1DarkAreaVals = {100, 120, 140, 160};
        s.i0DarkAreaVals = {300, 290, 280, 270};
        const StackSpectra engine(i1, i0, s);
        const Spectrum inside = engine.spectrumAt(2, 2, 1, 1);
        // The border bin is 5 x 5 around the border pixel; only its pixels on the window, and on
        // frame 2's shifted image, count.
        const Spectrum border = engine.spectrumAt(x, y, 2, 2);
        QCOMPARE(border.points.size(), qsizetype(4));
        for (qsizetype i = 0; i < 4; ++i) {
            QVERIFY(close(border.points[i].y(), inside.points[i].y()));
            // 1.0 is the transmission marker for an unusable sum.
            QVERIFY(border.points[i].y() != 1.0); // a real value, not the marker
        }
    }

    // Worked by hand: 2 x 2 images, every I1 frame 500 in each pixel, the
    // 3 x 3 bin at (0, 0) holding 4 pixels. The I0 images, fewer than the
    // frames, hold 2000 + 100 j at 9000 + 3 j eV with an I0 dark area of mean
    // 100 + 30 j: a frame at 9000 + t eV has the corrected I0 4 (1900 + 70 t / 3)
    // per I0 image interpolated, and its dark area from the same images.
    void i0DarkAreaFollowsTheFramesI0_data()
    {
        QTest::addColumn<QList<int>>("i0Order"); // j of the I0 images in load order
        QTest::addColumn<int>("eBins");
        QTest::newRow("one I0 image") << QList<int>{0} << 1;
        QTest::newRow("three I0 images") << QList<int>{0, 1, 2} << 1;
        QTest::newRow("three I0 images loaded downwards") << QList<int>{2, 1, 0} << 1;
        QTest::newRow("three I0 images in load order 1, 2, 0, EBins 2") << QList<int>{1, 2, 0} << 2;
    }

    void i0DarkAreaFollowsTheFramesI0()
    {
        QFETCH(QList<int>, i0Order);
        QFETCH(int, eBins);
        ImageStack i1, i0;
        for (int t = 0; t < 7; ++t)
            i1.append(newImage(2, 2, 9000 + t, [](int, int) { return 500; }));
        SpectrumSettings s;
        s.eBins = eBins;
        s.imageW = s.imageH = 2;
        s.useI0DarkArea = true;
        for (int j : i0Order) {
            // Dark-area values are appended in the images' load order, so value i belongs to I0
            // image i whatever its energy.
            i0.append(newImage(2, 2, 9000 + 3 * j, [j](int, int) { return 2000 + 100 * j; }));
            s.i0DarkAreaVals.append(100 + 30 * j);
        }
        // Corrected I0 per pixel, 2000 + 100 j less 100 + 30 j, is 1900 + 70 j, with j = t / 3 at
        // frame t; one image gives 1900 throughout. Frame 6 thus has 4 x 2040 = 8160.
        const auto i0PerPixel = [&](double t) { return i0Order.size() == 1 ? 1900.0 : 1900 + 70 * t / 3; };
        const Spectrum got = StackSpectra(i1, i0, s).spectrumAt(0, 0, 1, 1);
        // Points are the ceiling of 7 / eBins: 4 for EBins 2.
        QCOMPARE(got.points.size(), qsizetype((7 + eBins - 1) / eBins));
        for (qsizetype p = 0; p < got.points.size(); ++p) {
            const int first = int(p) * eBins;
            // The last group stops at frame 6: for EBins 2 it holds frame 6 alone.
            const int last = std::min(first + eBins, 7) - 1;
            double i0Sum = 0;
            for (int t = first; t <= last; ++t)
                i0Sum += 4 * i0PerPixel(t);
            const double i0Mean = i0Sum / (last - first + 1);
            // I1 is 4 x 500 = 2000 in every frame, with no dark correction.
            QVERIFY2(close(got.points[p].y(), std::log(i0Mean / 2000)),
                     qPrintable(QStringLiteral("point %1: %2 against %3")
                                    .arg(p)
                                    .arg(got.points[p].y(), 0, 'g', 17)
                                    .arg(std::log(i0Mean / 2000), 0, 'g', 17)));
        }
    }

    // Worked by hand: one I1 frame of 1000 per pixel per image, the totals
    // file's rows drifting by 100 a frame; a group's I0 is the mean of its
    // frames' rows that the file holds (0, the value 1.0, when it holds none).
    void totalI0OfAGroupIsItsFramesMean_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("eBins");
        QTest::addColumn<QList<double>>("i0s"); // of the points
        QTest::newRow("EBins 1: each frame its row") << 4 << 1 << QList<double>{1000, 1100, 1200, 1300};
        QTest::newRow("EBins 4") << 4 << 4 << QList<double>{1150};
        QTest::newRow("EBins 2") << 4 << 2 << QList<double>{1050, 1250};
        // Groups {0, 1, 2} and {3, 4}: the second has only row 3, 1300.
        QTest::newRow("EBins 3, the last group past the rows") << 5 << 3 << QList<double>{1100, 1300};
        // Frames 4 and 5 have no row, so their group's I0 is 0 and the point is the marker.
        QTest::newRow("EBins 2, a group without rows") << 6 << 2 << QList<double>{1050, 1250, 0};
    }

    void totalI0OfAGroupIsItsFramesMean()
    {
        QFETCH(int, frames);
        QFETCH(int, eBins);
        QFETCH(QList<double>, i0s);
        ImageStack i1, i0;
        for (int m = 0; m < frames; ++m)
            i1.append(newImage(1, 1, 9000 + m, [](int, int) { return 1000; }));
        SpectrumSettings s;
        s.eBins = eBins;
        s.imageW = s.imageH = 1;
        s.useTotalI0 = true;
        s.totalI0 = {1000, 1100, 1200, 1300};
        const Spectrum got = StackSpectra(i1, i0, s).spectrumAt(0, 0, 0, 0);
        QCOMPARE(got.points.size(), i0s.size());
        for (qsizetype p = 0; p < i0s.size(); ++p)
            QCOMPARE(got.points[p].y(), i0s[p] > 0 ? std::log(i0s[p] / 1000) : 1.0);
    }

    // Invalid sums give the marker values, never NaN or infinity.
    void absorptionOfUnusableSums_data()
    {
        QTest::addColumn<bool>("fluo");
        QTest::addColumn<double>("i1");
        QTest::addColumn<double>("i0");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        // log(1000 / 100).
        QTest::newRow("transmission") << false << 100.0 << 1000.0 << std::log(10.0);
        QTest::newRow("I1 0") << false << 0.0 << 1000.0 << 1.0;
        QTest::newRow("I0 negative") << false << 100.0 << -5.0 << 1.0;
        QTest::newRow("NaN") << false << notANumber << 1000.0 << 1.0;
        // I1 x I0 is positive here, yet the log would be infinite: the marker is expected.
        QTest::newRow("infinite I0") << false << 100.0 << inf << 1.0;
        QTest::newRow("fluorescence") << true << 5.0 << 1000.0 << 0.005;
        // Fluorescence marks an unusable ratio with 0, transmission with 1.0.
        QTest::newRow("fluorescence, I0 0") << true << 5.0 << 0.0 << 0.0;
        QTest::newRow("fluorescence, NaN") << true << notANumber << 1000.0 << 0.0;
    }

    void absorptionOfUnusableSums()
    {
        QFETCH(bool, fluo);
        QFETCH(double, i1);
        QFETCH(double, i0);
        QFETCH(double, value);
        ImageStack none;
        SpectrumSettings s;
        s.fluoType = fluo;
        QCOMPARE(StackSpectra(none, none, s).absorption(i1, i0), value);
    }

    // A float image holding NaN and infinities still gives finite spectra.
    void floatImagesWithNonFiniteSamples()
    {
        ImageStack i1, i0;
        const double inf = std::numeric_limits<double>::infinity();
        // Column 0 of the 3 x 3 bin at (1, 1) holds NaN in the first frame and inf in the second,
        // and the I0 image is inf everywhere.
        i1.append(newImage(3, 3, 9000, [&](int x, int) { return x == 0 ? notANumber : 5.0; }, TiffData::Tiff32, 2));
        i1.append(newImage(3, 3, 9001, [&](int x, int) { return x == 0 ? inf : 5.0; }, TiffData::Tiff32, 2));
        i0.append(newImage(3, 3, 9000, [&](int, int) { return inf; }, TiffData::Tiff32, 2));
        SpectrumSettings s;
        s.imageW = s.imageH = 3;
        for (bool fluo : {false, true}) {
            s.fluoType = fluo;
            for (const QPointF &p : StackSpectra(i1, i0, s).spectrumAt(1, 1, 1, 1).points)
                QVERIFY(std::isfinite(p.y()));
        }
    }

    void darkExposureThatCannotScale_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("darkExp");
        QTest::addColumn<double>("scaleI1");
        QTest::addColumn<int>("lines");
        // i1ExpTimeMs 100 over a dark exposure of 50 scales the dark image by 2.
        QTest::newRow("50 ms") << true << 50.0 << 2.0 << 0;
        QTest::newRow("0 (not a number in the field)") << true << 0.0 << 1.0 << 1;
        QTest::newRow("negative") << true << -50.0 << 1.0 << 1;
        QTest::newRow("NaN") << true << notANumber << 1.0 << 1;
        QTest::newRow("infinite") << true << std::numeric_limits<double>::infinity() << 1.0 << 1;
        // Without a dark image the scale is 0 and nothing is reported.
        QTest::newRow("no dark image") << false << 0.0 << 0.0 << 0;
    }

    void darkExposureThatCannotScale()
    {
        QFETCH(bool, dark);
        QFETCH(double, darkExp);
        QFETCH(double, scaleI1);
        QFETCH(int, lines);
        ImageStack none;
        const std::unique_ptr<TiffData> image(newImage(2, 2, 0, [](int, int) { return 10; }));
        SpectrumSettings s;
        s.darkImage = dark ? image.get() : nullptr;
        s.darkExpTimeMs = darkExp;
        s.i1ExpTimeMs = 100;
        MessageCapture capture;
        const StackSpectra engine(none, none, s);
        QCOMPARE(engine.darkScaleI1(), scaleI1);
        // One message for an exposure that cannot scale, given when the engine is built.
        QCOMPARE(capture.messages().size(), qsizetype(lines));
        engine.spectrumAt(0, 0, 1, 1);
        // spectrumAt adds no further message.
        QCOMPARE(capture.messages().size(), qsizetype(lines));
    }

    void rawSpectrum()
    {
        const Scene scene(Case{.shifted = true});
        const StackSpectra engine(scene.i1, scene.i0, scene.settings);
        // Each frame's energy with its plain box sum, in ascending energy, which Scene's load
        // order matches; the bin at (1, 4) reaches row 5 and column -1, and plainBox compares
        // without clipping.
        const Spectrum raw = engine.rawSpectrumAt(1, 4, 2, 1);
        QCOMPARE(raw.points.size(), scene.i1.size());
        for (qsizetype i = 0; i < raw.points.size(); ++i)
            QCOMPARE(raw.points[i], QPointF(scene.i1[i]->energy, plainBox(scene.i1[i], 1, 4, 2, 1)));
        // The spectrum hands out the same sums from its own reads.
        Spectrum withSpectrum;
        // A stale point: spectrumAt must replace, not append to, the spectrum it fills.
        withSpectrum.append(1e9, 1e9);
        engine.spectrumAt(1, 4, 2, 1, &withSpectrum);
        QCOMPARE(withSpectrum.points, raw.points);
        QCOMPARE(withSpectrum.xMax, raw.xMax);
        // A centre off the window empties the raw spectrum too.
        engine.spectrumAt(-1, 0, 2, 1, &withSpectrum);
        QVERIFY(withSpectrum.points.isEmpty());
        QVERIFY(engine.rawSpectrumAt(-1, 0, 1, 1).points.isEmpty());
        QVERIFY(engine.rawSpectrumAt(0, H, 1, 1).points.isEmpty());
    }

    void profiles_data()
    {
        // row picks rowProfile or columnProfile, line its row or column, asAbsorption either I1 as
        // absorption or the plain I0 image, and points the expected length, 0 off the window or
        // the stack.
        QTest::addColumn<bool>("row");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("asAbsorption");
        QTest::addColumn<bool>("fluo");
        QTest::addColumn<int>("imageNo");
        QTest::addColumn<int>("points");
        QTest::addColumn<int>("hw");
        QTest::addColumn<int>("vw");
        QTest::newRow("row of an I1 image as absorption") << true << 2 << true << false << 3 << W << 1 << 2;
        QTest::newRow("row, fluorescence") << true << 0 << true << true << 6 << W << 1 << 2;
        QTest::newRow("row of an I0 image") << true << 4 << false << false << 1 << W << 1 << 2;
        QTest::newRow("column as absorption") << false << 5 << true << false << 0 << H << 2 << 1;
        QTest::newRow("column of an I0 image") << false << 0 << false << false << 4 << H << 2 << 1;
        QTest::newRow("row, one pixel") << true << 3 << true << false << 2 << W << 0 << 0;
        QTest::newRow("row, even half widths") << true << 1 << false << false << 2 << W << 2 << -2;
        QTest::newRow("row, box wider than the image") << true << 4 << true << false << 5 << W << 7 << 9;
        QTest::newRow("column, one pixel") << false << 3 << true << false << 2 << H << 0 << 0;
        QTest::newRow("row of a shifted image, bins over its uncovered column")
            << true << 2 << true << false << 2 << W << 1 << 1;
        QTest::newRow("column of a shifted image, bins over its uncovered pixels")
            << false << 1 << true << true << 2 << H << 1 << 1;
        QTest::newRow("column, even half widths") << false << 0 << true << true << 1 << H << -2 << 4;
        QTest::newRow("column, box taller than the image") << false << 5 << false << false << 3 << H << 1 << 6;
        QTest::newRow("row below the image") << true << H << true << false << 0 << 0 << 1 << 2;
        QTest::newRow("column left of the image") << false << -1 << true << false << 0 << 0 << 2 << 1;
        // Index 5 is one past the five I0 images.
        QTest::newRow("image number beyond the I0 stack") << true << 1 << false << false << 5 << 0 << 1 << 2;
        QTest::newRow("image number -1") << false << 1 << true << false << -1 << 0 << 2 << 1;
    }

    void profiles()
    {
        QFETCH(bool, row);
        QFETCH(int, line);
        QFETCH(bool, asAbsorption);
        QFETCH(bool, fluo);
        QFETCH(int, imageNo);
        QFETCH(int, points);
        QFETCH(int, hw);
        QFETCH(int, vw);
        const Scene scene(Case{.fluo = fluo, .shifted = true});
        const StackSpectra engine(scene.i1, scene.i0, scene.settings);
        const Spectrum p = row ? engine.rowProfile(line, hw, vw, asAbsorption, imageNo)
                               : engine.columnProfile(line, hw, vw, asAbsorption, imageNo);
        QCOMPARE(p.points.size(), qsizetype(points));
        for (int i = 0; i < points; ++i) {
            const int x = row ? i : line, y = row ? line : i;
            // With points 0 the loop body never runs, so an out-of-range imageNo is never read
            // here.
            const TiffData *img = (asAbsorption ? scene.i1 : scene.i0).at(imageNo);
            // As absorption, I1 and I0 over the bin's pixels on the window and
            // on the image as shifted, as a spectrum's frame takes them.
            double e = asAbsorption ? plainBoxOn(img, x, y, hw, vw, img) : plainBox(img, x, y, hw, vw);
            if (asAbsorption) {
                const double f = plainI0(scene.i0.images(), img->energy, x, y, hw, vw, img);
                e = fluo ? e / f : (e * f > 0 ? std::log(f / e) : 1.0);
            }
            // Row profiles run x from 0; column profiles run H - i, from 5 down to 1.
            QCOMPARE(p.points[i].x(), row ? double(i) : double(H - i));
            QVERIFY(close(p.points[i].y(), e));
        }
    }

    void darkAreaSeriesOnlyGrow()
    {
        const Scene scene(Case{.frames = 3});
        const std::unique_ptr<TiffData> dark(newImage(W, H, 0, [](int x, int) { return x; }));
        // Truncation gives x 0 to 2 and y 1, where the dark image, x in each pixel, has mean 1.
        const QRectF area(0.5, 1.9, 2.2, 0.7); // pixels x 0..2, y 1..1
        // updateDarkAreaSeries keeps the first value and adds values only for images past the
        // series' length.
        QList<double> series{-1};
        updateDarkAreaSeries(series, scene.i1.images(), area, dark.get());
        QCOMPARE(series.size(), qsizetype(3));
        QCOMPARE(series[0], -1.0);
        for (int i = 1; i < 3; ++i)
            QCOMPARE(series[i], plainMean(scene.i1[i], area) - 1.0);
        // The series already holds a value per image, so a call without a dark image changes
        // nothing.
        updateDarkAreaSeries(series, scene.i1.images(), area, nullptr);
        QCOMPARE(series.size(), qsizetype(3));
        QList<double> noDark;
        updateDarkAreaSeries(noDark, scene.i1.images(), area, nullptr);
        // Without a dark image the value is the area's plain mean.
        QCOMPARE(noDark[2], plainMean(scene.i1[2], area));
    }

    // An area that reaches past the images takes the mean of its pixels on
    // them: the same as the area held to them.
    void darkAreaPastTheBorder_data()
    {
        QTest::addColumn<QRectF>("past");
        QTest::addColumn<QRectF>("held");
        // (W - 2, 0, 2, 2) takes x 4 to 6, of which 4 and 5 lie on the image, as (W - 2, 0, 1, 2)
        // takes.
        QTest::newRow("right") << QRectF(W - 2, 0, 2, 2) << QRectF(W - 2, 0, 1, 2);
        QTest::newRow("bottom") << QRectF(1, H - 2, 1, 5) << QRectF(1, H - 2, 1, 1);
        // x -3 to 1 and y -2 to 1 keep only x 0 to 1 and y 0 to 1 on the image.
        QTest::newRow("top left") << QRectF(-3, -2, 4, 3) << QRectF(0, 0, 1, 1);
    }

    void darkAreaPastTheBorder()
    {
        QFETCH(QRectF, past);
        QFETCH(QRectF, held);
        const Scene scene(Case{.frames = 3, .dark = true});
        QList<double> fromPast, fromHeld;
        updateDarkAreaSeries(fromPast, scene.i1.images(), past, scene.dark.get());
        updateDarkAreaSeries(fromHeld, scene.i1.images(), held, scene.dark.get());
        QCOMPARE(fromPast, fromHeld);
        // A nonzero value shows the area found pixels; two empty areas would both give 0.
        QVERIFY(fromHeld[0] != 0);
    }

    void totalI0FileKinds()
    {
        QTemporaryDir dir;
        const QString angle = dir.filePath(QStringLiteral("angle.dat"));
        const QString plain = dir.filePath(QStringLiteral("plain.dat"));
        QVERIFY(fixtures::writeFile(angle, "9809 x\nOffset\n0 14 0 1500 700\n0 13.9 0 1600 800\n"));
        QVERIFY(fixtures::writeFile(plain, "8990 0.5\n8991 0.6\n"));
        XafsSpectrum totals;
        MessageCapture capture;
        QVERIFY(readTotalI0File(angle, totals));
        // The reader reports each of the two points read.
        QCOMPARE(capture.messages().size(), qsizetype(2));
        SpectrumSettings s;
        s.setTotalI0(totals);
        QVERIFY(s.useTotalI0);
        // totalI0 takes the fourth column of each data line, in file order.
        QCOMPARE(s.totalI0, (QList<double>{1500, 1600}));
        // A plain file lists no I0 values, and a missing one none at all:
        // both leave the totals read before.
        const QList<QPointF> anglePoints = totals.points;
        for (const QString &none : {plain, dir.filePath(QStringLiteral("missing.dat"))}) {
            XafsSpectrum::ReadDefects defects;
            QVERIFY(!readTotalI0File(none, totals, &defects));
            // A file that gives no I0 reads no yield entries and leaves the totals as they were.
            QCOMPARE(defects.yield.entries, qsizetype(0));
            QCOMPARE(totals.points, anglePoints);
            s.setTotalI0(totals);
            QVERIFY(s.useTotalI0);
            QCOMPARE(s.totalI0, (QList<double>{1500, 1600}));
        }
        // Points without I0 values give no totals to use.
        XafsSpectrum noI0;
        noI0.append(8990, 0.5);
        s.setTotalI0(noI0);
        // A curve without I0 values turns the total I0 off.
        QVERIFY(!s.useTotalI0);
    }

    // Line m of a totals file is image m's I0 whether or not the curve could
    // take the line: a line left out keeps its place, and one without a
    // finite I0 gives its image none.
    void totalI0LinesKeepTheirPlace_data()
    {
        QTest::addColumn<QByteArray>("line"); // the second of three
        QTest::addColumn<double>("i0");       // image 1's I0, 0 for none
        // Each row replaces the middle of three lines; image 1 gets that line's I0, or none.
        QTest::newRow("plain") << QByteArray("0 13.9 0 1200 700") << 1200.0;
        QTest::newRow("angle 0") << QByteArray("0 0 0 1200 700") << 1200.0;
        // An infinite I1 still leaves the line's I0 of 1200 to image 1.
        QTest::newRow("infinite I1") << QByteArray("0 13.9 0 1200 inf") << 1200.0;
        // Without a finite I0 the image's I0 is 0 and its point the marker 1.0.
        QTest::newRow("infinite I0") << QByteArray("0 13.9 0 inf 700") << 0.0;
        QTest::newRow("I0 nan") << QByteArray("0 13.9 0 nan 700") << 0.0;
    }

    void totalI0LinesKeepTheirPlace()
    {
        QFETCH(QByteArray, line);
        QFETCH(double, i0);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("totals.dat"));
        QVERIFY(fixtures::writeFile(file, "9809 x\nOffset\n0 14 0 1100 700\n" + line + "\n0 13.8 0 1300 700\n"));
        XafsSpectrum totals;
        MessageCapture capture;
        QVERIFY(readTotalI0File(file, totals));
        SpectrumSettings s;
        s.setTotalI0(totals);
        QVERIFY(s.useTotalI0);
        const Spectrum got = overThreeImages(s);
        QCOMPARE(got.points.size(), qsizetype(3));
        QCOMPARE(got.points[0].y(), std::log(1.1));
        QCOMPARE(got.points[1].y(), i0 > 0 ? std::log(i0 / 1000) : 1.0);
        QCOMPARE(got.points[2].y(), std::log(1.3));
    }

    // A totals file whose angles rise lists its energies downward: its curve
    // goes in ascending energy with I0 beside it, while line m stays image m's
    // I0.
    void totalI0RowsKeepTheirPlaceWhenEnergiesFall()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("totals.dat"));
        QVERIFY(fixtures::writeFile(file, "9809 x\nOffset\n0 13.8 0 1100 700\n0 13.9 0 1200 700\n0 14 0 1300 700\n"));
        XafsSpectrum totals;
        MessageCapture capture;
        QVERIFY(readTotalI0File(file, totals));
        QCOMPARE(totals.points.size(), qsizetype(3));
        // Rising angles give falling energies, so the read curve is reversed into ascending
        // energy.
        QVERIFY(totals.points[0].x() < totals.points[1].x() && totals.points[1].x() < totals.points[2].x());
        QCOMPARE(totals.i0.points[0].x(), totals.points[0].x());
        QCOMPARE(totals.i0.points[0].y(), 1300.0); // the line of the highest angle
        SpectrumSettings s;
        s.setTotalI0(totals);
        // totalI0 keeps file order, so image m still gets line m.
        QCOMPARE(s.totalI0, (QList<double>{1100, 1200, 1300}));
        const Spectrum got = overThreeImages(s);
        QCOMPARE(got.points.size(), qsizetype(3));
        QCOMPARE(got.points[0].y(), std::log(1.1));
        QCOMPARE(got.points[1].y(), std::log(1.2));
        QCOMPARE(got.points[2].y(), std::log(1.3));
    }

    // A totals file of many points: a look at the first few, then their count.
    void totalI0FileShowsItsHead()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("many.dat"));
        QByteArray text = "9809 x\nOffset\n";
        // 5000 data lines with falling angles.
        for (int i = 0; i < 5000; ++i)
            text += "0 " + QByteArray::number(14 - 0.0001 * i) + " 0 1500 700\n";
        QVERIFY(fixtures::writeFile(file, text));
        XafsSpectrum totals;
        MessageCapture capture;
        QVERIFY(readTotalI0File(file, totals));
        QCOMPARE(totals.points.size(), qsizetype(5000));
        // The head lists itemsHeadCount points, then one line counts the rest.
        QCOMPARE(capture.messages().size(), itemsHeadCount + 1);
        QCOMPARE(capture.messages().last(), QStringLiteral("and %1 more points").arg(5000 - itemsHeadCount));
    }

    // Images loaded out of energy order (unpadded names that cross 10 keV, a
    // scan that runs down) give the spectra of the same images loaded in
    // ascending energy: E. Bins groups neighbours in energy, and each image
    // keeps its own I1 dark-area value and total-I0 row.
    void loadOrderLeavesSpectraAlone_data()
    {
        QTest::addColumn<QList<int>>("order"); // energy rank of each image, in load order
        QTest::addColumn<int>("eBins");
        QTest::addColumn<bool>("darkArea");
        QTest::addColumn<bool>("totals");
        const QList<int> acrossTenKeV{3, 4, 5, 6, 0, 1, 2}; // x_10000 ... x_10150, x_9850 ... x_9950
        const QList<int> downwards{6, 5, 4, 3, 2, 1, 0};
        QTest::newRow("names across 10 keV") << acrossTenKeV << 1 << false << false;
        QTest::newRow("names across 10 keV, EBins 3") << acrossTenKeV << 3 << false << false;
        QTest::newRow("names across 10 keV, I1 dark area, EBins 2") << acrossTenKeV << 2 << true << false;
        QTest::newRow("downward scan") << downwards << 1 << false << false;
        QTest::newRow("downward scan, EBins 2, I1 dark area") << downwards << 2 << true << false;
        QTest::newRow("downward scan, total I0, EBins 3") << downwards << 3 << false << true;
        QTest::newRow("shuffled, total I0") << QList<int>{2, 0, 6, 1, 5, 3, 4} << 1 << false << true;
    }

    void loadOrderLeavesSpectraAlone()
    {
        QFETCH(QList<int>, order);
        QFETCH(int, eBins);
        QFETCH(bool, darkArea);
        QFETCH(bool, totals);
        // Rank r sits at 9850 + 50 r eV, 9850 to 10150.
        const auto energy = [](int rank) { return 9850.0 + 50 * rank; };
        const auto image = [&](int rank) {
            return newImage(W, H, energy(rank),
                            [rank](int x, int y) { return 1000 - 60 * rank + 11 * x + 5 * y + (x * y + rank) % 7; });
        };
        const QRectF area(1, 0, 1, 2);
        struct Loaded {
            ImageStack i1;
            ImageStack i0;
            SpectrumSettings settings;
        };
        // Loaded in ascending energy, and in the order of the row; the I0
        // series alike in both.
        Loaded ascending, asLoaded;
        QList<int> ranks(order.size());
        std::iota(ranks.begin(), ranks.end(), 0);
        // Both stacks get the same I1 and I0 images; only the I1 load order differs.
        for (auto [loaded, sequence] : {std::pair{&ascending, ranks}, {&asLoaded, order}}) {
            for (int rank : sequence)
                loaded->i1.append(image(rank));
            for (int k = 0; k < 4; ++k)
                loaded->i0.append(newImage(W, H, 9830 + 110.0 * k, [k](int x, int y) { return 3000 + 40 * k + x + y; }));
            SpectrumSettings &s = loaded->settings;
            s.eBins = eBins;
            s.i1ExpTimeMs = s.i0ExpTimeMs = 50;
            s.imageW = W;
            s.imageH = H;
            s.useI1DarkArea = darkArea;
            // Dark-area values are computed per loaded image, so each stays with its image in
            // either order.
            updateDarkAreaSeries(s.i1DarkAreaVals, loaded->i1.images(), area, nullptr);
            s.useTotalI0 = totals;
            for (int rank : sequence)
                s.totalI0 << 2500 + 100.0 * rank;
        }
        const StackSpectra want(ascending.i1, ascending.i0, ascending.settings);
        const StackSpectra got(asLoaded.i1, asLoaded.i0, asLoaded.settings);
        // The images keep their load order.
        QCOMPARE(asLoaded.i1.at(0)->energy, energy(order.first()));
        for (const QPoint &at : {QPoint(2, 2), QPoint(0, H - 1)}) {
            Spectrum raw;
            const Spectrum s = got.spectrumAt(at.x(), at.y(), 1, 1, &raw);
            // Groups form by energy rank, not load order: the points rise in energy and equal
            // those of the ascending stack.
            QCOMPARE(s.points.size(), qsizetype((order.size() + eBins - 1) / eBins));
            for (qsizetype i = 1; i < s.points.size(); ++i)
                QVERIFY(s.points[i - 1].x() < s.points[i].x());
            QCOMPARE(s.points, want.spectrumAt(at.x(), at.y(), 1, 1).points);
            // The raw sums handed out by spectrumAt also come in ascending energy, as
            // rawSpectrumAt gives them.
            QCOMPARE(raw.points, want.rawSpectrumAt(at.x(), at.y(), 1, 1).points);
            QCOMPARE(got.rawSpectrumAt(at.x(), at.y(), 1, 1).points, raw.points);
        }
    }

    // Many threads reading the same stacks get exactly what one thread gets.
    void concurrentCallsAgree()
    {
        // 24 frames with every correction and shifts, so each call does the full work.
        Case c{.frames = 24, .eBins = 2, .dark = true, .darkAreas = true, .i0 = Descending, .shifted = true};
        const Scene scene(c);
        const StackSpectra engine(scene.i1, scene.i0, scene.settings);
        QList<Spectrum> serial;
        // The grid runs one pixel past each side, so the empty spectra of centres off the window
        // are compared too.
        for (int y = -1; y <= H; ++y)
            for (int x = -1; x <= W; ++x)
                serial << engine.spectrumAt(x, y, 2, 1);
        const int threads = 8;
        std::vector<QList<Spectrum>> parallel(threads);
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t) {
            // Each thread writes only its own slot of parallel, keeping the last of its 20 rounds;
            // the engine is shared const.
            pool.emplace_back([&, t] {
                for (int round = 0; round < 20; ++round) {
                    QList<Spectrum> mine;
                    for (int y = -1; y <= H; ++y)
                        for (int x = -1; x <= W; ++x)
                            mine << engine.spectrumAt(x, y, 2, 1);
                    parallel[size_t(t)] = mine;
                }
            });
        }
        // All threads are joined before parallel is read.
        for (std::thread &t : pool)
            t.join();
        for (const QList<Spectrum> &mine : parallel) {
            QCOMPARE(mine.size(), serial.size());
            for (qsizetype i = 0; i < mine.size(); ++i)
                QCOMPARE(mine[i].points, serial[i].points);
        }
    }
};

QTEST_GUILESS_MAIN(TestStackSpectra)
#include "tst_stackspectra.moc"
