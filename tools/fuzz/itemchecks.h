#pragma once

#include "core/textitems.h"

#include <QString>
#include <QtMessageHandler>

// Checks the fuzz harnesses share on text read item by item.

// Ends the run (a finding) when `holds` is false.
void require(bool holds);

// Counts what goes to the debug stream while it lives, and the length of the
// longest message; the messages themselves are dropped. One at a time.
class DebugCount
{
public:
    DebugCount();
    ~DebugCount();
    DebugCount(const DebugCount &) = delete;
    DebugCount &operator=(const DebugCount &) = delete;

    qsizetype messages = 0;
    qsizetype longest = 0;

private:
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message);
    QtMessageHandler m_previous;
};

// What reading one line may write to the debug stream: a few messages, each
// quoting at most the head of the line, however long the line is.
inline constexpr qsizetype messagesPerLine = 8;
inline constexpr qsizetype longestMessage = lineHeadLength + 200;
// The same where the debug stream quotes the heads of a list of items: it
// writes a character that cannot be printed as an escape of up to six.
inline constexpr qsizetype longestQuotedMessage = (itemsHeadCount + 1) * (6 * lineHeadLength + 4) + 200;

// The items nextItem cuts one after the other are those splitItems gives, and
// each rest it hands back is a view of the text, from where the item ended.
void checkItems(const QString &text);

// The text read as a batch command line: the command and arguments are the
// non-empty items before its comment, and the reading writes no more to the
// debug stream than one line may.
void checkCommandLine(const QString &text);
