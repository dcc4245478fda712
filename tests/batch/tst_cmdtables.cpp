/*
 * Checks the command vocabulary against a word list kept beside the tests: the whole table of ex
 * words with their ids, the looked-up id of each word in any case, the name given back for an id,
 * and the separate table of colon control words. Both lookups take only a line's first word, so
 * the data rows add words after it to show that arguments change nothing. The suite first calls
 * initCmdTables, because every lookup reads tables it fills.
 */
#include "batch/cmdtables.h"

#include <QFile>
#include <QSet>
#include <QtTest>

// The command vocabulary: every word with its id, the lookups both ways.
class TestCmdTables : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initCmdTables(); }
    void tableMatchesVocabulary();
    void everyWordRoundTrips();
    void controlWords();
    void lookup_data();
    void lookup();
    void exCmdName_data();
    void exCmdName();
    void isBatchCmdWritesTheLine();
};

void TestCmdTables::tableMatchesVocabulary()
{
    QFile file(QStringLiteral(VK_BATCH_TEST_DATA "/vocabulary.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QList<CmdTableEntry> expected;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Each kept line is an id, a blank, then the word, split at the first blank only, so a
        // word may hold blanks itself, as "not ex cmd" does.
        const qsizetype blank = line.indexOf(u' ');
        expected.append({line.left(blank).toInt(), line.mid(blank + 1)});
    }
    const QList<CmdTableEntry> &table = exCmdTable();
    QCOMPARE(table.size(), expected.size());
    // The fixed count fails the test if the list and the table lose a row together.
    QCOMPARE(table.size(), 170);
    for (qsizetype i = 0; i < table.size(); ++i) {
        QCOMPARE(table[i].id, expected[i].id);
        QCOMPARE(table[i].name, expected[i].name);
    }
}

void TestCmdTables::everyWordRoundTrips()
{
    QSet<QString> upper;
    QSet<int> ids;
    for (const CmdTableEntry &row : exCmdTable()) {
        if (row.id == NOT_EX_CMD)
            continue;
        // A colon would make an ex word look like a control word, and the two lookups would
        // overlap.
        QVERIFY2(!row.name.startsWith(u':'), qPrintable(row.name));
        upper.insert(row.name.toUpper());
        ids.insert(row.id);
        for (const QString &spelling : {row.name, row.name.toUpper(), row.name.toLower()}) {
            QCOMPARE(int(exCmdId(CmdLine(spelling))), row.id);
            QVERIFY(isExCmd(CmdLine(spelling)));
            QCOMPARE(int(batchCmdId(CmdLine(spelling))), int(NOT_BATCH_CMD));
        }
        QCOMPARE(::exCmdName(row.id), row.name);
    }
    // 170 rows with the one NOT_EX_CMD row skipped leave 169, and 169 distinct capital names and
    // ids mean that no two words differ only by case and that no id is given twice.
    QCOMPARE(upper.size(), 169);
    QCOMPARE(ids.size(), 169);
    // Id 58 is the one left without a word, and exCmdName gives it the unknown text.
    QVERIFY(!ids.contains(58));
}

void TestCmdTables::controlWords()
{
    const QList<CmdTableEntry> &table = batchCmdTable();
    QStringList words;
    QList<int> ids;
    for (const CmdTableEntry &row : table) {
        words << row.name;
        ids << row.id;
        QCOMPARE(int(batchCmdId(CmdLine(row.name.toUpper()))), row.id);
        QCOMPARE(int(exCmdId(CmdLine(row.name))), int(NOT_EX_CMD));
    }
    QCOMPARE(words, QStringList({":for", ":next", ":let", ":echo", ":rem_start", ":rem_end", ":end"}));
    // Ids do not follow the table's order: ":let" comes third but carries 6.
    QCOMPARE(ids, QList<int>({0, 1, 6, 2, 3, 4, 5}));
}

void TestCmdTables::lookup_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("exId");
    QTest::addColumn<int>("batchId");

    QTest::newRow("capitals") << "LOAD_I1_FILES NEW a.tif" << 4 << 7;
    QTest::newRow("small letters") << "load_i1_files" << 4 << 7;
    QTest::newRow("mixed") << "lOaD_i1_FiLeS" << 4 << 7;
    // A control word is not found among ex words, so its ex id is 170 while its control id is 5.
    QTest::newRow(":end in capitals") << ":END" << 170 << 5;
    QTest::newRow("empty word") << "" << 170 << 7;
    // Lookup takes the table's spelling exactly, leaving case aside, so the misspelt word is found
    // and the usual spelling is not.
    QTest::newRow("odd spelling is the word") << "analzyer_dEdge_comp_w_file 1" << 107 << 7;
    QTest::newRow("usual spelling is not") << "analyzer_dEdge_comp_w_file 1" << 170 << 7;
    QTest::newRow("enerugy 79") << "spektrane_enerugy_correction" << 79 << 7;
    QTest::newRow("enerugy 92") << "analyzer_view_enerugy_correction" << 92 << 7;
    QTest::newRow("energy is not") << "analyzer_view_energy_correction" << 170 << 7;
    QTest::newRow("quit is no control word") << "quit" << 169 << 7;
    QTest::newRow("word without colon") << "for i" << 170 << 7;
    QTest::newRow("sentinel quoted") << "\"not ex cmd\"" << 170 << 7;
    // Only the first word decides, so ":end" and "quit" among the arguments are never looked up.
    QTest::newRow("arguments play no part") << "Use_I0 :end quit" << 8 << 7;
}

void TestCmdTables::lookup()
{
    QFETCH(QString, line);
    QFETCH(int, exId);
    QFETCH(int, batchId);
    const CmdLine cmd(line);
    QCOMPARE(int(exCmdId(cmd)), exId);
    QCOMPARE(isExCmd(cmd), exId != NOT_EX_CMD);
    QCOMPARE(int(batchCmdId(cmd)), batchId);
}

void TestCmdTables::exCmdName_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("4") << 4 << "load_I1_files";
    QTest::newRow("170") << 170 << "not ex cmd";
    QTest::newRow("58 has no word") << 58 << "UnKnow ExCMD id";
    QTest::newRow("-1") << -1 << "UnKnow ExCMD id";
    QTest::newRow("171") << 171 << "UnKnow ExCMD id";
}

void TestCmdTables::exCmdName()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(::exCmdName(id), name);
}

void TestCmdTables::isBatchCmdWritesTheLine()
{
    // isBatchCmd writes the word and its arguments as a debug message, with the quoted "x y" kept
    // as one argument; ignoreMessage hides it and fails the test if it never comes.
    QTest::ignoreMessage(QtDebugMsg, R"("quit" QList("now", "x y"))");
    QVERIFY(!isBatchCmd(CmdLine(R"(quit now "x y")")));
    QTest::ignoreMessage(QtDebugMsg, R"(":Next" QList("i"))");
    // ":Next" is taken as a control word in mixed case, and the message shows it as written.
    QVERIFY(isBatchCmd(CmdLine(":Next i")));
}

QTEST_GUILESS_MAIN(TestCmdTables)
#include "tst_cmdtables.moc"
