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

CTLink::~CTLink()
{
    // The program ends, and the requests still open with it: nobody is left
    // waiting for their end.
    if (m_pending > 0 || m_doneDue)
        sendAll(QStringLiteral("IsBusy 0 %1\n").arg(m_lastWord));
}

void CTLink::readyRead(TcpSocket *s)
{
    // More peers may have come since its last line: a smaller share.
    if (!s->held && !hasRoomFor(*s))
        holdInput(s);
    m_reading = s->serial;
    takeLines(s, [this, s](const QByteArray &line) {
        take(s, readLinkRequest(line, dataRoot));
        return hasRoomFor(*s);
    });
    m_reading = 0;
    answerDue(s);
    if (m_readFirst.remove(s->serial))
        doneUnlessReading();
}

bool CTLink::hasRoomFor(const TcpSocket &s) const
{
    // What a peer that has gone sent is read as ever: nobody waits for it.
    return (m_pending < maxPending && m_openOf.value(s.serial) < peerShare(sockets().size())) || peerHasGone(s);
}

void CTLink::take(TcpSocket *s, const LinkRequest &r)
{
    switch (r.kind) {
    case LinkRequest::Ignored:
        return;
    case LinkRequest::Named:
        s->name = r.name;
        return;
    case LinkRequest::Refused:
        refuse(s, r.word, r.reason);
        return;
    case LinkRequest::Accepted:
        break;
    }
    // Nobody waits for the answer of a peer that has gone. Its request
    // still runs when it starts at once, as before; behind other open
    // requests it could only wait, for nobody, until the peer's leaving
    // drops it, while every other peer waited for its end.
    if (m_pending > 0 && peerHasGone(*s)) {
        refuse(s, r.word, QStringLiteral("the peer has gone, and other requests are open"));
        return;
    }
    // readyRead hands on no line of a peer without room.
    tookRequest(s);
    m_lastWord = r.word;
    m_doneDue = false;
    ++m_pending;
    ++m_openOf[s->serial];
    m_owed.insert(s->serial);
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

void CTLink::refuse(TcpSocket *s, const QString &word, const QString &reason)
{
    noteRefused(s, word + QStringLiteral(": ") + reason);
    if (peerHasGone(*s))
        return;
    // As a request taken and ended at once, which is what a peer hears of a
    // request that Stop drops: the peer that waits for the end of its request
    // is not left waiting for ever. The other peers hear nothing of it, as
    // nothing ran: a peer's stream of lines refused cannot flood them.
    sendTo(s, QStringLiteral("IsBusy 1\n"));
    if (m_pending > 0) {
        m_owed.insert(s->serial);
        return;
    }
    // Lines of the peer's read with it may still start requests: their end
    // answers it too, as a script's one "IsBusy 0" comes at its end.
    if (s->serial == m_reading) {
        m_answerDue.insert(s->serial, answerWord(word));
        return;
    }
    answerRefused(s, answerWord(word));
}

void CTLink::answerRefused(TcpSocket *s, QString word)
{
    m_answerDue.remove(s->serial);
    sendTo(s, QStringLiteral("IsBusy 0 %1\n").arg(word));
    if (s->ended)
        releaseAnswered();
}

void CTLink::answerDue(TcpSocket *s)
{
    const auto it = m_answerDue.constFind(s->serial);
    if (it == m_answerDue.cend())
        return;
    // The "IsBusy 0" that every peer hears answers it too.
    if (m_pending > 0 || m_doneDue) {
        m_answerDue.erase(it);
        m_owed.insert(s->serial);
    } else if (s->ended || (!s->held && !hasTurnDue(*s))) {
        answerRefused(s, it.value());
    }
}

void CTLink::inputEnded(TcpSocket *s, const QByteArray &unended)
{
    const bool overlong = s->lines.overlong();
    const LinkRequest r = readLinkRequest(unended, dataRoot);
    // A blank or a comment asks for nothing; a name is no request. Nothing
    // more comes that could start one.
    if (r.kind == LinkRequest::Ignored || r.kind == LinkRequest::Named) {
        answerDue(s);
        return;
    }
    // What the end cut off may be only the start of what the peer meant: it
    // does not run.
    refuse(s, r.word,
           overlong ? QStringLiteral("line longer than %1 bytes").arg(maxLineLength)
                    : QStringLiteral("line not ended before the end of the input"));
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
    m_answerDue.remove(s.serial);
    if (m_readFirst.remove(s.serial))
        doneUnlessReading();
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
    if (const auto it = m_openOf.find(peer); it != m_openOf.end() && --it.value() <= 0)
        m_openOf.erase(it);
    if (m_pending <= 0)
        return;
    --m_pending;
    resumeHeld();
    if (m_pending == 0) {
        // Lines still to be read may start requests, as those of a script
        // sent at once do: "IsBusy 0" waits for the next batch of each peer
        // that has some. One batch only, so that a flood does not hold it.
        for (TcpSocket *s : sockets()) {
            if (hasTurnDue(*s))
                m_readFirst.insert(s->serial);
        }
        m_doneDue = true;
        doneUnlessReading();
    }
}

void CTLink::resumeHeld()
{
    for (TcpSocket *s : sockets()) {
        if (s->held && hasRoomFor(*s)) {
            resumeInput(s);
            m_readFirst.insert(s->serial);
        }
    }
}

void CTLink::doneUnlessReading()
{
    if (!m_doneDue || m_pending > 0 || !m_readFirst.isEmpty())
        return;
    m_doneDue = false;
    sendDone(m_lastWord);
}

void CTLink::sendDone(const QString &word)
{
    sendAll(QStringLiteral("IsBusy 0 %1\n").arg(word));
    // They waited for their answers until now.
    for (const quint64 peer : std::as_const(m_owed)) {
        if (TcpSocket *record = recordOf(peer))
            record->quietSince = now();
    }
    m_owed.clear();
    m_answerDue.clear();
    releaseAnswered();
}

void CTLink::sendIsBusy(bool f)
{
    sendAll(QStringLiteral("IsBusy %1\n").arg(f ? 1 : 0));
}
