#include "linebuffer.h"

LineBuffer::LineBuffer(qsizetype maxLineLength)
    : m_max(maxLineLength)
{
}

void LineBuffer::append(QByteArrayView bytes)
{
    if (m_overlong)
        return;
    // Lines already taken leave the front once they are half the buffer, so
    // a long stream of short lines moves each byte a bounded number of times.
    if (m_from > 0 && m_from >= m_data.size() / 2) {
        m_data.remove(0, m_from);
        m_scanned -= m_from;
        m_from = 0;
    }
    m_data.append(bytes.data(), bytes.size());
}

bool LineBuffer::takeLine(QByteArray &line)
{
    if (m_overlong)
        return false;
    const qsizetype end = m_data.indexOf('\n', m_scanned);
    if (end < 0) {
        m_scanned = m_data.size();
        if (unfinished() > m_max)
            refuse();
        return false;
    }
    if (end - m_from > m_max) {
        refuse();
        return false;
    }
    line = m_data.mid(m_from, end - m_from);
    m_from = end + 1;
    m_scanned = m_from;
    if (m_from == m_data.size()) {
        m_data.clear();
        m_from = m_scanned = 0;
    }
    return true;
}

void LineBuffer::refuse()
{
    m_overlong = true;
    m_data = QByteArray();
    m_from = m_scanned = 0;
}
