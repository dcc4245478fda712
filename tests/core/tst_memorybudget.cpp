#include "core/memorybudget.h"
#include "core/procstatus.h"

#include <QFile>
#include <QtTest>

#include <cmath>
#include <limits>

#include <sys/resource.h>

// What loads may still take: the least of what the system offers and what the
// process's limits leave, less the margin and what loads have reserved.
class TestMemoryBudget : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void limitLeavesWhatIsAboveTheUse_data();
    void limitLeavesWhatIsAboveTheUse();
    void reservationsAreNotOfferedTwice();
    void actionIsMeasuredWithWhatItGivesBack_data();
    void actionIsMeasuredWithWhatItGivesBack();
};

void TestMemoryBudget::cleanup()
{
    MemoryBudget::setFixedForTests(std::nullopt);
}

// A limit set on the process counts from what it uses already; the sanitizer
// build reserves terabytes of address space, which the limit is then set
// above, so that only the room given counts.
void TestMemoryBudget::limitLeavesWhatIsAboveTheUse_data()
{
    QTest::addColumn<int>("resource");
    QTest::addColumn<QByteArray>("use");
    QTest::newRow("data") << int(RLIMIT_DATA) << QByteArray("VmData");
    QTest::newRow("address space") << int(RLIMIT_AS) << QByteArray("VmSize");
}

void TestMemoryBudget::limitLeavesWhatIsAboveTheUse()
{
    QFETCH(int, resource);
    QFETCH(QByteArray, use);
    const qint64 room = qint64(512) << 20;
    rlimit old{};
    QVERIFY(getrlimit(resource, &old) == 0);
    const qint64 usedKb = statusKb(use);
    QVERIFY(usedKb > 0);
    rlimit lowered = old;
    lowered.rlim_cur = rlim_t(usedKb * 1024 + room);
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < lowered.rlim_cur)
        QSKIP("the limit is lower already");
    QVERIFY(setrlimit(resource, &lowered) == 0);
    const MemoryBudget::Reading reading = MemoryBudget::measure();
    const qint64 available = MemoryBudget::available();
    QVERIFY(setrlimit(resource, &old) == 0);

    const qint64 left = resource == RLIMIT_DATA ? reading.dataLeft : reading.addressSpaceLeft;
    // Less what the process took, or more what it gave back, between the
    // look at its use and the measure.
    QVERIFY2(qAbs(left - room) < (qint64(32) << 20), qPrintable(QString::number(left)));
    QVERIFY(reading.least() <= left);
    // Loads get it less the margin (measured again a moment later).
    if (reading.least() == left) {
        const qint64 expected = left - MemoryBudget::margin - MemoryBudget::reserved();
        QVERIFY2(qAbs(available - expected) < (qint64(32) << 20), qPrintable(QString::number(available)));
    }

    // Without a limit, none counts.
    const MemoryBudget::Reading unlimited = MemoryBudget::measure();
    if (old.rlim_cur == RLIM_INFINITY)
        QCOMPARE(resource == RLIMIT_DATA ? unlimited.dataLeft : unlimited.addressSpaceLeft, qint64(-1));
    QVERIFY(unlimited.systemAvailable > 0);
}

void TestMemoryBudget::reservationsAreNotOfferedTwice()
{
    MemoryBudget::setFixedForTests(1000);
    QCOMPARE(MemoryBudget::available(), qint64(1000));
    MemoryBudget::reserve(300);
    MemoryBudget::reserve(200);
    QCOMPARE(MemoryBudget::available(), qint64(500));
    MemoryBudget::release(300);
    QCOMPARE(MemoryBudget::available(), qint64(800));
    MemoryBudget::release(200);
    QCOMPARE(MemoryBudget::reserved(), qint64(0));
}

// An action that makes buffers (a run's maps, a sum-up) is measured against
// what is left once the buffers it replaces are given back, and its refusal
// names the sizes in whole MiB: what it would take rounded up, what is left
// rounded down.
void TestMemoryBudget::actionIsMeasuredWithWhatItGivesBack_data()
{
    constexpr qint64 mib = qint64(1) << 20;
    constexpr qint64 most = std::numeric_limits<qint64>::max();
    QTest::addColumn<qint64>("left"); // the figure above the margin
    QTest::addColumn<qint64>("reserved"); // by loads under way
    QTest::addColumn<qint64>("needed");
    QTest::addColumn<qint64>("freed");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("just fits") << 10 * mib << qint64(0) << 10 * mib << qint64(0) << true
                               << "not enough memory: it would take 10 MiB, 10 MiB are left";
    QTest::newRow("a byte short") << 10 * mib << qint64(0) << 10 * mib + 1 << qint64(0) << false
                                  << "not enough memory: it would take 11 MiB, 10 MiB are left";
    QTest::newRow("what it replaces goes first") << 10 * mib << qint64(0) << 15 * mib << 5 * mib << true
                                                 << "not enough memory: it would take 15 MiB, 15 MiB are left";
    QTest::newRow("loads under way hold theirs") << 10 * mib << 4 * mib << 7 * mib << qint64(0) << false
                                                 << "not enough memory: it would take 7 MiB, 6 MiB are left";
    QTest::newRow("less than nothing left") << -3 * mib << qint64(0) << qint64(1) << qint64(0) << false
                                            << "not enough memory: it would take 1 MiB, 0 MiB are left";
    QTest::newRow("sizes beyond any memory") << 10 * mib << qint64(0) << most << most << true
                                             << QString("not enough memory: it would take %1 MiB, %1 MiB are left")
                                                    .arg(QString::number(std::ceil(double(most) / mib), 'f', 0));
}

void TestMemoryBudget::actionIsMeasuredWithWhatItGivesBack()
{
    QFETCH(qint64, left);
    QFETCH(qint64, reserved);
    QFETCH(qint64, needed);
    QFETCH(qint64, freed);
    QFETCH(bool, fits);
    QFETCH(QString, refusal);
    MemoryBudget::setFixedForTests(left);
    MemoryBudget::reserve(reserved);
    const MemoryBudget::Ask ask = MemoryBudget::ask(needed, freed);
    MemoryBudget::release(reserved);
    QCOMPARE(ask.fits(), fits);
    QCOMPARE(ask.refusal(), refusal);
}

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
