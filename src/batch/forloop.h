#pragma once

#include <QString>
#include <QStringList>

// One ":for name token start end [step]" of a running script. Values are kept
// as written; they are read as 64-bit decimal integers when the loop advances.
// A loop whose start, end or step is no whole number is refused before it
// is made (see refusal()).
struct ForLoop {
    QString name;    // ":next" names the loop it advances
    int forLine = 0; // index of the ":for" line (its last physical line)
    QString token;   // stands for the counter in later arguments
    QString start;   // its length and a leading '0' decide the zero padding
    QString end;
    QString current; // the counter as text; starts as the start text
    QString step;    // empty when the line gives none

    // name, token, start, end and step are the first five arguments of the
    // ":for" line; missing ones are empty.
    static ForLoop fromArgs(int forLine, const QStringList &args);

    // Why the arguments of a ":for" line make no loop: a start or an end that
    // is missing, or a start, end or step that is no whole number ("2.",
    // ".5", "1e1", a word), which no reading may turn into another number.
    // Empty when they make one.
    static QString refusal(const QStringList &args);

    // Advances the counter for the ":next" on line nextLine and returns the
    // line the script goes on after: forLine for another round, nextLine when
    // the loop is done (the counter then keeps its last text). The direction
    // comes from start and end (down when start >= end); the step's size
    // counts, 1 when it is missing or 0, so every loop reaches its end.
    int next(int nextLine);

    // The counter's decimal text, zero-padded after any sign to the length of
    // a start text such as "001", so that it always reads back as the number.
    QString counterText(qint64 value) const;

    // A bound or step of a loop that refusal() let through.
    static qint64 number(const QString &text);
};
