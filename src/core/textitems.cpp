#include "textitems.h"

#include <QDebug>

QString nextItem(const QString &line, QString &item)
{
    item.clear();
    const qsizetype n = line.size();
    qsizetype start = 0;
    while (start < n && isItemBlank(line[start]))
        ++start;
    if (start >= n)
        return QString();

    if (line[start] == u'"') {
        const qsizetype close = line.indexOf(u'"', start + 1);
        if (close < 0) {
            qDebug().noquote() << QStringLiteral("In a line [%1] item is started from quote but not ended by quote").arg(line);
            item = line.mid(start + 1);
            return QString();
        }
        item = line.mid(start + 1, close - start - 1);
        return line.mid(close + 1);
    }

    qsizetype end = start;
    while (end < n && !isItemBlank(line[end]))
        ++end;
    item = line.mid(start, end - start);
    if (item.endsWith(u'"'))
        qDebug().noquote() << QStringLiteral("In a line [%1] item is started from not quote but ended by quote").arg(line);
    return end < n ? line.mid(end) : QString();
}

QString splitComment(const QString &line, QString &comment)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\'' || c == u'"') {
            quoted = !quoted;
        } else if (c == u'#' && !quoted) {
            comment = line.mid(i + 1);
            return line.left(i);
        }
    }
    return line;
}

QString stripComment(const QString &line)
{
    QString comment;
    return splitComment(line, comment);
}

bool isBlankLine(const QString &line)
{
    return stripComment(line).simplified().isEmpty();
}

bool cutContinuation(QString &line)
{
    qsizetype i = line.size() - 1;
    while (i >= 0 && isItemBlank(line[i]))
        --i;
    if (i < 0 || line[i] != u'\\')
        return false;
    line.truncate(i);
    return true;
}

bool startsWithKey(const QString &line, const QString &key)
{
    return line.size() >= key.size() && QStringView(line).left(key.size()) == key;
}

QStringList itemsAfterKey(const QString &line, const QString &key)
{
    QStringList items;
    QString rest = line.mid(key.size());
    while (!rest.isEmpty()) {
        QString item;
        rest = nextItem(rest, item);
        items << item;
    }
    return items;
}

bool parseKeyLine(const QString &line, int minCount, const QString &key, QStringList &items)
{
    if (!startsWithKey(line, key))
        return false;
    items = itemsAfterKey(line, key);
    return items.size() >= minCount;
}
