/*
 * Tests LineBuffer, which collects bytes appended in pieces and hands back complete lines, with a
 * byte cap on the line still waiting. The table-driven tests feed pieces through append, drain
 * takeLine after each piece, then check the lines and the overlong flag. Other tests read straight
 * from a QBuffer through takeLines under a TurnBudget of bytes and lines, either into a list or
 * through a callback that can hold the reader. Most tests use a cap of 8, and the row lengths are
 * chosen around it.
 */
#include "remote/linebuffer.h"

#include <QBuffer>
#include <QtTest>

// Whole lines out of pieces as the network delivers them, and the cap that
// keeps a peer from filling memory with one endless line.
class TestLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void lines_data();
    void lines();
    void streamOfPiecesGivesEveryLine();
    void takeLinesKeepsToTheBudget_data();
    void takeLinesKeepsToTheBudget();
    void heldReaderLeavesTheRestUnread();
};

void TestLineBuffer::lines_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<QList<QByteArray>>("expected");
    QTest::addColumn<bool>("overlong");
    using L = QList<QByteArray>;
    QTest::newRow("one line") << L{"abc\n"} << L{"abc"} << false;
    QTest::newRow("no line end yet") << L{"abc"} << L{} << false;
    QTest::newRow("split across pieces") << L{"ab", "c d", "e\n"} << L{"abc de"} << false;
    QTest::newRow("two in one piece") << L{"a\nb\n"} << L{"a", "b"} << false;
    QTest::newRow("line end alone") << L{"a", "\n", "\n"} << L{"a", ""} << false;
    QTest::newRow("carriage return stays") << L{"a\r\n"} << L{"a\r"} << false;
    // With a cap of 8, eight bytes plus the newline still pass. The next row reaches nine bytes, 5
    // + 4, across two pieces with no newline, and that is enough to refuse.
    QTest::newRow("at the cap") << L{QByteArray(8, 'x') + "\n"} << L{QByteArray(8, 'x')} << false;
    QTest::newRow("unfinished beyond the cap") << L{QByteArray(5, 'x'), QByteArray(4, 'x')} << L{} << true;
    // Once a line runs past the cap the buffer stops for good, so "next" is never handed out even
    // though it is complete. In the last row, the newline that would end the long line does not
    // bring it back.
    QTest::newRow("whole line beyond the cap") << L{"ok\n" + QByteArray(9, 'x') + "\nnext\n"} << L{"ok"} << true;
    QTest::newRow("nothing after refusal") << L{QByteArray(9, 'x'), "\nmore\n"} << L{} << true;
}

void TestLineBuffer::lines()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(QList<QByteArray>, expected);
    QFETCH(bool, overlong);
    LineBuffer buffer(8);
    QList<QByteArray> got;
    for (const QByteArray &piece : pieces) {
        buffer.append(piece);
        QByteArray line;
        // Draining after each piece, rather than once at the end, checks that a line comes out as
        // soon as its newline arrives.
        while (buffer.takeLine(line))
            got << line;
    }
    QCOMPARE(got, expected);
    QCOMPARE(buffer.overlong(), overlong);
    // A refused buffer keeps none of the waiting bytes.
    if (overlong)
        QCOMPARE(buffer.unfinished(), 0);
}

void TestLineBuffer::streamOfPiecesGivesEveryLine()
{
    // What has been taken does not pile up in front of what is waiting.
    LineBuffer buffer(16);
    QByteArray line;
    int taken = 0;
    // Each round appends 10 bytes and takes two lines: "line", and then "half" once its newline
    // comes. 10000 rounds push 100000 bytes through a cap of 16, so overlong staying false shows
    // that only the waiting part is measured.
    for (int i = 0; i < 10000; ++i) {
        buffer.append("line\nhalf");
        while (buffer.takeLine(line))
            ++taken;
        buffer.append("\n");
        while (buffer.takeLine(line))
            ++taken;
        QCOMPARE(buffer.unfinished(), 0);
    }
    QCOMPARE(taken, 20000);
    QVERIFY(!buffer.overlong());
}

void TestLineBuffer::takeLinesKeepsToTheBudget_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QStringList>("batches"); // the lines of each call, joined by ","
    QTest::addColumn<QList<bool>>("more");
    using B = QList<bool>;
    QTest::newRow("all at once") << QByteArray("a\nb\n") << 100 << 10 << QStringList{"a,b"} << B{false};
    // The result is true whenever a call stopped on a budget, even with nothing left. In "empty
    // lines count", the second call spends its two lines on the last of the input and still
    // reports more. Only the third call, finding the device empty, returns false.
    QTest::newRow("line budget") << QByteArray("a\nb\nc\n") << 100 << 2 << QStringList{"a,b", "c"} << B{true, false};
    // A 4-byte budget reads "abcd" with no line end, then "ef\ng", which finishes "abcdef", then
    // "h\n". The cap of 8 still allows the six-byte line.
    QTest::newRow("byte budget") << QByteArray("abcdef\ngh\n") << 4 << 10 << QStringList{"", "abcdef", "gh"}
                                 << B{true, true, false};
    QTest::newRow("unfinished line waits") << QByteArray("a\nbc") << 100 << 10 << QStringList{"a", ""}
                                           << B{false, false};
    QTest::newRow("empty lines count") << QByteArray("\n\n\nz\n") << 100 << 2 << QStringList{",", ",z", ""}
                                       << B{true, true, false};
    // The result here is false, not true: the refusal ends the reading without any budget being
    // spent.
    QTest::newRow("over-long stops") << QByteArray("a\n0123456789\nb\n") << 100 << 10 << QStringList{"a", ""}
                                     << B{false, false};
}

void TestLineBuffer::takeLinesKeepsToTheBudget()
{
    QFETCH(QByteArray, input);
    QFETCH(int, bytes);
    QFETCH(int, lines);
    QFETCH(QStringList, batches);
    QFETCH(QList<bool>, more);
    QBuffer device(&input);
    QVERIFY(device.open(QIODevice::ReadOnly));
    LineBuffer buffer(8);
    for (qsizetype i = 0; i < batches.size(); ++i) {
        const qint64 before = device.pos();
        QList<QByteArray> got;
        QCOMPARE(buffer.takeLines(device, {bytes, lines}, got), more[i]);
        // However many lines a call yields, it never reads more from the device than its byte
        // budget.
        QVERIFY(device.pos() - before <= bytes);
        // Joining with "," turns an empty batch into "" and two empty lines into ",".
        QCOMPARE(QString::fromLatin1(got.join(',')), batches[i]);
    }
}

// A reader that wants no more lines for now leaves the rest where it is,
// unread in the device beyond the one piece already read, and is handed the
// lines in their order when it reads again.
void TestLineBuffer::heldReaderLeavesTheRestUnread()
{
    QByteArray input("a\nb\nc\nd\n");
    QBuffer device(&input);
    QVERIFY(device.open(QIODevice::ReadOnly));
    LineBuffer buffer(8);
    const TurnBudget budget{4, 10};
    QList<QByteArray> got;
    // The callback adds each line and asks for more while the total collected is below count. got
    // is shared across calls, so upTo(10) means up to ten lines in all.
    const auto upTo = [&got](qsizetype count) {
        return [&got, count](const QByteArray &line) {
            got << line;
            return got.size() < count;
        };
    };
    // With a 4-byte budget the first read brings "a\nb\n". The callback declines after "a", so "b"
    // waits in the buffer and the device stays at 4.
    QCOMPARE(buffer.takeLines(device, budget, upTo(1)), LineBuffer::Batch::Held);
    QCOMPARE(got, (QList<QByteArray>{"a"}));
    QCOMPARE(device.pos(), 4);
    // The waiting "b" comes first. Then one more 4-byte read gives "c" and "d" and spends the byte
    // budget, hence More rather than Done.
    QCOMPARE(buffer.takeLines(device, budget, upTo(10)), LineBuffer::Batch::More);
    QCOMPARE(got, (QList<QByteArray>{"a", "b", "c", "d"}));
    // Only now does the device run dry, giving Done with no new lines.
    QCOMPARE(buffer.takeLines(device, budget, upTo(10)), LineBuffer::Batch::Done);
    QCOMPARE(got.size(), 4);
}

QTEST_GUILESS_MAIN(TestLineBuffer)
#include "tst_linebuffer.moc"
