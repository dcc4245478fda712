/*
 * Drives BatchDispatcher through BatchHarness, which records what is sent to the executor, each
 * log line and each list's end. Each test dispatches lines with a tag and waits with QTRY_ for a
 * recorded change, then calls settle() before any plain QCOMPARE that must see nothing more
 * arrive. A command moves the script on only when a completion carries that command's token;
 * foreign, untagged, repeated and stopped tokens are shown to move nothing. Stop and dropLists end
 * lists as Stopped or Dropped, while later lists run in turn as fresh scripts. sentTexts() gives
 * each sent command as its word and arguments joined by "|", as the table rows show.
 */
#include "support/batchharness.h"

#include "core/globals.h"
#include "support/trybounds.h"

#include <QtTest>

#include <atomic>

// The interpreter in its own thread, driven as the main window drives it,
// with a fake executor that records what it is sent.
class TestBatchDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void scripts_data();
    void scripts();
    void oneCommandAtATime();
    void foreignAndLateCompletions();
    void stopWhileWaiting();
    void stopDropsTheQueue();
    void stopNamesTheCommandItWaitedFor_data();
    void stopNamesTheCommandItWaitedFor();
    void dropListsLeavesTheRest();
    void listsQueuedRunInTurn();
    void stopEndsALoopWithoutCommands();
    void longScriptWithoutCommands();
    void loopWithoutCommandsWaitsForItsLog();

private:
    // Token of the newest command sent, used to complete or name exactly that command; sent must
    // not be empty, since QList::last() needs an item.
    static quint64 lastToken(const BatchHarness &h) { return h.sent.last().cmd.token; }
};

void TestBatchDispatcher::initTestCase()
{
    // Gives $DataRoot$ its value: the ":let and $DataRoot$" row expects "$DataRoot$/b.png" to
    // become "/data/b.png".
    dataRoot = QStringLiteral("/data");
}

void TestBatchDispatcher::scripts_data()
{
    // Each row holds a whole script, the sent commands in order and the full log text, ended by
    // "end" when the list finishes.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("log");

    // Comments, blank lines and the file header send nothing, so only the closing "end" is logged.
    QTest::newRow("comments and blanks only") << "# a\n\n  \t\n## Vendrakola Batch File\n:end" << QStringList{} << "end";
    // A script without ":end" still ends after its last line and logs "end".
    QTest::newRow("no :end") << "seek_image 1" << QStringList{"seek_image|1"} << "seek_image : 1\nend";
    // The ":for" line logs the start value and each ":next" logs the counter's next value; once
    // the bound is passed, ":next" logs the last value again (3 here) and the script goes on after
    // it.
    QTest::newRow("loop up")
        << ":for i $i$ 1 3\nsave_image a$i$.png\n:next i\nseek_image 0\n:end"
        << QStringList{"save_image|a1.png", "save_image|a2.png", "save_image|a3.png", "seek_image|0"}
        << "for i : $i$ = 1\nsave_image : a1.png\nnext i : $i$ = 2\nsave_image : a2.png\nnext i : $i$ = 3\n"
           "save_image : a3.png\nnext i : $i$ = 3\nseek_image : 0\nend";
    // The bounds set the direction: 5 down to 1 with step 2 gives 5, 3, 1. The "negative step" row
    // counts 1 up to 3 with step -1, so the step's sign plays no part.
    QTest::newRow("loop down by 2") << ":for i $i$ 5 1 2\nseek_image $i$\n:next i"
                                    << QStringList{"seek_image|5", "seek_image|3", "seek_image|1"}
                                    << "for i : $i$ = 5\nseek_image : 5\nnext i : $i$ = 3\nseek_image : 3\n"
                                       "next i : $i$ = 1\nseek_image : 1\nnext i : $i$ = 1\nend";
    // A step of 0 counts by 1, so the body runs for 1 and for 2.
    QTest::newRow("empty step") << ":for i $i$ 1 2 0\nseek_image $i$\n:next i"
                                << QStringList{"seek_image|1", "seek_image|2"}
                                << "for i : $i$ = 1\nseek_image : 1\nnext i : $i$ = 2\nseek_image : 2\n"
                                   "next i : $i$ = 2\nend";
    QTest::newRow("negative step") << ":for i $i$ 1 3 -1\nseek_image $i$\n:next i"
                                   << QStringList{"seek_image|1", "seek_image|2", "seek_image|3"}
                                   << "for i : $i$ = 1\nseek_image : 1\nnext i : $i$ = 2\nseek_image : 2\n"
                                      "next i : $i$ = 3\nseek_image : 3\nnext i : $i$ = 3\nend";
    // The counter keeps the width of its start: "09" steps to "10" and "11", and each "@" in the
    // body is replaced by the padded text.
    QTest::newRow("padded counter") << ":for n @ 09 11\nsave_image f@.png\n:next n"
                                    << QStringList{"save_image|f09.png", "save_image|f10.png", "save_image|f11.png"}
                                    << "for n : @ = 09\nsave_image : f09.png\nnext n : @ = 10\nsave_image : f10.png\n"
                                       "next n : @ = 11\nsave_image : f11.png\nnext n : @ = 11\nend";
    // The inner loop starts again at 1 on each pass of the outer one, so four commands are sent:
    // 11, 12, 21, 22.
    QTest::newRow("nested loops restart the inner one")
        << ":for i $i$ 1 2\n:for j $j$ 1 2\nseek_image $i$$j$\n:next j\n:next i"
        << QStringList{"seek_image|11", "seek_image|12", "seek_image|21", "seek_image|22"}
        << "for i : $i$ = 1\nfor j : $j$ = 1\nseek_image : 11\nnext j : $j$ = 2\nseek_image : 12\n"
           "next j : $j$ = 2\nnext i : $i$ = 2\nfor j : $j$ = 1\nseek_image : 21\nnext j : $j$ = 2\n"
           "seek_image : 22\nnext j : $j$ = 2\nnext i : $i$ = 2\nend";
    // The token "1" is replaced wherever it occurs in the body, so "x1" becomes x1, x2 and x3 on
    // the three passes.
    QTest::newRow("token is a digit of its counter") << ":for i 1 1 3\nseek_image x1\n:next i"
                                                     << QStringList{"seek_image|x1", "seek_image|x2", "seek_image|x3"}
                                                     << "for i : 1 = 1\nseek_image : x1\nnext i : 1 = 2\n"
                                                        "seek_image : x2\nnext i : 1 = 3\nseek_image : x3\n"
                                                        "next i : 1 = 3\nend";
    // An empty token leaves the body unchanged, but the loop still runs its two passes.
    QTest::newRow("empty token replaces nothing") << ":for i \"\" 1 2\nseek_image a\n:next i"
                                                  << QStringList{"seek_image|a", "seek_image|a"}
                                                  << "for i :  = 1\nseek_image : a\nnext i :  = 2\nseek_image : a\n"
                                                     "next i :  = 2\nend";
    // A loop whose bound or step is no whole number runs its body not even
    // once, and the line says which; the script goes on after its ":next".
    QTest::newRow("step with a dot") << ":for i XX 1 10 2.\nseek_image XX\n:next i\nseek_image 9"
                                     << QStringList{"seek_image|9"}
                                     << "Err: :for i XX 1 10 2. not run: its step 2. is not a whole number\n"
                                        "seek_image : 9\nend";
    // A step of ".5" is rejected just like "2."; only the line after ":next" is sent.
    QTest::newRow("step of a half") << ":for j YY 8970 8972 .5\nseek_image YY\n:next j\nseek_image 9"
                                    << QStringList{"seek_image|9"}
                                    << "Err: :for j YY 8970 8972 .5 not run: its step .5 is not a whole number\n"
                                       "seek_image : 9\nend";
    // Exponent form such as "1e1" counts as no whole number, even though its value is whole.
    QTest::newRow("start in exponent form") << ":for k ZZ 1e1 12\nseek_image ZZ\n:next k\nseek_image 9"
                                            << QStringList{"seek_image|9"}
                                            << "Err: :for k ZZ 1e1 12 not run: its start 1e1 is not a whole number\n"
                                               "seek_image : 9\nend";
    // The rejected inner loop is logged again on each outer pass, and the lines after its ":next"
    // still run each time.
    QTest::newRow("fractions, the inner loop")
        << ":for i $i$ 1 2\n:for k QQ 0.5 1.5 0.5\nseek_image QQ\n:next k\nseek_image $i$\n:next i"
        << QStringList{"seek_image|1", "seek_image|2"}
        << "for i : $i$ = 1\nErr: :for k QQ 0.5 1.5 0.5 not run: its start 0.5 is not a whole number\n"
           "seek_image : 1\nnext i : $i$ = 2\n"
           "Err: :for k QQ 0.5 1.5 0.5 not run: its start 0.5 is not a whole number\n"
           "seek_image : 2\nnext i : $i$ = 2\nend";
    // With no ":next" to resume after, the rejected loop skips every line to the script's end, so
    // "seek_image a" is never sent.
    QTest::newRow("no bounds, no :next") << ":for i\nseek_image a" << QStringList{}
                                         << "Err: :for i not run: it has no start\nend";
    // A variable is replaced in arguments, but a line whose command word is a variable is logged
    // as an error exactly as written and is not sent.
    QTest::newRow(":let and $DataRoot$")
        << ":let dir C:/d\nsave_image $dir$/a.png $DataRoot$/b.png\n:let dir save_image\n$dir$ x\nseek_image $dir$"
        << QStringList{"save_image|C:/d/a.png|/data/b.png", "seek_image|save_image"}
        << "save_image : C:/d/a.png /data/b.png\nErr: $dir$ x\nseek_image : save_image\nend";
    // Substitution makes one pass: the value "x$a$y" is sent as it is, not expanded again.
    QTest::newRow("value holding its own key") << ":let a x$a$y\nsave_image $a$" << QStringList{"save_image|x$a$y"}
                                               << "save_image : x$a$y\nend";
    // The value of a is stored as written; on use "$a$" becomes "$b$-$i$", then b, defined later,
    // gives "B-$i$". The loop token had already been replaced before "$i$" appeared, so it stays.
    QTest::newRow("values and loops in their order")
        << ":let a $b$-$i$\n:let b B\n:for i $i$ 1 1\nsave_image $a$\n:next i"
        << QStringList{"save_image|B-$i$"} << "for i : $i$ = 1\nsave_image : B-$i$\nnext i : $i$ = 1\nend";
    // The echo entry has no line end, so the next log entry continues on the same line.
    QTest::newRow("echo") << ":let v V\n:echo a$v$ b\nseek_image 1"
                          << QStringList{"seek_image|1"} << "echo aVseek_image : 1\nend";
    // Inside the block, only a known command is sent, with "rem" before its word and without
    // substitution. ":end", the control words and unknown text do nothing, and nothing is logged.
    QTest::newRow("comment block")
        << ":rem_start\nsave_image $dir$\n:end\n:for k\n:echo hidden\nnonsense\n:rem_end\nseek_image 1"
        << QStringList{"rem save_image|$dir$", "seek_image|1"} << "seek_image : 1\nend";
    // An ":end" inside an open block does not end the script; reaching the end with the block
    // still open logs an error before "end".
    QTest::newRow("comment block left open") << "seek_image 1\n:rem_start\nseek_image 2\n:end"
                                             << QStringList{"seek_image|1", "rem seek_image|2"}
                                             << "seek_image : 1\nErr: the script ended inside a :rem_start block\nend";
    // ":end" inside a loop ends the script at once, so neither the loop's further passes nor
    // "seek_image 9" run.
    QTest::newRow(":end inside a loop") << ":for i $i$ 1 3\nseek_image $i$\n:end\n:next i\nseek_image 9"
                                        << QStringList{"seek_image|1"} << "for i : $i$ = 1\nseek_image : 1\nend";
    // A trailing backslash joins the next line directly, even with blanks after it: "C:/d" and
    // "/a.png" become "C:/d/a.png", and "1 " and "  2" become the two arguments 1 and 2.
    QTest::newRow("continuation puts nothing between")
        << "save_image C:/d\\  \n/a.png\nseek_image 1 \\\n  2"
        << QStringList{"save_image|C:/d/a.png", "seek_image|1|2"} << "save_image : C:/d/a.png\nseek_image : 1 2\nend";
    // A backslash on the last line has nothing to join, so it is dropped.
    QTest::newRow("backslash on the last line") << "seek_image 1 \\" << QStringList{"seek_image|1"}
                                                << "seek_image : 1\nend";
    // Unknown words are logged as errors with their comment cut off ("frobnicate x ") and are
    // never sent.
    QTest::newRow("unknown words") << "frobnicate x # y\n:goto 3\nanalyzer_dEdge_comp_w_file 1\nseek_image 1"
                                   << QStringList{"seek_image|1"}
                                   << "Err: frobnicate x \nErr: :goto 3\nErr: analyzer_dEdge_comp_w_file 1\n"
                                      "seek_image : 1\nend";
    // A ":next" with no open loop logs its name and value fields empty, and the script goes on.
    QTest::newRow("unknown :next") << ":next k\nseek_image 1" << QStringList{"seek_image|1"}
                                   << "next  :  = \nseek_image : 1\nend";
    // Control words and command words match in any case; the command word is sent as written.
    QTest::newRow("words in any case") << ":FOR i $i$ 1 2\nSEEK_IMAGE $i$\n:Next i\n:END\nseek_image 9"
                                       << QStringList{"SEEK_IMAGE|1", "SEEK_IMAGE|2"}
                                       << "for i : $i$ = 1\nSEEK_IMAGE : 1\nnext i : $i$ = 2\nSEEK_IMAGE : 2\n"
                                          "next i : $i$ = 2\nend";
    // "$a$" expands to two copies of big, 2 * (maxArgLength / 2 + 1) characters, which always
    // exceeds maxArgLength. The line is logged unsubstituted and skipped.
    const QString big(BatchInterpreter::maxArgLength / 2 + 1, u'x');
    QTest::newRow("substitution too long")
        << ":let a $b$$b$\n:let b " + big + "\nsave_image $a$\nseek_image 1" << QStringList{"seek_image|1"}
        << "Err: arguments too long after substitution: save_image $a$\nseek_image : 1\nend";

    // A line longer than 1 MiB, in UTF-8 and with the lines a "\\" joins to
    // it, is skipped as every text reader skips one; the script goes on.
    const qsizetype mib = 1 << 20;
    // Pads head with 'x' to exactly `bytes` characters; being ASCII, that is also its UTF-8 byte
    // count.
    const auto padded = [](const QString &head, qsizetype bytes) { return head + QString(bytes - head.size(), u'x'); };
    // Exactly 2^20 bytes is still accepted; the '#' turns the padding into a comment.
    QTest::newRow("line of 1 MiB") << padded("seek_image 1 #", mib) + "\nseek_image 2"
                                   << QStringList{"seek_image|1", "seek_image|2"} << "seek_image : 1\nseek_image : 2\nend";
    // One byte more is skipped, and the error gives its line number counted from 1 (2 here).
    QTest::newRow("line longer than 1 MiB")
        << "seek_image 0\n" + padded("seek_image 1 #", mib + 1) + "\nseek_image 2"
        << QStringList{"seek_image|0", "seek_image|2"}
        << "seek_image : 0\nErr: line 2 longer than 1048576 bytes skipped\nseek_image : 2\nend";
    // After joining, two halves of 2^19 characters plus "x" make more than 2^20 bytes, so the
    // joined line, named by its first line, is skipped whole.
    QTest::newRow("joined lines longer than 1 MiB")
        << padded("seek_image 1 #", mib / 2) + "\\\n" + padded("", mib / 2) + "\\\n" + "x\nseek_image 2"
        << QStringList{"seek_image|2"} << "Err: line 1 longer than 1048576 bytes skipped\nseek_image : 2\nend";
    // U+00E9 takes two bytes in UTF-8: 14 + 2^19 characters make 14 + 2^20 bytes, over the limit
    // although far fewer characters.
    QTest::newRow("1 MiB of UTF-8 in fewer characters")
        << "seek_image 1 #" + QString(mib / 2, QChar(0xe9)) + "\nseek_image 2" << QStringList{"seek_image|2"}
        << "Err: line 1 longer than 1048576 bytes skipped\nseek_image : 2\nend";
}

// No completeLast calls are made here, so the default harness completes each sent command itself.
// The scripts run to the end under tag 5.
void TestBatchDispatcher::scripts()
{
    QFETCH(QString, script);
    BatchHarness h;
    h.dispatch(script.split(u'\n'), 5);
    // settle() after the end means no send or log line can arrive after the comparisons below.
    QTRY_COMPARE(h.ended.size(), 1);
    h.settle();
    QCOMPARE(h.ended[0].tag, quint64(5));
    QCOMPARE(h.ended[0].how, BatchListEnd::Finished);
    QTEST(h.sentTexts(), "sent");
    QTEST(h.log, "log");
}

// Built with false, the harness leaves completions to the test, which releases each command in
// turn.
void TestBatchDispatcher::oneCommandAtATime()
{
    BatchHarness h(false);
    h.dispatch({"seek_image 1", "# c", "seek_image 2", ":end"});
    QTRY_COMPARE(h.sent.size(), 1);
    h.settle();
    // The comment line and the second command stay unsent while the first awaits its completion.
    QCOMPARE(h.sent.size(), 1);

    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.sent.size(), 2);
    h.settle();
    QCOMPARE(h.sent.size(), 2);
    QVERIFY(h.ended.isEmpty());
    // Tokens start above 0, the value an untagged completion carries, and each sent command gets a
    // new one.
    QVERIFY(h.sent[0].cmd.token != 0);
    QVERIFY(h.sent[1].cmd.token != h.sent[0].cmd.token);

    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.ended.size(), 1);
    QCOMPARE(h.log, QStringLiteral("seek_image : 1\nseek_image : 2\nend"));
}

// Completions that carry a wrong token must be ignored while the load waits, and the right one
// must move the script on only once.
void TestBatchDispatcher::foreignAndLateCompletions()
{
    BatchHarness h(false);
    h.dispatch({"load_I1_files NEW a.tif", "save_data out", "seek_image 3", ":end"});
    QTRY_COMPARE(h.sent.size(), 1);
    const quint64 load = lastToken(h);

    // A user's own load, an untagged completion and one from the future.
    h.complete(LOAD_I1_FILES, 0);
    // load + 1 is a token not yet given out, which the next command could receive; it must not
    // release the load early.
    h.complete(LOAD_I1_FILES, load + 1);
    h.complete(LOAD_I1_FILES, load + 100);
    h.settle();
    QCOMPARE(h.sentTexts(), QStringList{"load_I1_files|NEW|a.tif"});

    // Only the load's own token sends "save_data out".
    h.complete(LOAD_I1_FILES, load);
    QTRY_COMPARE(h.sent.size(), 2);
    // The load's completion coming again must not skip the save's wait.
    h.complete(LOAD_I1_FILES, load);
    h.settle();
    QCOMPARE(h.sent.size(), 2);

    // The save is released by its own token, with its own command id.
    h.completeLast(SAVE_DATA);
    QTRY_COMPARE(h.sent.size(), 3);
    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.ended.size(), 1);
    QCOMPARE(h.sentTexts(), QStringList({"load_I1_files|NEW|a.tif", "save_data|out", "seek_image|3"}));
}

// The dispatcher is stopped while the analysis command awaits its completion.
void TestBatchDispatcher::stopWhileWaiting()
{
    BatchHarness h(false);
    h.dispatch({"analyzer_exec_2da", "save_data out", ":end"}, 3);
    QTRY_COMPARE(h.sent.size(), 1);
    h.stop();
    QTRY_COMPARE(h.ended.size(), 1);
    QCOMPARE(h.ended[0].tag, quint64(3));
    QCOMPARE(h.ended[0].how, BatchListEnd::Stopped);
    QVERIFY(!h.isRunning());

    // The analysis ends later: its completion starts nothing.
    h.completeLast(ANALYZER_EXEC_LCF);
    h.settle();
    QCOMPARE(h.sent.size(), 1);
    // Only the command's own log line exists; a stopped list logs no "end".
    QCOMPARE(h.log, QStringLiteral("analyzer_exec_2da : \n"));
}

// What a command waited for started is the stopped script's: the Stop names
// that command's token, before the list's end, and names nothing when the
// script waited for none.
void TestBatchDispatcher::stopNamesTheCommandItWaitedFor_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("waiting");
    QTest::newRow("waiting for a load") << QStringList{"seek_image 1", "load_I1_files NEW a.tif", ":end"} << true;
    // A bound of the largest qint64 never ends on its own, and the body sends nothing, so only
    // Stop ends this loop.
    QTest::newRow("in a loop without commands")
        << QStringList{":for i $i$ 1 9223372036854775807", ":next i", ":end"} << false;
}

void TestBatchDispatcher::stopNamesTheCommandItWaitedFor()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, waiting);
    BatchHarness h(false);
    QObject context;
    QStringList seen;
    // The context object owns both connections, so they are cut when this test's scope ends.
    QObject::connect(h.dispatcher(), &BatchDispatcher::stoppedWaitingFor, &context,
                     [&](quint64 token) { seen << QStringLiteral("stopped %1").arg(token); });
    QObject::connect(h.dispatcher(), &BatchDispatcher::listEnded, &context,
                     [&](quint64 tag, BatchListEnd) { seen << QStringLiteral("ended %1").arg(tag); });
    h.dispatch(lines, 5);
    if (waiting) {
        QTRY_COMPARE(h.sent.size(), 1);
        h.completeLast(SEEK_IMAGE);
        QTRY_COMPARE(h.sent.size(), 2);
    } else {
        // Wait until the loop has turned many times, so the Stop arrives mid-loop.
        QTRY_VERIFY(h.log.count(QStringLiteral("next")) > 10);
    }
    h.stop();
    QTRY_COMPARE(h.ended.size(), 1);
    h.settle();
    // The stopped token is the load's, named before the list's end; the loop sent nothing, so
    // nothing is named.
    QCOMPARE(seen, (waiting ? QStringList{QStringLiteral("stopped %1").arg(lastToken(h)), "ended 5"}
                            : QStringList{"ended 5"}));
    // Idle: a second Stop names nothing.
    h.stop();
    h.settle();
    QCOMPARE(seen.size(), waiting ? 2 : 1);
}

// Three lists queue behind one another; a Stop ends the running one and empties the queue.
void TestBatchDispatcher::stopDropsTheQueue()
{
    BatchHarness h(false);
    h.dispatch({"seek_image 1", ":end"}, 1);
    h.dispatch({"seek_image 2", ":end"}, 2);
    h.dispatch({"seek_image 3", ":end"}, 3);
    QTRY_COMPARE(h.sent.size(), 1);
    const quint64 first = lastToken(h);
    h.stop();
    QTRY_COMPARE(h.ended.size(), 3);
    QCOMPARE(h.ended[0].tag, quint64(1));
    QCOMPARE(h.ended[0].how, BatchListEnd::Stopped);
    QCOMPARE(h.ended[1].tag, quint64(2));
    QCOMPARE(h.ended[1].how, BatchListEnd::Dropped);
    QCOMPARE(h.ended[2].tag, quint64(3));
    QCOMPARE(h.ended[2].how, BatchListEnd::Dropped);

    // A list after the Stop runs, and the stopped command's completion does
    // not move it on.
    h.dispatch({"seek_image 4", "seek_image 5", ":end"}, 4);
    QTRY_COMPARE(h.sent.size(), 2);
    // The first list's late completion must not release the new list's second command.
    h.complete(SEEK_IMAGE, first);
    h.settle();
    QCOMPARE(h.sentTexts(), QStringList({"seek_image|1", "seek_image|4"}));
    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.sent.size(), 3);
    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.ended.size(), 4);
    QCOMPARE(h.ended[3].how, BatchListEnd::Finished);
}

// Lists dropped by tag leave the queue and end as dropped; the one that runs
// and the others run on, in turn.
void TestBatchDispatcher::dropListsLeavesTheRest()
{
    // Four single-command lists are queued with tags 1 to 4; list 1 starts at once.
    BatchHarness h(false);
    for (quint64 tag = 1; tag <= 4; ++tag)
        h.dispatch({QStringLiteral("seek_image %1").arg(tag), ":end"}, tag);
    QTRY_COMPARE(h.sent.size(), 1);
    BatchDispatcher *d = h.dispatcher();
    // dropLists runs in the dispatcher's own thread through its event queue. Tag 1 is running and
    // tag 9 is unknown, so of the three only list 3 ends, as Dropped.
    QMetaObject::invokeMethod(d, [d] { d->dropLists({1, 3, 9}); }, Qt::QueuedConnection);
    QTRY_COMPARE(h.ended.size(), 1);
    QCOMPARE(h.ended[0].tag, quint64(3));
    QCOMPARE(h.ended[0].how, BatchListEnd::Dropped);
    // Lists 1, 2 and 4 then finish in order, one completion each.
    for (int i = 0; i < 3; ++i) {
        QTRY_COMPARE(h.sent.size(), 1 + i);
        h.completeLast(SEEK_IMAGE);
        QTRY_COMPARE(h.ended.size(), 2 + i);
        QCOMPARE(h.ended.last().how, BatchListEnd::Finished);
    }
    QCOMPARE(h.sentTexts(), QStringList({"seek_image|1", "seek_image|2", "seek_image|4"}));
    QCOMPARE(h.ended[1].tag, quint64(1));
    QCOMPARE(h.ended[3].tag, quint64(4));
    QVERIFY(!h.isRunning());
}

void TestBatchDispatcher::listsQueuedRunInTurn()
{
    BatchHarness h(false);
    // The first list leaves a comment block open and a loop behind.
    h.dispatch({":for i $i$ 1 1", "seek_image $i$", ":rem_start", "seek_image 8", ":end"}, 1);
    QTRY_COMPARE(h.sent.size(), 1);
    // Both lists wait behind list 1 until its completions arrive.
    h.dispatch({"seek_image 2$i$", ":end"}, 2);
    h.dispatch({"# nothing", ":end"}, 3);
    h.settle();
    QCOMPARE(h.sent.size(), 1);

    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.sent.size(), 2);
    // The second command sent is the "rem seek_image 8" line from the open block; the test
    // completes it with NOT_EX_CMD.
    h.completeLast(NOT_EX_CMD);
    QTRY_COMPARE(h.sent.size(), 3);
    h.completeLast(SEEK_IMAGE);
    QTRY_COMPARE(h.ended.size(), 3);

    // Each list ran as a fresh script: no comment block, no loop carried over.
    QCOMPARE(h.sentTexts(), QStringList({"seek_image|1", "rem seek_image|8", "seek_image|2$i$"}));
    for (const BatchHarness::Ended &e : h.ended)
        QCOMPARE(e.how, BatchListEnd::Finished);
    QCOMPARE(QList<quint64>({h.ended[0].tag, h.ended[1].tag, h.ended[2].tag}), QList<quint64>({1, 2, 3}));
    // Each "end" has no line end, so list 2's line follows "end", and list 3, all comment, adds
    // only its own "end".
    QCOMPARE(h.log, QStringLiteral("for i : $i$ = 1\nseek_image : 1\n"
                                   "Err: the script ended inside a :rem_start block\nend"
                                   "seek_image : 2$i$\nendend"));
}

// The default harness is used; the loop sends no command, so Stop must reach the interpreter
// between loop steps.
void TestBatchDispatcher::stopEndsALoopWithoutCommands()
{
    BatchHarness h;
    h.dispatch({":for i $i$ 1 9223372036854775807", ":next i", ":end"}, 9);
    QTRY_VERIFY(h.log.count(QStringLiteral("next")) > 10);
    h.stop();
    QTRY_COMPARE(h.ended.size(), 1);
    QCOMPARE(h.ended[0].how, BatchListEnd::Stopped);
    h.settle();
    // A stopped list logs no "end" after its last "next".
    QVERIFY(!h.log.endsWith(QStringLiteral("end")));
}

void TestBatchDispatcher::longScriptWithoutCommands()
{
    // Each line is its own step; none runs inside the one before it.
    QStringList lines;
    for (int i = 0; i < 50000; ++i)
        lines << QStringLiteral("# line %1").arg(i) << QString();
    // The 100,000 lines before are comments and blanks; the final :let and command show the
    // interpreter reached the script's end.
    lines << QStringLiteral(":let v 49999") << QStringLiteral("seek_image $v$") << QStringLiteral(":end");
    BatchHarness h;
    h.dispatch(lines);
    // The timeout is raised to 60 s for the long script.
    QTRY_COMPARE_WITH_TIMEOUT(h.ended.size(), 1, 60000);
    QCOMPARE(h.sentTexts(), QStringList{"seek_image|49999"});
}

// Lines of a loop without commands are sent no faster than the thread that
// shows them takes them: while that thread is busy, the loop waits (it would
// otherwise heap up lines without bound, and a Stop would queue behind them).
void TestBatchDispatcher::loopWithoutCommandsWaitsForItsLog()
{
    BatchHarness h;
    // Atomic because the counter is raised in the dispatcher's thread and read in this one.
    std::atomic<qint64> sentLines = 0;
    // DirectConnection runs the lambda in the emitting thread, counting each line when sent, not
    // when this thread takes it.
    QObject::connect(h.dispatcher(), &BatchDispatcher::Log, h.dispatcher(), [&] { ++sentLines; },
                     Qt::DirectConnection);
    h.dispatch({":for i $i$ 1 9223372036854775807", ":next i", ":end"}, 3);
    QTRY_VERIFY(h.log.count(QStringLiteral("next")) > 10);
    // This thread takes no line while the loop's thread turns many times:
    // the loop may not run ahead of it.
    const qint64 taken = h.log.count(u'\n');
    // Lets the loop's thread turn while this thread processes no events and so takes no line.
    h.turnWithoutEvents(100);
    // The loop may run at most 2 lines ahead of what this thread has taken.
    QVERIFY2(sentLines - taken <= 2, qPrintable(QString::number(sentLines - taken)));
    h.stop();
    QTRY_COMPARE(h.ended.size(), 1);
    QCOMPARE(h.ended[0].how, BatchListEnd::Stopped);
}

QTEST_GUILESS_MAIN(TestBatchDispatcher)
#include "tst_batchdispatcher.moc"
