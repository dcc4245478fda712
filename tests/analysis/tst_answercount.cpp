/*
 * Checks that an AnswerCount awaits a set of analysis kinds for one run and point, and takes each
 * awaited answer once only. It refuses answers for any other run, point or kind. A new await
 * replaces the whole earlier exchange, while pending() counts the kinds still outstanding.
 */
#include "analysis/answercount.h"

#include <QtTest>

using K = AnalysisKind;

class TestAnswerCount : public QObject
{
    Q_OBJECT

private slots:
    void countsEachAwaitedKindOnce();
    void dropsAnswersOfOtherExchanges_data();
    void dropsAnswersOfOtherExchanges();
    void newExchangeForgetsTheOld();
};

void TestAnswerCount::countsEachAwaitedKindOnce()
{
    AnswerCount c;
    QCOMPARE(c.pending(), 0);
    c.await(0, 1, {K::Lcf, K::DEdge, K::Fv});
    QCOMPARE(c.pending(), 3);
    QVERIFY(c.take({0, 1, K::DEdge}));
    QVERIFY(!c.take({0, 1, K::DEdge})); // a repeated answer
    QVERIFY(!c.take({0, 1, K::Ra}));    // a kind not asked for
    QCOMPARE(c.pending(), 2);
    QVERIFY(c.take({0, 1, K::Fv}));
    QVERIFY(c.isAwaited({0, 1, K::Lcf}));
    QVERIFY(c.take({0, 1, K::Lcf}));
    QCOMPARE(c.pending(), 0);
    QVERIFY(!c.isAwaited({0, 1, K::Lcf}));
}

void TestAnswerCount::dropsAnswersOfOtherExchanges_data()
{
    QTest::addColumn<quint64>("run");
    QTest::addColumn<quint64>("point");
    QTest::addColumn<int>("kind");
    QTest::newRow("earlier point") << quint64(3) << quint64(9) << int(K::Lcf);
    QTest::newRow("earlier run, same point") << quint64(2) << quint64(10) << int(K::Lcf);
    QTest::newRow("later point") << quint64(3) << quint64(11) << int(K::Lcf);
    // The kind is built from a plain int, so values 9 and -1 reach take() as kinds outside the
    // named ones.
    QTest::newRow("kind out of range") << quint64(3) << quint64(10) << 9;
    QTest::newRow("negative kind") << quint64(3) << quint64(10) << -1;
}

void TestAnswerCount::dropsAnswersOfOtherExchanges()
{
    QFETCH(quint64, run);
    QFETCH(quint64, point);
    QFETCH(int, kind);
    AnswerCount c;
    c.await(3, 10, {K::Lcf});
    // Each row differs from the awaited exchange in run, point or kind, so take must refuse it and
    // leave the single awaited kind pending.
    QVERIFY(!c.take({run, point, AnalysisKind(kind)}));
    QCOMPARE(c.pending(), 1);
}

void TestAnswerCount::newExchangeForgetsTheOld()
{
    AnswerCount c;
    c.await(0, 1, {K::Lcf, K::Elems});
    QVERIFY(c.take({0, 1, K::Lcf}));
    c.await(0, 2, {K::Elems});
    // Elems is awaited again, but for point 2, so the answer for point 1 is refused.
    QVERIFY(!c.take({0, 1, K::Elems}));
    QCOMPARE(c.pending(), 1);
    QCOMPARE(c.point(), quint64(2));
    // An empty kind list still opens a new exchange: nothing is pending and run() moves to 4.
    c.await(4, 1, {});
    QCOMPARE(c.pending(), 0);
    QCOMPARE(c.run(), quint64(4));
}

QTEST_GUILESS_MAIN(TestAnswerCount)
#include "tst_answercount.moc"
