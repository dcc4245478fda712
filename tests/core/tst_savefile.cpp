#include "core/savefile.h"
#include "support/failingwrites.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <optional>

// Several files that belong together, put in place all at once or not at all.
class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void setReplacesEveryFile()
    {
        QTemporaryDir dir;
        const OldFiles old(dir.path(), {"a.png", "a-cBar.png", "a.info"});
        QVERIFY(old.written());
        const QList<WholeFile> set{{dir.filePath("a.png"), "picture"},
                                   {dir.filePath("a-cBar.png"), "bar"},
                                   {dir.filePath("a.info"), "", QIODevice::Text}};
        const SetWritten written = writeWholeSet(set);
        QCOMPARE(written.unwritten, QStringList());
        QCOMPARE(written.why, QString());
        for (const WholeFile &f : set) {
            QFile file(f.name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), f.bytes);
        }
        QCOMPARE(old.strays(), QStringList());
        QCOMPARE(writeWholeSet({}).unwritten, QStringList());
    }

    // One file of the set cannot be written: a folder stands under its name,
    // or the disk is full when it comes (`full` the bytes there is room for).
    // The set is refused whole, and `why` names that file and what stood in
    // its way.
    void setFailingAtOneFileKeepsEveryOldFile_data()
    {
        QTest::addColumn<int>("failing"); // 0, 1 or 2
        QTest::addColumn<qint64>("full"); // 0: a folder under its name
        QTest::addColumn<QString>("why"); // %1: the failing file's name
        for (int i = 0; i < 3; ++i) {
            QTest::addRow("folder under file %d", i) << i << qint64(0) << "%1 is a folder";
            QTest::addRow("disk full at file %d", i) << i << qint64(1000) << "%1 cannot be written: File too large";
        }
    }

    void setFailingAtOneFileKeepsEveryOldFile()
    {
        QFETCH(int, failing);
        QFETCH(qint64, full);
        QFETCH(QString, why);
        QTemporaryDir dir;
        const QStringList names{"m-0.tif", "m-0--cBar.tif", "m-0.info"};
        QList<WholeFile> set;
        QStringList olds;
        for (int i = 0; i < 3; ++i) {
            // Only the failing one outgrows the room there is.
            set.append({dir.filePath(names[i]), QByteArray(i == failing ? 4000 : 100, char('a' + i))});
            if (full > 0 || i != failing)
                olds << names[i];
        }
        if (full == 0)
            QVERIFY(QDir(dir.path()).mkdir(names[failing]));
        const OldFiles old(dir.path(), olds, 500);
        QVERIFY(old.written());
        SetWritten written;
        {
            std::optional<FileSizeLimit> limit;
            if (full > 0) {
                limit.emplace(full);
                QVERIFY(limit->active());
            }
            written = writeWholeSet(set);
        }
        QCOMPARE(written.unwritten,
                 QStringList({dir.filePath(names[0]), dir.filePath(names[1]), dir.filePath(names[2])}));
        QCOMPARE(written.why, why.arg(names[failing]));
        QCOMPARE(old.changed(), QStringList());
        QCOMPARE(old.strays(), QStringList());
    }

    // A file that reaches a size limit part way (the system then takes only
    // part of a piece, and says nothing wrong): however it is written, the
    // file is not put in place, the old one stays byte for byte, and why()
    // says what stood in the way.
    void shortWriteFailsTheFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("kib"); // written in all
        QTest::newRow("one piece past the limit") << "one" << 36;
        QTest::newRow("small pieces through the file's buffer") << "small" << 36;
        // The stream hands the file pieces of 17 KiB: the second, its last,
        // crosses the limit.
        QTest::newRow("through a text stream") << "stream" << 34;
    }

    void shortWriteFailsTheFile()
    {
        QFETCH(QString, how);
        QFETCH(int, kib);
        QTemporaryDir dir;
        const OldFiles old(dir.path(), {"f.dat"}, 100);
        QVERIFY(old.written());
        WholeSaveFile file(dir.filePath("f.dat"));
        bool committed = true;
        {
            const FileSizeLimit limit(20 * 1024);
            QVERIFY(limit.active());
            QVERIFY(file.openForWriting(QIODevice::Text));
            const QByteArray piece(1024, 'x');
            if (how == u"one") {
                file.write(QByteArray(kib * 1024, 'x'));
            } else if (how == u"small") {
                for (int i = 0; i < kib; ++i)
                    file.write(piece);
            } else {
                QTextStream out(&file);
                for (int i = 0; i < kib; ++i)
                    out << QString::fromLatin1(piece);
                out.flush();
            }
            committed = commitWhole(file);
        }
        QVERIFY(!committed);
        QCOMPARE(file.why(), QStringLiteral("f.dat cannot be written: File too large"));
        QCOMPARE(old.changed(), QStringList());
        QCOMPARE(old.strays(), QStringList());
    }

    // What stands in the way of a single file is said as for a set's member.
    void singleFileSaysWhy()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("m-t.dat"));
        QString why;
        QVERIFY(!writeWhole(dir.filePath("m-t.dat"), "text", QIODevice::Text, &why));
        QCOMPARE(why, QStringLiteral("m-t.dat is a folder"));
        why.clear();
        {
            const FileSizeLimit limit(1000);
            QVERIFY(limit.active());
            QVERIFY(!writeWhole(dir.filePath("big.dat"), QByteArray(4000, 'b'), QIODevice::NotOpen, &why));
        }
        QCOMPARE(why, QStringLiteral("big.dat cannot be written: File too large"));
        QVERIFY(!QFile::exists(dir.filePath("big.dat")));
        QVERIFY(writeWhole(dir.filePath("small.dat"), "small", QIODevice::NotOpen, &why));
    }

    // A file of the set that could not be made (no picture) keeps every
    // older file of the set.
    void madeSetWithoutOneFileWritesNone()
    {
        QTemporaryDir dir;
        const OldFiles old(dir.path(), {"s-T.dat", "s.png"});
        QVERIFY(old.written());
        const QList<WholeFile> set{{dir.filePath("s-T.dat"), "spectrum"}, {dir.filePath("s.png"), QByteArray()}};
        const SetWritten refused = writeMadeSet(set);
        QCOMPARE(refused.unwritten, QStringList({dir.filePath("s-T.dat"), dir.filePath("s.png")}));
        QCOMPARE(refused.why, QStringLiteral("s.png could not be made"));
        QCOMPARE(old.changed(), QStringList());
        QCOMPARE(old.strays(), QStringList());
        QCOMPARE(writeMadeSet({{dir.filePath("s-T.dat"), "spectrum"}, {dir.filePath("s.png"), "picture"}}).unwritten,
                 QStringList());
        QCOMPARE(old.unchanged(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSaveFile)
#include "tst_savefile.moc"
