/*
 * Keeps a bit set of the analysis kinds still awaited for one exchange; take clears a kind's bit
 * at most once, and pending counts the bits left.
 */
#include "analysis/answercount.h"

#include <bit>

void AnswerCount::await(quint64 run, quint64 point, const QList<AnalysisKind> &kinds)
{
    m_run = run;
    m_point = point;
    m_waiting = 0;
    for (AnalysisKind k : kinds)
        m_waiting |= bit(k);
}

bool AnswerCount::isAwaited(const RequestTag &tag) const
{
    // The range test comes before bit(), so a kind outside the count is never shifted past the
    // mask's width.
    const int k = int(tag.kind);
    return tag.run == m_run && tag.point == m_point && k >= 0 && k < analysisKindCount
        && (m_waiting & bit(tag.kind)) != 0;
}

bool AnswerCount::take(const RequestTag &tag)
{
    if (!isAwaited(tag))
        return false;
    m_waiting &= ~bit(tag.kind);
    return true;
}

int AnswerCount::pending() const
{
    return std::popcount(m_waiting);
}
