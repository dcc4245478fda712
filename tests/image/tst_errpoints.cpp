/*
 * Checks ErrPoints, which loads a list of pixels from a text file. A "# Size W H" line sets the
 * size and drops every point read before it, and a line of two whole numbers adds a point at that
 * column and row. Comments, blanks and single numbers are ignored, while lines with an item that
 * is no whole number are counted. load either replaces the list or appends to it, keeps the
 * canonical file name and clears everything when the file cannot be read; contains looks a point
 * up whatever use says. All files go into one temporary directory that lives as long as the test
 * object.
 */
#include "core/textfile.h"
#include "image/errpoints.h"
#include "support/fifowatch.h"
#include "support/imagefixtures.h"

#include <QTemporaryDir>
#include <QtTest>

class TestErrPoints : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Writes the text as UTF-8 under the directory and returns its path, or an empty path when the
    // write fails, so that load fails too.
    QString writeList(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        return fixtures::writeFile(path, text.toUtf8()) ? path : QString();
    }

private slots:
    void load_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sizeW");
        QTest::addColumn<int>("sizeH");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<int>("notNumbers"); // point lines with an item that is no whole number

        QTest::newRow("size then points") << "# Size 2048 2048\n10 20\n30 40 1\n" << 2048 << 2048
                                          << QList<QPoint>{{10, 20}, {30, 40}} << 0;
        QTest::newRow("points above the size line are dropped")
            << "1 2\n# Size 64 32\n3 4\n" << 64 << 32 << QList<QPoint>{{3, 4}} << 0;
        QTest::newRow("a second size line drops everything read")
            << "# Size 64 32\n1 2\n# Size 128 256\n5 6\n" << 128 << 256 << QList<QPoint>{{5, 6}} << 0;
        // A line holding a single number is ignored without being counted, unlike a line with a
        // word.
        QTest::newRow("comments, blanks and single numbers are ignored")
            << "# just a comment\n\n   \n7 # one number\n8 9 # a point\n" << 0 << 0 << QList<QPoint>{{8, 9}} << 0;
        // A word or a number beyond 32 bits is no column or row: no pixel (0, 5).
        QTest::newRow("a line that is no whole numbers marks nothing")
            << "abc 5\n6 5000000000\nx y\n7 8\n2.5 3\n" << 0 << 0 << QList<QPoint>{{7, 8}} << 4;
        // An item that is no integer reads as 0, so the width is 0 and the height 12.
        QTest::newRow("size items that are no integers read 0") << "# Size wide 12\n" << 0 << 12 << QList<QPoint>{}
                                                                << 0;
        QTest::newRow("duplicates are kept") << "1 1\n1 1\n" << 0 << 0 << QList<QPoint>{{1, 1}, {1, 1}} << 0;
        QTest::newRow("tabs separate items") << "3\t4\n" << 0 << 0 << QList<QPoint>{{3, 4}} << 0;
    }

    void load()
    {
        QFETCH(QString, text);
        QFETCH(int, sizeW);
        QFETCH(int, sizeH);
        QFETCH(QList<QPoint>, points);
        QFETCH(int, notNumbers);

        const QString path = writeList(QStringLiteral("list.txt"), text);
        ErrPoints list;
        int unread = -1;
        // false replaces the list, and unread receives the count of refused lines.
        QVERIFY(list.load(path, false, &unread));
        QCOMPARE(list.sizeW, sizeW);
        QCOMPARE(list.sizeH, sizeH);
        QCOMPARE(list.points(), points);
        // The name kept is the canonical path of the file that was read.
        QCOMPARE(list.fileName, QFileInfo(path).canonicalFilePath());
        QVERIFY(!list.use); // the caller decides whether the list applies
        for (const QPoint &p : points)
            QVERIFY(list.contains(p.x(), p.y()));
        // In the row with four refused lines, they are "abc 5", "6 5000000000", "x y" and "2.5 3",
        // and only "7 8" gives a point.
        QCOMPARE(unread, notNumbers);
    }

    // Saved as UTF-16 by a desktop editor: read as the same list in UTF-8.
    void utf16ListIsRead()
    {
        const QString text = QStringLiteral("# Size 64 32\r\n10 20\r\n30 40\r\n");
        const QString path = dir.filePath(QStringLiteral("utf16.txt"));
        // FF FE is the little-endian byte order mark, followed by the text's UTF-16 code units as
        // held in memory, with CRLF line ends.
        QVERIFY(fixtures::writeFile(
            path, "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2)));
        ErrPoints list;
        FileYield yield;
        QVERIFY(list.load(path, false, nullptr, &yield));
        // The whole file reads, with the state Read.
        QCOMPARE(yield.state, FileYield::State::Read);
        QCOMPARE(list.sizeW, 64);
        QCOMPARE(list.sizeH, 32);
        QCOMPARE(list.points(), (QList<QPoint>{{10, 20}, {30, 40}}));
    }

    void missingFileEmptiesTheList()
    {
        ErrPoints list;
        QVERIFY(list.load(writeList(QStringLiteral("a.txt"), QStringLiteral("1 2\n")), false));
        list.use = true;
        const QString missing = dir.filePath(QStringLiteral("missing.txt"));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can't Open \"%1\"").arg(missing)));
        // A failed load clears the points read before, the name and the use flag.
        QVERIFY(!list.load(missing, false));
        QVERIFY(list.points().isEmpty());
        QVERIFY(list.fileName.isEmpty());
        QVERIFY(!list.use);
        QVERIFY(!list.contains(1, 2));
    }

    // A line too long for a list ends it: the points before it are kept, as
    // those of a list that falls short.
    void overlongLineEndsTheList()
    {
        const QString path = dir.filePath(QStringLiteral("long.txt"));
        QVERIFY(fixtures::writeFile(path, "1 2\n" + QByteArray(maxTextLineBytes + 1, '7') + "\n3 4\n"));
        ErrPoints list;
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Line 2 longer than 1048576 bytes, the rest is not "
                                                                   "read: \"%1\"")
                                                        .arg(path)));
        FileYield yield;
        QVERIFY(list.load(path, false, nullptr, &yield));
        // Only the point before the long line is kept, and longLine holds that line's number, 2.
        QCOMPARE(list.points(), (QList<QPoint>{{1, 2}}));
        QCOMPARE(yield.entries, qsizetype(1));
        QCOMPARE(yield.longLine, qint64(2));
        QCOMPARE(yield.verdict(), FileYield::Verdict::FallsShort);
    }

    void pipeIsNotOpened()
    {
        const QString path = dir.filePath(QStringLiteral("pipe"));
        FifoWatch pipe(path);
        QVERIFY(pipe.created());
        ErrPoints list;
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(path)));
        // The pipe is refused as no regular file before it could block, and stopAndCheckBlocked
        // confirms that no open waited on it.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can't Open \"%1\"").arg(path)));
        QVERIFY(!list.load(path, false));
        QVERIFY(!pipe.stopAndCheckBlocked());
    }

    void appendKeepsPointsAndUse()
    {
        ErrPoints list;
        QVERIFY(list.load(writeList(QStringLiteral("a.txt"), QStringLiteral("1 2\n")), false));
        // true appends: the points of a.txt stay, those of b.txt follow, and use comes out set.
        QVERIFY(list.load(writeList(QStringLiteral("b.txt"), QStringLiteral("3 4\n")), true));
        QCOMPARE(list.points(), (QList<QPoint>{{1, 2}, {3, 4}}));
        QVERIFY(list.use);

        // A size line drops every point, even those appended from earlier files, and use comes out
        // cleared.
        QVERIFY(list.load(writeList(QStringLiteral("c.txt"), QStringLiteral("# Size 8 8\n5 6\n")), true));
        QCOMPARE(list.points(), (QList<QPoint>{{5, 6}}));
        QVERIFY(!list.use);
    }

    void containsIgnoresTheUseFlag()
    {
        ErrPoints list;
        // An empty list contains nothing.
        QVERIFY(!list.contains(0, 0));
        list.addPoint({3, 7});
        QVERIFY(!list.use);
        // contains answers while use is false, and the order of column and row matters.
        QVERIFY(list.contains(3, 7));
        QVERIFY(!list.contains(7, 3));
        // clear removes every point.
        list.clear();
        QVERIFY(!list.contains(3, 7));
    }

    void copiesAreIndependent()
    {
        ErrPoints original;
        original.addPoint({1, 1});
        original.use = true;
        // The copy keeps its own points and use flag after the original is cleared and refilled.
        const ErrPoints copy = original;
        original.clear();
        original.addPoint({2, 2});
        QVERIFY(copy.use);
        QVERIFY(copy.contains(1, 1));
        QVERIFY(!copy.contains(2, 2));
    }
};

QTEST_GUILESS_MAIN(TestErrPoints)
#include "tst_errpoints.moc"
