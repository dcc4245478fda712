#pragma once

#include "batch/cmdline.h"
#include "batch/excmdid.h"

#include <QList>
#include <QString>

// One row of a name table: a command's number and its word as written in
// batch files.
struct CmdTableEntry {
    int id = 0;
    QString name;
};

// The seven control words, in the order ":for", ":next", ":let", ":echo",
// ":rem_start", ":rem_end", ":end".
const QList<CmdTableEntry> &batchCmdTable();
// The 169 executable commands by id (58 has no row), then 170 "not ex cmd".
const QList<CmdTableEntry> &exCmdTable();

// Builds both tables. Start-up calls it once before any thread exists; the
// tables are only read afterwards, from the GUI and the interpreter's thread.
void initCmdTables();

// Lookups by the command word alone, ignoring case (full Unicode upper-casing).
BATCH_CMD_ID batchCmdId(const CmdLine &cmd);
// Also writes the command word and the arguments to the debug stream.
bool isBatchCmd(const CmdLine &cmd);
EX_CMD_ID exCmdId(const CmdLine &cmd);
bool isExCmd(const CmdLine &cmd);
// The word of the row with that id; "UnKnow ExCMD id" when no row has it.
QString exCmdName(int id);
