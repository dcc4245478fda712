/*
 * Tracks the load requests of a series in a list kept in serial order. add() appends a request
 * with the next serial. stop() empties the list and raises the first current serial, so that old
 * serials delivered later fail isCurrent(). finished() removes the request it is given together
 * with every earlier one. The other calls find one pending request by its serial and read or set
 * its flags, notes or common size.
 */
#include "loadrequests.h"

void LoadRequests::Listed::add(const QString &text)
{
    if (first.size() < kept)
        first << text;
    ++count;
}

quint64 LoadRequests::add(quint64 token, bool replaces)
{
    const quint64 serial = next_++;
    pending_.append({serial, token, replaces, false, QSize(), Notes()});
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
    // Example: after requests 1 to 3, next_ is 4; an end carrying 3 that arrives after the stop
    // fails isCurrent and is dropped.
    firstCurrent_ = next_;
    return tokens;
}

namespace {

// The pending request of a serial in either constness of the list; null when none.
template <typename List>
auto findPending(List &pending, quint64 serial) -> decltype(&*pending.begin())
{
    for (auto &p : pending) {
        if (p.serial == serial)
            return &p;
    }
    return nullptr;
}

} // namespace

std::optional<quint64> LoadRequests::refuse(quint64 serial)
{
    for (qsizetype i = 0; i < pending_.size(); ++i) {
        if (pending_.at(i).serial == serial)
            return pending_.takeAt(i).token;
    }
    return std::nullopt;
}

bool LoadRequests::waitedFor(quint64 serial) const
{
    const Pending *p = findPending(pending_, serial);
    return p && p->token != 0;
}

std::optional<quint64> LoadRequests::serialFor(quint64 token) const
{
    for (const Pending &p : pending_) {
        // A token of 0 marks a request no command waits for, so 0 never matches, though many
        // pending requests may carry it.
        if (token != 0 && p.token == token)
            return p.serial;
    }
    return std::nullopt;
}

std::optional<QList<LoadRequests::Ended>> LoadRequests::finished(quint64 serial)
{
    if (!isCurrent(serial))
        return std::nullopt;
    QList<Ended> ended;
    qsizetype done = 0;
    // Serials rise along the list, so the loop stops at the first later one: ending 5 with 3, 5
    // and 7 pending removes 3 and 5 and leaves 7.
    for (; done < pending_.size() && pending_.at(done).serial <= serial; ++done) {
        Pending &p = pending_[done];
        ended.append({p.token, std::move(p.notes), p.replaces && !p.took});
    }
    pending_.remove(0, done);
    tookSinceEnd_ = false;
    return ended;
}

bool LoadRequests::replacing(quint64 serial) const
{
    const Pending *p = findPending(pending_, serial);
    return p && p->replaces && !p->took;
}

void LoadRequests::took(quint64 serial)
{
    tookSinceEnd_ = true;
    if (Pending *p = findPending(pending_, serial))
        p->took = true;
}

LoadRequests::Notes *LoadRequests::notes(quint64 serial)
{
    Pending *p = findPending(pending_, serial);
    return p ? &p->notes : nullptr;
}

void LoadRequests::setCommonSize(quint64 serial, QSize size)
{
    if (Pending *p = findPending(pending_, serial))
        p->commonSize = size;
}

QSize LoadRequests::commonSize(quint64 serial) const
{
    const Pending *p = findPending(pending_, serial);
    return p ? p->commonSize : QSize();
}
