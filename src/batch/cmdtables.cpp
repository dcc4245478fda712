/*
 * Turns a command word into its number and back, using two name tables that function-local statics
 * build once each, on first use. idOf upper-cases the asked word once and scans the words that
 * were upper-cased when added, returning the first matching row's id or the caller's not-found
 * value. The ex table is expanded from VK_EX_CMD_LIST and ends with a NOT_EX_CMD row, while the
 * batch table lists the seven control words by hand.
 */
#include "cmdtables.h"

#include "core/textitems.h"

#include <QDebug>

namespace {

// A table with its words upper-cased once, so a lookup upper-cases only the word.
struct NameTable {
    QList<CmdTableEntry> rows;
    // Same index as rows; add appends to both, so the two lists stay in step.
    QStringList upperNames;

    void add(int id, const QString &name)
    {
        rows.append({id, name});
        upperNames.append(name.toUpper());
    }

    int idOf(const QString &word, int notFound) const
    {
        const QString upper = word.toUpper();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (upperNames[i] == upper)
                return rows[i].id;
        }
        return notFound;
    }
};

const NameTable &batchTable()
{
    // C++ runs this initializer once, on the first call, and any other thread that reaches it
    // meanwhile waits for it to finish.
    static const NameTable table = [] {
        NameTable t;
        t.add(BCMD_FOR, QStringLiteral(":for"));
        t.add(BCMD_NEXT, QStringLiteral(":next"));
        t.add(BCMD_LET, QStringLiteral(":let"));
        t.add(BCMD_ECHO, QStringLiteral(":echo"));
        t.add(BCMD_REM_START, QStringLiteral(":rem_start"));
        t.add(BCMD_REM_END, QStringLiteral(":rem_end"));
        t.add(BCMD_END, QStringLiteral(":end"));
        return t;
    }();
    return table;
}

const NameTable &exTable()
{
    static const NameTable table = [] {
        NameTable t;
#define VK_EX_CMD_ROW(symbol, id, word) t.add(symbol, QStringLiteral(word));
        VK_EX_CMD_LIST(VK_EX_CMD_ROW)
#undef VK_EX_CMD_ROW
        t.add(NOT_EX_CMD, QStringLiteral("not ex cmd"));
        return t;
    }();
    return table;
}

} // namespace

const QList<CmdTableEntry> &batchCmdTable()
{
    return batchTable().rows;
}

const QList<CmdTableEntry> &exCmdTable()
{
    return exTable().rows;
}

void initCmdTables()
{
    batchTable();
    exTable();
}

BATCH_CMD_ID batchCmdId(const CmdLine &cmd)
{
    return BATCH_CMD_ID(batchTable().idOf(cmd.command, NOT_BATCH_CMD));
}

bool isBatchCmd(const CmdLine &cmd)
{
    qDebug() << lineHead(cmd.command) << itemsHead(cmd.args);
    return batchCmdId(cmd) != NOT_BATCH_CMD;
}

EX_CMD_ID exCmdId(const CmdLine &cmd)
{
    return EX_CMD_ID(exTable().idOf(cmd.command, NOT_EX_CMD));
}

bool isExCmd(const CmdLine &cmd)
{
    return exCmdId(cmd) != NOT_EX_CMD;
}

QString exCmdName(int id)
{
    // Linear scan by id. The NOT_EX_CMD row is in the table, so exCmdName(170) gives "not ex cmd",
    // while 58, which has no row, gives the fallback.
    for (const CmdTableEntry &row : exCmdTable()) {
        if (row.id == id)
            return row.name;
    }
    return QStringLiteral("UnKnow ExCMD id");
}
