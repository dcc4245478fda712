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
    void notesAndSizeGoWithTheirRequest();
    void newSeriesReplacesWithItsFirstImage();
    void tookSinceEndCountsDroppedRequests();
    void notesKeepTheFirstFewAndTheCount();
    void refusedRequestLeavesAlone();
};

namespace {

// The tokens of the requests an end completed, 0 for the user's.
std::optional<QList<quint64>> tokens(const std::optional<QList<LoadRequests::Ended>> &ended)
{
    if (!ended)
        return std::nullopt;
    QList<quint64> list;
    for (const LoadRequests::Ended &e : *ended)
        list << e.token;
    return list;
}

} // namespace

void TestLoadRequests::endCompletesTheRequestsUpToIt()
{
    LoadRequests r;
    const quint64 a = r.add(7);
    const quint64 b = r.add(0);
    const quint64 c = r.add(9);
    QVERIFY(a < b && b < c);
    QVERIFY(r.isCurrent(a) && r.isCurrent(c));

    // The loader ran dry after b: a and b are done, c is still waited for.
    QCOMPARE(tokens(r.finished(b)), std::optional<QList<quint64>>(QList<quint64>{7, 0}));
    QVERIFY(r.loading());
    // A second end of the same requests completes nothing again.
    QCOMPARE(tokens(r.finished(b)), std::optional<QList<quint64>>(QList<quint64>{}));
    QCOMPARE(tokens(r.finished(c)), std::optional<QList<quint64>>(QList<quint64>{9}));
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
    // A command finds its own load; the user's loads are no command's.
    QCOMPARE(r.serialFor(7), std::optional<quint64>(cmd));
    QCOMPARE(r.serialFor(0), std::nullopt);
    QCOMPARE(r.serialFor(8), std::nullopt);
    // An image that comes after its request ended or was dropped has no command.
    r.finished(cmd);
    QVERIFY(!r.waitedFor(cmd));
    QVERIFY(!r.waitedFor(later + 1));
    QCOMPARE(r.serialFor(7), std::nullopt);
}

void TestLoadRequests::notesAndSizeGoWithTheirRequest()
{
    LoadRequests r;
    const quint64 a = r.add(7);
    const quint64 b = r.add(0);
    r.notes(a)->leftOut.add(QStringLiteral("a.tif (no such file)"));
    r.notes(b)->byPosition.add(QStringLiteral("x.tif (2 eV)"));
    r.setCommonSize(b, QSize(6, 4));
    QCOMPARE(r.commonSize(a), QSize());
    QCOMPARE(r.commonSize(b), QSize(6, 4));

    const std::optional<QList<LoadRequests::Ended>> ended = r.finished(b);
    QVERIFY(ended && ended->size() == 2);
    QCOMPARE(ended->at(0).notes.leftOut.first, QStringList{"a.tif (no such file)"});
    QVERIFY(ended->at(0).notes.byPosition.isEmpty());
    QCOMPARE(ended->at(1).notes.byPosition.first, QStringList{"x.tif (2 eV)"});
    QVERIFY(ended->at(1).notes.leftOut.isEmpty());
    // Ended or dropped requests take no more notes.
    QVERIFY(!r.notes(a));
    QCOMPARE(r.commonSize(b), QSize());
    const quint64 c = r.add(0);
    r.stop();
    QVERIFY(!r.notes(c));
    r.setCommonSize(c, QSize(1, 1));
    QCOMPARE(r.commonSize(c), QSize());
}

void TestLoadRequests::newSeriesReplacesWithItsFirstImage()
{
    LoadRequests r;
    const quint64 added = r.add(0);
    const quint64 taking = r.add(5, true);
    const quint64 empty = r.add(6, true);
    QVERIFY(!r.replacing(added));
    QVERIFY(r.replacing(taking));
    QVERIFY(r.replacing(empty));
    r.took(added);
    r.took(taking);
    QVERIFY(!r.replacing(taking));
    QVERIFY(r.replacing(empty));

    // Only a new series that took nothing kept the series.
    const std::optional<QList<LoadRequests::Ended>> ended = r.finished(empty);
    QVERIFY(ended && ended->size() == 3);
    QCOMPARE(ended->at(0).keptSeries, false);
    QCOMPARE(ended->at(1).keptSeries, false);
    QCOMPARE(ended->at(2).keptSeries, true);
    QCOMPARE(ended->at(2).token, quint64(6));
    // Ended or dropped requests replace nothing.
    QVERIFY(!r.replacing(empty));
    const quint64 dropped = r.add(0, true);
    r.stop();
    QVERIFY(!r.replacing(dropped));
}

void TestLoadRequests::tookSinceEndCountsDroppedRequests()
{
    LoadRequests r;
    QVERIFY(!r.tookSinceEnd());
    const quint64 a = r.add(0, true);
    r.took(a);
    QVERIFY(r.tookSinceEnd());
    // A stop ends nothing: what the dropped request took is still to be worked on.
    r.stop();
    QVERIFY(r.tookSinceEnd());
    const quint64 b = r.add(0, true);
    QVERIFY(r.finished(b));
    QVERIFY(!r.tookSinceEnd());
    // The end of a dropped request is no end.
    const quint64 c = r.add(0);
    r.took(c);
    r.stop();
    QVERIFY(!r.finished(c));
    QVERIFY(r.tookSinceEnd());
}

// A request of many thousand files keeps what a notice names, and the count.
void TestLoadRequests::notesKeepTheFirstFewAndTheCount()
{
    LoadRequests r;
    const quint64 a = r.add(3);
    for (int i = 0; i < 16000; ++i)
        r.notes(a)->leftOut.add(QStringLiteral("gone%1.tif (no such file)").arg(i));
    r.notes(a)->leftOut.count += 5; // counted by the loader only
    const std::optional<QList<LoadRequests::Ended>> ended = r.finished(a);
    QVERIFY(ended && ended->size() == 1);
    const LoadRequests::Listed &leftOut = ended->at(0).notes.leftOut;
    QCOMPARE(leftOut.count, 16005);
    QCOMPARE(leftOut.first.size(), LoadRequests::Listed::kept);
    QCOMPARE(leftOut.first.last(), QStringLiteral("gone4.tif (no such file)"));
}

void TestLoadRequests::refusedRequestLeavesAlone()
{
    LoadRequests r;
    const quint64 a = r.add(7);
    const quint64 b = r.add(0);
    const quint64 c = r.add(9);
    QCOMPARE(r.refuse(a), std::optional<quint64>(7));
    QCOMPARE(r.refuse(b), std::optional<quint64>(0));
    QVERIFY(r.loading());
    // Refused once; a request dropped by a stop was completed by it.
    QCOMPARE(r.refuse(a), std::nullopt);
    QCOMPARE(tokens(r.finished(c)), std::optional<QList<quint64>>(QList<quint64>{9}));
    const quint64 d = r.add(4);
    r.stop();
    QCOMPARE(r.refuse(d), std::nullopt);
}

QTEST_GUILESS_MAIN(TestLoadRequests)
#include "tst_loadrequests.moc"
