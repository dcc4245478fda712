/*
 * Keeps one byte array with two offsets: m_from, where the next line starts, and m_scanned, how
 * far the search for "\n" has already looked, so no byte is searched twice. takeLines reads from
 * the device only when no whole line is buffered, and compacts the front before each read. refuse
 * keeps only a short head and stops all further taking.
 */
#include "linebuffer.h"

#include <QIODevice>

#include <algorithm>

LineBuffer::LineBuffer(qsizetype maxLineLength)
    : m_max(maxLineLength)
{
}

void LineBuffer::dropTaken()
{
    // Lines already taken leave the front once they are half the buffer, so
    // a long stream of short lines moves each byte a bounded number of times.
    if (m_from > 0 && m_from >= m_data.size() / 2) {
        m_data.remove(0, m_from);
        m_scanned -= m_from;
        m_from = 0;
    }
}

void LineBuffer::append(QByteArrayView bytes)
{
    if (m_overlong)
        return;
    dropTaken();
    m_data.append(bytes.data(), bytes.size());
}

bool LineBuffer::takeLines(QIODevice &from, TurnBudget budget, QList<QByteArray> &lines)
{
    return takeLines(from, budget, [&lines](const QByteArray &line) {
               lines.append(line);
               return true;
           })
        == Batch::More;
}

LineBuffer::Batch LineBuffer::takeLines(QIODevice &from, TurnBudget budget,
                                        const std::function<bool(const QByteArray &)> &take)
{
    qsizetype read = 0;
    qsizetype taken = 0;
    QByteArray line;
    while (taken < budget.lines) {
        if (takeLine(line)) {
            ++taken;
            if (!take(line))
                return Batch::Held;
            continue;
        }
        if (m_overlong)
            return Batch::Done;
        // With a budget of 4096 bytes and 4000 read so far, at most 96 more are read this turn.
        const qsizetype room = budget.bytes - read;
        if (room <= 0)
            return Batch::More;
        const qsizetype want = std::min(room, qsizetype(from.bytesAvailable()));
        if (want <= 0)
            return Batch::Done;
        // Straight into the buffer's free end: no piece of its own.
        dropTaken();
        const qsizetype end = m_data.size();
        m_data.resize(end + want);
        // A failed read gives -1, so the size is set back to cover only the bytes read.
        const qint64 got = from.read(m_data.data() + end, want);
        m_data.resize(end + std::max<qint64>(got, 0));
        if (got <= 0)
            return Batch::Done;
        read += got;
    }
    return Batch::More;
}

bool LineBuffer::takeLine(QByteArray &line)
{
    if (m_overlong)
        return false;
    const qsizetype end = m_data.indexOf('\n', m_scanned);
    if (end < 0) {
        m_scanned = m_data.size();
        // Refused once the unfinished part passes the cap, before any "\n" comes, so a line
        // without an end cannot grow the buffer.
        if (unfinished() > m_max)
            refuse();
        return false;
    }
    // With a cap of 10, a line of 10 bytes before its "\n" is taken and one of 11 is refused.
    if (end - m_from > m_max) {
        refuse();
        return false;
    }
    line = m_data.mid(m_from, end - m_from);
    m_from = end + 1;
    m_scanned = m_from;
    // Everything is taken, so the array is emptied at once rather than compacted later.
    if (m_from == m_data.size()) {
        m_data.clear();
        m_from = m_scanned = 0;
    }
    return true;
}

QByteArray LineBuffer::takeRest()
{
    QByteArray rest = m_data.mid(m_from);
    m_data.clear();
    m_from = m_scanned = 0;
    return rest;
}

void LineBuffer::refuse()
{
    m_overlong = true;
    m_head = m_data.mid(m_from, headLength);
    m_data = QByteArray();
    m_from = m_scanned = 0;
}
