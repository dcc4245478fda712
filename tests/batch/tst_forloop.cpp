/*
 * Checks one loop's counter: fromArgs takes the name, token, start, end and step texts in that
 * order and begins with the start text as current, and refusal names the first argument that
 * cannot be read as a whole 64-bit number, or gives an empty string. next(nextLine) moves the
 * counter and returns forLine while rounds remain, then nextLine, leaving current at its last
 * value. counterText pads a value to the width of the start text and number reads that text back.
 */
#include "batch/forloop.h"

#include <QtTest>

// One loop's counter: its rounds, its text, and its ends at the 64-bit limits.
class TestForLoop : public QObject
{
    Q_OBJECT

private slots:
    void fromArgs();
    void refusal_data();
    void refusal();
    void rounds_data();
    void rounds();
    void counterText_data();
    void counterText();
};

void TestForLoop::fromArgs()
{
    // The sixth argument plays no part, and current keeps the start text as given, zeros included.
    const ForLoop a = ForLoop::fromArgs(4, {"i", "$i$", "001", "3", "2", "extra"});
    QCOMPARE(a.forLine, 4);
    QCOMPARE(QStringList({a.name, a.token, a.start, a.end, a.step, a.current}),
             QStringList({"i", "$i$", "001", "3", "2", "001"}));
    const ForLoop b = ForLoop::fromArgs(0, {"i"});
    // fromArgs fills a missing argument with an empty string and never refuses; refusal is asked
    // first.
    QCOMPARE(QStringList({b.name, b.token, b.start, b.end, b.step}), QStringList({"i", "", "", "", ""}));
}

// Bounds and steps are whole numbers: a partial number or a word is refused,
// named, rather than read as 0 or as another number.
void TestForLoop::refusal_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QString>("why");
    QTest::newRow("whole numbers") << "i t 1 10 2" << "";
    QTest::newRow("no step") << "i t 1 10" << "";
    QTest::newRow("signs") << "i t -3 +3 -1" << "";
    QTest::newRow("step with a dot") << "i XX 1 10 2." << "its step 2. is not a whole number";
    QTest::newRow("step of a half") << "j YY 8970 8972 .5" << "its step .5 is not a whole number";
    QTest::newRow("start in exponent form") << "k ZZ 1e1 12" << "its start 1e1 is not a whole number";
    QTest::newRow("fractions") << "k QQ 0.5 1.5 0.5" << "its start 0.5 is not a whole number";
    QTest::newRow("word as end") << "i t 1 ten" << "its end ten is not a whole number";
    QTest::newRow("empty quoted step") << "i t 1 3 |" << "its step \"\" is not a whole number";
    // Twenty nines exceed 64 bits, so the number is refused rather than wrapped.
    QTest::newRow("beyond 64 bits") << "i t 1 99999999999999999999" << "its end 99999999999999999999 is not a whole number";
    QTest::newRow("no end") << "i t 1" << "it has no end";
    QTest::newRow("nothing") << "i" << "it has no start";
}

void TestForLoop::refusal()
{
    QFETCH(QString, args);
    // '|' stands for an empty argument.
    QStringList list = args.split(u' ');
    // The replacement turns each lone '|' into an empty argument, which a split at blanks cannot
    // give.
    list.replaceInStrings(QStringLiteral("|"), QString());
    QTEST(ForLoop::refusal(list), "why");
}

// Every counter text a loop goes through, from the ":for" to the round its
// ":next" lets the script go on; capped so a loop that never ends fails here.
void TestForLoop::rounds_data()
{
    QTest::addColumn<QString>("args");
    QTest::addColumn<QStringList>("counters");

    const QString max = QString::number(std::numeric_limits<qint64>::max());
    const QString min = QString::number(std::numeric_limits<qint64>::min());
    QTest::newRow("up") << "i t 1 3" << QStringList{"1", "2", "3"};
    QTest::newRow("up by 2 past the end") << "i t 1 4 2" << QStringList{"1", "3"};
    QTest::newRow("down by 2") << "i t 5 1 2" << QStringList{"5", "3", "1"};
    QTest::newRow("start equals end") << "i t 7 7" << QStringList{"7"};
    // A step of 0 would never reach the end, so it counts as 1.
    QTest::newRow("step 0 counts as 1") << "i t 1 3 0" << QStringList{"1", "2", "3"};
    // The step's sign plays no part: the direction comes from the start and the end.
    QTest::newRow("negative step counts toward the end") << "i t 1 3 -1" << QStringList{"1", "2", "3"};
    QTest::newRow("negative step down") << "i t 3 1 -2" << QStringList{"3", "1"};
    QTest::newRow("padded") << "i t 09 11" << QStringList{"09", "10", "11"};
    QTest::newRow("negative range") << "i t -2 1" << QStringList{"-2", "-1", "0", "1"};
    QTest::newRow("beyond 32 bits") << "i t 4294967295 4294967297" << QStringList{"4294967295", "4294967296", "4294967297"};
    // The last step lands on the 64-bit top exactly, and the loop must end there without passing
    // it.
    QTest::newRow("at the top") << QString("i t %1 %2").arg(QString::number(std::numeric_limits<qint64>::max() - 1), max)
                                << QStringList{QString::number(std::numeric_limits<qint64>::max() - 1), max};
    QTest::newRow("at the bottom") << QString("i t %1 %2").arg(QString::number(std::numeric_limits<qint64>::min() + 1), min)
                                   << QStringList{QString::number(std::numeric_limits<qint64>::min() + 1), min};
    QTest::newRow("whole range in one step") << QString("i t %1 %2 %3").arg(min, max, max)
                                             << QStringList{min, QString::number(-1), QString::number(std::numeric_limits<qint64>::max() - 1)};
    // The smallest 64-bit value as a step: 0 is the first round, and the next would lie beyond 5
    // whatever the step's size.
    QTest::newRow("largest step") << QString("i t 0 5 %1").arg(min) << QStringList{"0"};
}

void TestForLoop::rounds()
{
    QFETCH(QString, args);
    // rounds runs only on arguments refusal takes, as a script would.
    QVERIFY(ForLoop::refusal(args.split(u' ')).isEmpty());
    ForLoop loop = ForLoop::fromArgs(2, args.split(u' '));
    QStringList seen{loop.current};
    const int nextLine = 9;
    // next gives the ":for" line back (2 here) while the loop goes round, and nextLine once it is
    // done.
    int line = loop.next(nextLine);
    while (line == 2 && seen.size() < 100) {
        seen << loop.current;
        line = loop.next(nextLine);
    }
    // Ending on nextLine, not on the cap of 100, shows the loop ended by itself.
    QCOMPARE(line, nextLine);
    QTEST(seen, "counters");
    // The loop is done and keeps its last counter.
    QCOMPARE(loop.current, seen.last());
}

void TestForLoop::counterText_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << "1" << qint64(10) << "10";
    QTest::newRow("padded") << "001" << qint64(2) << "002";
    QTest::newRow("as long as the start") << "001" << qint64(100) << "100";
    QTest::newRow("longer than the start") << "001" << qint64(1000) << "1000";
    QTest::newRow("a lone 0 pads nothing") << "0" << qint64(5) << "5";
    // The sign counts in the width: "0005" is four wide, so -3 becomes "-003".
    QTest::newRow("negative, padded after the sign") << "0005" << qint64(-3) << "-003";
    // "-3" is already as wide as "05", so nothing is added.
    QTest::newRow("negative at full length") << "05" << qint64(-3) << "-3";
    QTest::newRow("start with a sign pads nothing") << "-05" << qint64(3) << "3";
}

void TestForLoop::counterText()
{
    QFETCH(QString, start);
    QFETCH(qint64, value);
    ForLoop loop;
    loop.start = start;
    const QString text = loop.counterText(value);
    QTEST(text, "text");
    // Reading the text back gives the value again, padded or negative.
    QCOMPARE(ForLoop::number(text), value);
}

QTEST_GUILESS_MAIN(TestForLoop)
#include "tst_forloop.moc"
