#include "analysis/rowprogress.h"

#include <QtTest>

class TestRowProgress : public QObject
{
    Q_OBJECT

private slots:
    void percentOfTheArea_data();
    void percentOfTheArea();
    void showsTheLastRowBegunOnce();
};

namespace {

AnalyzeCond areaFrom(int top, int height)
{
    AnalyzeCond c;
    c.y0 = top;
    c.y1 = top + height;
    return c;
}

ScanWindow window(int cy, bool newRow)
{
    ScanWindow w;
    w.cy = cy;
    w.newRow = newRow;
    return w;
}

} // namespace

void TestRowProgress::percentOfTheArea_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("cy");
    QTest::addColumn<double>("percent");
    QTest::newRow("first centre") << 0 << 12 << 1 << 100.0 / 12;
    QTest::newRow("middle, area lower down") << 20 << 40 << 40 << 50.0;
    QTest::newRow("bottom") << 0 << 12 << 12 << 100.0;
    // An area without height shows 0, not a division by zero.
    QTest::newRow("no height") << 3 << 0 << 3 << 0.0;
}

void TestRowProgress::percentOfTheArea()
{
    QFETCH(int, top);
    QFETCH(int, height);
    QFETCH(int, cy);
    QFETCH(double, percent);
    QVERIFY(qFuzzyCompare(1 + RowProgress::percent(areaFrom(top, height), cy), 1 + percent));
}

void TestRowProgress::showsTheLastRowBegunOnce()
{
    const AnalyzeCond c = areaFrom(0, 100);
    RowProgress p;
    QVERIFY(!p.take());
    // Windows inside a row note nothing.
    p.delivered(c, window(10, false));
    QVERIFY(!p.take());
    // Of two rows begun within one slice, the later is shown, and only once.
    p.delivered(c, window(10, true));
    p.delivered(c, window(10, false));
    p.delivered(c, window(30, true));
    QCOMPARE(p.take(), std::optional<double>(30.0));
    QVERIFY(!p.take());
    // The first row of an area is shown as 0.
    p.delivered(c, window(0, true));
    QCOMPARE(p.take(), std::optional<double>(0.0));
    // A new run forgets a row not shown yet.
    p.delivered(c, window(50, true));
    p.reset();
    QVERIFY(!p.take());
}

QTEST_APPLESS_MAIN(TestRowProgress)
#include "tst_rowprogress.moc"
