/*
 * Tests how AMsg takes STARS message lines apart and how StarsCommands keeps the table of commands
 * a node answers. The parse rows feed each line to AMsg::parse and compare the addresses, command,
 * type, parameter list, first parameter and parameter text, and check that no line break is left
 * in the raw text. A second parse is checked to start from empty fields rather than keep those of
 * the first. The table tests cover the help list, lookup by name and id, and refusal of a
 * duplicate id or name with exactly one captured message.
 */
#include "remote/amsg.h"
#include "remote/starscommands.h"
#include "support/messagecapture.h"

#include <QtTest>

// STARS message lines taken apart, and the table of commands a node answers.
class TestStarsMessages : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parseStartsAfresh();
    void commandTable();
    void duplicatesRefused_data();
    void duplicatesRefused();
};

void TestStarsMessages::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QStringList>("fields"); // fromFull, toFull, toNode, toSub, command, type
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("paramText");
    // The type column, as the rows show: a plain request is 2, an answer (command led by @) is 0,
    // an event (led by _) is 1, and a line that fails to parse is 3, which parseStartsAfresh names
    // AMsg::Unparsed.
    QTest::newRow("request") << "Sys>Vendrakola Hello" << true
                             << QStringList{"Sys", "Vendrakola", "Vendrakola", "", "Hello", "2"} << QStringList{}
                             << "";
    // paramText keeps everything after the command, leading blank included, while params splits it
    // on blanks: " hi there" gives {"hi", "there"}.
    QTest::newRow("answer") << "Sys>Vendrakola @Hello hi there" << true
                            << QStringList{"Sys", "Vendrakola", "Vendrakola", "", "Hello", "0"}
                            << QStringList{"hi", "there"} << " hi there";
    QTest::newRow("event") << "System>Vendrakola _IsBusy" << true
                           << QStringList{"System", "Vendrakola", "Vendrakola", "", "IsBusy", "1"} << QStringList{}
                           << "";
    QTest::newRow("sub-addresses") << "Sys.a.b>Vendrakola.ch1 Help" << true
                                   << QStringList{"Sys.a.b", "Vendrakola.ch1", "Vendrakola", "ch1", "Help", "2"}
                                   << QStringList{} << "";
    QTest::newRow("CR LF") << "Sys>Vendrakola Help IsBusy\r\n" << true
                           << QStringList{"Sys", "Vendrakola", "Vendrakola", "", "Help", "2"}
                           << QStringList{"IsBusy"} << " IsBusy";
    // The line feed is dropped rather than ending the line, so "He\nlp" reads as the command Help.
    QTest::newRow("line feed inside joins") << "Sys>Vendrakola He\nlp" << true
                                            << QStringList{"Sys", "Vendrakola", "Vendrakola", "", "Help", "2"}
                                            << QStringList{} << "";
    // A trailing blank makes one empty parameter, so params is {""} and firstParam is empty.
    QTest::newRow("trailing blank") << "Sys>Vendrakola Help " << true
                                    << QStringList{"Sys", "Vendrakola", "Vendrakola", "", "Help", "2"}
                                    << QStringList{""} << " ";
    // The quotes group "a b" into one parameter and are taken off it, but paramText keeps them.
    QTest::newRow("quoted parameter") << "Sys>Vendrakola Set \"a b\" c" << true
                                      << QStringList{"Sys", "Vendrakola", "Vendrakola", "", "Set", "2"}
                                      << QStringList{"a b", "c"} << " \"a b\" c";
    QTest::newRow("header only") << "Sys>Vendrakola" << false << QStringList{"", "", "", "", "", "3"}
                                 << QStringList{} << "";
    QTest::newRow("no >") << "SysVendrakola Hello" << false << QStringList{"", "", "", "", "", "3"}
                          << QStringList{} << "";
    QTest::newRow("empty") << "" << false << QStringList{"", "", "", "", "", "3"} << QStringList{} << "";
}

void TestStarsMessages::parse()
{
    QFETCH(QString, line);
    QFETCH(bool, ok);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, params);
    QFETCH(QString, paramText);
    MessageCapture quiet;
    AMsg m;
    QCOMPARE(m.parse(line), ok);
    QCOMPARE(m.ok, ok);
    QCOMPARE((QStringList{m.fromFull, m.toFull, m.toNode, m.toSub, m.command, QString::number(m.type)}), fields);
    QCOMPARE(m.params, params);
    // params.value(0) is an empty string when there are no parameters, so firstParam must be empty
    // then too.
    QCOMPARE(m.firstParam, params.value(0));
    QCOMPARE(m.paramText, paramText);
    QVERIFY(!m.raw.contains(u'\n') && !m.raw.contains(u'\r'));
}

void TestStarsMessages::parseStartsAfresh()
{
    AMsg m;
    m.parse("Sys.x>Vendrakola.ch1 @Help a b");
    // The failing parse must clear params, addresses and type left by the successful one above.
    QVERIFY(!m.parse("Sys>Vendrakola"));
    QVERIFY(m.params.isEmpty());
    QCOMPARE(m.fromFull, "");
    QCOMPARE(m.type, int(AMsg::Unparsed));
}

void TestStarsMessages::commandTable()
{
    StarsCommands t;
    t.addCommand(0, "Hello", "Answer greeting message");
    t.addCommand(5, "_Ev", "an event");
    // Names led by _ or @, and the empty name, are stored but kept out of the help list.
    t.addCommand(6, "", "no name");
    t.addCommand(7, "@Ans", "an answer");
    t.addCommand(2, "IsBusy", "Answer if Fenrox is busy");
    QCOMPARE(t.helpList(), "Hello IsBusy");
    QCOMPARE(t.idOf("IsBusy"), 2);
    // Lookup by name is case sensitive: "isbusy" is not found.
    QCOMPARE(t.idOf("isbusy"), StarsCommands::notFound);
    QCOMPARE(t.descriptionOf("IsBusy"), "Answer if Fenrox is busy");
    // An unknown name or id gives an empty description rather than a failure.
    QCOMPARE(t.descriptionOf("Nope"), "");
    QCOMPARE(t.descriptionOfId(5), "an event");
    QCOMPARE(t.descriptionOfId(9), "");
}

void TestStarsMessages::duplicatesRefused_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("same id") << 1 << "Other" << "Duplicated id";
    QTest::newRow("same name") << 3 << "Help" << "Duplicated msg";
    // When both the id and the name clash, only the id is reported.
    QTest::newRow("both: the id is looked at first") << 1 << "Help" << "Duplicated id";
}

void TestStarsMessages::duplicatesRefused()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QString, message);
    StarsCommands t;
    t.addCommand(1, "Help", "Show help message");
    MessageCapture capture;
    t.addCommand(id, name, "x");
    // The refused row is not added, and the first row keeps its own description.
    QCOMPARE(t.rows().size(), 1);
    QCOMPARE(t.rows().first().description, "Show help message");
    QCOMPARE(capture.messages().size(), 1);
    QVERIFY(capture.messages().first().startsWith(message));
}

QTEST_GUILESS_MAIN(TestStarsMessages)
#include "tst_starsmessages.moc"
