#pragma once

#include <QString>
#include <QStringList>

// Line-level text helpers shared by every text format the program reads
// (configuration files, bad-pixel lists, text images, batch lines, network lines).

// Cuts the first item off `line` into `item` and returns the rest of the line.
// An item is a double-quoted text (quotes removed) or a run of non-blanks.
// The rest is a view into `line`, so cutting a line item by item copies each
// item once and never the rest: the work is linear in the line's length.
QStringView nextItem(QStringView line, QString &item);

// Every item of `text`, cut one after the other until nothing is left;
// trailing blanks give a last, empty item. A line full of stray quotes gives
// one debug line of each kind, not one per item.
QStringList splitItems(QStringView text);

// The head of a line for a message: at most `length` characters, then "…"
// when the line goes on. Lines come from files and peers and may be as long
// as the readers take; a message about one never needs more than its start.
inline constexpr qsizetype lineHeadLength = 200;
QString lineHead(QStringView line, qsizetype length = lineHeadLength);
// The same for a list of items: at most `count` items, each cut to its head,
// and "…" in place of the rest. Debug loops over what a file holds show as
// many entries, then how many more there are.
inline constexpr qsizetype itemsHeadCount = 16;
QStringList itemsHead(const QStringList &items, qsizetype count = itemsHeadCount);
// The lines of such a loop: take() says whether the next may be written (the
// first itemsHeadCount), and tellRest() writes one line with how many were
// not, if any.
class DebugLineBudget
{
public:
    bool take() { return ++m_seen <= itemsHeadCount; }
    void tellRest(const char *what) const;

private:
    qsizetype m_seen = 0;
};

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
