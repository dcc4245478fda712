#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// One line of the batch language taken apart into its command word and
// arguments, kept with the line itself and a cleaned form of it. A plain value:
// it crosses from the interpreter's thread to the GUI thread by copy.
//
// Items are cut by the shared splitter nextItem: blanks separate them, and an
// item that starts with a double quote runs to the next double quote (quotes
// removed), so it may hold blanks and '#'. A '#' outside such a quoted item
// starts a comment that runs to the end of the line.
class CmdLine
{
public:
    CmdLine() = default;
    explicit CmdLine(const QString &line);

    void setLine(const QString &line);
    void parse(QString line);
    // Empties the parsed fields; valid, line and token stay.
    void clear();

    QString firstArg() const { return arg(0); }
    QString arg(qsizetype i) const;
    // The arguments joined with one blank; quotes are not restored.
    QString joinedArgs() const { return args.join(u' '); }
    void dump(const QString &label) const;

    // Set by a parse that found a command word; a later parse never clears it.
    bool valid = false;
    // The line exactly as given (continuation lines already joined).
    QString line;
    // The line simplified and cut before its comment; a blank in front of the
    // '#' stays. Empty for a blank line and for a comment line.
    QString cleanedLine;
    // The command word begins with ':' (a control word of the language).
    bool isControl = false;
    QString command;
    // The items after the command word; an empty quoted item ("") is kept in
    // its place, so that the arguments after it keep theirs.
    QStringList args;
    // The request token the interpreter gave this command when it sent it; the
    // command's completion brings it back. 0 for a line nobody waits on.
    quint64 token = 0;
};

Q_DECLARE_METATYPE(CmdLine)

// Index of the '#' that starts the line's comment, or -1 when it has none. A
// '#' inside a quoted item (one that starts with '"') is text.
qsizetype commentStart(const QString &line);

// Removes the empty last item that blanks at the end of `text` give when it
// is cut by splitItems.
void dropBlankTail(QStringView text, QStringList &items);
