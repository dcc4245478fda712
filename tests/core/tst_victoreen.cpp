/*
 * Tests loading the Victoreen table into the global victoreenTable and victoreenCount, both from
 * the built-in resource and from text files written to a temporary folder. It also tests the
 * lookups built on that table: element symbol to atomic number, edge name to column, and edge
 * energy by number and column. Loads write into shared global state, so a test that checks for
 * gaps clears the table first. A load also resets the count even when its file cannot be opened.
 */
#include "core/elements.h"
#include "core/victoreen.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <iterator>

class TestVictoreen : public QObject
{
    Q_OBJECT

private slots:
    void resourceLoadsByAtomicNumber();
    void resourceEdges_data();
    void resourceEdges();
    void resourceCoverage_data();
    void resourceCoverage();
    void fifthColumnOnlyForSixElements();
    void resourceFileLayout();
    void elementZ_data();
    void elementZ();
    void edgeIndex_data();
    void edgeIndex();
    void lookupOutsideTable_data();
    void lookupOutsideTable();
    void recordsKeepTheirPositions();
    void readingStopsAtTableSize();
    void missingFileKeepsTable();

private:
    // Writes text to a new numbered file in the temporary folder and returns its path; the counter
    // keeps the files of one run apart, and a failed write aborts the run.
    QString writeTable(const QByteArray &text);
    QTemporaryDir dir;
    int files = 0;
};

namespace {

// True when z and all five values of edges, c and d are zero, which is how unfilled rows are
// recognised here.
bool allZero(const VictoreenEntry &e)
{
    const auto zero = [](double x) { return x == 0; };
    return e.z == 0 && std::all_of(e.edges, e.edges + 5, zero) && std::all_of(e.c, e.c + 5, zero)
        && std::all_of(e.d, e.d + 5, zero);
}

} // namespace

QString TestVictoreen::writeTable(const QByteArray &text)
{
    const QString name = dir.filePath(QStringLiteral("table%1.txt").arg(++files));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(name));
    return name;
}

void TestVictoreen::resourceLoadsByAtomicNumber()
{
    // Clearing first means rows left by earlier file loads cannot hide a row that the resource
    // fails to fill.
    std::fill(std::begin(victoreenTable), std::end(victoreenTable), VictoreenEntry{}); // as at start-up
    loadVictoreenTable();
    // 93 is the header line plus elements 1 to 92; row 0 takes the header and stays empty.
    QCOMPARE(victoreenCount, 93);
    QVERIFY(allZero(victoreenTable[0]));
    for (int z = 1; z <= 92; ++z)
        QCOMPARE(victoreenTable[z].z, z);
    for (int z = 93; z < victoreenTableSize; ++z)
        QVERIFY(allZero(victoreenTable[z]));
}

void TestVictoreen::resourceEdges_data()
{
    QTest::addColumn<int>("z");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("l1");
    QTest::addColumn<double>("l2");
    QTest::addColumn<double>("l3");

    QTest::newRow("Cu") << 29 << 8.98436029 << 1.1 << 0.954 << 0.935;
    QTest::newRow("Au") << 79 << 80.821 << 14.353 << 13.733 << 11.913;
}

void TestVictoreen::resourceEdges()
{
    QFETCH(int, z);
    QFETCH(double, k);
    QFETCH(double, l1);
    QFETCH(double, l2);
    QFETCH(double, l3);

    loadVictoreenTable();
    const VictoreenEntry &e = victoreenTable[z];
    QCOMPARE(e.z, z);
    QCOMPARE(e.edges[0], k);
    QCOMPARE(e.edges[1], l1);
    QCOMPARE(e.edges[2], l2);
    QCOMPARE(e.edges[3], l3);
    // Looking up by name goes through the same column, since LIII maps to index 3.
    QCOMPARE(edgeEnergyKeV(z, ::edgeIndex(QStringLiteral("LIII"))), l3);
}

void TestVictoreen::resourceCoverage_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("field"); // "edge" or "c"
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("present");

    QTest::newRow("H has no K edge") << "H" << "edge" << 0 << false;
    QTest::newRow("He has no K edge") << "He" << "edge" << 0 << false;
    QTest::newRow("Li has a K edge") << "Li" << "edge" << 0 << true;
    QTest::newRow("U has a K edge") << "U" << "edge" << 0 << true;
    QTest::newRow("Mg has LIII") << "Mg" << "edge" << 3 << true;
    QTest::newRow("Na has no LIII") << "Na" << "edge" << 3 << false;
    QTest::newRow("Mg has no LI") << "Mg" << "edge" << 1 << false;
    QTest::newRow("P has no LII") << "P" << "edge" << 2 << false;
    QTest::newRow("S has LI") << "S" << "edge" << 1 << true;
    QTest::newRow("S has LII") << "S" << "edge" << 2 << true;
    QTest::newRow("H has C1") << "H" << "c" << 0 << true;
    QTest::newRow("Ce has C1") << "Ce" << "c" << 0 << true;
    QTest::newRow("Pr has no C1") << "Pr" << "c" << 0 << false;
    QTest::newRow("Sc has no C2") << "Sc" << "c" << 1 << false;
    QTest::newRow("Ti has C2") << "Ti" << "c" << 1 << true;
    QTest::newRow("Sn has no C3") << "Sn" << "c" << 2 << false;
    QTest::newRow("Sb has C3") << "Sb" << "c" << 2 << true;
    QTest::newRow("Sb has no C4") << "Sb" << "c" << 3 << false;
    QTest::newRow("Te has C4") << "Te" << "c" << 3 << true;
    QTest::newRow("Te has no C5") << "Te" << "c" << 4 << false;
    QTest::newRow("I has C5") << "I" << "c" << 4 << true;
    QTest::newRow("Bi has C5") << "Bi" << "c" << 4 << true;
    QTest::newRow("Po has no C2") << "Po" << "c" << 1 << false;
}

void TestVictoreen::resourceCoverage()
{
    QFETCH(QString, symbol);
    QFETCH(QString, field);
    QFETCH(int, column);
    QFETCH(bool, present);

    loadVictoreenTable();
    const VictoreenEntry *e = victoreenEntry(::elementZ(symbol));
    QVERIFY(e);
    const double value = field == QLatin1String("edge") ? e->edges[column] : e->c[column];
    // Present means a positive value; zero or anything below counts as absent.
    QCOMPARE(value > 0, present);
}

void TestVictoreen::fifthColumnOnlyForSixElements()
{
    const QStringList withM1 = {"W", "Os", "Pt", "Au", "Pb", "Bi"};
    loadVictoreenTable();
    for (int z = 1; z <= 92; ++z) {
        const QString &symbol = elementTable[z].symbol;
        // The fifth edge column is positive for exactly the listed symbols among elements 1 to 92,
        // and not positive for every other element.
        QVERIFY2((victoreenTable[z].edges[4] > 0) == withM1.contains(symbol), qPrintable(symbol));
    }
}

void TestVictoreen::resourceFileLayout()
{
    loadVictoreenTable(); // registers the resources
    QFile file(QStringLiteral(":/Victoreen1.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.endsWith(u'\n'));
    // The trailing newline is dropped so the split yields no empty last line.
    text.chop(1);
    const QStringList lines = text.split(u'\n');
    QCOMPARE(lines.size(), 93);
    QVERIFY(lines[0].startsWith(u'='));
    for (int z = 1; z < lines.size(); ++z) {
        const QStringList items = lines[z].simplified().split(u' ');
        // Each element row holds 21 whitespace-separated items, the first being the symbol of the
        // element with that row's atomic number.
        QCOMPARE(items.size(), 21);
        QCOMPARE(items[0], elementTable[z].symbol);
    }
}

void TestVictoreen::elementZ_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<int>("z");

    QTest::newRow("Cu") << "Cu" << 29;
    QTest::newRow("Fe") << "Fe" << 26;
    QTest::newRow("Mt") << "Mt" << 109;
    // Lookup is by exact, case-sensitive symbol: row 0 holds a blank symbol, D follows Mt at 110,
    // and any symbol not found gives -1.
    QTest::newRow("D after Mt") << "D" << 110;
    QTest::newRow("blank row 0") << " " << 0;
    QTest::newRow("lower case") << "cu" << -1;
    QTest::newRow("upper case") << "FE" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestVictoreen::elementZ()
{
    QFETCH(QString, symbol);
    QFETCH(int, z);
    QCOMPARE(::elementZ(symbol), z);
}

void TestVictoreen::edgeIndex_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("known");

    QTest::newRow("K") << "K" << 0 << true;
    QTest::newRow("k") << "k" << 0 << true;
    // Names are accepted in either case and with arabic or roman numerals. edgeIndex falls back to
    // 0, the K column, for any unknown name, so only knownEdgeIndex tells K apart from an unknown
    // name; M1 is unknown even though a fifth column exists.
    QTest::newRow("M1 unknown") << "M1" << 0 << false;
    QTest::newRow("empty") << "" << 0 << false;
    QTest::newRow("KL unknown") << "KL" << 0 << false;
    QTest::newRow("L1") << "L1" << 1 << true;
    QTest::newRow("LI") << "LI" << 1 << true;
    QTest::newRow("l1") << "l1" << 1 << true;
    QTest::newRow("lii") << "lii" << 2 << true;
    QTest::newRow("L2") << "L2" << 2 << true;
    QTest::newRow("LIII") << "LIII" << 3 << true;
    QTest::newRow("L3") << "L3" << 3 << true;
}

void TestVictoreen::edgeIndex()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(bool, known);
    QCOMPARE(::edgeIndex(name), index);
    QCOMPARE(knownEdgeIndex(name), known ? std::optional<int>(index) : std::nullopt);
}

void TestVictoreen::lookupOutsideTable_data()
{
    QTest::addColumn<int>("z");
    QTest::addColumn<int>("edge");

    QTest::newRow("D (110)") << 110 << 0;
    QTest::newRow("just past the table") << victoreenTableSize << 0;
    QTest::newRow("unknown symbol") << -1 << 0;
    QTest::newRow("edge index past the columns") << 29 << 5;
    QTest::newRow("negative edge index") << 29 << -1;
}

void TestVictoreen::lookupOutsideTable()
{
    QFETCH(int, z);
    QFETCH(int, edge);

    loadVictoreenTable();
    // victoreenEntry gives null only off either end of the table, while edgeEnergyKeV must give 0
    // for every row here, including an element past the table's data or an edge index outside 0 to
    // 4.
    if (z < 0 || z >= victoreenTableSize)
        QVERIFY(!victoreenEntry(z));
    QCOMPARE(edgeEnergyKeV(z, edge), 0.0);
}

void TestVictoreen::recordsKeepTheirPositions()
{
    // The file holds a header starting with '=', a line with only a symbol, a remark starting with
    // '#', short lines, and a full line using '=' placeholders and negative numbers.
    const QString name = writeTable("=表題 番号 K\n"
                                    "H\n"
                                    "He 2 = = 0.5 0.25\n"
                                    "# a remark between elements\n"
                                    "Li 3 0.0548 226.2 1.5\n"
                                    "Be 4 -0.1 = -2 3 -0.2 = 4 -5 = = = = 0.03 = = = 7.5 -1 2\n");
    loadVictoreenTableFrom(name);

    // The remark is not counted, so the header, H, He, Li and Be make 5, and each lands in the row
    // of its line position.
    QCOMPARE(victoreenCount, 5);
    QVERIFY(allZero(victoreenTable[0]));
    // H gave no number, so its row stays entirely zero, z included.
    QVERIFY(allZero(victoreenTable[1]));
    QCOMPARE(victoreenTable[2].z, 2);
    QCOMPARE(victoreenTable[2].c[0], 0.5);
    QCOMPARE(victoreenTable[2].d[0], 0.25);
    // Li's 226.2 lies in a field between the K edge and c[0] that no check here reads.
    QCOMPARE(victoreenTable[3].z, 3);
    QCOMPARE(victoreenTable[3].edges[0], 0.0548);
    QCOMPARE(victoreenTable[3].c[0], 1.5);
    QCOMPARE(victoreenTable[3].d[0], 0.0); // past the end of a short line

    const VictoreenEntry &be = victoreenTable[4];
    QCOMPARE(be.z, 4);
    QCOMPARE(be.edges[0], -0.1); // the K edge is stored as given
    // Traced on Be, '=' and negative numbers read as zero except in the K edge. So -2 leaves c[0]
    // at 0, -0.2 leaves edges[1] at 0, and -5 leaves d[1] at 0. The fifth group has no middle
    // field, so 7.5, -1 and 2 give edges[4] 7.5, c[4] 0 and d[4] 2.
    QCOMPARE(be.c[0], 0.0);
    QCOMPARE(be.d[0], 3.0);
    QCOMPARE(be.edges[1], 0.0);
    QCOMPARE(be.c[1], 4.0);
    QCOMPARE(be.d[1], 0.0);
    QCOMPARE(be.edges[3], 0.03);
    QCOMPARE(be.edges[4], 7.5);
    QCOMPARE(be.c[4], 0.0);
    QCOMPARE(be.d[4], 2.0);
}

void TestVictoreen::readingStopsAtTableSize()
{
    QByteArray text;
    for (int i = 0; i < victoreenTableSize + 5; ++i)
        text += "X " + QByteArray::number(i) + " 1.5\n";
    loadVictoreenTableFrom(writeTable(text));

    // With five lines more than the table holds, reading stops once every row is filled, and the
    // last row holds the line whose z equals its index.
    QCOMPARE(victoreenCount, victoreenTableSize);
    QCOMPARE(victoreenTable[victoreenTableSize - 1].z, victoreenTableSize - 1);
}

void TestVictoreen::missingFileKeepsTable()
{
    loadVictoreenTableFrom(writeTable("= title\nCu 29 8.98\n"));
    QTest::ignoreMessage(QtDebugMsg, "Cannot open [Victoreen1.txt]\n");
    // The debug message names Victoreen1.txt whatever path was given.
    loadVictoreenTableFrom(dir.filePath(QStringLiteral("missing.txt")));

    // A failed open resets the count to 0 but leaves the rows of the previous load in place.
    QCOMPARE(victoreenCount, 0);
    QCOMPARE(victoreenTable[1].z, 29);
    QCOMPARE(victoreenTable[1].edges[0], 8.98);
}

QTEST_GUILESS_MAIN(TestVictoreen)
#include "tst_victoreen.moc"
