/*
 * Tests parseElementNames, which turns a text of element names into ElementEdge rows carrying a
 * name, an atomic number, an edge index and whether the edge was recognised. It also tests
 * sortByAtomicNumber and CorrelationSums, which adds up pairs and returns their cosine, or nothing
 * when the cosine is undefined. describe() flattens the rows into one string, so each case takes a
 * single QCOMPARE.
 */
#include "analysis/elementrows.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestElementRows : public QObject
{
    Q_OBJECT

private slots:
    void parsesNames_data();
    void parsesNames();
    void sortsByAtomicNumber_data();
    void sortsByAtomicNumber();
    void correlation_data();
    void correlation();
};

namespace {
// "name z edge" per row, with " unknown" after an edge taken as K for want
// of a known one, joined by "; ".
QString describe(const QList<ElementEdge> &rows)
{
    QStringList out;
    for (const ElementEdge &r : rows)
        out << QStringLiteral("%1 %2 %3%4").arg(r.name).arg(r.z).arg(r.edge).arg(r.edgeKnown ? "" : " unknown");
    return out.join(QStringLiteral("; "));
}
} // namespace

void TestElementRows::parsesNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    // K maps to 0 and L3 to 3; the Roman row gives LIII, LII and li as 3, 2 and 1.
    QTest::newRow("two edges") << "Fe-K, Ni-L3" << "Fe-K 26 0; Ni-L3 28 3";
    QTest::newRow("symbol alone is K") << "Cu" << "Cu-K 29 0";
    QTest::newRow("roman L edges") << "Pb-LIII Pb-LII Pb-li" << "Pb-LIII 82 3; Pb-LII 82 2; Pb-li 82 1";
    // A symbol in the wrong case yields no row at all.
    QTest::newRow("wrong case") << "fe" << "";
    QTest::newRow("no symbol") << "-K" << "";
    QTest::newRow("unknown edge counts as K") << "Fe-M" << "Fe-M 26 0 unknown";
    QTest::newRow("edge in lower case") << "Fe-k Ni-l3" << "Fe-k 26 0; Ni-l3 28 3";
    QTest::newRow("empty items") << "Fe,,Ni" << "Fe-K 26 0; Ni-K 28 0";
    QTest::newRow("blanks and tabs") << "  Zn \t Fe  " << "Zn-K 30 0; Fe-K 26 0";
    QTest::newRow("empty") << "" << "";
    // Only the first dash splits, so "K-x" is taken whole as an unrecognised edge.
    QTest::newRow("first dash splits") << "Fe-K-x" << "Fe-K-x 26 0 unknown";
    // D is given number 110 and still counts as a known K edge.
    QTest::newRow("deuterium beyond the edge table") << "D" << "D-K 110 0";
}

void TestElementRows::parsesNames()
{
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QCOMPARE(describe(parseElementNames(text)), rows);
}

void TestElementRows::sortsByAtomicNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sorted");
    QTest::newRow("two") << "Zn, Fe" << "Fe-K 26 0; Zn-K 30 0";
    QTest::newRow("already in order") << "Fe Ni Cu" << "Fe-K 26 0; Ni-K 28 0; Cu-K 29 0";
    // Selection sort with swaps: the first Fe row is swapped behind the second.
    QTest::newRow("equal numbers") << "Fe-K Fe-L3 Cr" << "Cr-K 24 0; Fe-L3 26 3; Fe-K 26 0";
    QTest::newRow("one") << "Cu" << "Cu-K 29 0";
    QTest::newRow("none") << "" << "";
}

void TestElementRows::sortsByAtomicNumber()
{
    QFETCH(QString, text);
    QFETCH(QString, sorted);
    QList<ElementEdge> rows = parseElementNames(text);
    ::sortByAtomicNumber(rows);
    QCOMPARE(describe(rows), sorted);
}

void TestElementRows::correlation_data()
{
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QList<double>>("ratios");
    QTest::addColumn<QList<double>>("stds");
    QTest::addColumn<bool>("defined");
    QTest::addColumn<double>("cosine");
    QTest::newRow("equal") << QList<double>{1, 0.5} << QList<double>{2, 1} << true << 1.0;
    // (1*1 + 0*1) / sqrt(1 * 2)
    QTest::newRow("by hand") << QList<double>{1, 0} << QList<double>{1, 1} << true << 1 / std::sqrt(2.0);
    // 1 × -3 over 1 × 3 gives -1.
    QTest::newRow("opposite") << QList<double>{1} << QList<double>{-3} << true << -1.0;
    QTest::newRow("no rows") << QList<double>{} << QList<double>{} << false << 0.0;
    // A zero vector has no direction, so no cosine is given.
    QTest::newRow("zero ratios") << QList<double>{0, 0} << QList<double>{1, 1} << false << 0.0;
    QTest::newRow("zero standards") << QList<double>{1, 2} << QList<double>{0, 0} << false << 0.0;
    // An infinite ratio also leaves the cosine undefined.
    QTest::newRow("infinite ratio") << QList<double>{inf, 1} << QList<double>{1, 1} << false << 0.0;
}

void TestElementRows::correlation()
{
    QFETCH(QList<double>, ratios);
    QFETCH(QList<double>, stds);
    QFETCH(bool, defined);
    QFETCH(double, cosine);
    CorrelationSums sums;
    for (qsizetype i = 0; i < ratios.size(); ++i)
        sums.add(ratios[i], stds[i]);
    const std::optional<double> c = sums.cosine();
    QCOMPARE(c.has_value(), defined);
    if (defined)
        QVERIFY(std::fabs(*c - cosine) < 1e-15);
}

QTEST_GUILESS_MAIN(TestElementRows)
#include "tst_elementrows.moc"
