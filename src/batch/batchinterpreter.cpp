/*
 * Runs the batch language one line per step over the script held in m_lines. step joins
 * continuation lines and tracks the comment-block markers. Other lines go to actOn: it runs loops,
 * echo, let and :end itself, and substitutes ex commands and returns them for the caller to send.
 * Loop tokens are replaced before variables, and every replacement is bounded by maxArgLength.
 * step advances the index after each line, so when doNext or skipLoop set the index, the following
 * step runs the line after the one they chose.
 */
#include "batchinterpreter.h"

#include "batch/cmdtables.h"
#include "core/textfile.h"
#include "core/textitems.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

QString errLine(const QString &text)
{
    return QStringLiteral("Err: %1\n").arg(text);
}

// The length of the text in UTF-8, as a file holds it.
qint64 utf8Bytes(QStringView text)
{
    qint64 n = 0;
    for (const QChar c : text)
        n += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 || c.isSurrogate() ? 2 : 3;
    return n;
}

QString tooLongLine(const QString &cleanedLine)
{
    return errLine(QCoreApplication::translate("BatchInterpreter", "arguments too long after substitution: %1")
                       .arg(cleanedLine));
}

// Replaces every occurrence of `key` left to right without searching the
// inserted text again. False, with `text` unchanged, when the result would be
// longer than `limit`.
bool replaceBounded(QString &text, const QString &key, const QString &value, qsizetype limit)
{
    // An empty key would match between every pair of characters, so it is taken as nothing to
    // replace.
    if (key.isEmpty())
        return true;
    const qsizetype hits = text.count(key);
    if (hits == 0)
        return true;
    // Divides rather than multiplies, so the check cannot overflow. Example: limit 10, text 4, key
    // 1, value 3 allows (10-4)/2 = 3 hits, and a fourth hit is refused. A value no longer than its
    // key is never refused.
    if (value.size() > key.size() && (limit - text.size()) / (value.size() - key.size()) < hits)
        return false;
    text.replace(key, value);
    return true;
}

} // namespace

BatchInterpreter::BatchInterpreter(const QString &dataRootValue)
{
    // "$DataRoot$" is the first variable, and it survives every start and clear because neither
    // touches m_variables.
    m_variables.addParam(QStringLiteral("$DataRoot$"), dataRootValue, dataRootValue, QString());
}

void BatchInterpreter::start(const QStringList &lines)
{
    m_lines = lines;
    m_lineIndex = 0;
    m_inRem = false;
    // Loops are dropped here but not in clear, so a stopped script's loops stay until the next
    // start.
    m_loops.clear();
}

void BatchInterpreter::clear()
{
    m_lines.clear();
    m_lineIndex = 0;
    m_inRem = false;
}

QString BatchInterpreter::joinContinuedLines(bool &tooLong)
{
    const int first = m_lineIndex;
    QString text = m_lines[m_lineIndex];
    bool goesOn = cutContinuation(text);
    qint64 bytes = utf8Bytes(text);
    // Joining stops at the last line of the script, even when that line still ends in a
    // continuation.
    while (goesOn && m_lineIndex + 1 < m_lines.size()) {
        QString next = m_lines[++m_lineIndex];
        goesOn = cutContinuation(next);
        bytes += utf8Bytes(next);
        // The lines past the bound are passed over, not kept.
        if (bytes <= maxTextLineBytes)
            text += next;
    }
    // Counting goes on through every continued line, so when a line is too long the index still
    // lands on its last piece and the next step does not resume mid-way.
    tooLong = bytes > maxTextLineBytes;
    if (tooLong) {
        qDebug().noquote() << QStringLiteral("batch: line %1, longer than %2 bytes, skipped:")
                                  .arg(first + 1)
                                  .arg(maxTextLineBytes)
                           << lineHead(text);
        return QString();
    }
    return text;
}

BatchStep BatchInterpreter::step()
{
    BatchStep result;
    // Both bounds are checked: an index outside the lines, in either direction, ends the script
    // without any log.
    if (m_lineIndex < 0 || m_lineIndex >= m_lines.size()) {
        result.kind = BatchStep::End;
        return result;
    }

    const int first = m_lineIndex;
    bool tooLong = false;
    CmdLine cmd(joinContinuedLines(tooLong));
    if (tooLong)
        result.log << errLine(QCoreApplication::translate("BatchInterpreter", "line %1 longer than %2 bytes skipped")
                                  .arg(first + 1)
                                  .arg(maxTextLineBytes));
    if (!cmd.command.isEmpty()) {
        const BATCH_CMD_ID control = batchCmdId(cmd);
        // :rem_end clears the flag before the other checks, so the :rem_end line itself counts as
        // outside the block and reaches actOn, which ignores it.
        if (control == BCMD_REM_END)
            m_inRem = false;
        // :rem_start sets the flag even inside a block. Blocks are not counted, so the first
        // :rem_end closes any nesting.
        if (control == BCMD_REM_START) {
            m_inRem = true;
        } else if (!m_inRem) {
            actOn(cmd, control, result);
        } else if (isExCmd(cmd)) {
            // Inside a comment block the command still goes out, untouched,
            // so that whoever counts completions sees it answered.
            result.kind = BatchStep::Command;
        }
    }
    // On :end the index is not advanced, so one more step would meet :end again.
    if (result.kind == BatchStep::End)
        return result;

    ++m_lineIndex;
    if (result.kind == BatchStep::Command) {
        result.cmd = cmd;
        // inRem is read after the line's own comment handling, so a command inside a block goes
        // out flagged and unsubstituted.
        result.inRem = m_inRem;
    }
    return result;
}

void BatchInterpreter::actOn(CmdLine &cmd, BATCH_CMD_ID control, BatchStep &result)
{
    switch (control) {
    case BCMD_FOR:
        // A refused loop logs why and jumps to its matching :next. The advance in step then moves
        // past that :next, so the body never runs.
        if (const QString why = ForLoop::refusal(cmd.args); !why.isEmpty()) {
            result.log << errLine(QCoreApplication::translate("BatchInterpreter", "%1 not run: %2")
                                      .arg(lineHead(cmd.cleanedLine), why));
            skipLoop(cmd.firstArg());
            break;
        }
        doFor(cmd);
        result.log << QStringLiteral("for %1 : %2 = %3\n")
                          .arg(m_loops.last().name, m_loops.last().token, m_loops.last().current);
        break;
    case BCMD_NEXT:
        result.log << doNext(cmd);
        break;
    case BCMD_ECHO:
        if (substitute(cmd.args))
            result.log << QStringLiteral("echo %1").arg(cmd.firstArg());
        else
            result.log << tooLongLine(cmd.cleanedLine);
        break;
    case BCMD_LET:
        doLet(cmd);
        break;
    case BCMD_END:
        result.kind = BatchStep::End;
        break;
    case BCMD_REM_START:
    case BCMD_REM_END:
        break;
    case NOT_BATCH_CMD:
        // A word that is neither a control word nor an ex command is logged as an error line, and
        // the script goes on.
        if (!isExCmd(cmd)) {
            result.log << errLine(cmd.cleanedLine);
        } else if (!substitute(cmd.args)) {
            result.log << tooLongLine(cmd.cleanedLine);
        } else {
            result.log << QStringLiteral("%1 : %2\n").arg(cmd.command, cmd.joinedArgs());
            result.kind = BatchStep::Command;
        }
        break;
    }
}

void BatchInterpreter::skipLoop(const QString &name)
{
    // The body of a loop that is not run runs not even once; without its
    // ":next" the body is the rest of the script.
    int i = m_lineIndex + 1;
    for (; i < m_lines.size(); ++i) {
        const CmdLine line(m_lines[i]);
        if (batchCmdId(line) == BCMD_NEXT && line.firstArg() == name)
            break;
    }
    // When no matching :next exists, i reaches the end and the index is clamped to the last line;
    // the advance in step then ends the script.
    m_lineIndex = std::min(i, int(m_lines.size()) - 1);
}

void BatchInterpreter::doFor(const CmdLine &cmd)
{
    ForLoop loop = ForLoop::fromArgs(m_lineIndex, cmd.args);
    for (qsizetype i = 0; i < m_loops.size(); ++i) {
        // A loop that reuses a name replaces the earlier one and is appended last, so
        // m_loops.last() in actOn refers to it.
        if (m_loops[i].name == loop.name) {
            m_loops.removeAt(i);
            break;
        }
    }
    m_loops.append(loop);
}

QString BatchInterpreter::doNext(const CmdLine &cmd)
{
    const QString name = cmd.firstArg();
    for (ForLoop &loop : m_loops) {
        if (loop.name == name) {
            m_lineIndex = loop.next(m_lineIndex);
            return QStringLiteral("next %1 : %2 = %3\n").arg(loop.name, loop.token, loop.current);
        }
    }
    // A :next that names no known loop leaves the index alone and logs a line with empty fields;
    // the script simply falls through.
    return QStringLiteral("next %1 : %2 = %3\n").arg(QString(), QString(), QString());
}

void BatchInterpreter::doLet(const CmdLine &cmd)
{
    // The value is stored under the key "$name$". For example, let with arguments x and 5 makes
    // every later "$x$" in an argument become "5".
    const QString key = QStringLiteral("$%1$").arg(cmd.firstArg());
    const QString value = cmd.arg(1);
    m_variables.addParam(key, value, value, QString());
}

bool BatchInterpreter::substitute(QStringList &args) const
{
    // Works on a copy of each argument and writes it back only after all its replacements fit
    // within maxArgLength.
    for (QString &arg : args) {
        QString text = arg;
        // Loop tokens go first, then variables in the store's key order. So a loop's current value
        // that holds "$key$" is itself substituted, but a loop token inside a variable's value is
        // not.
        for (const ForLoop &loop : m_loops) {
            if (!replaceBounded(text, loop.token, loop.current, maxArgLength))
                return false;
        }
        for (const QString &key : m_variables.keys()) {
            if (!replaceBounded(text, key, m_variables.valueExact(key, QString()), maxArgLength))
                return false;
        }
        arg = text;
    }
    return true;
}
