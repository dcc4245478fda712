/*
 * Checks that TiffData::makeDisplayImage renders sample values into a QImage that matches, byte
 * for byte, what the current ColorScale gives each value. expectedPixel works out each pixel on
 * its own from value(), the image's minValue and maxValue and currentColorBar. shownPixel reads
 * the bytes makeDisplayImage wrote into displayImage: one byte per pixel in gray, three in heat.
 * init installs a fresh ColorScale as the global currentColorBar before each test and cleanup
 * clears it, so every test starts from a default bar and the global never outlives its owner.
 */
#include "render/colorscale.h"
#include "render/colortables.h"
#include "image/tiffdata.h"
#include "sampleimages.h"

#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The bytes the current bar gives pixel (x, y) of the image, worked out one
// pixel at a time: t from value() and the image's range, then the bar.
QByteArray expectedPixel(const TiffData &img, int x, int y)
{
    const double v = img.value(x, y);
    // t is the value's place in the range: with a range of 0 to 1258, the value 370 gives t = 370
    // / 1258, about 0.294.
    double t = (v - img.minValue) / (img.maxValue - img.minValue);
    // A NaN or infinite value falls back to t = 0, the bar's lowest colour, and so does an empty
    // range, where the division gives NaN or infinity.
    if (!std::isfinite(t) || img.maxValue == img.minValue)
        t = 0;
    uchar out[3];
    // putColorOfV writes the colour into out and returns one past its last byte, so end - out is
    // the pixel's byte count; the buffer holds three bytes, enough for a heat pixel.
    const uchar *end = currentColorBar->putColorOfV(t, out);
    return QByteArray(reinterpret_cast<const char *>(out), end - out);
}

QByteArray shownPixel(const TiffData &img, int x, int y)
{
    // The byte width follows displayFormat, not the bar, so a format that disagrees with the bar
    // shows up as a mismatch in the comparison.
    const int bytes = img.displayFormat == HeatMode ? 3 : 1;
    // Pixel x of row y starts x * bytes into that row's scan line; for example, x = 2 in heat
    // starts at byte 6.
    return QByteArray(reinterpret_cast<const char *>(img.displayImage->constScanLine(y)) + x * bytes, bytes);
}

} // namespace

class TestDisplayImage : public QObject
{
    Q_OBJECT

private:
    // Owns the bar that currentColorBar points to for the length of one test.
    std::unique_ptr<ColorScale> bar;

    // The view's minimum and maximum as the readers set them.
    static void setRange(TiffData &img, double lo, double hi)
    {
        img.minValue = lo;
        img.maxValue = hi;
    }

    static void compareWithBar(const TiffData &img)
    {
        QVERIFY(img.displayImage);
        QCOMPARE(img.displayImage->width(), img.width);
        QCOMPARE(img.displayImage->height(), img.height);
        // The line length must be the one lineBytesOf gives for the format and width, so each
        // row's padding sits where the padding check expects it.
        QCOMPARE(img.displayImage->bytesPerLine(), lineBytesOf(img.displayFormat, img.width));
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                QCOMPARE(shownPixel(img, x, y), expectedPixel(img, x, y));
    }

private slots:
    void init()
    {
        bar = std::make_unique<ColorScale>();
        currentColorBar = bar.get();
    }

    void cleanup()
    {
        // The global is cleared before the bar is freed, so it never points at a destroyed
        // ColorScale.
        currentColorBar = nullptr;
        bar.reset();
    }

    void followsTheBar_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("gray, full window") << int(GrayMode) << 0.0 << 1.0;
        QTest::newRow("gray, narrow window") << int(GrayMode) << 0.25 << 0.75;
        // The reversed window and the equal markers go through the same bar that expectedPixel
        // asks, so the test does not depend on how the bar treats them.
        QTest::newRow("gray, reversed window") << int(GrayMode) << 0.8 << 0.1;
        QTest::newRow("heat") << int(HeatMode) << 0.0 << 1.0;
        QTest::newRow("heat, equal markers") << int(HeatMode) << 0.5 << 0.5;
    }

    void followsTheBar()
    {
        QFETCH(int, mode);
        QFETCH(double, low);
        QFETCH(double, high);
        bar->setColorMode(mode);
        bar->setMarkers(low, high);
        QList<double> ramp;
        for (int i = 0; i < 35; ++i)
            ramp << 37.0 * i;
        // 35 values at five to a row make seven rows of 5 gray or 15 heat bytes, and the rest of
        // each line is padding.
        auto img = makeImage(TiffData::Tiff16, 0, 5, ramp); // 5 wide: rows are padded
        // The range spans the ramp exactly, so the first value maps to t = 0 and the last, 37 * 34
        // = 1258, maps to t = 1.
        setRange(*img, 0, 37.0 * 34);
        img->makeDisplayImage();
        // The display format follows the bar's colour mode.
        QCOMPARE(img->displayFormat, mode);
        compareWithBar(*img);
        // Every byte of a line past the first 5 in gray, or the first 15 in heat, must be zero.
        const int used = 5 * (mode == HeatMode ? 3 : 1);
        for (int y = 0; y < img->height; ++y) {
            const QByteArray line(reinterpret_cast<const char *>(img->displayImage->constScanLine(y)),
                                  img->displayImage->bytesPerLine());
            QCOMPARE(line.mid(used), QByteArray(line.size() - used, '\0')); // padding stays zero
        }
    }

    // addSampleKindRows supplies the kind and format columns fetched below.
    void everySampleType_data() { addSampleKindRows(); }

    void everySampleType()
    {
        QFETCH(int, kind);
        QFETCH(int, format);
        // Three values to a row make two rows; the range -3 to 1000 puts -3 at t = 0 and 1000 at t
        // = 1.
        auto img = makeImage(TiffData::StorageKind(kind), format, 3, {-3, 0, 10, 200, 1000, 7});
        setRange(*img, -3, 1000);
        img->makeDisplayImage();
        compareWithBar(*img);
    }

    void uniformImageShowsTheLowestColour()
    {
        // Twelve equal values at four to a row make three rows, and the empty range sends each one
        // to t = 0, the first gray entry.
        auto img = makeImage(TiffData::Tiff16, 0, 4, QList<double>(12, 500.0));
        setRange(*img, 500, 500);
        img->makeDisplayImage();
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                QCOMPARE(shownPixel(*img, x, y), QByteArray(1, char(grayTable[0])));
    }

    void nonFiniteValuesShowTheLowestColour_data()
    {
        QTest::addColumn<int>("format"); // Tiff16 half or Tiff32 float
        QTest::addColumn<int>("kind");
        QTest::newRow("half") << 2 << int(TiffData::Tiff16);
        QTest::newRow("float") << 2 << int(TiffData::Tiff32);
    }

    void nonFiniteValuesShowTheLowestColour()
    {
        QFETCH(int, format);
        QFETCH(int, kind);
        const double inf = std::numeric_limits<double>::infinity();
        auto img = makeImage(TiffData::StorageKind(kind), format, 3,
                             {std::numeric_limits<double>::quiet_NaN(), inf, -inf, 1, 2, 3});
        setRange(*img, 1, 3);
        img->makeDisplayImage();
        // NaN, +inf and -inf in row 0 all give the lowest gray; +inf does not take the top colour.
        for (int x = 0; x < 3; ++x)
            QCOMPARE(shownPixel(*img, x, 0), QByteArray(1, char(grayTable[0])));
        // Pixel (2, 1) holds 3, the top of the range 1 to 3, so t = 1 selects the last gray entry.
        QCOMPARE(shownPixel(*img, 2, 1), QByteArray(1, char(grayTable[255])));
    }

    void shiftedImageRendersShifted_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("dy");
        QTest::newRow("right and down") << 2 << 1;
        QTest::newRow("left and up") << -1 << -2;
        QTest::newRow("all the way out") << 7 << 0;
        // Shifts at the limits of int must still render pixel by pixel as value() says.
        QTest::newRow("extreme") << std::numeric_limits<int>::min() << std::numeric_limits<int>::max();
    }

    void shiftedImageRendersShifted()
    {
        QFETCH(int, dx);
        QFETCH(int, dy);
        QList<double> ramp;
        for (int i = 0; i < 20; ++i)
            ramp << 10.0 + i;
        auto img = makeImage(TiffData::Itex32, 0, 5, ramp);
        // The ramp runs from 10 to 29 against a range that starts at 0. An uncovered pixel
        // therefore has value 0 at t = 0, which differs from every real pixel; the lowest real one
        // sits at 10 / 29.
        setRange(*img, 0, 29);
        img->dx = dx;
        img->dy = dy;
        img->makeDisplayImage();
        compareWithBar(*img); // value() is 0 where the shift uncovers pixels
    }

    void withoutACurrentBarTheDefaultWindowApplies()
    {
        currentColorBar = nullptr;
        auto img = makeImage(TiffData::Tiff16, 0, 2, {0, 255, 128, 64});
        setRange(*img, 0, 255);
        img->makeDisplayImage();
        // Without a bar the image is gray, and with the range 0 to 255 the asserts expect each
        // value back as its own byte.
        QCOMPARE(img->displayFormat, int(GrayMode));
        QCOMPARE(shownPixel(*img, 0, 0), QByteArray(1, char(0)));
        QCOMPARE(shownPixel(*img, 1, 0), QByteArray(1, char(255)));
        QCOMPARE(shownPixel(*img, 0, 1), QByteArray(1, char(128)));
    }

    void givenWindow()
    {
        auto img = makeImage(TiffData::Tiff16, 0, 2, {0, 100});
        setRange(*img, 0, 100);
        // The given window overrides the bar: heat from 0 to 1, so the value 100, at t = 1, shows
        // as three bytes of 255.
        img->makeDisplayImage(ColorWindow{HeatMode, 0, 1});
        QCOMPARE(img->displayFormat, int(HeatMode));
        QCOMPARE(shownPixel(*img, 1, 0), QByteArray(3, char(255)));
    }

    void rebuildingReplacesTheImage()
    {
        auto img = makeImage(TiffData::Tiff16, 0, 2, {0, 100});
        setRange(*img, 0, 100);
        img->makeDisplayImage();
        bar->setColorMode(HeatMode);
        img->makeDisplayImage();
        // The second build follows the bar's new heat mode and replaces the gray image.
        QCOMPARE(img->displayImage->format(), QImage::Format_RGB888);
        // The image's bits are displayBuffer itself, so the buffer has to live as long as the
        // image.
        QCOMPARE(img->displayImage->constBits(), img->displayBuffer.get());
        // freeBuffers drops the image and its buffer together.
        img->freeBuffers();
        QVERIFY(!img->displayImage);
        QVERIFY(!img->displayBuffer);
    }

    void noPixelsNoImage()
    {
        TiffData img;
        // A default TiffData has no pixels, and a build leaves both the image and the buffer null.
        img.makeDisplayImage();
        QVERIFY(!img.displayImage);
        QVERIFY(!img.displayBuffer);
    }

    void updateColorBarShowsTheRange()
    {
        auto img = makeImage(TiffData::Tiff16, 0, 2, {3, 4});
        setRange(*img, 3, 4);
        img->updateColorBar(); // no bar: nothing to do
        // Once a bar is attached, updateColorBar hands it minValue and maxValue as its display
        // range.
        img->colorBar = bar.get();
        img->updateColorBar();
        QCOMPARE(bar->displayMin(), 3.0);
        QCOMPARE(bar->displayMax(), 4.0);
    }
};

QTEST_MAIN(TestDisplayImage)
#include "tst_displayimage.moc"
