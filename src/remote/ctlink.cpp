#include "ctlink.h"

#include "batch/cmdline.h"
#include "core/globals.h"
#include "core/textitems.h"
#include "remote/linkrequest.h"

#include <QDebug>

#include <algorithm>

CTLink::CTLink(QObject *parent)
    : TcpServer(parent)
    , m_goneLines([this] { return now(); },
                  [](qint64 count) {
                      qDebug() << "TcpServer :" << count << "more" << (count == 1 ? "peer" : "peers")
                               << "with requests have gone in the last second; of their requests, those not "
                                  "started are dropped";
                  })
{
}

void CTLink::readyRead(TcpSocket *s)
{
    for (const QByteArray &line : takeLines(s)) {
        const LinkRequest r = readLinkRequest(line, dataRoot);
        switch (r.kind) {
        case LinkRequest::Ignored:
            if (!r.word.isEmpty())
                noteRefused(s, r.word);
            continue;
        case LinkRequest::Named:
            s->name = r.name;
            continue;
        case LinkRequest::Refused:
            noteRefused(s, r.word + QStringLiteral(": ") + r.reason);
            continue;
        case LinkRequest::Accepted:
            break;
        }
        // Nobody waits for the answer of a peer that has gone. Its request
        // still runs when it starts at once, as before; behind other open
        // requests it could only wait, for nobody, until the peer's leaving
        // drops it, while every other peer waited for its end.
        if (m_pending > 0 && peerHasGone(*s)) {
            noteRefused(s, r.word + QStringLiteral(": the peer has gone, and other requests are open"));
            continue;
        }
        if (m_pending >= maxPending) {
            noteRefused(s, QStringLiteral("%1: %2 requests are still running").arg(r.word).arg(m_pending));
            continue;
        }
        const int open = m_openOf.value(s->serial);
        if (open >= peerShare(sockets().size())) {
            noteRefused(s, QStringLiteral("%1: %2 requests of this peer are still running").arg(r.word).arg(open));
            continue;
        }
        tookRequest(s);
        m_lastWord = r.word;
        ++m_pending;
        m_openOf[s->serial] = open + 1;
        const char *label = r.id == LOAD_I1_FILES_OF_PATTERN ? "load i1 files of pattern"
                            : r.id == LOAD_I1_FILES          ? "load i1 files"
                                                             : "analyze exec";
        r.cmd.dump(QString::fromLatin1(label));
        sendIsBusy(true);
        m_awaitingTag = true;
        m_awaitingPeer = s->serial;
        emit askBatchExecRaw(r.cmds);
        if (m_awaitingTag) {
            // Nobody runs the link's requests: it must not stay busy for ever.
            m_awaitingTag = false;
            qDebug() << "TcpServer :" << r.word << "was not dispatched";
            requestEnded(s->serial);
        }
    }
}

void CTLink::listDispatched(quint64 tag)
{
    if (!m_awaitingTag)
        return;
    m_awaitingTag = false;
    m_lists.insert(tag, m_awaitingPeer);
}

void CTLink::listEnded(quint64 tag, BatchListEnd)
{
    const auto it = m_lists.constFind(tag);
    if (it == m_lists.cend())
        return;
    const quint64 peer = it.value();
    m_lists.erase(it);
    requestEnded(peer);
}

void CTLink::peerGone(const TcpSocket &s)
{
    QList<quint64> tags;
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        if (it.value() == s.serial)
            tags << it.key();
    }
    if (tags.isEmpty())
        return;
    std::sort(tags.begin(), tags.end());
    // A program may send a request and close its connection as often as it likes.
    if (m_goneLines.take())
        qDebug() << "TcpServer :" << lineHead(s.name) << "has gone; of its" << tags.size()
                 << "requests, those not started are dropped";
    emit askDropLists(tags);
}

void CTLink::requestEnded(quint64 peer)
{
    if (const auto it = m_openOf.find(peer); it != m_openOf.end() && --it.value() <= 0) {
        m_openOf.erase(it);
        // It waited for its answers until now.
        if (TcpSocket *record = recordOf(peer))
            record->quietSince = now();
    }
    if (m_pending <= 0)
        return;
    if (--m_pending == 0)
        sendAll(QStringLiteral("IsBusy 0 %1\n").arg(m_lastWord));
}

void CTLink::sendIsBusy(bool f)
{
    sendAll(QStringLiteral("IsBusy %1\n").arg(f ? 1 : 0));
}
