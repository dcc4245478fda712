/*
 * QtTest cases for the saving code. They cover number formatting with appendG6, the view's image
 * info file and spectrum text blocks. They also cover map TIFFs written from an Analyzed2DRes and
 * read back with TiffData, and pictures saved through QImage. Files go into a QTemporaryDir owned
 * by the test object and reused across rows. Outputs that must match byte for byte are checked
 * against golden files with matchesGolden.
 */
#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "analysis/mapfixtures.h"
#include "golden.h"
#include "image/tiffdata.h"
#include "render/viewwindow.h"
#include "saving/imageinfo.h"
#include "saving/mapsave.h"
#include "saving/numbertext.h"
#include "saving/spectrumblock.h"

#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

class TestSaveFiles : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void imageInfoFile();
    void imageInfoOfAFittedView_data();
    void imageInfoOfAFittedView();
    void imageInfoUnwritable();
    void spectrumBlockBytes();
    void spectrumBlockEmptyStacks();
    void mapTiffAsAnalyzed();
    void mapTiffFullSize();
    void mapTiffWithoutValues();
    void mapTiffClippedValues_data();
    void mapTiffClippedValues();
    void mapTiffOverUnusableScale_data();
    void mapTiffOverUnusableScale();
    void pictureAsTiff();
    void pictureFormats_data();
    void pictureFormats();

private:
    // Created with the test object and shared by every slot. Rows reuse file names in it, so a
    // slot that checks a file's absence removes it first.
    QTemporaryDir dir;
};

void TestSaveFiles::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("half") << 12.5 << QByteArray("12.5");
    QTest::newRow("integer") << 1024.0 << QByteArray("1024");
    QTest::newRow("large") << 1234567.0 << QByteArray("1.23457e+06");
    QTest::newRow("small") << 0.00001234 << QByteArray("1.234e-05");
    // Six significant digits as %g gives, so 8979.123456 keeps two decimals.
    QTest::newRow("energy keeps two decimals") << 8979.123456 << QByteArray("8979.12");
    QTest::newRow("negative") << -0.3 << QByteArray("-0.3");
    // Negative zero, NaN and infinities all come out as 0.
    QTest::newRow("negative zero") << -0.0 << QByteArray("0");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("0");
    QTest::newRow("infinity") << -std::numeric_limits<double>::infinity() << QByteArray("0");
}

void TestSaveFiles::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, text);
    std::string out;
    appendG6(out, value);
    QCOMPARE(QByteArray::fromStdString(out), text);
    // The same as printf's %g for every finite value but a negative zero.
    if (std::isfinite(value) && !(value == 0 && std::signbit(value)))
        QCOMPARE(QByteArray::fromStdString(out), QString::asprintf("%g", value).toLatin1());
}

void TestSaveFiles::imageInfoFile()
{
    const QString name = dir.filePath("v.info");
    // Xs and Ys are the window's origin and Xe and Ye its far ends, x + width and y + height, as
    // the fitted view below shows.
    QVERIFY(writeImageInfo(name, QRectF(12.5, 0, 1234554.5, 1024)));
    QVERIFY(matchesGolden(fileBytes(name), "v.info"));
    // Written again over an older file.
    QVERIFY(writeImageInfo(name, QRectF(0, 0, 1, 1)));
    // Ye of the new window is 0 + 1 = 1.
    QVERIFY(fileBytes(name).endsWith("VIEWING Ye          : \t1\n"));
}

void TestSaveFiles::imageInfoOfAFittedView_data()
{
    QTest::addColumn<bool>("fill");
    QTest::newRow("whole image shown") << false;
    QTest::newRow("widget filled") << true;
}

// A view fitted to a widget of the image's own proportions has no margin to
// centre: it starts at 0, whichever way the margin was taken off.
void TestSaveFiles::imageInfoOfAFittedView()
{
    QFETCH(bool, fill);
    // Widget 200 x 120 and image 100 x 60 share one aspect, so both modes give the window (0, 0,
    // 100, 60).
    const std::optional<QRectF> view = fittedViewWindow(QSizeF(200, 120), QSizeF(100, 60), fill);
    QVERIFY(view);
    QCOMPARE(imageInfoText(*view), QByteArray("###Vendrakola::ImgInfo\n"
                                              "VIEWING Xs          : \t0\n"
                                              "VIEWING Ys          : \t0\n"
                                              "VIEWING Xe          : \t100\n"
                                              "VIEWING Ye          : \t60\n"));
}

void TestSaveFiles::imageInfoUnwritable()
{
    // Writing into a folder that does not exist must return false.
    QVERIFY(!writeImageInfo(dir.filePath("no/such/folder/v.info"), QRectF(0, 0, 10, 10)));
}

void TestSaveFiles::spectrumBlockBytes()
{
    SpectrumBlockInfo info;
    info.i1File = QStringLiteral("/data/i1_0001.tif");
    info.i0File = QStringLiteral("/data/i0_0001.tif");
    info.x = 12;
    info.y = 3;
    info.viewHW = 10;
    info.viewVW = 9;
    info.analyzeHW = 2;
    info.analyzeVW = 1;
    const QByteArray spectrum("8900 0.5\n8901 0.6\n");
    const QByteArray block = spectrumBlock(info, spectrum);
    // Checked byte for byte against block.txt, which VK_UPDATE_GOLDEN rewrites instead.
    QVERIFY(matchesGolden(block, "block.txt"));

    // The event form joins the block's lines with | so it holds no newline, and the closing ---
    // line ends as |---|.
    const QString event = spectrumBlockEvent(block);
    QVERIFY(!event.contains(u'\n'));
    QVERIFY(event.startsWith("# I1      : /data/i1_0001.tif|# I0      : "));
    QVERIFY(event.endsWith("8901 0.6|---|"));
}

void TestSaveFiles::spectrumBlockEmptyStacks()
{
    const QByteArray block = spectrumBlock(SpectrumBlockInfo(), QByteArray());
    // Empty file names print as -- and unset numbers as 0, and the block still ends with its ---
    // line.
    QVERIFY(block.startsWith("# I1      : --\n# I0      : --\n# Point x : 0\n"));
    QVERIFY(block.endsWith("# Analyze Bin H   : 0\n---\n"));
}

void TestSaveFiles::mapTiffAsAnalyzed()
{
    Analyzed2DRes map;
    // These map tests rely on 20 x 12 windows over 100 x 60 pixels, each window's value being its
    // column, 0 to 19.
    mapfixtures::columnMap(map, 100, 60);
    const QString name = dir.filePath("map-0.tif");
    // Saved as analyzed, with one TIFF pixel per window. The fixed scale 0 to 19 maps column 0 to
    // 0 and column 19 to 65535.
    QVERIFY(saveMapTiff(name, &map, true, true, 0, 19));
    TiffData back;
    QVERIFY(back.readTiff(name));
    QCOMPARE(back.width, 20);
    QCOMPARE(back.height, 12);
    QCOMPARE(back.value(0, 0), 0.0);
    QCOMPARE(back.value(19, 11), 65535.0);
}

void TestSaveFiles::mapTiffFullSize()
{
    Analyzed2DRes map;
    mapfixtures::columnMap(map, 100, 60);
    const QString name = dir.filePath("map-full.tif");
    // At full size the TIFF has one pixel per image pixel, and each window's value covers its
    // 5-pixel-wide columns.
    QVERIFY(saveMapTiff(name, &map, false, true, 0, 19));
    TiffData back;
    QVERIFY(back.readTiff(name));
    QCOMPARE(back.width, 100);
    QCOMPARE(back.height, 60);
    // The window of column 19 covers pixels 95..99.
    QCOMPARE(back.value(99, 59), 65535.0);
    // Pixel x 4 lies in column 0's window, so its value is 0.
    QCOMPARE(back.value(4, 0), 0.0);
}

void TestSaveFiles::mapTiffWithoutValues()
{
    Analyzed2DRes empty;
    const QString name = dir.filePath("empty.tif");
    // A map without values, or no map at all, saves nothing and leaves no file.
    QVERIFY(!saveMapTiff(name, &empty, true, false, 0, 1));
    QVERIFY(!saveMapTiff(name, nullptr, true, false, 0, 1));
    QVERIFY(!QFile::exists(name));
}

void TestSaveFiles::mapTiffClippedValues_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<int>("clipped"); // of the 240 windows, columns 0 to 19
    QTest::newRow("inside") << true << 0.0 << 19.0 << 0;
    // Scale 0 to 9 clips columns 10 to 19: 10 columns of 12 windows gives 120.
    QTest::newRow("columns 10 to 19 above") << true << 0.0 << 9.0 << 120;
    // Scale 20 to 30 lies above every value, so all 240 windows clip.
    QTest::newRow("all below") << true << 20.0 << 30.0 << 240;
    // Over its own range nothing of a map is clipped, whatever the fields say.
    QTest::newRow("own range") << false << 20.0 << 30.0 << 0;
}

void TestSaveFiles::mapTiffClippedValues()
{
    QFETCH(bool, fixed);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(int, clipped);
    Analyzed2DRes map;
    mapfixtures::columnMap(map, 100, 60);
    const QString name = dir.filePath("clipped.tif");
    // The result carries a status plus counts of clipped and total windows.
    const MapTiff saved = saveMapTiff(name, &map, true, fixed, lo, hi);
    QCOMPARE(saved.status, MapTiff::Status::Saved);
    QCOMPARE(saved.clipped, qint64(clipped));
    QCOMPARE(saved.total, qint64(240));
    // The file written as ever: clipped values at the scale's ends.
    TiffData back;
    QVERIFY(back.readTiff(name));
    // With every value below the scale, the last window is written at the low end, 0.
    if (clipped == 240)
        QCOMPARE(back.value(19, 11), 0.0);
}

void TestSaveFiles::mapTiffOverUnusableScale_data()
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<bool>("usable");
    QTest::newRow("empty") << true << -5.0 << -5.0 << false;
    QTest::newRow("reversed") << true << -5.0 << -6.0 << false;
    QTest::newRow("minimum no number") << true << nan << 10.0 << false;
    QTest::newRow("maximum no number") << true << 0.0 << nan << false;
    QTest::newRow("infinite ends") << true << -inf << inf << false;
    // Each end is finite, but hi - lo overflows to infinity.
    QTest::newRow("span beyond doubles") << true << -1.7e308 << 1.7e308 << false;
    QTest::newRow("narrow") << true << 1.0 << 1.0 + 1e-12 << true;
    // With the fixed scale off the fields are ignored, so even a reversed pair saves.
    QTest::newRow("reversed, not in use") << false << -5.0 << -6.0 << true;
}

void TestSaveFiles::mapTiffOverUnusableScale()
{
    QFETCH(bool, fixed);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(bool, usable);
    if (fixed)
        QCOMPARE(usableScale(lo, hi), usable);
    Analyzed2DRes map;
    mapfixtures::columnMap(map, 100, 60);
    const QString name = dir.filePath("scale.tif");
    // Removed so a file left by an earlier row cannot make the exists check pass.
    QFile::remove(name);
    // Such a scale would save every value as 0: nothing is written.
    const MapTiff saved = saveMapTiff(name, &map, true, fixed, lo, hi);
    QCOMPARE(saved.status, usable ? MapTiff::Status::Saved : MapTiff::Status::UnusableScale);
    QCOMPARE(QFile::exists(name), usable);
    // mapTiffBytes agrees: its bytes are empty exactly when the scale is unusable.
    QCOMPARE(mapTiffBytes(name, &map, true, fixed, lo, hi).bytes.isEmpty(), !usable);
}

void TestSaveFiles::pictureAsTiff()
{
    // A colour bar is coloured: the copy keeps its colours.
    QImage bar(20, 600, QImage::Format_RGB32);
    // Row y holds red y % 256, green 255 - y % 256 and blue 10 * x, so rows 7, 263 and 519 have
    // red 7 and green 248.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 20; ++x)
            bar.setPixel(x, y, qRgb(y % 256, 255 - y % 256, x * 10));
    const QString name = dir.filePath("map-0--cBar.tif");
    QVERIFY(savePicture(bar, name));
    QByteArray bytes = fileBytes(name);
    QVERIFY(bytes.startsWith("II*") || bytes.startsWith("MM"));
    // Uncompressed RGB: each row's 60 bytes lie in the file as they are.
    QByteArray row;
    // The 20 pixels of such a row as 60 bytes in red, green, blue order.
    for (int x = 0; x < 20; ++x)
        row += char(7) + QByteArray(1, char(248)) + char(x * 10);
    QVERIFY(bytes.contains(row));
}

void TestSaveFiles::pictureFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow("png") << "p.png" << true;
    QTest::newRow("jpg") << "p.jpg" << true;
    QTest::newRow("tiff") << "p.tiff" << true;
    // The format comes from the suffix: an empty or unknown suffix, or a missing folder, writes
    // nothing.
    QTest::newRow("bare dot") << "map-0--cBar." << false;
    QTest::newRow("unknown") << "p.nosuchformat" << false;
    QTest::newRow("no folder") << "no/such/p.png" << false;
}

void TestSaveFiles::pictureFormats()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QCOMPARE(savePicture(picture, dir.filePath(name)), written);
    QCOMPARE(QFile::exists(dir.filePath(name)), written);
    // A null image fails and leaves no file, even with a known suffix.
    QVERIFY(!savePicture(QImage(), dir.filePath("null.png")));
    QVERIFY(!QFile::exists(dir.filePath("null.png")));
}

QTEST_MAIN(TestSaveFiles)
#include "tst_savefiles.moc"
