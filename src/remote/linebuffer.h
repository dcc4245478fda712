#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <functional>

class QIODevice;

// What one turn of the event loop takes of one peer's input at most, so that
// a peer that sends without pause still leaves the loop to everyone else.
struct TurnBudget
{
    qsizetype bytes; // read from the device
    qsizetype lines; // whole lines handed on
};

// Cuts the bytes a peer sends, in whatever pieces they arrive, into whole
// lines ended by "\n". A line longer than the cap (its line end not counted)
// is refused: the buffer then holds nothing and takes nothing more, and the
// caller closes the connection. So a peer can never make it grow beyond the
// cap and one piece of input.
class LineBuffer
{
public:
    explicit LineBuffer(qsizetype maxLineLength);

    // Adds what arrived; ignored once a line was refused.
    void append(QByteArrayView bytes);
    // Takes the next whole line, without its "\n", into line. False when no
    // whole line is waiting, or when the next one is too long (then overlong()).
    bool takeLine(QByteArray &line);
    // How a batch of lines ended.
    enum class Batch {
        Done, // the input ran out, or a line was refused
        More, // the budget ran out first: input may be waiting for another turn
        Held, // the reader wants no more lines for now: the rest waits, unread
    };
    // Hands at most budget.lines whole lines, one at a time, to `take`,
    // reading from the device (at most budget.bytes in all) only while no
    // whole line is held, so what is not read yet stays with the device. The
    // line is taken before `take` sees it; `take` returns whether the reader
    // wants the next one now.
    Batch takeLines(QIODevice &from, TurnBudget budget, const std::function<bool(const QByteArray &)> &take);
    // The same into a list: true for Batch::More.
    bool takeLines(QIODevice &from, TurnBudget budget, QList<QByteArray> &lines);
    bool overlong() const { return m_overlong; }
    // The start of the refused line, at most headLength bytes: enough to
    // tell what it asked for.
    const QByteArray &overlongHead() const { return m_head; }
    static constexpr qsizetype headLength = 256;
    // Bytes held that belong to no whole line yet.
    qsizetype unfinished() const { return m_data.size() - m_from; }
    // Takes those bytes: the input has ended before their line did.
    QByteArray takeRest();

private:
    void dropTaken();
    void refuse();

    QByteArray m_data;
    qsizetype m_from = 0;     // start of the first line not taken yet
    qsizetype m_scanned = 0;  // no "\n" lies between m_from and here
    qsizetype m_max;
    bool m_overlong = false;
    QByteArray m_head;
};
