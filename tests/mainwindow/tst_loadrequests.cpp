#include "mainwindow/loadrequests.h"

#include <QtTest>

// Which images and ends belong to a series, and which waiting commands an end
// or a stop completes.
class TestLoadRequests : public QObject
{
    Q_OBJECT

private slots:
    void endCompletesTheRequestsUpToIt();
    void stopDropsEverySerialSoFar();
    void tellsCommandLoadsFromTheUsers();
};

void TestLoadRequests::endCompletesTheRequestsUpToIt()
{
    LoadRequests r;
    const quint64 a = r.add(7);
    const quint64 b = r.add(0);
    const quint64 c = r.add(9);
    QVERIFY(a < b && b < c);
    QVERIFY(r.isCurrent(a) && r.isCurrent(c));

    // The loader ran dry after b: a and b are done, c is still waited for.
    QCOMPARE(r.finished(b), std::optional<QList<quint64>>(QList<quint64>{7}));
    QVERIFY(r.loading());
    // A second end of the same requests completes nothing again.
    QCOMPARE(r.finished(b), std::optional<QList<quint64>>(QList<quint64>{}));
    QCOMPARE(r.finished(c), std::optional<QList<quint64>>(QList<quint64>{9}));
    QVERIFY(!r.loading());
}

void TestLoadRequests::stopDropsEverySerialSoFar()
{
    LoadRequests r;
    const quint64 a = r.add(7);
    const quint64 b = r.add(8);
    QCOMPARE(r.stop(), (QList<quint64>{7, 8}));
    QVERIFY(!r.loading());
    QVERIFY(!r.isCurrent(a));
    QVERIFY(!r.isCurrent(b));
    // The end of a dropped request is no end of the series.
    QVERIFY(!r.finished(b));

    const quint64 c = r.add(0);
    QVERIFY(r.isCurrent(c));
    QVERIFY(!r.isCurrent(b));
    QCOMPARE(r.stop(), QList<quint64>{});
    QVERIFY(!r.finished(c));
}

void TestLoadRequests::tellsCommandLoadsFromTheUsers()
{
    LoadRequests r;
    const quint64 user = r.add(0);
    const quint64 cmd = r.add(7);
    const quint64 later = r.add(0);
    QVERIFY(!r.waitedFor(user));
    QVERIFY(r.waitedFor(cmd));
    QVERIFY(!r.waitedFor(later));
    // An image that comes after its request ended or was dropped has no command.
    r.finished(cmd);
    QVERIFY(!r.waitedFor(cmd));
    QVERIFY(!r.waitedFor(later + 1));
}

QTEST_GUILESS_MAIN(TestLoadRequests)
#include "tst_loadrequests.moc"
