#include "remote/linebuffer.h"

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
    QTest::newRow("at the cap") << L{QByteArray(8, 'x') + "\n"} << L{QByteArray(8, 'x')} << false;
    QTest::newRow("unfinished beyond the cap") << L{QByteArray(5, 'x'), QByteArray(4, 'x')} << L{} << true;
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
        while (buffer.takeLine(line))
            got << line;
    }
    QCOMPARE(got, expected);
    QCOMPARE(buffer.overlong(), overlong);
    if (overlong)
        QCOMPARE(buffer.unfinished(), 0);
}

void TestLineBuffer::streamOfPiecesGivesEveryLine()
{
    // What has been taken does not pile up in front of what is waiting.
    LineBuffer buffer(16);
    QByteArray line;
    int taken = 0;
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

QTEST_GUILESS_MAIN(TestLineBuffer)
#include "tst_linebuffer.moc"
