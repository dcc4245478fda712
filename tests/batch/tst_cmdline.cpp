/*
 * Checks that CmdLine splits one batch line into its command word, arguments, cleaned line and
 * valid and isControl flags, with a token of 0 when built. Quotes group blanks into one argument,
 * and '#' outside quotes ends the line. Other tests cover the debug warning for an unclosed quote,
 * setLine and clear keeping valid and token, and the argument accessors.
 */
#include "batch/cmdline.h"

#include <QtTest>

// One batch line taken apart: command word, arguments, cleaned line, comments.
class TestCmdLine : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void unclosedQuoteWarns();
    void validOutlivesALaterBlankParse();
    void argAccess();
};

void TestCmdLine::parse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("isControl");

    // Empty, blank and comment-only lines give no command and are not valid.
    QTest::newRow("empty") << "" << "" << QStringList{} << "" << false << false;
    QTest::newRow("blanks and tabs") << " \t  \t" << "" << QStringList{} << "" << false << false;
    QTest::newRow("comment line") << "  # c d" << "" << QStringList{} << "" << false << false;
    QTest::newRow("file header") << "## Vendrakola Batch File" << "" << QStringList{} << "" << false << false;
    // Runs of blanks and tabs collapse to single spaces in the cleaned line.
    QTest::newRow("simplified") << "  load_I1_files \t NEW   a.tif  " << "load_I1_files"
                                << QStringList{"NEW", "a.tif"} << "load_I1_files NEW a.tif" << true << false;
    // The cleaned line keeps the text up to the '#', trailing space included.
    QTest::newRow("comment after the word") << "cmd a # b c" << "cmd" << QStringList{"a"} << "cmd a " << true
                                            << false;
    // A '#' inside an unquoted item ends that item and the line.
    QTest::newRow("comment inside an item") << "cmd a#b c" << "cmd" << QStringList{"a"} << "cmd a" << true
                                            << false;
    QTest::newRow("# inside quotes is text") << R"(cmd "C:/run#1/a.tif" # note)" << "cmd"
                                             << QStringList{"C:/run#1/a.tif"} << R"(cmd "C:/run#1/a.tif" )"
                                             << true << false;
    // The argument keeps its two blanks, yet the cleaned line collapses them to one.
    QTest::newRow("quoted blanks kept as written") << R"(cmd "a  b"  c)" << "cmd" << QStringList{"a  b", "c"}
                                                   << R"(cmd "a b" c)" << true << false;
    // An empty quoted argument keeps its place, so those after it keep theirs.
    QTest::newRow("empty quoted item kept") << R"(cmd "a b" "" c)" << "cmd" << QStringList{"a b", "", "c"}
                                            << R"(cmd "a b" "" c)" << true << false;
    QTest::newRow("empty quoted item last") << R"(cmd 0 "")" << "cmd" << QStringList{"0", ""} << R"(cmd 0 "")"
                                            << true << false;
    // Blanks after an empty quoted argument add nothing and are cut from the cleaned line.
    QTest::newRow("empty quoted item before blanks") << "cmd \"\" \t " << "cmd" << QStringList{""} << R"(cmd "")"
                                                     << true << false;
    QTest::newRow("trailing blanks give no item") << "cmd a \t " << "cmd" << QStringList{"a"} << "cmd a" << true
                                                  << false;
    // A leading "" gives no command word, so the line is not valid, but the cleaned line keeps it
    // all.
    QTest::newRow("leading empty quoted item") << R"("" x y)" << "" << QStringList{} << R"("" x y)" << false
                                               << false;
    // A closing quote ends the item, so text right after it starts the next argument.
    QTest::newRow("quote directly followed") << R"(cmd "a"b)" << "cmd" << QStringList{"a", "b"} << R"(cmd "a"b)"
                                             << true << false;
    QTest::newRow("# right after a quote") << R"(cmd "a"#b)" << "cmd" << QStringList{"a"} << R"(cmd "a")" << true
                                           << false;
    // A quote that does not open an item is plain text, so the '#' still ends the line.
    QTest::newRow("quote inside a plain item") << R"(cmd a"b # c")" << "cmd" << QStringList{R"(a"b)"}
                                               << R"(cmd a"b )" << true << false;
    // The command word loses its quotes, and the cleaned line keeps them.
    QTest::newRow("quoted command word") << R"("load_I1_files" NEW)" << "load_I1_files" << QStringList{"NEW"}
                                         << R"("load_I1_files" NEW)" << true << false;
    // Only a colon as the first character makes a control word; the word keeps its case and colon.
    QTest::newRow("control word") << ":FOR i $i$ 1 3" << ":FOR" << QStringList{"i", "$i$", "1", "3"}
                                  << ":FOR i $i$ 1 3" << true << true;
    QTest::newRow("colon later is no control") << "for: x" << "for:" << QStringList{"x"} << "for: x" << true
                                               << false;
    // A trailing backslash stays an argument here; joining lines is left to the interpreter.
    QTest::newRow("trailing backslash is an argument") << R"(cmd a \)" << "cmd" << QStringList{"a", R"(\)"}
                                                       << R"(cmd a \)" << true << false;
}

void TestCmdLine::parse()
{
    QFETCH(QString, line);
    const CmdLine cmd(line);
    QCOMPARE(cmd.line, line);
    QTEST(cmd.command, "command");
    QTEST(cmd.args, "args");
    QTEST(cmd.cleanedLine, "cleaned");
    QTEST(cmd.valid, "valid");
    QTEST(cmd.isControl, "isControl");
    // A parsed line has no token until one is given.
    QCOMPARE(cmd.token, quint64(0));
}

void TestCmdLine::unclosedQuoteWarns()
{
    const QString line = R"(cmd "a b # c)";
    // QTest fails the test unless this exact debug message is emitted, so its text must not
    // change.
    QTest::ignoreMessage(QtDebugMsg,
                         qPrintable(QStringLiteral("In a line [ \"a b # c] item is started from quote but not ended by quote")));
    const CmdLine cmd(line);
    QCOMPARE(cmd.command, QStringLiteral("cmd"));
    // An unclosed quote runs the item to the line's end, '#' included.
    QCOMPARE(cmd.args, QStringList{"a b # c"});
    QCOMPARE(cmd.cleanedLine, line);
}

void TestCmdLine::validOutlivesALaterBlankParse()
{
    CmdLine cmd(QStringLiteral("select_disp_image 0"));
    cmd.token = 7;
    // Reparsing to a blank line empties command and args, but keeps valid from the earlier parse
    // and the token set by hand.
    cmd.setLine(QStringLiteral("# nothing"));
    QVERIFY(cmd.valid);
    QVERIFY(cmd.command.isEmpty());
    QVERIFY(cmd.args.isEmpty());
    QCOMPARE(cmd.token, quint64(7));
}

void TestCmdLine::argAccess()
{
    CmdLine cmd(R"(cmd one "two words" three)");
    QCOMPARE(cmd.firstArg(), QStringLiteral("one"));
    QCOMPARE(cmd.arg(1), QStringLiteral("two words"));
    // Out-of-range indexes, high or negative, give an empty string.
    QCOMPARE(cmd.arg(3), QString());
    QCOMPARE(cmd.arg(-1), QString());
    // Arguments are joined by single spaces, without their quotes.
    QCOMPARE(cmd.joinedArgs(), QStringLiteral("one two words three"));
    QCOMPARE(CmdLine(QStringLiteral("cmd")).firstArg(), QString());

    // clear() empties the parsed parts but leaves line and valid as they were.
    cmd.clear();
    QVERIFY(cmd.valid);
    QVERIFY(cmd.command.isEmpty() && cmd.args.isEmpty() && cmd.cleanedLine.isEmpty());
    QCOMPARE(cmd.line, QStringLiteral(R"(cmd one "two words" three)"));
}

QTEST_GUILESS_MAIN(TestCmdLine)
#include "tst_cmdline.moc"
