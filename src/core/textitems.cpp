/*
 * Splits text lines into items separated by blanks, where a double-quoted stretch makes one item,
 * and reports quotes that do not pair up; it also cuts lines and item lists to short heads for
 * messages, separates "#" comments, finds backslash continuations and matches keyed lines. cutItem
 * does the cutting for both nextItem and splitItems, collecting the kinds of stray quote as bits
 * that reportStrayQuotes turns into at most one debug line per kind and call. parseKeyLine chains
 * startsWithKey, itemsAfterKey and splitItems.
 */
#include "textitems.h"

#include <QDebug>

#include <algorithm>

namespace {

// Quotes that do not pair up: an item opened by a quote and never closed, or
// an unquoted item that ends with one.
enum StrayQuote : unsigned { NoStray = 0, UnclosedQuote = 1, TrailingQuote = 2 };

QStringView cutItem(QStringView line, QString &item, unsigned &stray)
{
    item.clear();
    const qsizetype n = line.size();
    qsizetype start = 0;
    while (start < n && isItemBlank(line[start]))
        ++start;
    // Only blanks left: the item is empty and so is the rest.
    if (start >= n)
        return {};

    if (line[start] == u'"') {
        const qsizetype close = line.indexOf(u'"', start + 1);
        // With no closing quote the item runs to the end of the line and nothing is left to cut.
        if (close < 0) {
            stray |= UnclosedQuote;
            item = line.sliced(start + 1).toString();
            return {};
        }
        item = line.sliced(start + 1, close - start - 1).toString();
        // The rest starts right after the closing quote, so `"a"b` gives "a" and then "b".
        return line.sliced(close + 1);
    }

    qsizetype end = start;
    while (end < n && !isItemBlank(line[end]))
        ++end;
    item = line.sliced(start, end - start).toString();
    // A quote inside an unquoted item, as in a"b, is not flagged; only one at its end is.
    if (item.endsWith(u'"'))
        stray |= TrailingQuote;
    return line.sliced(end);
}

// The debug lines name the text an item was cut from, as far as its head.
void reportStrayQuotes(QStringView unclosedIn, QStringView trailingIn, unsigned stray)
{
    if (stray & UnclosedQuote)
        qDebug().noquote() << QStringLiteral("In a line [%1] item is started from quote but not ended by quote")
                                  .arg(lineHead(unclosedIn));
    if (stray & TrailingQuote)
        qDebug().noquote() << QStringLiteral("In a line [%1] item is started from not quote but ended by quote")
                                  .arg(lineHead(trailingIn));
}

} // namespace

QStringView nextItem(QStringView line, QString &item)
{
    unsigned stray = NoStray;
    const QStringView rest = cutItem(line, item, stray);
    reportStrayQuotes(line, line, stray);
    return rest;
}

QStringList splitItems(QStringView text)
{
    QStringList items;
    unsigned stray = NoStray;
    // Each kind is told once, for the first item of its kind.
    QStringView unclosedIn, trailingIn;
    QStringView rest = text;
    // Trailing blanks leave a rest of blanks only, which cutItem turns into one empty item: "a b "
    // gives "a", "b", "".
    while (!rest.isEmpty()) {
        QString item;
        const unsigned before = stray;
        const QStringView next = cutItem(rest, item, stray);
        // Only the bits this item newly set count, so each kind keeps the text where it first
        // occurred.
        if ((stray & ~before) & UnclosedQuote)
            unclosedIn = rest;
        if ((stray & ~before) & TrailingQuote)
            trailingIn = rest;
        items << item;
        rest = next;
    }
    reportStrayQuotes(unclosedIn, trailingIn, stray);
    return items;
}

QString lineHead(QStringView line, qsizetype length)
{
    if (line.size() <= length)
        return line.toString();
    qsizetype cut = std::max<qsizetype>(length, 0);
    // Never half a character.
    if (cut > 0 && line[cut - 1].isHighSurrogate())
        --cut;
    return line.first(cut).toString() + u'\u2026';
}

QStringList itemsHead(const QStringList &items, qsizetype count)
{
    QStringList head;
    for (qsizetype i = 0; i < items.size() && i < count; ++i)
        head << lineHead(items[i]);
    // 20 items with count 16 give 17 entries, the last "…".
    if (items.size() > count)
        head << QStringLiteral("\u2026");
    return head;
}

QString splitComment(const QString &line, QString &comment)
{
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == u'\'' || c == u'"') {
            // One flag serves both kinds of quote, so an apostrophe can close a stretch a double
            // quote opened.
            quoted = !quoted;
        } else if (c == u'#' && !quoted) {
            // The "#" itself belongs to neither part, and the part before it keeps its blanks.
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
    // A case-sensitive compare of the line's start with the key.
    return line.size() >= key.size() && QStringView(line).left(key.size()) == key;
}

QStringList itemsAfterKey(const QString &line, const QString &key)
{
    return splitItems(QStringView(line).mid(key.size()));
}

bool parseKeyLine(const QString &line, int minCount, const QString &key, QStringList &items)
{
    if (!startsWithKey(line, key))
        return false;
    items = itemsAfterKey(line, key);
    // `items` is set even when too few were found; trailing blanks add an empty item that counts
    // too.
    return items.size() >= minCount;
}

void DebugLineBudget::tellRest(const char *what) const
{
    // m_seen counts every take(), so 20 takes write "and 4 more".
    if (m_seen > itemsHeadCount)
        qDebug().noquote() << QStringLiteral("and %1 more %2").arg(m_seen - itemsHeadCount).arg(QLatin1String(what));
}
