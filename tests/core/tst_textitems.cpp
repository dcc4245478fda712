/*
 * Checks the text item helpers from core/textitems.h with Qt Test. nextItem cuts one
 * blank-separated or quoted item off a line and hands back the rest as a view, splitItems repeats
 * that over a whole line, and lineHead shortens a line for messages. The key, continuation and
 * comment helpers read configuration-like lines. Each `_data` table feeds the slot of the same
 * name, which fetches one row and compares a single call; where a row expects a debug message, it
 * is declared ignored before the call, so the test fails if that exact message is not written.
 */
#include "core/textitems.h"
#include "support/messagecapture.h"

#include <QtTest>

class TestTextItems : public QObject
{
    Q_OBJECT

private slots:
    void nextItem_data();
    void nextItem();
    void itemsOfWholeLine();
    void restIsAViewOfTheLine();
    void straysOfALineAreToldOnce();
    void lineHead_data();
    void lineHead();
    void keyLines();
    void cutContinuation_data();
    void cutContinuation();
    void comments_data();
    void comments();
};

void TestTextItems::nextItem_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("warning");

    // Leading blanks before an item are dropped, but the blank that ends it stays at the head of
    // the rest: "  abc def" gives "abc" and " def".
    QTest::newRow("plain") << "  abc def" << "abc" << " def" << "";
    QTest::newRow("last item") << " def" << "def" << "" << "";
    QTest::newRow("quoted with blank") << "\"b c\" x" << "b c" << " x" << "";
    QTest::newRow("quoted then text") << "\"abc\"def" << "abc" << "def" << "";
    QTest::newRow("empty quotes") << "\"\" x" << "" << " x" << "";
    QTest::newRow("comma is ordinary") << "a,b c" << "a,b" << " c" << "";
    // Tab and CR count as blanks like space, so "\t\ra\tb" cuts "a" and leaves "\tb".
    QTest::newRow("tab and CR are blanks") << "\t\ra\tb" << "a" << "\tb" << "";
    QTest::newRow("blanks only") << "   " << "" << "" << "";
    QTest::newRow("empty") << "" << "" << "" << "";
    // An unclosed quote takes the rest of the line as the item and warns. A quote that ends an
    // unquoted item stays in the item and warns too, while a quote in the middle of an item is
    // kept without a warning.
    QTest::newRow("unclosed quote") << "\"abc" << "abc" << ""
                                    << "In a line [\"abc] item is started from quote but not ended by quote";
    QTest::newRow("ends in quote") << "abc\" x" << "abc\"" << " x"
                                   << "In a line [abc\" x] item is started from not quote but ended by quote";
    QTest::newRow("ends line in quote") << "abc\"" << "abc\"" << ""
                                        << "In a line [abc\"] item is started from not quote but ended by quote";
    QTest::newRow("inner quote") << "a\"b c" << "a\"b" << " c" << "";
}

void TestTextItems::nextItem()
{
    QFETCH(QString, line);
    QFETCH(QString, item);
    QFETCH(QString, rest);
    QFETCH(QString, warning);
    // An empty warning column means no message is expected for that row.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, warning.toUtf8().constData());
    // got starts as "stale" so that rows expecting an empty item prove nextItem overwrites it.
    QString got = QStringLiteral("stale");
    QCOMPARE(::nextItem(line, got).toString(), rest);
    QCOMPARE(got, item);
}

void TestTextItems::itemsOfWholeLine()
{
    // Cutting until the rest is empty: trailing blanks give one last empty item.
    const QString line = QStringLiteral("load \"a b.tif\" 3 ");
    QStringView rest = line;
    QStringList items;
    while (!rest.isEmpty()) {
        QString item;
        rest = ::nextItem(rest, item);
        items << item;
    }
    QCOMPARE(items, (QStringList{"load", "a b.tif", "3", ""}));
    // splitItems must agree with the manual loop, the trailing empty item included.
    QCOMPARE(splitItems(line), items);
}

// Cutting a line item by item copies the items only: the rest handed back is
// the line itself, from where the item ended. So reading a line of n
// characters costs n, however many items it holds.
void TestTextItems::restIsAViewOfTheLine()
{
    const QString line = QStringLiteral("abc \"d e\" f");
    QString item;
    QStringView rest = ::nextItem(line, item);
    QCOMPARE(item, QStringLiteral("abc"));
    // The pointer comparison proves the rest lies in the line's own storage: offset 3 is the blank
    // after "abc", and after the quoted "d e" in characters 4 to 8 the rest starts at 9.
    QCOMPARE(rest.data(), line.constData() + 3);
    rest = ::nextItem(rest, item);
    QCOMPARE(item, QStringLiteral("d e"));
    QCOMPARE(rest.data(), line.constData() + 9);
}

// A line of stray quotes, as a peer may craft it, writes one debug line of
// each kind, naming the text the first such item was cut from by its head
// only, whatever its length.
void TestTextItems::straysOfALineAreToldOnce()
{
    // Each "a\" " piece is an item ending in a stray quote, 20000 of them, and "\"open" is an
    // unclosed quote, so 20001 items come out.
    const QString crafted = QStringLiteral("a\" ").repeated(20000) + QStringLiteral("\"open");
    MessageCapture capture;
    const QStringList items = splitItems(crafted);
    QCOMPARE(items.size(), 20001);
    QCOMPARE(items.first(), QStringLiteral("a\""));
    QCOMPARE(items.last(), QStringLiteral("open"));
    // Two messages in total despite 20000 stray endings. The unclosed-quote message shows the
    // short rest it was cut from, " \"open", while the stray-end message shows only lineHead of
    // the whole crafted line.
    QCOMPARE(capture.messages(),
             (QStringList{QStringLiteral("In a line [ \"open] item is started from quote but not ended by quote"),
                          QStringLiteral("In a line [%1] item is started from not quote but ended by quote")
                              .arg(::lineHead(crafted))}));
    // The head is lineHeadLength characters plus one, the ellipsis added because the line is
    // longer.
    QCOMPARE(::lineHead(crafted).size(), lineHeadLength + 1);
}

void TestTextItems::lineHead_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("head");
    // Rows read as line, length in UTF-16 units and expected head. "abcd\U0001F600x" with 5 would
    // split the pair at units 5 and 6, so the pair is dropped whole. In "abc\U0001F600x" the pair
    // sits at units 4 and 5 and fits.
    QTest::newRow("short") << "abc" << 5 << "abc";
    QTest::newRow("exactly") << "abcde" << 5 << "abcde";
    QTest::newRow("longer") << "abcdef" << 5 << QStringLiteral("abcde\u2026");
    QTest::newRow("empty") << "" << 5 << "";
    // A character outside the basic plane is two UTF-16 units; never half of it.
    QTest::newRow("pair at the cut") << QStringLiteral("abcd\U0001F600x") << 5 << QStringLiteral("abcd\u2026");
    QTest::newRow("pair before the cut") << QStringLiteral("abc\U0001F600x") << 5 << QStringLiteral("abc\U0001F600\u2026");
}

void TestTextItems::lineHead()
{
    QFETCH(QString, line);
    QFETCH(int, length);
    QFETCH(QString, head);
    QCOMPARE(::lineHead(line, length), head);
}

void TestTextItems::keyLines()
{
    // Items are cut from what follows the key, and the trailing blank yields a final empty item,
    // as with splitItems.
    QCOMPARE(itemsAfterKey("# Size 2048 2048 ", "# Size"), (QStringList{"2048", "2048", ""}));

    QStringList items{"untouched"};
    // Three items, the empty one included, satisfy a count of 2. Below, a single item "7" makes
    // the call fail, yet items still hold what was cut. The lowercase key fails the prefix match
    // and leaves items untouched, so case matters.
    QVERIFY(parseKeyLine("# Size 2048 2048 ", 2, "# Size", items));
    QCOMPARE(items.size(), 3);

    // The key is only a prefix: items are cut from what follows its length.
    QVERIFY(parseKeyLine("# Sizes 10 10", 2, "# Size", items));
    QCOMPARE(items, (QStringList{"s", "10", "10"}));

    QVERIFY(!parseKeyLine("# Size 7", 2, "# Size", items));
    QCOMPARE(items, (QStringList{"7"}));

    items = QStringList{"untouched"};
    QVERIFY(!parseKeyLine("# size 1 2", 2, "# Size", items));
    QCOMPARE(items, (QStringList{"untouched"}));

    // The whole key must be a prefix, and "# Siz" is shorter than "# Size".
    QVERIFY(!startsWithKey("# Siz", "# Size"));
    QVERIFY(startsWithKey("###Vendrakola::VNDK 1", "###Vendrakola::VNDK"));
}

void TestTextItems::cutContinuation_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("after");

    QTest::newRow("backslash then blank") << "abc \\ " << true << "abc ";
    QTest::newRow("backslash last") << "abc\\" << true << "abc";
    QTest::newRow("backslash inside") << "abc\\ x" << false << "abc\\ x";
    QTest::newRow("blank line") << "   " << false << "   ";
    QTest::newRow("empty") << "" << false << "";
}

void TestTextItems::cutContinuation()
{
    QFETCH(QString, line);
    QFETCH(bool, cut);
    QFETCH(QString, after);
    QCOMPARE(::cutContinuation(line), cut);
    QCOMPARE(line, after);
}

void TestTextItems::comments_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("blank");

    // Rows read as line, text before the '#', text after it, and whether the line is blank. A '#'
    // inside apostrophes or double quotes does not start a comment. An unpaired apostrophe, as in
    // "it's", hides a later '#' as well.
    QTest::newRow("plain") << "a # b" << "a " << " b" << false;
    QTest::newRow("apostrophe quotes") << "a 'b # c' # d" << "a 'b # c' " << " d" << false;
    QTest::newRow("double quote quotes") << "k \"x # y\"" << "k \"x # y\"" << "none" << false;
    QTest::newRow("apostrophe in a word") << "k it's # x" << "k it's # x" << "none" << false;
    // A line holding only blanks and a comment counts as blank, as do empty and all-tab lines.
    QTest::newRow("only a comment") << "   # only a comment" << "   " << " only a comment" << true;
    QTest::newRow("empty") << "" << "" << "none" << true;
    QTest::newRow("tabs") << "\t \t" << "\t \t" << "none" << true;
}

void TestTextItems::comments()
{
    QFETCH(QString, line);
    QFETCH(QString, before);
    QFETCH(QString, comment);
    QFETCH(bool, blank);
    // "none" shows that splitComment leaves the comment argument alone when the line has no
    // comment.
    QString got = QStringLiteral("none");
    QCOMPARE(splitComment(line, got), before);
    QCOMPARE(got, comment);
    QCOMPARE(stripComment(line), before);
    QCOMPARE(isBlankLine(line), blank);
}

QTEST_GUILESS_MAIN(TestTextItems)
#include "tst_textitems.moc"
