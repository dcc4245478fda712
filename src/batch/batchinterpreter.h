#pragma once

#include "batch/cmdline.h"
#include "batch/excmdid.h"
#include "batch/forloop.h"
#include "core/paramstore.h"

#include <QList>
#include <QStringList>

// What one step of a script asks of whoever runs it.
struct BatchStep {
    enum Kind {
        Next,    // take the next step
        Command, // send `cmd` (with `inRem`) and wait for its completion
        End,     // the script has ended (":end" or past its last line)
    };
    Kind kind = Next;
    CmdLine cmd;
    bool inRem = false;
    QStringList log; // texts for the progress log, in order, each as it stands
};

// The batch language itself, without threads or signals: loops, variables,
// comment blocks, echo, end, continuation lines and the substitution of
// arguments. It runs one script at a time, one line per step; the caller
// sends the ex commands and decides when the next step is taken.
class BatchInterpreter
{
public:
    // Variables live as long as the interpreter; "$DataRoot$" comes first.
    explicit BatchInterpreter(const QString &dataRootValue);

    // A fresh script: line 0, no loops, outside any comment block.
    void start(const QStringList &lines);
    // Forgets the script's lines (the variables and the loops stay).
    void clear();
    BatchStep step();

    bool inRem() const { return m_inRem; }
    const ParamStore &variables() const { return m_variables; }
    const QList<ForLoop> &loops() const { return m_loops; }

    // An argument after substitution may not grow beyond this many characters;
    // a variable whose value names later variables could otherwise double a
    // text with every key.
    static constexpr qsizetype maxArgLength = 1 << 20;

private:
    // The line at the index and the lines a trailing "\" joins to it, the
    // index left on the last of them. Empty, with `tooLong` set, when
    // together they pass maxTextLineBytes: such a line is skipped, as every
    // text reader skips one.
    QString joinContinuedLines(bool &tooLong);
    // A word outside a comment block: control words act, ex commands are
    // substituted and sent, other words are reported.
    void actOn(CmdLine &cmd, BATCH_CMD_ID control, BatchStep &result);
    void doFor(const CmdLine &cmd);
    // Leaves the index on the ":next" of the loop `name` that follows, or on
    // the last line when none does.
    void skipLoop(const QString &name);
    QString doNext(const CmdLine &cmd);
    void doLet(const CmdLine &cmd);
    bool substitute(QStringList &args) const;

    QStringList m_lines;
    int m_lineIndex = 0;
    bool m_inRem = false;
    ParamStore m_variables;
    QList<ForLoop> m_loops;
};
