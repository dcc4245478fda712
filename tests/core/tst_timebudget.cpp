#include "core/timebudget.h"
#include "core/walkbudget.h"

#include <QtTest>

// A time bound reads the thread's work clock, which costs a call into the
// system, once a step of many checks: honest small pieces of work are bounded
// by their count, while a piece that lasts (a slow look) ends its step at once.
class TestTimeBudget : public QObject
{
    Q_OBJECT

private slots:
    void clockReadOnceAStep_data();
    void clockReadOnceAStep();
    void boundMetAtMostAStepLate_data();
    void boundMetAtMostAStepLate();
};

// The steady clock moves by `steadyNs` at each check; the work clock stands
// still, so that the bound is never met and every read is counted.
void TestTimeBudget::clockReadOnceAStep_data()
{
    QTest::addColumn<qint64>("steadyNs");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("reads"); // of the work clock, the first included
    QTest::newRow("3,000 quick lines") << qint64(0) << 3000 << 1 + 3000 / TimeBudget::stepChecks;
    QTest::newRow("lines of a millisecond") << qint64(1'000'000) << 3000
                                            << 1 + int(qint64(3000) * 1'000'000 / WalkBudget::stepNs);
    QTest::newRow("looks that last a step") << WalkBudget::stepNs << 100 << 1 + 100;
}

void TestTimeBudget::clockReadOnceAStep()
{
    QFETCH(qint64, steadyNs);
    QFETCH(int, checks);
    QFETCH(int, reads);
    int read = 0;
    qint64 steady = 0;
    TimeBudget budget(
        1'000'000'000,
        [&read] {
            ++read;
            return qint64(0);
        },
        [&steady] { return steady; });
    for (int i = 0; i < checks; ++i) {
        steady += steadyNs;
        QVERIFY(!budget.spent());
    }
    QCOMPARE(read, reads);
}

// Work of 1 ms a check against a bound of 100 ms: met at the first read after
// the 100th check, and stays met.
void TestTimeBudget::boundMetAtMostAStepLate_data()
{
    QTest::addColumn<qint64>("steadyNs");
    QTest::addColumn<int>("latest"); // the check by which it is met
    QTest::newRow("the steady clock ends each step") << qint64(1'000'000) << 100 + 50;
    QTest::newRow("the count ends each step") << qint64(0) << TimeBudget::stepChecks;
}

void TestTimeBudget::boundMetAtMostAStepLate()
{
    QFETCH(qint64, steadyNs);
    QFETCH(int, latest);
    qint64 work = 0;
    qint64 steady = 0;
    TimeBudget budget(100'000'000, [&work] { return work; }, [&steady] { return steady; });
    int met = 0;
    for (int i = 1; i <= 2 * TimeBudget::stepChecks && met == 0; ++i) {
        work += 1'000'000;
        steady += steadyNs;
        if (budget.spent())
            met = i;
    }
    QVERIFY2(met >= 100 && met <= latest, qPrintable(QString::number(met)));
    QVERIFY(budget.spent());
}

QTEST_GUILESS_MAIN(TestTimeBudget)
#include "tst_timebudget.moc"
