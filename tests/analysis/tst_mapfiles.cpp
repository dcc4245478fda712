/*
 * Checks how an analysed 2D map is written out, as a text file and as samples from 0 to 65535 for
 * a TIFF image. fillGrid walks an AnalyzeCond window grid and stores one value per window. Each
 * test then calls the static saveAsText or tiffDataForSave and compares the result with literal
 * expectations. Text files pass through withFixedDate, so the timestamp written at save time
 * equals the fixed line that header builds. Every file goes into one temporary directory owned by
 * the test object, which init checks before each test function.
 */
#include "analysis/analyzed2dres.h"
#include "image/tiffdata.h"
#include "image/tiffwriter.h"

#include <QtTest>

#include <limits>

namespace {

// Non-finite inputs for the rows that expect such values to be written as 0 or counted as clipped.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Gives the map the grid and writes one value per window, in walk order.
void fillGrid(Analyzed2DRes& map, int width, int height, const QRectF& area, int hw, const QList<double>& values)
{
    // The one hw serves as both half width and half height, so each window is 2 * hw + 1 pixels on
    // a side, e.g. 3 x 3 for hw 1.
    AnalyzeCond c;
    c.setArea(width, height, hw, hw, area, -1, -1);
    // The map takes the grid before any value is stored, so setData can place each value by its
    // window.
    map.setAnalyzeCond(c);
    int i = 0;
    // The first window's position is read straight after setArea, before next() is ever called;
    // QList::value yields 0 past the end, so a list shorter than the grid leaves the remaining
    // windows at 0.
    do
        map.setData(c.cx, c.cy, c.xw, c.yw, values.value(i++));
    while (c.next());
}

// Returns an empty array when the file cannot be opened, so the comparison that follows fails
// instead of the test stopping.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The file with its date line checked and replaced by a fixed one.
QByteArray withFixedDate(QByteArray text)
{
    // MultilineOption lets ^ match at any line start; the group captures the timestamp to the
    // millisecond, and the match includes the newline so the whole line is replaced.
    static const QRegularExpression date(QStringLiteral("^# Date    : (\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3})\\n"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = date.match(QString::fromLatin1(text));
    // Without a date line the text comes back unchanged, and the comparison against header's DATE
    // line fails.
    if (!m.hasMatch())
        return text;
    const QDateTime written = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy/MM/dd hh:mm:ss.zzz"));
    // A date more than 600 seconds away from now is also left in place, so only a date written
    // during this run is accepted.
    if (std::abs(written.secsTo(QDateTime::currentDateTime())) > 600)
        return text;
    return text.replace(m.captured(0).toLatin1(), "# Date    : DATE\n");
}

// Expected header: format1 is the layout name, format2 the separator name, nx and ny the windows
// per row and the rows of windows, with the date line already fixed.
QByteArray header(const char* format1, const char* format2, int nx, int ny)
{
    return QByteArray("## 240301\n"
                      "## Vendrakola Analyzed 2D Result\n"
                      "# Date    : DATE\n"
                      "## Energy : \n"
                      "# Format1 : ") +
           format1 + "\n# Format2 : " + format2 + "\n# X-NUM " + QByteArray::number(nx) + "\n# Y-NUM " +
           QByteArray::number(ny) + "\n## End of Header ##\n";
}

// Copies the samples into a QList<int> so QCOMPARE can print both sides on a mismatch.
QList<int> asList(const MapSamples& s)
{
    return QList<int>(s.samples.begin(), s.samples.end());
}

} // namespace

// QtTest runs each private slot as a test function; every _data slot fills the table that the
// same-named test reads through QFETCH.
class TestMapFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void textLayouts_data();
    void textLayouts();
    void textHoldsDataWhileProcessedIsShown();
    void textReplacesExistingFile();
    void unopenablePathWritesNothing();
    void samples_data();
    void samples();
    void asAnalyzedSamplesFollowTheWalk();
    void pixelsNeverRecordedAreNotClipped_data();
    void pixelsNeverRecordedAreNotClipped();
    void asAnalyzedGridLargerThanTheMap();
    void samplesFollowTheProcessedCopy();
    void mapWithoutValuesHasNoSamples();
    void tiffRoundTrip_data();
    void tiffRoundTrip();

private:
    // One directory for the object's life; tests reuse names such as map.dat, so a later write
    // replaces an earlier file.
    QTemporaryDir m_dir;
};

// QtTest calls init before every test function.
void TestMapFiles::init()
{
    QVERIFY(m_dir.isValid());
}

void TestMapFiles::textLayouts_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<int>("hw");
    QTest::addColumn<QList<double>>("values"); // one per window, walk order
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("xyz");
    QTest::addColumn<QByteArray>("expected");

    // Three windows per row, two rows, with numbers in both notations.
    const QList<double> six{0.25, 100, 1234567, 0.00001, -2.5, 123456};
    // 9 x 6 pixels with hw 1 give windows centred at x 1, 4, 7 and y 1, 4. XYZ writes one "x y
    // value" line per window with six significant digits, so 1234567 prints as 1.23457e+06 and
    // 0.00001 as 1e-05.
    QTest::newRow("XYZ, blanks") << QSize(9, 6) << QRectF(0, 0, 9, 6) << 1 << six << false << true
                                 << header("XYZ", "SPACE-Separated", 3, 2) +
                                        "1 1 0.25\n4 1 100\n7 1 1.23457e+06\n1 4 1e-05\n4 4 -2.5\n7 4 123456\n";
    QTest::newRow("XYZ, commas") << QSize(9, 6) << QRectF(0, 0, 9, 6) << 1 << six << true << true
                                 << header("XYZ", "CSV", 3, 2) +
                                        "1,1,0.25\n4,1,100\n7,1,1.23457e+06\n1,4,1e-05\n4,4,-2.5\n7,4,123456\n";
    // VVV writes an empty line after the header, then one line per row of windows without
    // coordinates.
    QTest::newRow("VVV, commas") << QSize(9, 6) << QRectF(0, 0, 9, 6) << 1 << six << true << false
                                 << header("VVV", "CSV", 3, 2) + "\n0.25,100,1.23457e+06\n1e-05,-2.5,123456\n";
    QTest::newRow("VVV, blanks") << QSize(9, 6) << QRectF(0, 0, 9, 6) << 1 << six << false << false
                                 << header("VVV", "SPACE-Separated", 3, 2) +
                                        "\n0.25 100 1.23457e+06\n1e-05 -2.5 123456\n";
    // With hw 0 each pixel is a window; the area is 10 wide on a 12-wide image, so X-NUM counts
    // the 10 windows, not the image width.
    QTest::newRow("ten windows a row") << QSize(12, 2) << QRectF(0, 0, 10, 2) << 0
                                       << QList<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                                        17, 18, 19}
                                       << false << false
                                       << header("VVV", "SPACE-Separated", 10, 2) +
                                              "\n0 1 2 3 4 5 6 7 8 9\n10 11 12 13 14 15 16 17 18 19\n";
    // Centres outside the map hold no value: they are written as 0.
    QTest::newRow("grid past the map") << QSize(6, 3) << QRectF(-3, 0, 12, 3) << 1 << QList<double>{9, 5, 6, 9}
                                       << false << true
                                       << header("XYZ", "SPACE-Separated", 4, 1) + "-2 1 0\n1 1 5\n4 1 6\n7 1 0\n";
    // Values that are no numbers are written as 0, so that readers get numbers.
    QTest::newRow("non-finite values") << QSize(3, 1) << QRectF(0, 0, 3, 1) << 0 << QList<double>{NaN, Inf, -Inf}
                                       << true << false << header("VVV", "CSV", 3, 1) + "\n0,0,0\n";
}

void TestMapFiles::textLayouts()
{
    QFETCH(QSize, size);
    QFETCH(QRectF, area);
    QFETCH(int, hw);
    QFETCH(QList<double>, values);
    QFETCH(bool, csv);
    QFETCH(bool, xyz);
    QFETCH(QByteArray, expected);

    Analyzed2DRes map(QStringLiteral("a2d dEdge"));
    fillGrid(map, size.width(), size.height(), area, hw, values);
    const QString path = m_dir.filePath(QStringLiteral("map.dat"));
    // saveAsText is static and takes the map by pointer; on success it returns the path it wrote.
    QCOMPARE(Analyzed2DRes::saveAsText(&map, QFileInfo(path), csv, xyz), path);
    // The date line is fixed before an exact comparison of the whole file.
    QCOMPARE(withFixedDate(readAll(path)), expected);
}

void TestMapFiles::textHoldsDataWhileProcessedIsShown()
{
    Analyzed2DRes map(QStringLiteral("m"));
    fillGrid(map, 3, 3, QRectF(0, 0, 3, 3), 0, {1, 1, 1, 1, 100, 1, 1, 1, 1});
    // deglitch2(5) flattens the spike in a processed copy and selectProcImg(true) shows that copy,
    // yet the text must still hold the raw 100.
    map.deglitch2(5);
    map.selectProcImg(true);
    const QString path = m_dir.filePath(QStringLiteral("proc.dat"));
    QCOMPARE(Analyzed2DRes::saveAsText(&map, QFileInfo(path), true, false), path);
    QVERIFY(withFixedDate(readAll(path)).endsWith("\n1,1,1\n1,100,1\n1,1,1\n"));
}

void TestMapFiles::textReplacesExistingFile()
{
    const QString path = m_dir.filePath(QStringLiteral("old.dat"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 5000 bytes is far longer than the new file, so the exact comparison below shows the old
        // content was cut off, not overwritten in part.
        f.write(QByteArray(5000, 'x'));
    }
    Analyzed2DRes map(QStringLiteral("m"));
    fillGrid(map, 2, 1, QRectF(0, 0, 2, 1), 0, {3, 4});
    QCOMPARE(Analyzed2DRes::saveAsText(&map, QFileInfo(path), false, false), path);
    QCOMPARE(withFixedDate(readAll(path)), header("VVV", "SPACE-Separated", 2, 1) + "\n3 4\n");
}

void TestMapFiles::unopenablePathWritesNothing()
{
    Analyzed2DRes map(QStringLiteral("m"));
    fillGrid(map, 2, 2, QRectF(0, 0, 2, 2), 0, {1, 2, 3, 4});
    // The directory "missing" does not exist, so opening the file fails.
    const QString path = m_dir.filePath(QStringLiteral("missing/map.dat"));
    // The map reports the failure as a debug message; ignoreMessage both hides it and fails the
    // test if it never comes.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Can't open .*missing/map\\.dat")));
    // Failure gives an empty path and leaves no file behind.
    QCOMPARE(Analyzed2DRes::saveAsText(&map, QFileInfo(path), true, true), QString());
    QVERIFY(!QFileInfo::exists(path));
    // A null map gives the same empty result and creates nothing.
    QCOMPARE(Analyzed2DRes::saveAsText(nullptr, QFileInfo(m_dir.filePath(QStringLiteral("x.dat"))), true, true),
             QString());
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x.dat"))));
}

void TestMapFiles::samples_data()
{
    QTest::addColumn<QList<double>>("values"); // one row of pixels
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<double>("lo");
    QTest::addColumn<double>("hi");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("clipped"); // values outside the range, or no number

    // The expected samples follow (v - lo) / (hi - lo) * 65535 cut toward zero: 0.5 gives 32767.5
    // and so 32767, and 0.25 gives 16383. The values 2 and -1 lie out of range, are pinned to
    // 65535 and 0, and are the two clipped values.
    QTest::newRow("fixed 0..1") << QList<double>{2, -1, 0.5, 0, 1, 0.25} << true << 0.0 << 1.0
                                << QList<int>{65535, 0, 32767, 0, 65535, 16383} << 2;
    // Not fixed: lo and hi are ignored and the data span -2..2 is used, so 0 sits at half scale.
    QTest::newRow("data range") << QList<double>{-2, 0, 2} << false << 0.0 << 1.0 << QList<int>{0, 32767, 65535}
                                << 0;
    // With an empty or reversed range every sample is 0. Here the values other than lo count as
    // clipped; all three count when the range is reversed or lo is NaN.
    QTest::newRow("hi = lo") << QList<double>{0, 1, 5} << true << 1.0 << 1.0 << QList<int>{0, 0, 0} << 2;
    QTest::newRow("reversed") << QList<double>{0, 0.5, 1} << true << 1.0 << 0.0 << QList<int>{0, 0, 0} << 3;
    QTest::newRow("range of non-numbers") << QList<double>{0, 0.5, 1} << true << NaN << 1.0 << QList<int>{0, 0, 0}
                                          << 3;
    // An infinite range, or one whose width of 3.4e308 overflows a double, gives 0 everywhere with
    // nothing clipped.
    QTest::newRow("infinite range") << QList<double>{0, 0.5, 1} << true << -Inf << Inf << QList<int>{0, 0, 0} << 0;
    QTest::newRow("widest finite range") << QList<double>{0, 1e308} << true << -1.7e308 << 1.7e308
                                         << QList<int>{0, 0} << 0;
    // A data range of a single value also gives zeros.
    QTest::newRow("all equal") << QList<double>{4, 4} << false << 0.0 << 0.0 << QList<int>{0, 0} << 0;
    // NaN and both infinities become 0 and each counts as clipped, while 0.5 keeps its place at
    // half scale.
    QTest::newRow("non-finite values") << QList<double>{NaN, Inf, -Inf, 0.5} << true << 0.0 << 1.0
                                       << QList<int>{0, 0, 0, 32767} << 3;
}

void TestMapFiles::samples()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, fixed);
    QFETCH(double, lo);
    QFETCH(double, hi);
    QFETCH(QList<int>, expected);
    QFETCH(int, clipped);

    Analyzed2DRes map(QStringLiteral("m"));
    const int n = int(values.size());
    fillGrid(map, n, 1, QRectF(0, 0, n, 1), 0, values);
    // The map's own fixed scale is not consulted.
    map.setScale(100, 200);
    map.setFixedScale(true);
    // asAnalyzed false asks for one sample per pixel, here one row of n.
    const MapSamples s = map.tiffDataForSave(fixed, lo, hi, false);
    QCOMPARE(s.width, n);
    QCOMPARE(s.height, 1);
    QCOMPARE(asList(s), expected);
    QCOMPARE(s.clipped, qint64(clipped));
}

void TestMapFiles::pixelsNeverRecordedAreNotClipped_data()
{
    QTest::addColumn<bool>("asAnalyzed");
    QTest::addColumn<int>("samples");
    // Two windows give two samples; one sample per pixel gives 10 * 4 = 40.
    QTest::newRow("one per window") << true << 2;
    QTest::newRow("one per pixel") << false << 40;
}

// A run over the left half of a 10 x 4 map, saved at a fixed scale of 1 to
// 2 that holds every value it recorded: the zeros of the right half are no
// values, and none was clipped. They are written as 0 all the same.
void TestMapFiles::pixelsNeverRecordedAreNotClipped()
{
    QFETCH(bool, asAnalyzed);
    QFETCH(int, samples);
    Analyzed2DRes map(QStringLiteral("m"));
    AnalyzeCond c;
    c.setArea(10, 4, 2, 2, QRectF(0, 0, 10, 4), -1, -1); // windows centred at x 2 and 7
    map.setAnalyzeCond(c);
    // Only the left window gets a value.
    map.setData(2, 2, 2, 2, 1.5);
    // On the scale 1..2, 1.5 maps to 32767, the first sample. The last sample belongs to the right
    // window, which was never recorded, and is written as 0 without being counted.
    const MapSamples s = map.tiffDataForSave(true, 1, 2, asAnalyzed);
    QCOMPARE(int(s.samples.size()), samples);
    QCOMPARE(s.clipped, qint64(0));
    QCOMPARE(int(s.samples.back()), 0);
    QCOMPARE(int(s.samples.front()), 32767);
}

void TestMapFiles::asAnalyzedSamplesFollowTheWalk()
{
    Analyzed2DRes map(QStringLiteral("m"));
    // hw 1 on 10 x 10 gives windows centred at 1, 4 and 7 each way, covering pixels 0..8; the nine
    // values go in walk order, row by row.
    fillGrid(map, 10, 10, QRectF(0, 0, 10, 10), 1, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    const MapSamples s = map.tiffDataForSave(true, 0, 8, true);
    QCOMPARE(s.width, 3);
    QCOMPARE(s.height, 3);
    QList<int> expected;
    for (int i = 0; i < 9; ++i)
        expected.append(int(i / 8.0 * 65535));
    QCOMPARE(asList(s), expected);

    // The per-pixel form keeps the image size and repeats each window's value over its tile.
    const MapSamples whole = map.tiffDataForSave(true, 0, 8, false);
    QCOMPARE(whole.width, 10);
    QCOMPARE(whole.samples.size(), size_t(100));
    // Column 8 lies in the tile of the centre (7, 1); column 9 in no tile.
    QCOMPARE(int(whole.samples[8]), 16383);
    QCOMPARE(int(whole.samples[9]), 0);
}

void TestMapFiles::asAnalyzedGridLargerThanTheMap()
{
    // A zoomed-out view over a small image: far more windows than pixels.
    Analyzed2DRes map(QStringLiteral("m"));
    // The lambda is called at once, so the grid is built in place.
    map.setAnalyzeCond([] {
        AnalyzeCond c;
        // hw 0 over the area -20..40 each way gives 60 x 60 one-pixel windows, of which only the 4
        // x 4 inside the image have pixels.
        c.setArea(4, 4, 0, 0, QRectF(-20, -20, 60, 60), -1, -1);
        return c;
    }());
    // Every pixel of the image holds 1.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            map.setData(x, y, 0, 0, 1);
    // On -1..1, 1 maps to 65535, and an empty window's 0 maps to (0 + 1) / 2 * 65535 = 32767.5,
    // cut to 32767.
    const MapSamples s = map.tiffDataForSave(true, -1, 1, true);
    QCOMPARE(s.width, 60);
    QCOMPARE(s.height, 60);
    QCOMPARE(s.samples.size(), size_t(3600));
    // Window (0, 0) is the 21st of the 21st row; outside centres count as 0.
    QCOMPARE(int(s.samples[20 * 60 + 20]), 65535);
    // The first window, centred at (-20, -20), lies outside the image.
    QCOMPARE(int(s.samples[0]), 32767);
    QCOMPARE(int(s.samples.back()), 32767);
}

void TestMapFiles::samplesFollowTheProcessedCopy()
{
    Analyzed2DRes map(QStringLiteral("m"));
    // The centre spike 9 has eight neighbours summing to 2.
    fillGrid(map, 3, 3, QRectF(0, 0, 3, 3), 0, {0, 0, 0, 0, 9, 0, 2, 0, 0});
    map.deglitch2(5);
    map.selectProcImg(true);
    // The spike becomes the mean 0.25 of its neighbours; the samples span the
    // processed range 0..2.
    const MapSamples s = map.tiffDataForSave(false, 0, 0, false);
    // 0.25 / 2 * 65535 = 8191.875, cut to 8191; the 2 in the bottom-left corner is the top of the
    // range.
    QCOMPARE(asList(s), (QList<int>{0, 0, 0, 0, 8191, 0, 65535, 0, 0}));
}

void TestMapFiles::mapWithoutValuesHasNoSamples()
{
    // A map that never got a grid has no samples in either mode, and MapSamples reports this
    // through isNull.
    Analyzed2DRes map(QStringLiteral("m"));
    QVERIFY(map.tiffDataForSave(true, 0, 1, true).isNull());
    QVERIFY(map.tiffDataForSave(false, 0, 1, false).isNull());
}

void TestMapFiles::tiffRoundTrip_data()
{
    QTest::addColumn<bool>("asAnalyzed");
    QTest::addColumn<QSize>("size");

    // 11 x 7 pixels with hw 1 give four windows a row and two rows; per pixel the full image comes
    // back.
    QTest::newRow("one sample per window") << true << QSize(4, 2);
    QTest::newRow("every pixel") << false << QSize(11, 7);
}

void TestMapFiles::tiffRoundTrip()
{
    QFETCH(bool, asAnalyzed);
    QFETCH(QSize, size);

    Analyzed2DRes map(QStringLiteral("m"));
    QList<double> values;
    // Squares make each window's value distinct; the grid uses only as many values as it has
    // windows.
    for (int i = 0; i < 12; ++i)
        values.append(i * i);
    fillGrid(map, 11, 7, QRectF(0, 0, 11, 7), 1, values);
    // Not fixed, so the samples span the data range whatever lo and hi are.
    const MapSamples s = map.tiffDataForSave(false, 0, 0, asAnalyzed);
    QCOMPARE(QSize(s.width, s.height), size);

    // Through the program's own TIFF writer and reader.
    const QString path = m_dir.filePath(QStringLiteral("map.tif"));
    // The raw sample buffer is written with the width and height taken from MapSamples.
    QVERIFY(TiffWriter().write(path, s.width, s.height, s.samples.data()));
    TiffData back;
    QVERIFY(back.load(path, nullptr, 0));
    QCOMPARE(QSize(back.width, back.height), size);
    QList<int> read;
    // Reading back pixel by pixel, row by row, must give the samples in their stored order.
    for (int y = 0; y < back.height; ++y)
        for (int x = 0; x < back.width; ++x)
            read.append(int(back.value(x, y)));
    QCOMPARE(read, asList(s));
}

// QTEST_GUILESS_MAIN runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestMapFiles)
#include "tst_mapfiles.moc"
