/*
 * Holds the checks the harnesses share: require aborts the run on a false condition, DebugCount
 * installs a message handler that counts messages and their longest length through a file-level
 * pointer and restores the earlier handler when it goes, checkItems compares a nextItem walk with
 * splitItems, and checkCommandLine compares a CmdLine reading with the items before the comment.
 */
#include "itemchecks.h"

#include "batch/cmdline.h"

#include <algorithm>
#include <cstdlib>

namespace {
// The live DebugCount the static handler reports to; while it is null, messages are dropped
// uncounted.
DebugCount *counting = nullptr;
}

void require(bool holds)
{
    if (!holds)
        std::abort();
}

DebugCount::DebugCount()
{
    counting = this;
    m_previous = qInstallMessageHandler(&DebugCount::handler);
}

DebugCount::~DebugCount()
{
    qInstallMessageHandler(m_previous);
    counting = nullptr;
}

void DebugCount::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (DebugCount *c = counting) {
        ++c->messages;
        c->longest = std::max(c->longest, message.size());
    }
}

void checkItems(const QString &text)
{
    QStringList walked;
    QStringView rest = text;
    while (!rest.isEmpty()) {
        QString item;
        const QStringView next = nextItem(rest, item);
        // Each step must consume at least one character, or the walk would never end.
        require(next.size() < rest.size());
        require(next.isEmpty() || next.data() + next.size() == text.constData() + text.size());
        walked << item;
        rest = next;
    }
    require(walked == splitItems(text));
}

void checkCommandLine(const QString &text)
{
    CmdLine cmd;
    {
        const DebugCount debug;
        cmd.setLine(text);
        // The block closes here so the earlier handler is back before the checks below.
        require(debug.messages <= messagesPerLine && debug.longest <= longestMessage);
    }
    const qsizetype cut = commentStart(text);
    const QString kept = cut < 0 ? text : text.left(cut);
    QStringList items = splitItems(kept);
    if (!cmd.valid) {
        require(cmd.command.isEmpty() && cmd.args.isEmpty());
        return;
    }
    require(!items.isEmpty() && items.first() == cmd.command);
    items.removeFirst();
    dropBlankTail(kept, items);
    require(items == cmd.args);
}
