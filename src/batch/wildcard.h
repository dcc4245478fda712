#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <span>
#include <utility>
#include <vector>

// A file-name filter of a "_of_pattern" load: '*' stands for any run of
// characters, '?' for any one, "[...]" for one of a set ("[!...]" or "[^...]"
// for one outside it, with ranges such as "a-z" and classes such as
// "[:digit:]"), every other character for itself; case is ignored. A filter
// matches a whole name. Filters mean what QRegularExpression::fromWildcard
// (ignoring case) makes of them, and those it finds invalid are invalid here.
//
// A name is matched in one pass over its characters, each taken once with
// every place in the filter that could be reached by then (no backtracking):
// the time grows with the name's length times words(), never with the number
// of ways a filter of many stars could fit a name. The places that take a
// character are found once per character: for ASCII and Latin-1 when the
// filter is made, for other characters when a name first holds them, kept for
// the names that follow (so a filter is matched from one thread at a time).
class WildcardFilter
{
public:
    explicit WildcardFilter(const QString &filter);

    bool isValid() const { return valid_; }
    // False for an invalid filter. Adds to `work` what the match cost, in
    // words of 64 bits passed: words() for each character taken (a name is
    // given up at the first character no place takes) and for each round of
    // the places reached past a star, and for a character whose places are
    // not known yet what finding them cost (maskWork).
    bool matches(QStringView name, qint64 *work = nullptr);
    // Words of 64 bits that a pass updates for each character of a name.
    qsizetype words() const { return words_; }
    // Why the filter is invalid; empty when it is not.
    const QString &error() const { return error_; }

private:
    // The characters one place of the filter takes.
    struct CharSet {
        bool negated = false;
        // Compared ignoring case; both sorted, the ranges joined where they
        // meet, so that a character is looked up, not searched for.
        QList<char32_t> chars;
        QList<std::pair<char32_t, char32_t>> ranges;
        // Classes such as [:digit:], compared as they stand: the ASCII
        // characters they take, and whether they take those from 128 to 255
        // (any class negated) and beyond (the last class negated, as the
        // expression engine has it).
        bool hasClasses = false;
        quint64 classLow = 0, classHigh = 0;
        bool classesTakeLatin1 = false;
        bool classesTakeWide = false;

        bool plain() const { return !hasClasses && ranges.isEmpty(); }
        // `variants`: c with the characters that are c but for case.
        bool contains(char32_t c, std::span<const char32_t> variants) const;
        void sort();
    };
    struct Place {
        CharSet set;
        bool repeated = false; // taken any number of times, none included
    };
    // A character a plain set lists, and the place of that set.
    struct Listed {
        char32_t c;
        qsizetype place;
    };

    bool parse(QStringView expression);
    bool parseSet(QStringView expression, qsizetype &i, CharSet &set);
    bool fail(const QString &why);
    void build();
    // Bit j set where place j takes c; returns what finding them cost.
    qint64 maskOf(char32_t c, quint64 *mask) const;
    // The places that take c, for a character the table has not.
    const quint64 *cachedMaskOf(char32_t c, qint64 &work);
    // Those of the character at i, which is moved past it; `table`:
    // tableMasks_, if made.
    const quint64 *takes(QStringView name, qsizetype &i, const quint64 *table, qint64 &work);
    // The pass over a name at least needed_ long.
    bool passInOneWord(QStringView name, qint64 &work);
    bool pass(QStringView name, qint64 &work);

    std::vector<Place> places_;
    qsizetype words_ = 1;
    qsizetype needed_ = 0;  // characters a name has at least
    int closureRounds_ = 0; // places taken any number of times in a row, at most
    QList<quint64> repeated_;   // the places taken any number of times
    QList<Listed> listed_;      // by character: those of the plain sets
    QList<quint64> negatedPlain_; // the plain sets that are negated
    QList<qsizetype> unlisted_; // the places whose sets have ranges or classes
    QList<quint64> tableMasks_; // maskOf each character below 256; empty for filters no name is that long for
    // maskOf the characters met last, each in the slot its code gives.
    QList<char32_t> cachedChars_;
    QList<quint64> cachedMasks_;
    bool valid_ = false;
    QString error_;
};
