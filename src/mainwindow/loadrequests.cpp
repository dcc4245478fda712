#include "loadrequests.h"

quint64 LoadRequests::add(quint64 token)
{
    const quint64 serial = next_++;
    pending_.append({serial, token});
    return serial;
}

QList<quint64> LoadRequests::stop()
{
    QList<quint64> tokens;
    for (const Pending &p : std::as_const(pending_)) {
        if (p.token != 0)
            tokens.append(p.token);
    }
    pending_.clear();
    firstCurrent_ = next_;
    return tokens;
}

bool LoadRequests::waitedFor(quint64 serial) const
{
    for (const Pending &p : pending_) {
        if (p.serial == serial)
            return p.token != 0;
    }
    return false;
}

std::optional<QList<quint64>> LoadRequests::finished(quint64 serial)
{
    if (!isCurrent(serial))
        return std::nullopt;
    QList<quint64> tokens;
    qsizetype done = 0;
    for (; done < pending_.size() && pending_.at(done).serial <= serial; ++done) {
        if (pending_.at(done).token != 0)
            tokens.append(pending_.at(done).token);
    }
    pending_.remove(0, done);
    return tokens;
}
