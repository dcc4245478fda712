#pragma once

#include "batch/batchdispatcher.h"
#include "batch/excmdid.h"
#include "remote/linkrequest.h"
#include "remote/tcpserver.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

// The remote-control link: a line server through which a controlling program
// loads I1 image files and starts 2-D analyses. Each accepted request goes out
// with askBatchExecRaw as a list of command lines for the batch interpreter;
// every connected peer hears "IsBusy 1" when a request is taken and
// "IsBusy 0 <word>" (the word of the request taken last) once every request
// it took has ended.
//
// The link counts its own lists only: the main window hands back the tag each
// request's list was dispatched with (listDispatched) and the batch window
// reports each list's end (listEnded), also when Stop ended or dropped it. So
// work started from the windows never ends a peer's request early, and a
// stopped request cannot leave its peer waiting.
//
// A peer's lines past its share of the open requests, or past maxPending,
// wait unread (holdInput) and are taken in their order as requests end: a
// script sent at once runs whole, while one peer still holds no more than
// its share. "IsBusy 0" waits for the lines so held that can be taken then.
//
// Every request gets its answer. One that is refused, for whatever reason
// (a word the link does not take, arguments it does not take, a line too
// long or cut off by the end of the input), is
// answered as a request that ended as soon as it was taken: its peer hears
// "IsBusy 1", and "IsBusy 0 <word>" follows at once when no other request is
// open, else it hears the "IsBusy 0" of the others' end. The other peers hear
// nothing of it: nothing ran. When the link goes while requests are
// open (the program ends), every peer hears "IsBusy 0".
//
// A peer that shuts its sending side after its requests is served as any
// other, and its connection closes once it has heard "IsBusy 0". One that has
// gone (it reset its connection, or a write to it failed) hears nothing more:
// its requests that have not started go (askDropLists) and end as dropped,
// and one it sent before it went is taken only while no other is open, when
// it starts at once.
class CTLink : public TcpServer
{
    Q_OBJECT

public:
    explicit CTLink(QObject *parent = nullptr);
    ~CTLink() override;

    // Requests taken that have not ended yet.
    int pending() const { return m_pending; }
    // The command word of the request taken last, as the peer spelled it.
    const QString &lastWord() const { return m_lastWord; }

    // Requests open at once; those beyond wait unread: peers cannot pile up
    // work without bound.
    static constexpr int maxPending = 16;
    // Requests one peer may have open at once, with `peers` connected: an
    // even share of maxPending among them and one more, at least 1. The
    // shares of the peers connected leave the share of one more free, so
    // opening more connections does not let a program shut out the peer that
    // connects next. A peer's requests count until they end; once it has
    // gone, that is the one it left running (the interpreter runs one list
    // at a time), which counts in the total only, against no peer's share.
    static constexpr int peerShare(qsizetype peers) { return std::max(1, int(maxPending / (peers + 1))); }

public slots:
    void readyRead(TcpSocket *s) override;
    // The list of the request being handed on with askBatchExecRaw was
    // dispatched under this tag; to be called from the receiver of that signal.
    virtual void listDispatched(quint64 tag);
    // A dispatched list ended, however; only the link's own lists count.
    virtual void listEnded(quint64 tag, BatchListEnd how);
    // Sends "IsBusy 1" or "IsBusy 0" to every peer.
    void sendIsBusy(bool f);

signals:
    // The command lines of an accepted request (":end" not included).
    void askBatchExecRaw(const QStringList &cmds);
    // A request by command id and parameter text. The link itself sends only
    // raw requests, and counts only those.
    void askBatchExec(EX_CMD_ID id, const QString &params);
    // The lists under these tags, of a peer that has gone, are to be dropped
    // unless they have started; each still ends through listEnded.
    void askDropLists(const QList<quint64> &tags);

protected:
    bool awaitsReplies(const TcpSocket &s) const override
    {
        return s.held || m_owed.contains(s.serial) || m_answerDue.contains(s.serial);
    }
    void peerGone(const TcpSocket &s) override;
    void inputEnded(TcpSocket *s, const QByteArray &unended) override;

private:
    void take(TcpSocket *s, const LinkRequest &r);
    // Whether a request of the peer's can be taken now: its share and the
    // bound leave room.
    bool hasRoomFor(const TcpSocket &s) const;
    // Peers held that have room again are read again; "IsBusy 0" waits for
    // them to be read (m_readFirst).
    void resumeHeld();
    // Sends "IsBusy 0" when nothing is open and every batch it waits for
    // has been read.
    void doneUnlessReading();
    // Every refusal of a request passes here: the reason goes to the debug
    // output, the answer to the peers.
    void refuse(TcpSocket *s, const QString &word, const QString &reason);
    // "IsBusy 0 <word>" to the peer of a refusal while nothing is open.
    void answerRefused(TcpSocket *s, QString word);
    // After a batch of the peer's lines: the answer to a refusal in it goes
    // out unless its requests, or lines still to be read, may end it later.
    void answerDue(TcpSocket *s);
    void requestEnded(quint64 peer);
    // "IsBusy 0 <word>" to every peer: nothing is open any more.
    void sendDone(const QString &word);

    int m_pending = 0;
    QString m_lastWord;
    QHash<quint64, quint64> m_lists; // tag of each of the link's lists still running or queued: its peer
    QHash<quint64, int> m_openOf;    // requests still open, by the serial of the peer that sent them
    QSet<quint64> m_owed;            // peers that heard "IsBusy 1" for a request of theirs and wait for "IsBusy 0"
    QHash<quint64, QString> m_answerDue; // peers with a refusal while nothing was open: the word to answer it with
    quint64 m_reading = 0;               // the peer whose lines are being taken; 0 when none
    QSet<quint64> m_readFirst;       // peers whose next batch "IsBusy 0" waits for: resumed, or with lines left
    bool m_doneDue = false;          // nothing is open; "IsBusy 0" waits for m_readFirst to be read
    bool m_awaitingTag = false;
    quint64 m_awaitingPeer = 0;
    BurstLines m_goneLines; // last: its count is written while the rest is still there
};
