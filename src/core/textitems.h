#pragma once

#include <QString>
#include <QStringList>

// Line-level text helpers shared by every text format the program reads
// (configuration files, bad-pixel lists, text images, batch lines, network lines).

// Cuts the first item off `line` into `item` and returns the rest of the line.
// An item is a double-quoted text (quotes removed) or a run of non-blanks.
QString nextItem(const QString &line, QString &item);

// Returns the line before its "#" comment and puts the comment into `comment`
// (left unchanged when there is none). Apostrophes and double quotes both
// toggle a quoted stretch in which "#" does not start a comment.
QString splitComment(const QString &line, QString &comment);
QString stripComment(const QString &line);
bool isBlankLine(const QString &line);

// True when the line's last non-blank is a backslash, which is cut off together
// with anything after it.
bool cutContinuation(QString &line);

bool startsWithKey(const QString &line, const QString &key);
QStringList itemsAfterKey(const QString &line, const QString &key);
bool parseKeyLine(const QString &line, int minCount, const QString &key, QStringList &items);

// The blanks that separate items: space, tab, LF, VT, FF and CR.
inline bool isItemBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\v' || u == u'\f' || u == u'\r';
}
