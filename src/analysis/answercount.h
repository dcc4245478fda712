#pragma once

#include "analysis/analysisvalues.h"

#include <QList>

// Counts the answers to the requests sent for one spectrum (an exchange). Only
// answers tagged with the awaited exchange count, and each kind only once, so
// late answers of an earlier exchange and repeated answers are dropped.
class AnswerCount
{
public:
    // Awaits one answer of each of `kinds` for the exchange (run, point);
    // whatever an earlier exchange still awaited is forgotten.
    void await(quint64 run, quint64 point, const QList<AnalysisKind> &kinds);
    // An answer is awaited: its exchange is the current one and its kind has
    // not been answered yet.
    bool isAwaited(const RequestTag &tag) const;
    // Takes an answer; true when it was awaited, which it then no longer is.
    bool take(const RequestTag &tag);
    // Answers still awaited for the current exchange.
    int pending() const;
    quint64 run() const { return m_run; }
    quint64 point() const { return m_point; }

private:
    static unsigned bit(AnalysisKind kind) { return 1u << unsigned(kind); }

    quint64 m_run = 0;
    quint64 m_point = 0;
    unsigned m_waiting = 0; // one bit per kind still awaited
};
