/*
 * The fake endpoint calls only append to lists or bump counters. FakeRemote builds the three
 * fakes, keeps raw pointers to them, and holds their owners in RemoteLinks until take hands them
 * to the caller.
 */
#include "remotefakes.h"

void FakeStars::connectToStars()
{
    // Only the first connect records the settings.
    if (connects++ == 0)
        settingsAtConnect = settings();
}

void FakeStars::sendEvent(const QString &fromCh, const QString &event)
{
    events.append({fromCh, event});
}

void FakeClient::send(const QByteArray &data)
{
    sent.append(data);
}

void FakeCTLink::start()
{
    ++starts;
}

void FakeCTLink::listDispatched(quint64 tag)
{
    dispatched.append(tag);
}

void FakeCTLink::listEnded(quint64 tag, BatchListEnd how)
{
    ended.append({tag, how});
}

FakeRemote::FakeRemote()
{
    auto s = std::make_unique<FakeStars>();
    auto c = std::make_unique<FakeClient>();
    auto l = std::make_unique<FakeCTLink>();
    stars = s.get();
    client = c.get();
    ctLink = l.get();
    m_links.stars = std::move(s);
    m_links.client = std::move(c);
    m_links.ctLink = std::move(l);
}

RemoteLinks FakeRemote::take()
{
    return std::move(m_links);
}
