#pragma once

#include <QString>

// One ":for name token start end [step]" of a running script. Values are kept
// as written; they are read as 64-bit decimal integers when the loop advances
// (0 for a text that is no such number).
struct ForLoop {
    QString name;    // ":next" names the loop it advances
    int forLine = 0; // index of the ":for" line (its last physical line)
    QString token;   // stands for the counter in later arguments
    QString start;   // its length and a leading '0' decide the zero padding
    QString end;
    QString current; // the counter as text; starts as the start text
    QString step;    // empty when the line gives none

    // name, token, start, end and step are the first five items of the
    // ":for" line's joined arguments; missing items are empty.
    static ForLoop fromArgs(int forLine, const QString &joinedArgs);

    // Advances the counter for the ":next" on line nextLine and returns the
    // line the script goes on after: forLine for another round, nextLine when
    // the loop is done (the counter then keeps its last text). The direction
    // comes from start and end (down when start >= end); the step's size
    // counts, 1 when it is missing or 0, so every loop reaches its end.
    int next(int nextLine);

    // The counter's decimal text, zero-padded after any sign to the length of
    // a start text such as "001", so that it always reads back as the number.
    QString counterText(qint64 value) const;

    static qint64 number(const QString &text);
};
