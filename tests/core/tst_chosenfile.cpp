/*
 * Covers how a chosen file is judged and reported. openChosenText and textStateOf sort a file, or
 * its raw bytes, into a FileYield state: cannot open, empty, not text or read. FileYield::verdict
 * then weighs that state together with the number of entries read, the first line that was too
 * long and the number of entries needed. givesNothingWhy, notTakenNotice and longLineWhy turn the
 * outcome into the messages shown to the user. Each data row writes its own file into a temporary
 * folder, and opening that file with and without text mode must give the same state as judging its
 * bytes directly.
 */
#include "core/chosenfile.h"
#include "support/fifowatch.h"
#include "support/imagefixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The one rule for a file that the user or a command chose: what it gave,
// and what is made of that.
class TestChosenFile : public QObject
{
    Q_OBJECT

private slots:
    void verdict_data();
    void verdict();
    void whatAFileIs_data();
    void whatAFileIs();
    void pipeIsNotOpened();
    void whyInWords_data();
    void whyInWords();
    void longLineInWords();
    void namesKeepTheirPercentSigns();

private:
    // Holds every file and pipe written by the tests; QTemporaryDir removes the folder when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void TestChosenFile::verdict_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("longLine"); // the line too long that ended the reading; 0: none
    // 0 means any count will do.
    QTest::addColumn<int>("needed");
    QTest::addColumn<int>("verdict");
    using S = FileYield::State;
    using V = FileYield::Verdict;
    QTest::newRow("read, any number will do") << int(S::Read) << 1 << 0 << 0 << int(V::Whole);
    QTest::newRow("read, no usable entry") << int(S::Read) << 0 << 0 << 0 << int(V::GivesNothing);
    QTest::newRow("no usable entry of the many needed") << int(S::Read) << 0 << 0 << 120 << int(V::GivesNothing);
    QTest::newRow("fewer than needed") << int(S::Read) << 10 << 0 << 120 << int(V::FallsShort);
    QTest::newRow("as many as needed") << int(S::Read) << 120 << 0 << 120 << int(V::Whole);
    QTest::newRow("more than needed") << int(S::Read) << 121 << 0 << 120 << int(V::Whole);
    // What was read before a line too long is taken, but is not the file.
    QTest::newRow("cut by a line too long") << int(S::Read) << 3 << 4 << 0 << int(V::FallsShort);
    // Having more entries than needed does not make the file whole once a line too long has cut
    // the reading short.
    QTest::newRow("cut, with more than needed") << int(S::Read) << 121 << 200 << 120 << int(V::FallsShort);
    QTest::newRow("a line too long first") << int(S::Read) << 0 << 1 << 0 << int(V::GivesNothing);
    // Whatever was counted: such a file is never taken.
    QTest::newRow("cannot be read") << int(S::CannotOpen) << 5 << 0 << 0 << int(V::GivesNothing);
    QTest::newRow("empty") << int(S::Empty) << 0 << 0 << 0 << int(V::GivesNothing);
    QTest::newRow("not text, with lines that read") << int(S::NotText) << 3 << 0 << 2 << int(V::GivesNothing);
}

void TestChosenFile::verdict()
{
    QFETCH(int, state);
    QFETCH(int, entries);
    QFETCH(int, longLine);
    QFETCH(int, needed);
    QFETCH(int, verdict);
    // Aggregate order is state, entries, then longLine.
    const FileYield y{FileYield::State(state), entries, longLine};
    QCOMPARE(int(y.verdict(needed)), verdict);
    // givesNothing() takes no needed count, yet it must agree with verdict(needed) on every row.
    QCOMPARE(y.givesNothing(), verdict == int(FileYield::Verdict::GivesNothing));
}

void TestChosenFile::whatAFileIs_data()
{
    QTest::addColumn<QByteArray>("bytes"); // "missing": no file
    QTest::addColumn<int>("state");
    using S = FileYield::State;
    QTest::newRow("missing") << QByteArray("missing") << int(S::CannotOpen);
    QTest::newRow("0 bytes") << QByteArray() << int(S::Empty);
    QTest::newRow("a line end only") << QByteArray("\n") << int(S::Read);
    QTest::newRow("text") << QByteArray("8000 0.1\n8001 0.2\n") << int(S::Read);
    QTest::newRow("words") << QByteArray("energy and some words\n") << int(S::Read);
    // A byte-order mark and bytes above 127 without a NUL still count as text.
    QTest::newRow("UTF-8 and Latin-1") << QByteArray("\xEF\xBB\xBF# \xC3\xA9t\xE9\n1 2\n") << int(S::Read);
    QTest::newRow("an image") << fixtures::tiffWithLines("8000 0.1\n14.3\n") << int(S::NotText);
    // The NUL sits at index textLookBytes - 1, the last byte inspected.
    QTest::newRow("a NUL at the last byte looked at")
        << QByteArray(textLookBytes - 1, 'x') + QByteArray(1, '\0') << int(S::NotText);
    // Damaged far inside: still read, line by line.
    QTest::newRow("a NUL past the bytes looked at")
        << QByteArray(textLookBytes, 'x') + QByteArray(1, '\0') << int(S::Read);
    // The bytes the file holds are looked at, also when it is opened as text.
    QTest::newRow("one CR") << QByteArray("\r") << int(S::Read);
    // The run of CRs fills exactly textLookBytes bytes, so the NUL lies just past the inspected
    // bytes in both opening modes.
    QTest::newRow("CRs, then a NUL past the bytes looked at")
        << QByteArray(textLookBytes, '\r') + QByteArray(1, '\0') << int(S::Read);
    QTest::newRow("CR LF lines") << QByteArray("8000 0.1\r\n8001 0.2\r\n") << int(S::Read);
    // UTF-16 with its byte order mark, as desktop editors save it: text.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE" "8\0" "0\0" " \0" "1\0" "\r\0" "\n\0", 14) << int(S::Read);
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF" "\0" "8" "\0" "\xe9" "\0" "\n", 8) << int(S::Read);
    // After the mark, the zero code unit is a NUL character, so the file is not text.
    QTest::newRow("UTF-16 holding a NUL") << QByteArray("\xFF\xFE" "8\0" "\0\0" "1\0", 8) << int(S::NotText);
    // Without the mark, the high bytes of the UTF-16 code units read as NULs.
    QTest::newRow("UTF-16 without its mark") << QByteArray("8\0" "0\0" "\n\0", 6) << int(S::NotText);
}

void TestChosenFile::whatAFileIs()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, state);
    // The data tag becomes the file name, so each row gets a file of its own.
    const QString name = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
    if (bytes != "missing")
        QVERIFY(fixtures::writeFile(name, bytes));
    // Each file is opened once with no extra flag and once with Text, and both openings must give
    // the same state.
    for (const QIODevice::OpenMode mode : {QIODevice::NotOpen, QIODevice::Text}) {
        QFile file(name);
        QCOMPARE(int(openChosenText(file, mode)), state);
        // Only a file to be read stays open, at its start, as it was opened.
        QCOMPARE(file.isOpen(), state == int(FileYield::State::Read));
        if (file.isOpen()) {
            QCOMPARE(file.pos(), qint64(0));
            QCOMPARE(file.isTextModeEnabled(), mode.testFlag(QIODevice::Text));
            // Text mode is switched off before readAll so that the CR LF and CR rows compare byte
            // for byte; together with position 0, this shows that the inspection consumed nothing
            // from the file.
            file.setTextModeEnabled(false);
            QCOMPARE(file.readAll(), bytes);
        }
    }
    // Judging the bytes directly, without opening a file, must give the same state.
    if (bytes != "missing")
        QCOMPARE(int(textStateOf(bytes)), state);
}

void TestChosenFile::pipeIsNotOpened()
{
    const QString name = m_dir.filePath(QStringLiteral("pipe"));
    FifoWatch pipe(name);
    QVERIFY(pipe.created());
    // The debug line naming the pipe must appear, or the test fails.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
    QFile file(name);
    QCOMPARE(openChosenText(file), FileYield::State::CannotOpen);
    QVERIFY(!pipe.stopAndCheckBlocked());
}

void TestChosenFile::whyInWords_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("longLine");
    QTest::addColumn<QString>("kept"); // what stays in use; empty: nothing
    QTest::addColumn<QString>("notice");
    using S = FileYield::State;
    // Rows with empty kept text end at the reason, with no "; " appended.
    QTest::newRow("cannot be read") << int(S::CannotOpen) << 0 << "" << "Ref1 not taken: cannot read x.dat";
    QTest::newRow("empty") << int(S::Empty) << 0 << "the previous reference stays in use"
                           << "Ref1 not taken: x.dat is empty; the previous reference stays in use";
    QTest::newRow("an image") << int(S::NotText) << 0 << "" << "Ref1 not taken: x.dat is not a text file";
    QTest::newRow("words") << int(S::Read) << 0 << "the previous reference stays in use"
                           << "Ref1 not taken: no spectrum points read from x.dat; the previous reference stays in use";
    // The line number is appended to the reason after ": ", and with nothing kept the notice ends
    // there.
    QTest::newRow("a line too long") << int(S::Read) << 3 << ""
                                     << "Ref1 not taken: no spectrum points read from x.dat: its line 3 is longer "
                                        "than 1048576 bytes";
}

void TestChosenFile::whyInWords()
{
    QFETCH(int, state);
    QFETCH(int, longLine);
    QFETCH(QString, kept);
    QFETCH(QString, notice);
    // Entries are 0, so every row gives nothing and only the state and the long line shape the
    // reason.
    const FileYield y{FileYield::State(state), 0, longLine};
    const QString why = givesNothingWhy(y, QStringLiteral("x.dat"), QStringLiteral("spectrum points"));
    // The notice is the name, " not taken: ", the reason and, when kept is not empty, "; "
    // followed by kept.
    QCOMPARE(notTakenNotice(QStringLiteral("Ref1"), why, kept), notice);
}

// What a file cut short by a line too long left out.
void TestChosenFile::longLineInWords()
{
    QCOMPARE(longLineWhy(FileYield{FileYield::State::Read, 7, 8}),
             "line 8 is longer than 1048576 bytes: it and the lines after it are not read");
    // With longLine left at its default of 0, nothing was cut and the text is empty.
    QCOMPARE(longLineWhy(FileYield{FileYield::State::Read, 7}), QString());
}

void TestChosenFile::namesKeepTheirPercentSigns()
{
    // Inserted names and nouns that contain %1, %2 or %3 are kept literally and are not filled in
    // by a later argument.
    const FileYield words{FileYield::State::Read, 0};
    QCOMPARE(givesNothingWhy(words, QStringLiteral("%2.dat"), QStringLiteral("%1")), "no %1 read from %2.dat");
    const FileYield cut{FileYield::State::Read, 0, 1};
    QCOMPARE(givesNothingWhy(cut, QStringLiteral("%3.dat"), QStringLiteral("%2")),
             "no %2 read from %3.dat: its line 1 is longer than 1048576 bytes");
    QCOMPARE(notTakenNotice(QStringLiteral("%2"), QStringLiteral("%1"), QStringLiteral("%3")), "%2 not taken: %1; %3");
}

QTEST_GUILESS_MAIN(TestChosenFile)
#include "tst_chosenfile.moc"
