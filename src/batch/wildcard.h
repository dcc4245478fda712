#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <utility>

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
// of ways a filter of many stars could fit a name.
class WildcardFilter
{
public:
    explicit WildcardFilter(const QString &filter);

    bool isValid() const { return valid_; }
    // False for an invalid filter.
    bool matches(QStringView name) const;
    // Words of 64 bits that a pass updates for each character of a name.
    qsizetype words() const { return words_; }
    // Why the filter is invalid; empty when it is not.
    const QString &error() const { return error_; }

private:
    // The characters one place of the filter takes.
    struct CharSet {
        // A class such as [:digit:]: a set of ASCII characters, or with
        // `negated` every character outside it.
        struct AsciiClass {
            quint64 low = 0, high = 0;
            bool negated = false;
        };
        bool negated = false;
        QList<char32_t> chars; // compared ignoring case
        QList<std::pair<char32_t, char32_t>> ranges;
        QList<AsciiClass> classes; // compared as they stand
        // Characters beyond 255 are taken by the classes when the last of
        // them is negated, as the expression engine has it.
        bool wideInClasses = false;

        // `variants`: c with the characters that are c but for case.
        bool contains(char32_t c, const QList<char32_t> &variants) const;
    };
    struct Place {
        CharSet set;
        bool repeated = false; // taken any number of times, none included
        QString text;          // as written, to fold a set repeated twice
    };

    bool parse(QStringView expression);
    bool parseSet(QStringView expression, qsizetype &i, CharSet &set);
    bool fail(const QString &why);
    void build();
    // Bit j set where place j takes c.
    void maskOf(char32_t c, quint64 *mask) const;

    QList<Place> places_;
    qsizetype words_ = 1;
    qsizetype needed_ = 0;  // characters a name has at least
    int closureRounds_ = 0; // places taken any number of times in a row, at most
    QList<quint64> repeated_;   // the places taken any number of times
    QList<quint64> asciiMasks_; // maskOf each ASCII character; empty for filters no name is that long for
    bool valid_ = false;
    QString error_;
};
