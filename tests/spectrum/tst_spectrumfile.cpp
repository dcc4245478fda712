#include "core/chosenfile.h"
#include "core/textfile.h"
#include "core/textitems.h"
#include "spectrum/xafsspectrum.h"
#include "support/fifowatch.h"
#include "support/readcount.h"

#include "spectrumfixtures.h"
#include "spectrumorder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

const double pi = 3.1415926535;

double braggEnergy(double thetaDeg, double d)
{
    return 12398.424360387684 / (2 * d * std::sin(thetaDeg * pi / 180));
}

const char *angleHeader = "9809     KEK-PF   12C\n"
                          "  sample  D= 3.1356  deg\n";

} // namespace

class TestSpectrumFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void angleFormat();
    void angleRows_data();
    void angleRows();
    void plainText_data();
    void plainText();
    void infiniteRowIsNoPointOfTheCurve();
    void rowsInAnyOrderGiveTheAscendingSpectrum_data();
    void rowsInAnyOrderGiveTheAscendingSpectrum();
    void missingFileEmptiesThePoints();
    void overlongLineEndsTheFile_data();
    void overlongLineEndsTheFile();
    void lineThatNeverEndsIsReadNoFurther();
    void pipeIsNotOpened();
    void writeData();
    void writeDataEmpty();
    void headerDescribesTheWrittenEnergies_data();
    void headerDescribesTheWrittenEnergies();
    void writtenTextReadsBackAsNormalizedCurve();
    void saveReportsFailure();
    void readAndNormalize();
    void headerLineLeavesTheNormalisationAlone();

private:
    QString write(const QByteArray &content);

    QTemporaryDir dir;
    int fileNo = 0;
};

void TestSpectrumFile::init()
{
    QVERIFY(dir.isValid());
}

QString TestSpectrumFile::write(const QByteArray &content)
{
    const QString name = dir.filePath(QStringLiteral("spectrum%1.dat").arg(++fileNo));
    QFile f(name);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        return {};
    return name;
}

void TestSpectrumFile::angleFormat()
{
    const QString name = write(QByteArray(angleHeader) + "Offset 0 0 0\n"
                               + "0 14.0 0 1000 500\n");
    XafsSpectrum x;
    QVERIFY(x.readFile(name));
    QCOMPARE(x.fileFormat, int(XafsSpectrum::AngleFormat));
    QCOMPARE(x.points.size(), 1);
    const double e = braggEnergy(14, 3.1356);
    QCOMPARE(x.points[0].x(), e);
    QCOMPARE(x.points[0].y(), std::log(2.0));
    QCOMPARE(x.i0.points, (QList<QPointF>{{e, 1000}}));
    QCOMPARE(x.i1.points, (QList<QPointF>{{e, 500}}));
    QCOMPARE(x.xMin, e);
}

void TestSpectrumFile::angleRows_data()
{
    QTest::addColumn<QByteArray>("body"); // after the first line
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("notNumbers"); // data lines with an item that is no number
    QTest::addColumn<int>("shortLines"); // data lines left out for want of items
    QTest::addColumn<int>("notFinite");  // data lines with inf or nan
    QTest::addColumn<int>("noEnergy");   // data lines whose angle gives no energy

    const double d0 = 3.13553;
    QTest::newRow("I1 = 0 gives mu 1") << QByteArray("Offset\n1 14 2 1000 0\n") << true
                                       << QList<QPointF>{{braggEnergy(14, d0), 1}} << 0 << 0 << 0 << 0;
    QTest::newRow("D= as last item is ignored") << QByteArray("x D=\nOffset\n1 14 2 10 10\n") << true
                                                << QList<QPointF>{{braggEnergy(14, d0), 0}} << 0 << 0 << 0 << 0;
    QTest::newRow("last D= wins, also on the Offset line")
        << QByteArray("D= 3.0\nOffset D= 3.2\n1 14 2 10 10\n") << true << QList<QPointF>{{braggEnergy(14, 3.2), 0}}
        << 0 << 0 << 0 << 0;
    QTest::newRow("rows before Offset are no data") << QByteArray("1 13 2 10 10\nOffset\n1 14 2 10 10 9\n") << true
                                                    << QList<QPointF>{{braggEnergy(14, d0), 0}} << 0 << 0 << 0 << 0;
    QTest::newRow("short rows are skipped")
        << QByteArray("Offset\n1 14 2 10\n\n1 15 2 10 10\n") << true << QList<QPointF>{{braggEnergy(15, d0), 0}}
        << 0 << 1 << 0 << 0;
    QTest::newRow("a row cut at the end of the file")
        << QByteArray("Offset\n1 14 2 10 10\n2 15 2 1") << true << QList<QPointF>{{braggEnergy(14, d0), 0}} << 0
        << 1 << 0 << 0;
    // The end-of-file byte of DOS editors is no cut row.
    QTest::newRow("end-of-file byte on the last line")
        << QByteArray("Offset\r\n1 14 2 10 10\r\n\x1a") << true << QList<QPointF>{{braggEnergy(14, d0), 0}} << 0
        << 0 << 0 << 0;
    QTest::newRow("a row with a word gives no point")
        << QByteArray("Offset\n1 14 2 x 10\n1 15 2 10 10\n") << true << QList<QPointF>{{braggEnergy(15, d0), 0}}
        << 1 << 0 << 0 << 0;
    QTest::newRow("only rows with words") << QByteArray("Offset\n1 abc 2 10 10\n") << false << QList<QPointF>{} << 1
                                          << 0 << 0 << 0;
    QTest::newRow("angle 0 gives no energy") << QByteArray("Offset\n1 0 2 10 10\n1 14 2 10 10\n") << true
                                             << QList<QPointF>{{braggEnergy(14, d0), 0}} << 0 << 0 << 0 << 1;
    QTest::newRow("D= 0 gives no energy") << QByteArray("D= 0\nOffset\n1 14 2 10 10\n") << false
                                          << QList<QPointF>{} << 0 << 0 << 0 << 1;
    QTest::newRow("infinite I0") << QByteArray("Offset\n1 14 2 inf 10\n1 15 2 10 10\n") << true
                                 << QList<QPointF>{{braggEnergy(15, d0), 0}} << 0 << 0 << 1 << 0;
    QTest::newRow("angle nan") << QByteArray("Offset\n1 nan 2 10 10\n1 15 2 10 10\n") << true
                               << QList<QPointF>{{braggEnergy(15, d0), 0}} << 0 << 0 << 1 << 0;
    // Each finite, but their ratio is beyond the doubles.
    QTest::newRow("I0 / I1 beyond the range") << QByteArray("Offset\n1 14 2 1e300 1e-300\n1 15 2 10 10\n") << true
                                              << QList<QPointF>{{braggEnergy(15, d0), 0}} << 0 << 0 << 1 << 0;
    QTest::newRow("no data rows") << QByteArray("Offset\n") << false << QList<QPointF>{} << 0 << 0 << 0 << 0;
    QTest::newRow("no Offset line") << QByteArray("1 14 2 10 10\n") << false << QList<QPointF>{} << 0 << 0 << 0
                                    << 0;
}

void TestSpectrumFile::angleRows()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, read);
    QFETCH(QList<QPointF>, points);
    QFETCH(int, notNumbers);
    QFETCH(int, shortLines);
    QFETCH(int, notFinite);
    QFETCH(int, noEnergy);

    XafsSpectrum x;
    x.append(1, 1); // replaced by the read
    XafsSpectrum::ReadDefects defects;
    defects.notNumbers = 99; // replaced by the read
    QCOMPARE(x.readFile(write("9809\n" + body), &defects), read);
    QCOMPARE(x.fileFormat, int(XafsSpectrum::AngleFormat));
    QCOMPARE(x.points.size(), points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        QCOMPARE(x.points[i].x(), points[i].x());
        QCOMPARE(x.points[i].y(), points[i].y());
    }
    QCOMPARE(x.i0.points.size(), points.size());
    QCOMPARE(defects.notNumbers, notNumbers);
    QCOMPARE(defects.shortLines, shortLines);
    QCOMPARE(defects.notFinite, notFinite);
    QCOMPARE(defects.noEnergy, noEnergy);
    QCOMPARE(defects.loneItems, 0);
    QCOMPARE(defects.any(), notNumbers + shortLines + notFinite + noEnergy > 0);
}

void TestSpectrumFile::plainText_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<int>("notNumbers"); // lines with an item that is no number
    QTest::addColumn<int>("loneItems");  // lines with one number only
    QTest::addColumn<int>("notFinite");  // lines with inf or nan

    QTest::newRow("comment, extra item and short line")
        << QByteArray("# E mu\n8000 0.1\n8001\t 0.2 extra\n8002\n") << true
        << QList<QPointF>{{8000, 0.1}, {8001, 0.2}} << 0 << 1 << 0;
    // A line with a word where a number belongs gives no point (0, 0) nor
    // (8001, 0): the pre-edge and the jump would be fitted through it.
    QTest::newRow("a header of words alone") << QByteArray("E mu\n") << false << QList<QPointF>{} << 1 << 0 << 0;
    QTest::newRow("a header line and a word among the values")
        << QByteArray("Energy mu\n8000 0.1\n8001 n/a\n8002 0.3\n") << true
        << QList<QPointF>{{8000, 0.1}, {8002, 0.3}} << 2 << 0 << 0;
    QTest::newRow("a word for the energy") << QByteArray("8000 0.1\nedge 0.2\n8002 0.3\n") << true
                                           << QList<QPointF>{{8000, 0.1}, {8002, 0.3}} << 1 << 0 << 0;
    // Another separator makes one item of the row.
    QTest::newRow("a row joined by a comma") << QByteArray("8000 0.1\n9000,1.2100\n9001 1.3\n") << true
                                             << QList<QPointF>{{8000, 0.1}, {9001, 1.3}} << 1 << 0 << 0;
    // "inf" and "nan" read as numbers but are no point: one would pull the
    // lines and the jump, the other the order of the energies.
    QTest::newRow("infinite value") << QByteArray("8000 0.1\n9000 inf\n9001 1.3\n") << true
                                    << QList<QPointF>{{8000, 0.1}, {9001, 1.3}} << 0 << 0 << 1;
    QTest::newRow("nan and infinite energies") << QByteArray("nan 0.1\n-inf 0.2\n9001 1.3\nINF 2\n") << true
                                               << QList<QPointF>{{9001, 1.3}} << 0 << 0 << 3;
    QTest::newRow("only infinite rows") << QByteArray("9000 inf\n") << false << QList<QPointF>{} << 0 << 0 << 1;
    QTest::newRow("end-of-file byte on the last line") << QByteArray("8000 0.1\r\n8001 0.2\r\n\x1a") << true
                                                       << QList<QPointF>{{8000, 0.1}, {8001, 0.2}} << 0 << 0 << 0;
    QTest::newRow("9809 not at the start") << QByteArray(" 19809 1\n") << true << QList<QPointF>{{19809, 1}} << 0
                                           << 0 << 0;
    QTest::newRow("CRLF lines") << QByteArray("7000 1.5\r\n7001 2.5\r\n") << true
                                << QList<QPointF>{{7000, 1.5}, {7001, 2.5}} << 0 << 0 << 0;
    QTest::newRow("downward energies") << QByteArray("9002 0.3\n9001 0.2\n9000 0.1\n") << true
                                       << QList<QPointF>{{9000, 0.1}, {9001, 0.2}, {9002, 0.3}} << 0 << 0 << 0;
    QTest::newRow("equal energies keep their file order")
        << QByteArray("9002 5\n9000 1\n9002 6\n9001 2\n9002 7\n") << true
        << QList<QPointF>{{9000, 1}, {9001, 2}, {9002, 5}, {9002, 6}, {9002, 7}} << 0 << 0 << 0;
    QTest::newRow("only comments") << QByteArray("#a 1\n#b 2\n") << false << QList<QPointF>{} << 0 << 0 << 0;
    QTest::newRow("empty file") << QByteArray() << false << QList<QPointF>{} << 0 << 0 << 0;
}

void TestSpectrumFile::plainText()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, read);
    QFETCH(QList<QPointF>, points);
    QFETCH(int, notNumbers);
    QFETCH(int, loneItems);
    QFETCH(int, notFinite);

    XafsSpectrum x;
    x.fileFormat = XafsSpectrum::AngleFormat;
    x.i0.append(5, 5);
    XafsSpectrum::ReadDefects defects;
    QCOMPARE(x.readFile(write(content), &defects), read);
    QCOMPARE(x.fileFormat, int(XafsSpectrum::PlainText));
    QCOMPARE(x.points, points);
    QCOMPARE(x.i0.points.size(), 1); // only the angle format fills i0 and i1
    QCOMPARE(defects.notNumbers, notNumbers);
    QCOMPARE(defects.loneItems, loneItems);
    QCOMPARE(defects.notFinite, notFinite);
    QCOMPARE(defects.shortLines, 0);
    QCOMPARE(defects.noEnergy, 0);
    QCOMPARE(defects.yield.entries, points.size());
}

// A standard with one infinite row normalises as the same standard without
// that row: the row is no point.
void TestSpectrumFile::infiniteRowIsNoPointOfTheCurve()
{
    QByteArray whole;
    QByteArray withInf;
    for (int i = 0; i < 200; ++i) {
        const double e = 8800 + 2 * i;
        const QByteArray row = QByteArray::number(e, 'g', 10) + ' '
            + QByteArray::number(0.1 + 0.0001 * i + (e >= 8980 ? 1.0 : 0.0), 'g', 10) + '\n';
        whole += row;
        withInf += row;
        if (e == 8998)
            withInf += "9000 inf\n";
    }
    XafsSpectrum a;
    XafsSpectrum b;
    QVERIFY(a.readAndNormalize(write(whole)));
    QVERIFY(b.readAndNormalize(write(withInf)));
    QCOMPARE(b.points, a.points);
    QVERIFY(std::isfinite(a.dMut) && a.dMut > 0.9);
    QCOMPARE(b.dMut, a.dMut);
    QCOMPARE(b.midx, a.midx);
}

void TestSpectrumFile::rowsInAnyOrderGiveTheAscendingSpectrum_data()
{
    fileOrderRows();
}

// A file listing its rows downward or out of order gives the spectrum, and
// the normalisation and shift search on it, of the same rows ascending.
void TestSpectrumFile::rowsInAnyOrderGiveTheAscendingSpectrum()
{
    QFETCH(SpectrumText, kind);
    QFETCH(RowOrder, order);
    const Spectrum source = sampled(8900, 9100, 1, [](double e) { return edgeShape(e, 9000); });
    XafsSpectrum ascending;
    XafsSpectrum x;
    QVERIFY(ascending.readFile(write(spectrumText(source, kind, RowOrder::Ascending))));
    QVERIFY(x.readFile(write(spectrumText(source, kind, order))));

    ascending.normalize(VictLine::Straight, VictLine::Straight);
    x.normalize(VictLine::Straight, VictLine::Straight);
    QVERIFY(std::fabs(ascending.midx - 9000) < 2);
    QVERIFY(ascending.dMut > 0.5);
    QCOMPARE(x.midx, ascending.midx);
    QCOMPARE(x.dMut, ascending.dMut);
    QCOMPARE(x.normalized.points, ascending.normalized.points);
    // The shift search both ways: as the standard and as the target.
    const XafsSpectrum moved(sampled(8900, 9100, 0.5, [](double e) { return edgeShape(e - 3, 9000); }),
                             QStringLiteral("moved"), VictLine::Straight, VictLine::Straight, 0, SuggestElm());
    const double shift = moved.findEnergyShift(ascending, 10, 1, 0.05);
    QVERIFY(std::fabs(shift - 3) < 0.5);
    QCOMPARE(moved.findEnergyShift(x, 10, 1, 0.05), shift);
    QCOMPARE(x.findEnergyShift(moved, 10, 1, 0.05), ascending.findEnergyShift(moved, 10, 1, 0.05));

    QCOMPARE(x.points, ascending.points);
    QCOMPARE(x.xMin, ascending.xMin);
    QCOMPARE(x.xMax, ascending.xMax);
    QCOMPARE(x.yMinIndex, ascending.yMinIndex);
    QCOMPARE(x.yMaxIndex, ascending.yMaxIndex);
    if (kind == SpectrumText::Plain)
        return;
    QCOMPARE(x.i0.points, ascending.i0.points);
    QCOMPARE(x.i1.points, ascending.i1.points);
    QCOMPARE(x.i0.points.first().y(), angleI0(0));
    // The I0 of every line stays in the file's order: lines pair with images.
    QList<double> rows;
    for (const qsizetype i : fileRows(source.points.size(), order))
        rows << angleI0(i);
    QCOMPARE(x.rowI0, rows);
}

void TestSpectrumFile::missingFileEmptiesThePoints()
{
    XafsSpectrum x(stepSpectrum(), QStringLiteral("old"), 1, 1, 0, SuggestElm());
    QVERIFY(!x.readFile(dir.filePath(QStringLiteral("missing.dat"))));
    QVERIFY(x.points.isEmpty());
    QCOMPARE(x.xMin, Spectrum::rangeLowReset);
    QCOMPARE(x.fileFormat, int(XafsSpectrum::PlainText));
}

void TestSpectrumFile::overlongLineEndsTheFile_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("lineNo");
    QTest::newRow("plain text") << QByteArray("8000 1\n") << QByteArray("\n8001 2\n") << int(XafsSpectrum::PlainText)
                                << 2;
    QTest::newRow("angle format") << QByteArray("9809\nOffset\n0 14 0 1000 500\n")
                                  << QByteArray("\n0 15 0 1000 500\n") << int(XafsSpectrum::AngleFormat) << 4;
}

// A line too long for a spectrum ends the file: the points before it are
// read, the rest is not, and the notice says where it ended.
void TestSpectrumFile::overlongLineEndsTheFile()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(int, format);
    QFETCH(int, lineNo);
    const QString name = write(before + QByteArray(maxTextLineBytes + 1, '1') + after);
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Line %1 longer than 1048576 bytes, the rest is not read: "
                                                               "\"%2\"")
                                                    .arg(lineNo)
                                                    .arg(name)));
    XafsSpectrum x;
    XafsSpectrum::ReadDefects defects;
    QVERIFY(x.readFile(name, &defects));
    QCOMPARE(x.fileFormat, format);
    QCOMPARE(x.points.size(), 1);
    // Counted as the line that ended the file, not as a line without enough items.
    QCOMPARE(defects.longLines, 1);
    QCOMPARE(defects.yield.longLine, qint64(lineNo));
    QCOMPARE(defects.yield.verdict(), FileYield::Verdict::FallsShort);
    QCOMPARE(defects.shortLines, 0);
    const QString cut = QStringLiteral(" read in part: line %1 is longer than 1048576 bytes: it and the lines after it "
                                       "are not read")
                            .arg(lineNo);
    QCOMPARE(spectrumReadNotice(QStringLiteral("s.dat"), defects), "s.dat" + cut);
    // A name of any length leaves what was left out in sight.
    const QString longName(64900, u'x');
    QCOMPARE(spectrumReadNotice(longName, defects), lineHead(longName) + cut);
}

// A first line that never ends (text past the bytes the look at a file's
// head takes, then the NUL bytes of a sparse file of 64 MiB, then of any size)
// tells no format and gives nothing: no more of it is read than a line may
// run, once.
void TestSpectrumFile::lineThatNeverEndsIsReadNoFurther()
{
    const QString name = dir.filePath(QStringLiteral("endless.dat"));
    const qint64 size = qint64(64) << 20;
    QVERIFY(writeSparseFile(name, "9809 " + QByteArray(textLookBytes, '1'), size));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Line 1 longer than 1048576 bytes, the rest is not read: "
                                                               "\"%1\"")
                                                    .arg(name)));
    const qint64 before = bytesReadSoFar();
    QVERIFY(before >= 0);
    XafsSpectrum x;
    XafsSpectrum::ReadDefects defects;
    QVERIFY(!x.readChosenFile(name, &defects));
    const qint64 read = bytesReadSoFar() - before;
    QFile::remove(name);
    QCOMPARE(x.fileFormat, int(XafsSpectrum::PlainText));
    QCOMPARE(defects.yield.longLine, qint64(1));
    QVERIFY(defects.yield.givesNothing());
    // The bound, and what a buffered read takes beyond it.
    QVERIFY2(read <= maxTextLineBytes + 64 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

void TestSpectrumFile::pipeIsNotOpened()
{
    const QString name = dir.filePath(QStringLiteral("pipe"));
    FifoWatch pipe(name);
    QVERIFY(pipe.created());
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
    XafsSpectrum x;
    QVERIFY(!x.readFile(name));
    QVERIFY(!pipe.stopAndCheckBlocked());
}

void TestSpectrumFile::writeData()
{
    Spectrum s;
    s.append(9000, 0.25);
    s.append(9010, 0.75);
    s.append(9020, 1.25);
    XafsSpectrum x;
    x.points = s.points;
    x.midx = 8999.5;
    x.dMut = 1;
    x.pre.a = 2;
    x.pre.slope = 1e-6;
    x.post.mode = VictLine::Victoreen;
    x.post.a = 1;
    x.post.b = 0.5;
    x.post.c = -1.0 / 3;
    x.normalized.append(9000, 0.125);
    x.eShift = 2;
    x.useOffset = true;
    x.offset = 100;

    QByteArray out("kept\n");
    x.writeData(out, true);
    const QList<QByteArray> lines = out.split('\n');
    QCOMPARE(lines.size(), 1 + 7 + 3 + 1);
    QCOMPARE(lines[0], "kept");
    QCOMPARE(lines[1], "###Vendrakola::XafsSpectrum");
    QCOMPARE(lines[2], "# midx    : 8997.5"); // the edge of the energies written
    QCOMPARE(lines[3], "# dMut    : 1");
    QCOMPARE(lines[4], "# pre   vic : 2 1e-06 0 0");
    QCOMPARE(lines[5], "# poste vic : 1 0 0.5 -0.333333");
    QCOMPARE(lines[6], "#");
    QCOMPARE(lines[7], "# x  double-normalized-pre-base y pre post");
    // Effective energy less the shift; lines at the effective energy, not shifted.
    const double pre = 2 + 1e-6 * 8900;
    const double post = x.post.value(8900);
    QCOMPARE(lines[8], "8898\t0.125\t0.25\t" + QByteArray::number(pre, 'g', 6) + '\t' + QByteArray::number(post, 'g', 6));
    QVERIFY(lines[9].startsWith("8908\t0\t0.75\t")); // no normalised value for this point
    QCOMPARE(lines[10].split('\t').size(), 5);
    QCOMPARE(lines[11], "");

    QByteArray unshifted;
    x.writeData(unshifted, false);
    QVERIFY(unshifted.split('\n')[7].startsWith("8900\t"));
    QCOMPARE(unshifted.split('\n')[1], "# midx    : 8999.5");
}

void TestSpectrumFile::writeDataEmpty()
{
    QByteArray out;
    XafsSpectrum().writeData(out, false);
    QCOMPARE(out.count('\n'), 7);
    QVERIFY(out.endsWith("# x  double-normalized-pre-base y pre post\n"));
}

void TestSpectrumFile::headerDescribesTheWrittenEnergies_data()
{
    QTest::addColumn<double>("eShift");
    QTest::addColumn<bool>("subtractShift");
    QTest::addColumn<double>("offset");
    QTest::newRow("shift taken off") << 5.0 << true << 0.0;
    QTest::newRow("negative shift taken off") << -3.5 << true << 0.0;
    QTest::newRow("shift taken off, energies offset") << 5.0 << true << 100.0;
    QTest::newRow("shift kept") << 5.0 << false << 0.0;
}

// A save with the shift taken off is read by others as a spectrum in its own
// right: the edge and the background lines of its header must be those of
// the energies below it.
void TestSpectrumFile::headerDescribesTheWrittenEnergies()
{
    QFETCH(double, eShift);
    QFETCH(bool, subtractShift);
    QFETCH(double, offset);
    Spectrum s = sampled(8800 + offset, 9300 + offset, 0.5, [&](double e) { return edgeShape(e - offset, 8984); });
    s.useOffset = offset != 0;
    s.offset = offset;
    const XafsSpectrum x(s, QStringLiteral("s"), VictLine::Straight, VictLine::Straight, eShift, SuggestElm());
    QVERIFY(std::fabs(x.midx - 8984) < 1);
    const double written = subtractShift ? eShift : 0.0;
    const QString name = dir.filePath(QStringLiteral("shifted.dat"));
    QVERIFY(x.save(name, subtractShift));

    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = f.readAll().split('\n');
    QVERIFY(lines[1].startsWith("# midx    : "));
    const double headerMidx = lines[1].mid(12).toDouble();
    QVERIFY2(std::fabs(headerMidx - (x.midx - written)) < 0.01, lines[1].constData());
    // The file read back finds its edge where its header puts it.
    XafsSpectrum back;
    QVERIFY(back.readAndNormalize(name));
    QVERIFY2(std::fabs(back.midx - headerMidx) < 0.1, qPrintable(QString::number(back.midx)));

    // Each straight line of the header, taken at a written energy inside its
    // fit window, gives the background value written on that row.
    const auto coefficients = [&](int line) {
        const QList<QByteArray> items = lines[line].split(':')[1].simplified().split(' ');
        return std::pair{items[0].toDouble(), items[1].toDouble()};
    };
    const auto [preA, preSlope] = coefficients(3);
    const auto [postA, postSlope] = coefficients(4);
    int checked = 0;
    for (qsizetype i = 7; i < lines.size(); ++i) {
        const QList<QByteArray> row = lines[i].split('\t');
        if (row.size() != 5)
            continue;
        const double e = row[0].toDouble() + written;
        if (e >= x.pre.e1 && e < x.pre.e2) {
            QVERIFY(std::fabs(preA + preSlope * row[0].toDouble() - row[3].toDouble()) < 1e-4);
            ++checked;
        }
        if (e >= x.post.e1 && e < x.post.e2) {
            QVERIFY(std::fabs(postA + postSlope * row[0].toDouble() - row[4].toDouble()) < 1e-4);
            ++checked;
        }
    }
    QVERIFY(checked > 100);
}

void TestSpectrumFile::writtenTextReadsBackAsNormalizedCurve()
{
    const XafsSpectrum x(sampled(8800, 9300, 0.5, [](double e) { return edgeShape(e, 8980); }), QStringLiteral("s"),
                         1, 1, 0, SuggestElm());
    const QString name = dir.filePath(QStringLiteral("round.dat"));
    QVERIFY(x.save(name, false));

    XafsSpectrum back;
    QVERIFY(back.readFile(name));
    QCOMPARE(back.fileFormat, int(XafsSpectrum::PlainText));
    QCOMPARE(back.points.size(), x.points.size());
    for (qsizetype i = 0; i < x.points.size(); ++i) {
        QCOMPARE(back.points[i].x(), x.points[i].x()); // energies fit in six digits here
        QVERIFY(std::fabs(back.points[i].y() - x.normalized.points[i].y()) < 1e-5);
    }
}

void TestSpectrumFile::saveReportsFailure()
{
    const XafsSpectrum x(stepSpectrum(), QStringLiteral("s"), 1, 1, 0, SuggestElm());
    QVERIFY(!x.save(dir.filePath(QStringLiteral("no/such/folder/s.dat")), false));

    // Saving truncates what was there before.
    const QString name = write(QByteArray(100000, 'x'));
    QVERIFY(x.save(name, false));
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray expected;
    x.writeData(expected, false);
    QCOMPARE(f.readAll(), expected);
}

void TestSpectrumFile::readAndNormalize()
{
    XafsSpectrum x;
    QVERIFY(x.readAndNormalize(write("8950 0\n8999 0\n9000 1\n9050 1\n" + QByteArray("9051 1\n"))));
    QVERIFY(x.smoothedValid);
    QCOMPARE(x.fraction, 0.5);
    QCOMPARE(x.normalized.points.size(), 5);

    // A failed read normalises nothing: the earlier results stay.
    const double midx = x.midx;
    const double dMut = x.dMut;
    QVERIFY(!x.readAndNormalize(dir.filePath(QStringLiteral("missing.dat"))));
    QCOMPARE(x.midx, midx);
    QCOMPARE(x.dMut, dMut);
    QCOMPARE(x.normalized.points.size(), 5);
}

// A standard with a header line of words normalises as the same standard
// without one: a point (0, 0) pulled the pre-edge line and the jump.
void TestSpectrumFile::headerLineLeavesTheNormalisationAlone()
{
    QByteArray data;
    for (int e = 8900; e <= 9100; e += 2)
        data += QByteArray::number(e) + ' ' + QByteArray::number(edgeShape(e, 9000), 'g', 10) + '\n';
    XafsSpectrum plain;
    XafsSpectrum headed;
    QVERIFY(plain.readAndNormalize(write(data)));
    XafsSpectrum::ReadDefects defects;
    QVERIFY(headed.readAndNormalize(write("E mu\n" + data), &defects));
    QCOMPARE(defects.notNumbers, 1);
    QCOMPARE(headed.points, plain.points);
    QCOMPARE(headed.pre.coefficients(), plain.pre.coefficients());
    QCOMPARE(headed.dMut, plain.dMut);
    QVERIFY(plain.dMut > 0.5);
}

QTEST_GUILESS_MAIN(TestSpectrumFile)
#include "tst_spectrumfile.moc"
