#include "cmdline.h"

#include "core/textitems.h"

#include <QDebug>

CmdLine::CmdLine(const QString &line)
{
    setLine(line);
}

void CmdLine::setLine(const QString &text)
{
    line = text;
    parse(text);
}

qsizetype commentStart(const QString &line)
{
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && isItemBlank(line[i]))
            ++i;
        if (i >= n)
            break;
        if (line[i] == u'"') {
            // As nextItem takes it: to the closing quote, or to the end.
            const qsizetype close = line.indexOf(u'"', i + 1);
            if (close < 0)
                return -1;
            i = close + 1;
            continue;
        }
        while (i < n && !isItemBlank(line[i])) {
            if (line[i] == u'#')
                return i;
            ++i;
        }
    }
    return -1;
}

void dropBlankTail(QStringView text, QStringList &items)
{
    // Blanks at the end of a line give an empty last item that no one wrote;
    // an empty quoted item ("") is an argument and keeps its place.
    if (!items.isEmpty() && items.last().isEmpty() && !text.isEmpty() && isItemBlank(text.last()))
        items.removeLast();
}

void CmdLine::parse(QString text)
{
    clear();

    cleanedLine = text.simplified();
    const qsizetype cleanedCut = commentStart(cleanedLine);
    if (cleanedCut >= 0)
        cleanedLine.truncate(cleanedCut);
    if (cleanedLine.isEmpty())
        return;

    // The items come from the line itself, so a quoted item keeps its inner
    // blanks as written.
    const qsizetype cut = commentStart(text);
    if (cut >= 0)
        text.truncate(cut);
    QStringList items = splitItems(text);
    command = items.value(0);
    if (command.isEmpty())
        return;
    items.removeFirst();
    dropBlankTail(text, items);
    args = std::move(items);
    isControl = command.startsWith(u':');
    valid = true;
}

void CmdLine::clear()
{
    cleanedLine.clear();
    command.clear();
    args.clear();
    isControl = false;
}

QString CmdLine::arg(qsizetype i) const
{
    return i >= 0 && i < args.size() ? args[i] : QString();
}

void CmdLine::dump(const QString &label) const
{
    // A line from a peer may be as long as the link takes it.
    qDebug() << label << "CMD LINE:" << lineHead(command) << itemsHead(args);
}
