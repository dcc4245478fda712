/*
 * Tests writing and reading energy-shift map files: a text header of padded "key : value" lines
 * between a magic line and a dashed separator, then a grid with one value per pixel in row order.
 * Helpers build a map by walking its windows (fillMap), write it into memory (written) or to disk,
 * and pass bytes to loadEMP or parseEMPHeader, so each test checks both the bytes and the map left
 * behind. Where a read must stop at a bound, the bytes are placed in front of pages made
 * unreadable with mprotect, so any read past the bound faults instead of passing. Refused loads
 * and saves are checked to leave the map in use, or an earlier file, unchanged, and to log one
 * given message.
 */
#include "analysis/analyzed2dres.h"
#include "calibration/calibrationcalc.h"
#include "calibration/empfile.h"
#include "core/textfile.h"
#include "support/fifowatch.h"
#include "support/messagecapture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// Default edge energy for inputFor; the same value as the edge line of requiredKeys and mapFile.
constexpr double e0 = 8979.0;
// Default spacing at full precision; a header read back holds its six-digit form 3.13553, as
// goldenFileRead and headerParser_data expect.
constexpr double si111 = 3.1355316;

// The golden file without its first line, which says where it came from.
QByteArray goldenBytes()
{
    // VK_CALIB_TEST_DATA is a string macro that the build has to define; if the file cannot be
    // opened the result is empty, which goldenFileWritten rejects before comparing.
    QFile f(QStringLiteral(VK_CALIB_TEST_DATA "/golden/small.emp"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    // If there is no newline, indexOf gives -1 and mid(0) keeps the whole file; otherwise
    // everything up to and including the first newline is dropped.
    return bytes.mid(bytes.indexOf('\n') + 1);
}

// A map over a width x height image tiled by (2 xw + 1) x (2 yw + 1) windows,
// each window holding value(cx, cy).
void fillMap(Analyzed2DRes &map, int width, int height, int xw, int yw,
             const std::function<double(int, int)> &value)
{
    // The area is the whole image, so the walk below visits every window centre.
    AnalyzeCond c;
    c.setArea(width, height, xw, yw, QRectF(0, 0, width, height), -1, -1);
    map.setAnalyzeCond(c);
    // A do-while, so the first centre is filled before next() is asked for the second; next()
    // returning false ends the walk.
    do {
        map.setData(c.cx, c.cy, xw, yw, value(c.cx, c.cy));
    } while (c.next());
    // Called once, after the last setData; every map built here goes through it before it is
    // written or compared.
    map.genImg();
}

// Offsets 12 and 34 are the values goldenFileRead expects back as xOffset and yOffset; edge and
// spacing may be overridden per test.
EMPWriteInput inputFor(const Analyzed2DRes &map, double edge = e0, double spacing = si111)
{
    EMPWriteInput in;
    in.header = empHeaderOf(map.cond(), 12, 34, edge, spacing);
    // The name has a blank in it; goldenFileRead checks that the whole rest of the line is read
    // back.
    in.stdFileName = QStringLiteral("C:/data/cu foil.dat");
    // A fixed record time and name make the written bytes the same on every run, which the
    // byte-for-byte golden comparison depends on.
    in.recordDate = QDateTime(QDate(2024, 3, 1), QTime(12, 34, 56, 789));
    return in;
}

QByteArray written(const EMPWriteInput &in, const Analyzed2DRes &map)
{
    // Writes through a QBuffer into memory, so no file is involved; any status other than Saved
    // returns an empty array, and that empty array then fails the caller's comparison.
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    if (writeEMP(buf, in, map) != EMPSaveStatus::Saved)
        return {};
    return bytes;
}

// A header with the given lines between the magic and the separator.
QByteArray header(const QByteArray &keys, const QByteArray &magic = "###Vendrakola::VNDK")
{
    // Only the header: the grid, if there is one, is appended by the caller right after the
    // separator line.
    return magic + "\n" + keys + "##-----------------\n";
}

// The four keys that the valid rows of headerParser_data start from (edge, spacing and a 2 x 1
// map). Rows append a second copy of a key to override it, since the later key wins.
const QByteArray requiredKeys = "Std Edge Energy [eV]    : 8979\n"
                                "Spacing [nm]            : 3.13553\n"
                                "Width [pix]             : 2\n"
                                "Height [pix]            : 1\n";

// A file of a width x height map with the given grid text.
QByteArray mapFile(int width, int height, const QByteArray &grid)
{
    // The same keys as requiredKeys, except that width and height are chosen, so the grid text can
    // be sized against them.
    return header("Std Edge Energy [eV]    : 8979\nSpacing [nm]            : 3.13553\n"
                  "Width [pix]             : "
                  + QByteArray::number(width) + "\nHeight [pix]            : " + QByteArray::number(height) + "\n")
        + grid;
}

// Device that takes `room` bytes and then fails every write.
class FullDevice : public QIODevice
{
public:
    // Opens itself write-only, so that QIODevice::write reaches writeData.
    explicit FullDevice(qint64 room)
        : room_(room)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    // Reading always fails, because the device is only written to.
    qint64 readData(char *, qint64) override { return -1; }
    // A write larger than the room left fails as a whole and takes nothing. For example, with room
    // 100000 a 60000-byte write leaves 40000, and the next 50000-byte write returns -1.
    qint64 writeData(const char *, qint64 len) override
    {
        if (len > room_)
            return -1;
        room_ -= len;
        return len;
    }

private:
    qint64 room_;
};

} // namespace

// Each slot that has a _data partner runs once per row of that table, and reads the row's columns
// by name with QFETCH.
class TestEmpFile : public QObject
{
    Q_OBJECT

private slots:
    void numbersAsQtWritesThem_data();
    void numbersAsQtWritesThem();
    void numbersAsQtWritesThemRandom();
    void goldenFileWritten();
    void goldenFileRead();
    void roundTripWithinAMilliElectronVolt();
    void otherEdgeEnergyGivesOtherShifts();
    void mapOfAnAreaReadsBackAsSaved_data();
    void mapOfAnAreaReadsBackAsSaved();
    void headerWithoutAWalkedAreaLoadsEveryValue_data();
    void headerWithoutAWalkedAreaLoadsEveryValue();
    void headerParser_data();
    void headerParser();
    void headerIsLookedForInABoundedHead_data();
    void headerIsLookedForInABoundedHead();
    void gridFollowsHeaderSize();
    void shortGridRunsOutOnce();
    void headerAreaIsHeldToTheMap_data();
    void headerAreaIsHeldToTheMap();
    void gridValuesThatAreNotNumbersReadZero();
    void gridWithoutANumberGivesNothing_data();
    void gridWithoutANumberGivesNothing();
    void gridLargerThanFileIsRefused();
    void gridValueThatNeverEndsIsReadNoFurther_data();
    void gridValueThatNeverEndsIsReadNoFurther();
    void sizeCheck_data();
    void sizeCheck();
    void cannotOpenLeavesHeaderZero();
    void pipeIsNotRead();
    void saveNames_data();
    void saveNames();
    void saveRefusals_data();
    void saveRefusals();
    void shiftNotFiniteIsWrittenAsZero();
    void writeErrorsAreReported();
};

void TestEmpFile::numbersAsQtWritesThem_data()
{
    QTest::addColumn<double>("v");
    // Exact halves in the seventh digit, carries into a new digit, both
    // switches between fixed and exponent form, and a negative zero.
    QTest::newRow("half up") << 6580.625;
    QTest::newRow("half negative") << -8850.625;
    QTest::newRow("half small") << 0.01171875;
    // Six digits round it up to 1000000, whose exponent reaches the precision, so the 'g' form
    // changes from fixed to exponent.
    QTest::newRow("carry to exponent") << 999999.5;
    // Rounds up to 10, so the carry adds a digit while the form stays fixed.
    QTest::newRow("carry in fixed") << 9.9999996;
    // Under 'g' with precision 6, exponent 5 still prints in fixed form, exponent 6 prints in
    // exponent form; at the small end the switch lies between exponents -4 and -5.
    QTest::newRow("1e5") << 100000.0;
    QTest::newRow("1e6") << 1e6;
    QTest::newRow("1e-4") << 0.0001;
    QTest::newRow("below 1e-4") << 0.0000999999;
    QTest::newRow("1e-5") << 1e-5;
    QTest::newRow("3-digit exponent") << -1.234567e-300;
    QTest::newRow("integer") << 8979.0;
    QTest::newRow("spacing") << 3.1355316;
    // Whatever sign QString::number keeps for negative zero, appendNumber has to produce the same
    // bytes.
    QTest::newRow("negative zero") << -0.0;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
}

void TestEmpFile::numbersAsQtWritesThem()
{
    QFETCH(double, v);
    QByteArray out;
    emp::appendNumber(out, v);
    // The reference is Qt's own formatting at six significant digits, converted to Latin-1 as the
    // file holds it.
    QCOMPARE(out, QString::number(v, 'g', 6).toLatin1());
}

void TestEmpFile::numbersAsQtWritesThemRandom()
{
    // A fixed seed, so the same 200000 values are drawn on every run and a failure can be
    // repeated.
    std::mt19937_64 rng(20240301);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        // rng() % 24 - 12 gives exponents -12 to 11, so magnitudes range from below 1e-12 to near
        // 1e11 and cover both 'g' forms.
        double v = u(rng) * std::pow(10.0, int(rng() % 24) - 12);
        if (i % 3 == 0)
            v = std::round(v * 1e4) / 1e4; // values with few digits, where halves occur
        QByteArray out;
        emp::appendNumber(out, v);
        const QByteArray expected = QString::number(v, 'g', 6).toLatin1();
        // The failing value is printed with 17 digits, enough to type the same double back in.
        if (out != expected)
            QFAIL(qPrintable(QStringLiteral("%1: %2 instead of %3").arg(v, 0, 'g', 17).arg(out, expected)));
    }
}

void TestEmpFile::goldenFileWritten()
{
    Analyzed2DRes map;
    const double shifts[2][3] = {{0, 1.5, -2.25}, {10, -0.125, 3}};
    // Half widths 0 give one pixel per window, so each pixel holds its own value; the lambda
    // indexes [y][x], so the first row of shifts is y = 0.
    fillMap(map, 3, 2, 0, 0, [&](int x, int y) { return shifts[y][x]; });
    const QByteArray golden = goldenBytes();
    QVERIFY(!golden.isEmpty());
    // The whole file is compared, header and grid, against the golden bytes without their first
    // line.
    QCOMPARE(written(inputFor(map), map), golden);
}

void TestEmpFile::goldenFileRead()
{
    Analyzed2DRes map;
    const EMPLoadResult r = loadEMP(goldenBytes(), QStringLiteral("small.emp"), map, {});
    QVERIFY(r.loaded());
    QVERIFY(r.header.valid);
    QCOMPARE(r.header.xOffset, 12);
    QCOMPARE(r.header.yOffset, 34);
    QCOMPARE(r.header.spacing, 3.13553);
    // The whole rest of its line, blank and all.
    QCOMPARE(r.header.stdFileName, "C:/data/cu foil.dat");
    // No edge is given in the options, so the edge used is the one the header names.
    QCOMPARE(r.edgeEV, r.header.stdEdgeEnergy);
    QCOMPARE(map.width(), 3);
    QCOMPARE(map.height(), 2);
    // The area covers the whole 3 x 2 map.
    QCOMPARE(map.cond().x1, 3);
    QCOMPARE(map.cond().y1, 2);
    QVERIFY(map.hasData());
    const double shifts[2][3] = {{0, 1.5, -2.25}, {10, -0.125, 3}};
    // The grid holds six digits of an angle, so values come back within 1e-3 eV rather than
    // exactly.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            QVERIFY2(std::fabs(map.valueAt(x, y) - shifts[y][x]) < 1e-3, qPrintable(QString::number(map.valueAt(x, y))));
}

void TestEmpFile::roundTripWithinAMilliElectronVolt()
{
    // Full-precision edge energy and spacing go into the grid, their 6-digit
    // forms into the header the reader uses.
    Analyzed2DRes map;
    // A fixed seed, so every run draws the same 851 shifts for the 37 x 23 map.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> shift(-40, 40);
    fillMap(map, 37, 23, 1, 2, [&](int, int) { return shift(rng); });
    QTemporaryDir dir;
    // Goes through a real file, unlike the in-memory tests; the edge 8979.4213 has more digits
    // than the header keeps.
    const EMPSaveResult saved = saveEMPFile(dir.filePath(QStringLiteral("round")), inputFor(map, 8979.4213, 3.1355316), map);
    QVERIFY(saved.saved());

    Analyzed2DRes back;
    // Loads from saved.path instead of the given name, because saving adds ".emp" to a name
    // without a suffix (see saveNames).
    const EMPLoadResult r = loadEMPFile(saved.path, back, {});
    QVERIFY(r.loaded());
    QCOMPARE(back.width(), 37);
    QCOMPARE(back.height(), 23);
    // The window half sizes 1 and 2 given to fillMap come back from the header.
    QCOMPARE(back.cond().xw, 1);
    QCOMPARE(back.cond().yw, 2);
    double worst = 0;
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 37; ++x)
            worst = std::max(worst, std::fabs(back.valueAt(x, y) - map.valueAt(x, y)));
    QVERIFY2(worst < 1e-3, qPrintable(QString::number(worst)));
}

void TestEmpFile::otherEdgeEnergyGivesOtherShifts()
{
    Analyzed2DRes sameEdge;
    Analyzed2DRes otherEdge;
    EMPLoadOptions other;
    other.edgeEV = 11103.1; // the angles of the golden file read against another standard
    // The same golden bytes are loaded twice, once with the header's edge and once with the one in
    // the options, so the two maps differ only in the edge.
    QVERIFY(loadEMP(goldenBytes(), QString(), sameEdge, {}).loaded());
    const EMPLoadResult r = loadEMP(goldenBytes(), QString(), otherEdge, other);
    QVERIFY(r.loaded());
    QCOMPARE(r.edgeEV, 11103.1);
    // Pixel (0, 0) of the golden map is 0, and a zero angle gives zero at any edge.
    QVERIFY(std::fabs(otherEdge.valueAt(0, 0)) < 1e-9); // angle 0 stays shift 0
    // Pixel (0, 1) holds 10 in the golden map. The ratio is E2 cot(theta2) / (E1 cot(theta1));
    // both factors are above 1, because the higher edge also has the smaller angle.
    const double ratio = otherEdge.valueAt(0, 1) / sameEdge.valueAt(0, 1);
    // dE = E cot(theta) dtheta: the same angle is worth more at the higher edge.
    QVERIFY2(ratio > 1.4 && ratio < 1.7, qPrintable(QString::number(ratio)));
}

void TestEmpFile::mapOfAnAreaReadsBackAsSaved_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("half"); // bin half width and height
    QTest::addColumn<QRect>("area");
    // The area runs from x 5 to 17 and y 3 to 18, inside the 24 x 20 map, so pixels outside it
    // hold no value.
    QTest::newRow("part of the map") << QSize(24, 20) << QSize(1, 2) << QRect(5, 3, 12, 15);
    // An area of 8 x 8 from (5, 2) reaches x 13 on a 13-wide map, so windows along the edge would
    // reach past the map.
    QTest::newRow("windows past the map's corner") << QSize(13, 10) << QSize(1, 1) << QRect(5, 2, 8, 8);
    // Centres 1, 4 and 7: column 9 lies in the area but in no window.
    QTest::newRow("a column no window reaches") << QSize(10, 9) << QSize(1, 1) << QRect(0, 0, 10, 9);
    // Half sizes 0 make every window one pixel; only the 4 x 3 corner is filled, and the rest of
    // the 7 x 6 map holds nothing.
    QTest::newRow("one pixel a window, a corner") << QSize(7, 6) << QSize(0, 0) << QRect(0, 0, 4, 3);
}

// A map calibrated over an area holds values only in the windows of that
// area; read back from its file it holds them in the same windows, and gives
// the same shifts, surface, range and spread, to the file's digits.
void TestEmpFile::mapOfAnAreaReadsBackAsSaved()
{
    QFETCH(QSize, size);
    QFETCH(QSize, half);
    QFETCH(QRect, area);
    AnalyzeCond cond;
    cond.setArea(size.width(), size.height(), half.width(), half.height(), QRectF(area), -1, -1);
    Analyzed2DRes map;
    map.setAnalyzeCond(cond);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> noise(-0.3, 0.3);
    qint64 windows = 0;
    // A copy is walked, so cond keeps its start for calibrationSigma at the end.
    AnalyzeCond walk = cond;
    do {
        // A continue in a do-while jumps to the while test, so walk.next() still moves on past a
        // centre that lies off the map.
        if (!walk.centreInMap())
            continue;
        // Shifts of a sloping surface, far from 0 (the value of a pixel never reached).
        const double x = walk.cx;
        const double y = walk.cy;
        // At centre (5, 3), for example, this gives -5 + 1 - 0.45 + 0.15 = -4.3, plus noise within
        // 0.3.
        map.setData(walk.cx, walk.cy, walk.xw, walk.yw, -5 + 0.2 * x - 0.15 * y + 0.01 * x * y + noise(rng));
        // Counts only the filled windows; calibrationSigma is given that count for both maps.
        ++windows;
    } while (walk.next());
    map.genImg();
    // The original must have its surface before the comparisons with the surface flag set mean
    // anything.
    QVERIFY(map.surfaceFitted());

    Analyzed2DRes back;
    // Written into memory and read straight back, with no file on disk.
    const EMPLoadResult r = loadEMP(written(inputFor(map), map), QStringLiteral("area.emp"), back, {});
    QVERIFY(r.loaded());
    QCOMPARE(back.width(), size.width());
    QCOMPARE(back.height(), size.height());
    QVERIFY(back.surfaceFitted());
    constexpr double digits = 2e-3; // six digits of an angle, in eV
    const EShiftPlacement here;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QByteArray at = QByteArray::number(x) + ", " + QByteArray::number(y);
            // The same pixels must hold values: an area read back must not fill pixels the
            // original left empty.
            QVERIFY2(back.holdsValueAt(x, y) == map.holdsValueAt(x, y), at);
            // The same comparison is made with the last argument false and then true, as the sigma
            // loop below does with useSurface.
            QVERIFY2(std::fabs(eShiftAt(back, x, y, here, false) - eShiftAt(map, x, y, here, false)) < digits, at);
            QVERIFY2(std::fabs(eShiftAt(back, x, y, here, true) - eShiftAt(map, x, y, here, true)) < digits, at);
        }
    }
    QVERIFY(std::fabs(back.dataMin() - map.dataMin()) < digits);
    QVERIFY(std::fabs(back.dataMax() - map.dataMax()) < digits);
    // Each map is given its own condition: the original's cond and the one the loaded map built
    // from its header.
    for (const bool useSurface : {false, true})
        QVERIFY(std::fabs(calibrationSigma(back, back.cond(), -5, windows, useSurface)
                          - calibrationSigma(map, cond, -5, windows, useSurface))
                < digits);
}

void TestEmpFile::headerWithoutAWalkedAreaLoadsEveryValue_data()
{
    QTest::addColumn<QByteArray>("keys"); // area and bin half size lines
    // An area of the whole 6 x 3 grid with one pixel per window.
    QTest::newRow("the whole grid, a pixel a window")
        << QByteArray("Area X0                 : 0\nArea X1                 : 6\n"
                      "Area Y0                 : 0\nArea Y1                 : 3\n");
    QTest::newRow("the whole grid in 3 x 3 windows")
        << QByteArray("Bin Half Width [pix]    : 1\nBin Half Height [pix]   : 1\n"
                      "Area X0                 : 0\nArea X1                 : 6\n"
                      "Area Y0                 : 0\nArea Y1                 : 3\n");
    // Window half sizes are given but no area.
    QTest::newRow("no area") << QByteArray("Bin Half Width [pix]    : 1\nBin Half Height [pix]   : 1\n");
    // An area at x 50 to 60, on none of the map's six columns.
    QTest::newRow("an area beside the map") << QByteArray("Area X0                 : 50\nArea X1                 : 60\n"
                                                          "Area Y0                 : 0\nArea Y1                 : 3\n");
}

// Every pixel of such a file keeps its own value, window or not.
void TestEmpFile::headerWithoutAWalkedAreaLoadsEveryValue()
{
    QFETCH(QByteArray, keys);
    // Values 0.001 to 0.018, growing in grid order, six to a line, each followed by a blank.
    QByteArray grid;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x)
            grid += QByteArray::number(0.001 * (1 + x + 6 * y)) + ' ';
        grid += '\n';
    }
    const QByteArray text = header(QByteArray("Std Edge Energy [eV]    : 8979\nSpacing [nm]            : 3.13553\n"
                                              "Width [pix]             : 6\nHeight [pix]            : 3\n")
                                   + keys)
                            + grid;
    Analyzed2DRes map;
    QVERIFY(loadEMP(text, QString(), map, {}).loaded());
    double previous = 0;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Every pixel holds a value, whichever area or windows the header names.
            QVERIFY(map.holdsValueAt(x, y));
            // A larger angle is a larger shift: every pixel its own, in grid order.
            QVERIFY2(map.valueAt(x, y) > previous, qPrintable(QString::number(map.valueAt(x, y))));
            previous = map.valueAt(x, y);
        }
    }
}

void TestEmpFile::headerParser_data()
{
    QTest::addColumn<QByteArray>("text");
    // The edge the caller passes in, where 0 means none is given.
    QTest::addColumn<double>("edgeEV");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("xOffset");
    QTest::addColumn<double>("spacing");

    const QByteArray ok = header(requiredKeys);
    // Valid header rows expect gridStart at text.size(), because header() ends just after the
    // separator.
    QTest::newRow("full magic") << ok << 0.0 << true << 2 << 0 << 3.13553;
    // Only the short prefix of the magic has to match; the rest of that line is ignored.
    QTest::newRow("short magic, anything after it") << header(requiredKeys, "###VNDK from an old release") << 0.0
                                                    << true << 2 << 0 << 3.13553;
    // The magic is matched with its case.
    QTest::newRow("magic in other case") << header(requiredKeys, "###vendrakola::VNDK") << 0.0 << false << 0 << 0 << 0.0;
    QTest::newRow("empty") << QByteArray() << 0.0 << false << 0 << 0 << 0.0;
    // A UTF-8 byte-order mark before the magic is skipped.
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF" + ok) << 0.0 << true << 2 << 0 << 3.13553;
    QTest::newRow("CR LF lines") << QByteArray(ok).replace("\n", "\r\n") << 0.0 << true << 2 << 0 << 3.13553;
    // Width 5 replaces 2 and X offset -9 replaces 7: the last line for a key decides.
    QTest::newRow("later key wins") << header(requiredKeys + "Width [pix]             : 5\nX Offset [pix]          : 7\n"
                                                             "X Offset [pix]          : -9\n")
                                    << 0.0 << true << 5 << -9 << 3.13553;
    // Width without its padding is not recognised, so width stays 0 and the header is invalid,
    // while spacing is still read.
    QTest::newRow("key without padding not read")
        << header("Std Edge Energy [eV]    : 8979\nSpacing [nm]            : 3.13553\nWidth [pix] : 2\n"
                  "Height [pix]            : 1\n")
        << 0.0 << false << 0 << 0 << 3.13553;
    // Fields are read even when the header ends up invalid: width is 2 without any spacing line.
    QTest::newRow("no spacing") << header("Std Edge Energy [eV]    : 8979\nWidth [pix]             : 2\n"
                                          "Height [pix]            : 1\n")
                                << 0.0 << false << 2 << 0 << 0.0;
    // Without a separator the keys are still read, but the header is invalid.
    QTest::newRow("no separator") << QByteArray("###Vendrakola::VNDK\n" + requiredKeys) << 0.0 << false << 2 << 0
                                  << 3.13553;
    // A key with no value, a non-integer or a value past 32 bits reads 0 and leaves the header
    // valid.
    QTest::newRow("key with no value reads 0")
        << header(requiredKeys + "X Offset [pix]          : \n") << 0.0 << true << 2 << 0 << 3.13553;
    QTest::newRow("not an integer reads 0")
        << header(requiredKeys + "X Offset [pix]          : 1.5\n") << 0.0 << true << 2 << 0 << 3.13553;
    QTest::newRow("beyond 32 bits reads 0")
        << header(requiredKeys + "X Offset [pix]          : 4294967296\n") << 0.0 << true << 2 << 0 << 3.13553;
    // 65536 is the largest side accepted; 65537 makes the header invalid. Width keeps 2 in that
    // row, because only the height changed.
    QTest::newRow("65536 a side") << header(requiredKeys + "Width [pix]             : 65536\n") << 0.0 << true
                                  << 65536 << 0 << 3.13553;
    QTest::newRow("beyond 65536 a side") << header(requiredKeys + "Height [pix]            : 65537\n") << 0.0
                                         << false << 2 << 0 << 3.13553;
    // The width read is kept in the header even though it makes it invalid.
    QTest::newRow("huge width") << header(requiredKeys + "Width [pix]             : 2000000000\n") << 0.0 << false
                                << 2000000000 << 0 << 3.13553;
    // An edge of 0 makes the header invalid unless the caller gives one, as the next row does with
    // 8979.
    QTest::newRow("no edge energy") << header(requiredKeys + "Std Edge Energy [eV]    : 0\n") << 0.0 << false << 2
                                    << 0 << 3.13553;
    QTest::newRow("no edge energy, one given") << header(requiredKeys + "Std Edge Energy [eV]    : 0\n") << 8979.0
                                               << true << 2 << 0 << 3.13553;
    QTest::newRow("edge below the crystal's range")
        << header(requiredKeys + "Std Edge Energy [eV]    : 1500\n") << 0.0 << false << 2 << 0 << 3.13553;
    // A spacing of 0 is invalid even when the caller gives an edge.
    QTest::newRow("spacing 0") << header(requiredKeys + "Spacing [nm]            : 0\n") << 8979.0 << false << 2 << 0
                               << 0.0;
    // NaN is kept in the result as NaN; the check below compares it with isnan, because NaN never
    // compares equal to itself.
    QTest::newRow("spacing not a number") << header(requiredKeys + "Spacing [nm]            : nan\n") << 0.0 << false
                                          << 2 << 0 << std::nan("");
}

void TestEmpFile::headerParser()
{
    QFETCH(QByteArray, text);
    QFETCH(double, edgeEV);
    QFETCH(bool, valid);
    QFETCH(int, width);
    QFETCH(int, xOffset);
    QFETCH(double, spacing);

    // Collects the parser's log messages; these rows do not check them.
    MessageCapture quiet;
    qsizetype gridStart = -1;
    const EMPHeader h = parseEMPHeader(text, edgeEV, &gridStart);
    QCOMPARE(h.valid, valid);
    QCOMPARE(h.width, width);
    QCOMPARE(h.xOffset, xOffset);
    if (std::isnan(spacing))
        QVERIFY(std::isnan(h.spacing));
    else
        QCOMPARE(h.spacing, spacing);
    // gridStart stays inside the text for every row, valid or not.
    QVERIFY(gridStart >= 0 && gridStart <= text.size());
    if (valid)
        QCOMPARE(gridStart, text.size());
}

void TestEmpFile::headerIsLookedForInABoundedHead_data()
{
    QTest::addColumn<QByteArray>("start"); // then 'x' bytes to the end of the head
    // The magic with no newline, followed only by 'x' bytes up to the head's end: the first line
    // never ends inside the head.
    QTest::newRow("a first line that never ends") << QByteArray("###Vendrakola::VNDK");
    QTest::newRow("no separator in the head") << QByteArray("###Vendrakola::VNDK\n" + requiredKeys);
}

// The header is looked for within the first emp::maxHeaderBytes and no
// further: the bytes past them cannot be touched here.
void TestEmpFile::headerIsLookedForInABoundedHead()
{
    QFETCH(QByteArray, start);
    // The head is exactly emp::maxHeaderBytes long and is followed by 16 pages the process may not
    // read.
    const long page = ::sysconf(_SC_PAGESIZE);
    const qsizetype head = emp::maxHeaderBytes;
    const qsizetype guard = 16 * page;
    // An anonymous private mapping, writable until its tail is protected below.
    void *mapped = ::mmap(nullptr, size_t(head + guard), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(mapped != MAP_FAILED);
    // Unmaps on every way out, including the early return that a failed QVERIFY makes.
    const auto unmap = qScopeGuard([&] { ::munmap(mapped, size_t(head + guard)); });
    auto *bytes = static_cast<char *>(mapped);
    // The head is filled with 'x', then the row's start is copied over its beginning.
    std::memset(bytes, 'x', size_t(head));
    std::memcpy(bytes, start.constData(), size_t(start.size()));
    // Done after filling: from here on, any read of the guard pages faults and ends the run.
    QCOMPARE(::mprotect(bytes + head, size_t(guard), PROT_NONE), 0);

    MessageCapture capture;
    qsizetype gridStart = -1;
    // The view covers the guard pages too, so the parser's own bound, not the view's length, is
    // what must stop it.
    const EMPHeader h = parseEMPHeader(QByteArrayView(bytes, head + guard), 0, &gridStart);
    QVERIFY(!h.valid);
    QVERIFY(gridStart <= head);
    // One message and no more, however long the input runs.
    QCOMPARE(capture.messages().filter(QStringLiteral("EMP header longer than")).size(), 1);
}

void TestEmpFile::gridFollowsHeaderSize()
{
    // A map emptied after it was loaded or calibrated still has a scan record
    // of its image's size: the file carries that many values, all 0.
    Analyzed2DRes map;
    fillMap(map, 4, 3, 0, 0, [](int x, int y) { return x + y; });
    EMPWriteInput in = inputFor(map);
    // inputFor was taken before clear(), so its header still gives 4 x 3 while the map itself is
    // empty.
    map.clear();
    const QByteArray bytes = written(in, map);
    // The cleared map's height line reads 0, but the grid follows the header: three lines of four
    // zeros, each value followed by a blank.
    QVERIFY(bytes.contains("Map Height              : 0\n##-----------------\n0 0 0 0 \n0 0 0 0 \n0 0 0 0 \n"));

    // A smaller map than its header: the rest of the grid is 0.
    Analyzed2DRes small;
    // A 2 x 1 map of 1.0 under a header widened to 3 x 2, so four of the six grid values have no
    // pixel in the map.
    fillMap(small, 2, 1, 0, 0, [](int, int) { return 1.0; });
    in.header.width = 3;
    in.header.height = 2;
    Analyzed2DRes back;
    QVERIFY(loadEMP(written(in, small), QString(), back, {}).loaded());
    QCOMPARE(back.width(), 3);
    QCOMPARE(back.height(), 2);
    // The value at (1, 0) comes from the map; (2, 0) and (0, 1) lie outside it and read 0.
    QVERIFY(std::fabs(back.valueAt(1, 0) - 1) < 1e-3);
    QCOMPARE(back.valueAt(2, 0), 0.0);
    QCOMPARE(back.valueAt(0, 1), 0.0);
}

void TestEmpFile::headerAreaIsHeldToTheMap_data()
{
    QTest::addColumn<QByteArray>("area"); // x0, x1, y0, y1
    QTest::addColumn<QList<int>>("bounds");
    QTest::addColumn<bool>("cut"); // the result says the area was held
    QTest::newRow("on the map") << QByteArray("1 3 0 2") << QList<int>{1, 3, 0, 2} << false;
    // Corners given in reverse order are put back as x0 <= x1, y0 <= y1.
    QTest::newRow("on the map, corners the other way") << QByteArray("3 1 2 0") << QList<int>{1, 3, 0, 2} << false;
    QTest::newRow("the whole map") << QByteArray("0 4 0 3") << QList<int>{0, 4, 0, 3} << false;
    // Int-range bounds are held to the 4 x 3 map, and the result reports the cut.
    QTest::newRow("the int range") << QByteArray("0 2147483647 0 2147483647") << QList<int>{0, 4, 0, 3} << true;
    QTest::newRow("around the map") << QByteArray("-2147483648 2147483647 -70000 70000") << QList<int>{0, 4, 0, 3}
                                    << true;
    // An area wholly beside the map is held to the far corner, x 4 to 4 and y 3 to 3, so it holds
    // no pixel.
    QTest::newRow("beside the map") << QByteArray("100 200 50 60") << QList<int>{4, 4, 3, 3} << true;
}

// The map's walks (statistics, deglitching) follow the area its header names:
// an area past the map is held to it, so that they stay on the map's values.
void TestEmpFile::headerAreaIsHeldToTheMap()
{
    QFETCH(QByteArray, area);
    QFETCH(QList<int>, bounds);
    QFETCH(bool, cut);
    // Every row gives four numbers, so v[0] to v[3] exist.
    const QList<QByteArray> v = area.split(' ');
    const QByteArray text = header("Std Edge Energy [eV]    : 8979\nSpacing [nm]            : 3.13553\n"
                                   "Width [pix]             : 4\nHeight [pix]            : 3\n"
                                   "Area X0                 : "
                                   + v[0] + "\nArea X1                 : " + v[1]
                                   + "\nArea Y0                 : " + v[2]
                                   + "\nArea Y1                 : " + v[3] + "\n")
        + "0 0 0 0\n0 0 0 0\n0 0 0 0\n";
    Analyzed2DRes map;
    const EMPLoadResult r = loadEMP(text, QString(), map, {});
    QVERIFY(r.loaded());
    const AnalyzeCond &c = map.cond();
    QCOMPARE((QList<int>{c.x0, c.x1, c.y0, c.y1}), bounds);
    // The map has 12 pixels, so no walk of the held area can count more windows.
    QVERIFY(c.windowCount() <= 12);
    // The cut is the caller's to tell: the header's area and the one held.
    QCOMPARE(r.areaCut(), cut);
    // For the area beside the map, for example, this is the rectangle from (4, 3) to (4, 3), of
    // zero size.
    QCOMPARE(r.heldArea, QRectF(QPointF(bounds[0], bounds[2]), QPointF(bounds[1], bounds[3])));
}

void TestEmpFile::shortGridRunsOutOnce()
{
    // A 3 x 4 grid needs 12 values; the text gives 3, so 9 are missing.
    const QByteArray text = mapFile(3, 4, "0.001 0.002\n0.003\n");
    MessageCapture log;
    Analyzed2DRes map;
    const EMPLoadResult r = loadEMP(text, QStringLiteral("short.emp"), map, {});
    QVERIFY(r.loaded());
    QCOMPARE(r.missingValues, 9);
    QCOMPARE(r.values, 12);
    QCOMPARE(r.unreadValues, 0);
    // The shortfall is logged once with its count, not once for each missing value.
    QCOMPARE(log.messages().filter(QStringLiteral("run out!")), QStringList{QStringLiteral("run out! 9 of 12 values missing")});
    // Values fill rows across line breaks: 0.003 from the second line lands at (2, 0). The map
    // holds shifts in eV, so this angle reads as more than 1.
    QVERIFY(map.valueAt(2, 0) > 1); // the third value, on the second line, ends the first row
    QCOMPARE(map.valueAt(0, 1), 0.0);
    QCOMPARE(map.valueAt(2, 3), 0.0);
}

void TestEmpFile::gridValuesThatAreNotNumbersReadZero()
{
    // Five values: a word, an overflowing exponent, nan, a number with a trailing letter, and one
    // with a leading plus.
    const QByteArray text = mapFile(5, 1, "abc 1e999 nan 0.001x +0.001\n");
    Analyzed2DRes map;
    MessageCapture log;
    const EMPLoadResult r = loadEMP(text, QString(), map, {});
    QVERIFY(r.loaded());
    // Counted, so that the user can be told; none is missing.
    QCOMPARE(r.unreadValues, 4);
    // Values that are not numbers count as unread, not missing, because the grid still has all
    // five.
    QCOMPARE(r.missingValues, 0);
    QVERIFY(log.messages().contains(QStringLiteral("4 of 5 values not numbers")));
    for (int x = 0; x < 4; ++x)
        QCOMPARE(map.valueAt(x, 0), 0.0);
    QVERIFY(map.valueAt(4, 0) > 0.5); // a leading plus is read
}

void TestEmpFile::gridWithoutANumberGivesNothing_data()
{
    QTest::addColumn<QByteArray>("grid");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("entries"); // grid values that read as numbers
    QTest::newRow("words") << QByteArray("no shift\nhere\n") << int(EMPLoadResult::NoValues) << 0;
    QTest::newRow("nothing after the separator") << QByteArray() << int(EMPLoadResult::NoValues) << 0;
    // The 2 x 2 grid takes a, b, c and d as its four values, so the number 0.001 is a fifth value
    // past the grid and is never read.
    QTest::newRow("words, then a number past the grid")
        << QByteArray("a b c d 0.001\n") << int(EMPLoadResult::NoValues) << 0;
    QTest::newRow("one number among words") << QByteArray("a b\nc 0.001\n") << int(EMPLoadResult::Loaded) << 1;
    QTest::newRow("two numbers, the rest missing") << QByteArray("0 0.001\n") << int(EMPLoadResult::Loaded) << 2;
    // Bytes of a binary file after a header: no text, whatever reads in it.
    QTest::newRow("a NUL among the values")
        << QByteArray("0.001 0.002\n0.003 \0\n", 20) << int(EMPLoadResult::Invalid) << 0;
}

void TestEmpFile::gridWithoutANumberGivesNothing()
{
    QFETCH(QByteArray, grid);
    QFETCH(int, status);
    QFETCH(int, entries);
    Analyzed2DRes map;
    // A 3 x 3 map of 5.0, so a refused load can be seen to leave it unchanged.
    fillMap(map, 3, 3, 0, 0, [](int, int) { return 5.0; });
    MessageCapture log;
    const EMPLoadResult r = loadEMP(mapFile(2, 2, grid), QStringLiteral("w.emp"), map, {});
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.yield.entries, qsizetype(entries));
    // A file gives nothing exactly when no grid value reads as a number.
    QCOMPARE(r.yield.givesNothing(), entries == 0);
    if (r.loaded()) {
        QCOMPARE(map.width(), 2);
        return;
    }
    // The map in use stays as it was.
    QVERIFY(!r.header.valid);
    QCOMPARE(map.width(), 3);
    QCOMPARE(map.valueAt(2, 2), 5.0);
    QVERIFY(log.messages().contains(status == int(EMPLoadResult::NoValues)
                                        ? QStringLiteral("No map value in Energy Map Data File : w.emp")
                                        : QStringLiteral("Invalid Energy Map Data File : w.emp")));
}

void TestEmpFile::gridLargerThanFileIsRefused()
{
    // 60000 x 60000 values would take 29 GB: the header alone cannot ask for them.
    const QByteArray text = mapFile(60000, 60000, "0 0 0\n");
    Analyzed2DRes map;
    fillMap(map, 2, 2, 0, 0, [](int, int) { return 5.0; });
    MessageCapture log;
    const EMPLoadResult r = loadEMP(text, QStringLiteral("huge.emp"), map, {});
    // Refused as Invalid even though a grid line follows; the size in the header alone decides it.
    QCOMPARE(r.status, EMPLoadResult::Invalid);
    QVERIFY(!r.header.valid);
    QVERIFY(log.messages().contains(QStringLiteral("Invalid Energy Map Data File : huge.emp")));
    // The earlier 2 x 2 map is kept.
    QCOMPARE(map.width(), 2);
    QCOMPARE(map.valueAt(1, 1), 5.0);
}

void TestEmpFile::gridValueThatNeverEndsIsReadNoFurther_data()
{
    QTest::addColumn<QByteArray>("values"); // before what never ends
    QTest::addColumn<char>("filler");        // of what never ends
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("entries");
    // 'x' bytes straight after the separator: the first value never ends, and nothing is read.
    QTest::newRow("the first value") << QByteArray() << 'x' << int(EMPLoadResult::NoValues) << 0;
    // Digits that never end after two values, so those two stay loaded.
    QTest::newRow("a value after two") << QByteArray("0.001 0.002 ") << '7' << int(EMPLoadResult::Loaded) << 2;
    // Blanks that never end after two values, with the same result.
    QTest::newRow("blanks after two") << QByteArray("0.001 0.002") << ' ' << int(EMPLoadResult::Loaded) << 2;
}

// A value, or a run of blanks, longer than any line ends the grid: the bytes
// past the bound (here pages that cannot be touched) are never looked at, as
// the gigabytes of a sparse file after a short header would not be.
void TestEmpFile::gridValueThatNeverEndsIsReadNoFurther()
{
    QFETCH(QByteArray, values);
    QFETCH(char, filler);
    QFETCH(int, status);
    QFETCH(int, entries);
    const QByteArray start = mapFile(2, 2, values);
    const long page = ::sysconf(_SC_PAGESIZE);
    // Rounds start + 1048577 up to a whole page above it: with 4096-byte pages and a 150-byte
    // start, for example, 1048727 + 4096 becomes 257 pages, 1052672 bytes. The filler run is
    // therefore longer than the bound before the guard pages begin.
    const qsizetype head = (start.size() + maxTextLineBytes + 1 + page) / page * page;
    const qsizetype guard = 16 * page;
    void *mapped = ::mmap(nullptr, size_t(head + guard), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    QVERIFY(mapped != MAP_FAILED);
    const auto unmap = qScopeGuard([&] { ::munmap(mapped, size_t(head + guard)); });
    auto *bytes = static_cast<char *>(mapped);
    // The filler runs from the end of the start to the guard pages, with no line end anywhere.
    std::memset(bytes, filler, size_t(head));
    std::memcpy(bytes, start.constData(), size_t(start.size()));
    QCOMPARE(::mprotect(bytes + head, size_t(guard), PROT_NONE), 0);

    MessageCapture log;
    Analyzed2DRes map;
    const EMPLoadResult r = loadEMP(QByteArrayView(bytes, head + guard), QStringLiteral("endless.emp"), map, {});
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.yield.entries, qsizetype(entries));
    if (!r.loaded())
        return;
    // The values past the end of the grid are missing, and told.
    QCOMPARE(r.missingValues, 2);
    QCOMPARE(r.unreadValues, 0);
    QVERIFY(log.messages().contains(
        QStringLiteral("EMP grid value or blanks longer than 1048576 bytes, the rest is not read: endless.emp")));
}

void TestEmpFile::sizeCheck_data()
{
    QTest::addColumn<int>("imageW");
    QTest::addColumn<int>("imageH");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("adopts");

    // The golden map is 3 x 2, so only an image of that size matches it.
    QTest::newRow("same size") << 3 << 2 << int(EMPLoadResult::Loaded) << false;
    QTest::newRow("other size") << 4 << 2 << int(EMPLoadResult::SizeMismatch) << false;
    // Width 0 with height -1 still counts as a given size and fails the match; only -1 for both
    // means no image size.
    QTest::newRow("width 0 counts as set") << 0 << -1 << int(EMPLoadResult::SizeMismatch) << false;
    QTest::newRow("no image size") << -1 << -1 << int(EMPLoadResult::Loaded) << true;
}

void TestEmpFile::sizeCheck()
{
    QFETCH(int, imageW);
    QFETCH(int, imageH);
    QFETCH(int, status);
    QFETCH(bool, adopts);

    Analyzed2DRes map;
    // A 1 x 1 map of 5.0 that a refused load must leave unchanged.
    fillMap(map, 1, 1, 0, 0, [](int, int) { return 5.0; });
    EMPLoadOptions o;
    o.checkSize = true;
    o.imageW = imageW;
    o.imageH = imageH;
    MessageCapture log;
    const EMPLoadResult r = loadEMP(goldenBytes(), QString(), map, o);
    QCOMPARE(int(r.status), status);
    QCOMPARE(r.adoptsImageSize, adopts);
    // A size mismatch also marks the header invalid, while its width of 3 is still reported.
    QCOMPARE(r.header.valid, r.loaded());
    QCOMPARE(r.header.width, 3);
    if (r.loaded()) {
        QCOMPARE(map.width(), 3);
    } else {
        QCOMPARE(map.valueAt(0, 0), 5.0);
        QVERIFY(log.messages().contains(
            QStringLiteral("Loading Energy Map size : 3 x 2 : is not matched to the current image size : %1 x %2")
                .arg(imageW)
                .arg(imageH)));
    }
}

void TestEmpFile::cannotOpenLeavesHeaderZero()
{
    QTemporaryDir dir;
    Analyzed2DRes map;
    MessageCapture log;
    const QString name = dir.filePath(QStringLiteral("missing.emp"));
    const EMPLoadResult r = loadEMPFile(name, map, {});
    QCOMPARE(r.status, EMPLoadResult::CannotOpen);
    QVERIFY(!r.header.valid);
    // A file that cannot be opened leaves every header field at zero.
    QCOMPARE(r.header.width, 0);
    QCOMPARE(r.header.spacing, 0.0);
    QVERIFY(log.messages().contains(QStringLiteral("Can not open ") + name));
}

// A pipe under the map's name neither holds the reader nor is read.
void TestEmpFile::pipeIsNotRead()
{
    QTemporaryDir dir;
    Analyzed2DRes map;
    MessageCapture log;
    const QString name = dir.filePath(QStringLiteral("pipe.emp"));
    // Creates a pipe under the map's name; the load must return CannotOpen for it, and the watch's
    // check must then come back false.
    FifoWatch pipe(name);
    QVERIFY(pipe.created());
    const EMPLoadResult r = loadEMPFile(name, map, {});
    QCOMPARE(r.status, EMPLoadResult::CannotOpen);
    QVERIFY(!pipe.stopAndCheckBlocked());
    QVERIFY(log.messages().contains(QStringLiteral("Can not open ") + name));
}

void TestEmpFile::saveNames_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("path");
    // A name without a suffix gets ".emp"; a name with ".emp" or another suffix is kept as given.
    QTest::newRow("no suffix") << QStringLiteral("map") << QStringLiteral("map.emp");
    QTest::newRow("emp") << QStringLiteral("map.emp") << QStringLiteral("map.emp");
    QTest::newRow("other suffix kept") << QStringLiteral("map.txt") << QStringLiteral("map.txt");
}

void TestEmpFile::saveNames()
{
    QFETCH(QString, given);
    QFETCH(QString, path);
    QTemporaryDir dir;
    Analyzed2DRes map;
    fillMap(map, 3, 2, 0, 0, [](int x, int) { return x; });
    MessageCapture quiet;
    const EMPSaveResult r = saveEMPFile(dir.filePath(given), inputFor(map), map);
    QVERIFY(r.saved());
    QCOMPARE(r.path, dir.filePath(path));
    // The returned path is absolute and names the file that was written.
    QVERIFY(QFileInfo(r.path).isAbsolute());
    QVERIFY(QFile::exists(r.path));
    // Only the saved file is in the directory: no second name and nothing left over from writing.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{path});
}

void TestEmpFile::saveRefusals_data()
{
    QTest::addColumn<double>("edge");
    QTest::addColumn<double>("spacing");
    QTest::addColumn<double>("shift");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("status");

    QTest::newRow("no standard") << 0.0 << si111 << 1.0 << 3 << int(EMPSaveStatus::UndefinedAngle);
    QTest::newRow("edge below the crystal's range") << 1500.0 << si111 << 1.0 << 3 << int(EMPSaveStatus::UndefinedAngle);
    QTest::newRow("no spacing") << e0 << 0.0 << 1.0 << 3 << int(EMPSaveStatus::UndefinedAngle);
    // A shift of 7500 eV at pixel x 2 has no angle, so the save is refused like a missing
    // standard.
    QTest::newRow("a shift beyond the angle") << e0 << si111 << 7500.0 << 3 << int(EMPSaveStatus::UndefinedAngle);
    // One past the largest side the header reader accepts (see headerParser_data).
    QTest::newRow("beyond 65536 a side") << e0 << si111 << 1.0 << 65537 << int(EMPSaveStatus::TooLarge);
}

void TestEmpFile::saveRefusals()
{
    QFETCH(double, edge);
    QFETCH(double, spacing);
    QFETCH(double, shift);
    QFETCH(int, width);
    QFETCH(int, status);

    Analyzed2DRes map;
    // Only the third column carries the row's shift; the other pixels are 0.
    fillMap(map, 3, 2, 0, 0, [&](int x, int) { return x == 2 ? shift : 0.0; });
    EMPWriteInput in = inputFor(map, edge, spacing);
    // Only the header's width changes after inputFor; the map stays 3 wide.
    in.header.width = width;

    // An earlier file under the name stays as it was.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("map.emp"));
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    MessageCapture log;
    const EMPSaveResult r = saveEMPFile(name, in, map);
    QCOMPARE(int(r.status), status);
    QVERIFY(!r.saved());
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("earlier"));
    // A refused save leaves no other file beside the earlier one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("map.emp")});
    // Exactly one "not saved" message for each refusal.
    QVERIFY(log.messages().filter(QStringLiteral("not saved")).size() == 1);
}

void TestEmpFile::shiftNotFiniteIsWrittenAsZero()
{
    Analyzed2DRes map;
    // The middle pixel is NaN; the outer two hold a shift of 2 eV.
    fillMap(map, 3, 1, 0, 0, [](int x, int) { return x == 1 ? std::nan("") : 2.0; });
    const QByteArray bytes = written(inputFor(map), map);
    // A NaN shift is written as 0, and the 2 eV shift as its angle in six digits; each value is
    // followed by a blank.
    QVERIFY(bytes.endsWith("##-----------------\n0.00288146 0 0.00288146 \n"));
}

void TestEmpFile::writeErrorsAreReported()
{
    Analyzed2DRes map;
    // 90000 values need at least 180000 bytes, at two bytes for the shortest value and its blank,
    // so the 100000 bytes of room run out before the grid ends.
    fillMap(map, 300, 300, 0, 0, [](int x, int y) { return (x - y) * 0.01; });
    MessageCapture quiet;
    FullDevice full(100000);
    QCOMPARE(writeEMP(full, inputFor(map), map), EMPSaveStatus::WriteFailed);
}

// Provides main() without a GUI application; the moc include is needed because the test class is
// declared with Q_OBJECT in this .cpp file.
QTEST_GUILESS_MAIN(TestEmpFile)
#include "tst_empfile.moc"
