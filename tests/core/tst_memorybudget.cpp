#include "core/memorybudget.h"
#include "core/procstatus.h"

#include <QFile>
#include <QtTest>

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

QTEST_GUILESS_MAIN(TestMemoryBudget)
#include "tst_memorybudget.moc"
