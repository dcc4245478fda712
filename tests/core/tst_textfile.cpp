#include "core/textfile.h"
#include "support/fifowatch.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"
#include "support/swapinpipe.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

class TestTextFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    // Every line of `bytes` as the reader hands it out, then "!<n>" for a line
    // too long that ended the reading, or (within a read limit that passes
    // over such lines) "!" for one passed over.
    static QList<QByteArray> linesOf(const QByteArray &bytes, qint64 maxLineBytes, qint64 passOverWithin = -1)
    {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        LineReader in(buffer, QStringLiteral("buffer"), maxLineBytes);
        if (passOverWithin >= 0)
            in.setReadLimit(passOverWithin, LineReader::LongLines::PassedOver);
        QList<QByteArray> lines;
        QByteArray line;
        const MessageCapture quiet;
        while (in.readLine(line))
            lines << (in.refused() ? QByteArray("!") : line);
        if (in.tooLong())
            lines << "!" + QByteArray::number(in.longLine());
        return lines;
    }

private slots:
    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("maxLineBytes");
        QTest::addColumn<qint64>("passOverWithin"); // a read limit that passes over long lines; -1: none
        QTest::addColumn<QList<QByteArray>>("lines");

        using L = QList<QByteArray>;
        const qint64 none = -1;
        QTest::newRow("empty") << QByteArray() << qint64(8) << none << L{};
        QTest::newRow("last line without its end") << QByteArray("a\nbc") << qint64(8) << none << L{"a", "bc"};
        QTest::newRow("empty lines") << QByteArray("\n\nx\n") << qint64(8) << none << L{"", "", "x"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << qint64(8) << none << L{"a", "b"};
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBFkey 1\n") << qint64(8) << none << L{"key 1"};
        // A line too long ends the reading: what follows is not read.
        QTest::newRow("at the bound") << QByteArray("12345678\n123456789\nok") << qint64(8) << none
                                      << L{"12345678", "!2"};
        QTest::newRow("at the bound with CR LF") << QByteArray("12345678\r\n123456789\r\nok") << qint64(8) << none
                                                 << L{"12345678", "!2"};
        QTest::newRow("at the bound at the end") << QByteArray("12345678\r") << qint64(8) << none << L{"12345678"};
        QTest::newRow("too long at the start") << QByteArray("123456789\nok\n") << qint64(8) << none << L{"!1"};
        QTest::newRow("too long at the end") << QByteArray("x\n") + QByteArray(20000, 'y') << qint64(10000) << none
                                             << L{"x", "!2"};
        // Lines far longer than the chunks the reader takes at a time.
        const QByteArray longLine(50000, 'z');
        QTest::newRow("long lines in the bound")
            << longLine + "\n" + longLine << qint64(50000) << none << L{longLine, longLine};
        QTest::newRow("long line over the bound") << "a\n" + longLine + "\nb\n" << qint64(49999) << none << L{"a", "!2"};
        // Within a read limit, a line too long may keep its place.
        QTest::newRow("passed over within a limit")
            << "a\n" + longLine + "\nb\n" << qint64(49999) << qint64(1000000) << L{"a", "!", "b"};
        QTest::newRow("passed over at the bound")
            << QByteArray("12345678\r\n123456789\r\nok") << qint64(8) << qint64(100) << L{"12345678", "!", "ok"};
        // UTF-16, told by its byte order mark, is read as its text in UTF-8:
        // line ends, bounds and limits count the bytes of that.
        const auto le = [](const QString &t) {
            return "\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
        };
        const auto be = [&le](const QString &t) {
            QByteArray b = le(t);
            for (qsizetype i = 0; i + 1 < b.size(); i += 2)
                std::swap(b[i], b[i + 1]);
            return b;
        };
        const QString text = QStringLiteral("seek_image 1\r\nsave \u30c7\U0001F600\nlast");
        const L utf8 = {"seek_image 1", QStringLiteral("save \u30c7\U0001F600").toUtf8(), "last"};
        QTest::newRow("UTF-16 LE") << le(text) << qint64(16) << none << utf8;
        QTest::newRow("UTF-16 BE") << be(text) << qint64(16) << none << utf8;
        // 9 characters, 18 bytes of UTF-16 and 9 of UTF-8; 3 characters, 9 bytes of UTF-8.
        QTest::newRow("UTF-16 at the bound") << le(QStringLiteral("12345678\n123456789\nok")) << qint64(8) << none
                                             << L{"12345678", "!2"};
        QTest::newRow("UTF-16 bound in UTF-8 bytes") << le(QStringLiteral("\u30c7\u30c7\n\u30c7\u30c7\u30c7\nok"))
                                                     << qint64(6) << none << L{"\xe3\x83\x87\xe3\x83\x87", "!2"};
        QTest::newRow("UTF-16 passed over") << le(QStringLiteral("a\n123456789\nb")) << qint64(8) << qint64(100)
                                            << L{"a", "!", "b"};
        QTest::newRow("UTF-16 mark alone") << QByteArray("\xFF\xFE") << qint64(8) << none << L{};
        QTest::newRow("UTF-16 cut in a unit") << le(QStringLiteral("ab\nc")) + QByteArray(1, 'd') << qint64(8)
                                              << none << L{"ab", "c"};
        // A mark not at the start is a byte of a line.
        QTest::newRow("mark bytes inside a line") << QByteArray("a\xFF\xFE\n") << qint64(8) << none
                                                  << L{"a\xFF\xFE"};
    }

    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, maxLineBytes);
        QFETCH(qint64, passOverWithin);
        QFETCH(QList<QByteArray>, lines);
        QCOMPARE(linesOf(bytes, maxLineBytes, passOverWithin), lines);
    }

    // A read limit counts the bytes of a UTF-16 file, not those of its
    // text in UTF-8, which are half as many.
    void utf16ReadLimitCountsTheFileBytes()
    {
        const QString text = QStringLiteral("abc\n").repeated(200000);
        QBuffer buffer;
        buffer.setData("\xFF\xFE" + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
        buffer.open(QIODevice::ReadOnly);
        LineReader in(buffer, QString());
        const qint64 limit = 400000;
        in.setReadLimit(limit);
        qint64 lines = 0;
        QByteArray line;
        while (in.readLine(line))
            ++lines;
        QVERIFY(in.cutAtLimit());
        // What one chunk read ahead may add.
        QVERIFY2(buffer.pos() <= limit + 32768, qPrintable(QString::number(buffer.pos())));
        QVERIFY(lines >= (limit - 32768) / 8);
    }

    // A line that never ends costs the bound and its end, not the file; the
    // part read is handed back, and nothing after it is read.
    void longLineEndsTheReading()
    {
        QBuffer buffer;
        buffer.setData("short\n" + QByteArray(8 * maxTextLineBytes, 'x') + "\nnext\n");
        buffer.open(QIODevice::ReadOnly);
        LineReader in(buffer, QStringLiteral("list.txt"));
        QCOMPARE(in.readLine(), QStringLiteral("short"));
        QTest::ignoreMessage(QtDebugMsg, "Line 2 longer than 1048576 bytes, the rest is not read: \"list.txt\"");
        QByteArray line = "old";
        QVERIFY(!in.readLine(line));
        QVERIFY(in.tooLong());
        QCOMPARE(in.longLine(), qint64(2));
        QCOMPARE(line, QByteArray(maxTextLineBytes + 2, 'x'));
        QCOMPARE(buffer.pos(), qint64(6 + maxTextLineBytes + 2));
        QVERIFY(!in.readLine(line));
        QVERIFY(line.isEmpty());
        QCOMPARE(buffer.pos(), qint64(6 + maxTextLineBytes + 2));
        QCOMPARE(in.lineNumber(), qint64(1));
    }

    void passedOverLineIsReported()
    {
        QBuffer buffer;
        buffer.setData("short\n" + QByteArray(maxTextLineBytes + 1, 'x') + "\nnext\n");
        buffer.open(QIODevice::ReadOnly);
        LineReader in(buffer, QStringLiteral("list.txt"));
        in.setReadLimit(4 * maxTextLineBytes, LineReader::LongLines::PassedOver);
        QCOMPARE(in.readLine(), QStringLiteral("short"));
        QTest::ignoreMessage(QtDebugMsg, "Line 2 longer than 1048576 bytes, not read: \"list.txt\"");
        QString line = QStringLiteral("old");
        QVERIFY(in.readLine(line));
        QVERIFY(in.refused());
        QVERIFY(line.isEmpty());
        QCOMPARE(in.readLine(), QStringLiteral("next"));
        QVERIFY(!in.refused());
        QVERIFY(!in.tooLong());
        QCOMPARE(in.lineNumber(), qint64(3));
        QVERIFY(!in.readLine(line));
    }

    // A file opened as text is read as the bytes it holds: Qt would drop
    // every "\r" first. Only the one before a line end goes.
    void textModeIsReadAsBytes()
    {
        const QString name = dir.filePath(QStringLiteral("crs.txt"));
        QVERIFY(fixtures::writeFile(name, "a\r\r\nb\rc\r\n\r"));
        QFile file(name);
        QVERIFY(openRegularFile(file, QIODevice::Text));
        LineReader in(file, name);
        QList<QByteArray> lines;
        QByteArray line;
        while (in.readLine(line))
            lines << line;
        QCOMPARE(lines, (QList<QByteArray>{"a\r", "b\rc", ""}));
    }

    void onlyRegularFilesOpen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("device") << "/dev/zero";
        QTest::newRow("folder") << dir.path();
    }

    void onlyRegularFilesOpen()
    {
        QFETCH(QString, name);
        QFile file(name);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
        QVERIFY(!openRegularFile(file, QIODevice::Text));
        QVERIFY(!file.isOpen());
    }

    void nameWithANulIsNotOpened()
    {
        const QString name = dir.filePath(QStringLiteral("plain.txt"));
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.close();
        QFile file(name + QChar(u'\0') + QStringLiteral("tail"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Not a file name, not read: ")));
        QVERIFY(!openRegularFile(file));
        QVERIFY(!file.isOpen());
    }

    void pipeIsNotOpened()
    {
        const QString name = dir.filePath(QStringLiteral("pipe"));
        FifoWatch pipe(name);
        QVERIFY(pipe.created());
        QFile file(name);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
        QVERIFY(!openRegularFile(file));
        QVERIFY(!pipe.stopAndCheckBlocked());
    }

    void regularAndMissingFiles()
    {
        const QString name = dir.filePath(QStringLiteral("plain.txt"));
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("a\n");
        out.close();
        QFile file(name);
        QVERIFY(openRegularFile(file, QIODevice::Text));
        QVERIFY(file.openMode() & QIODevice::ReadOnly);
        QCOMPARE(file.readAll(), QByteArray("a\n"));
        QFile missing(dir.filePath(QStringLiteral("nothing")));
        QVERIFY(!openRegularFile(missing));
        QVERIFY(!missing.isOpen());
    }

    // Appending opens what is there, or makes the file.
    void appending()
    {
        const QString name = dir.filePath(QStringLiteral("history.txt"));
        for (const char *text : {"A: one\n", "A: two\n"}) {
            QFile file(name);
            QVERIFY(openRegularFile(file, QIODevice::Append | QIODevice::Text));
            QCOMPARE(file.write(text), qint64(std::strlen(text)));
        }
        QFile back(name);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("A: one\nA: two\n"));
    }

    // What is opened is what is checked: a pipe put under the name after any
    // look at it, right before the open, neither holds the reader nor is
    // read. A reader that looked first and then opened by name would wait on
    // the pipe here until the watch let it go.
    void pipeSwappedInBeforeTheOpen_data()
    {
        QTest::addColumn<bool>("append");
        QTest::newRow("read") << false;
        // Without a reader of the pipe, the open for appending fails at once.
        QTest::newRow("append") << true;
    }

    void pipeSwappedInBeforeTheOpen()
    {
        QFETCH(bool, append);
        const QString name = dir.filePath(QStringLiteral("swapped-%1.txt").arg(QTest::currentDataTag()));
        QFile out(name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("key\n");
        out.close();
        const SwapInPipe swap(name);
        QFile file(name);
        if (!append)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
        QVERIFY(!openRegularFile(file, append ? QIODevice::Append : QIODevice::Text));
        QVERIFY(!file.isOpen());
        QVERIFY(swap.swapped());
        QVERIFY(!swap.stopAndCheckBlocked());
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
