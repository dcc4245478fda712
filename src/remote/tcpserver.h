#pragma once

#include "remote/burstlines.h"
#include "remote/linebuffer.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>

#include <functional>

class QTcpSocket;

// One connected client of a TcpServer.
struct TcpSocket
{
    explicit TcpSocket(QTcpSocket *socket, quint64 serialNumber, qsizetype maxLineLength)
        : sc(socket)
        , serial(serialNumber)
        , lines(maxLineLength)
    {
    }
    ~TcpSocket();
    TcpSocket(const TcpSocket &) = delete;
    TcpSocket &operator=(const TcpSocket &) = delete;

    QTcpSocket *sc;       // the accepted connection; its parent is the listening socket
    quint64 serial;       // never given twice: what outlives the record names it by this
    QString name;         // as the peer gave it; empty until then
    LineBuffer lines;     // what the peer sent that is no whole line yet
    bool closing = false; // cut off: what it sends is no longer read, nothing more goes to it
    bool left = false;    // the peer's input has ended and the socket has closed; what it sent before
                          // is still being read, and the answers go out through keptFd
    bool ended = false;   // the end of its input (or its line too long) has been handled: nothing more is taken
    bool gone = false;    // the peer can hear nothing more: it reset the connection, or a write to it failed
    bool heard = false;   // the server has read at least a byte of the peer's
    bool held = false;    // its reader takes no more of its lines for now: they wait unread until resumeInput
    qint64 quietSince = 0; // on the server's clock: its connect, its last request taken or the end of its last wait
    qsizetype refused = 0; // lines not taken since the last report of them
    QString lastRefused;   // the last of those, for the report
    // A second descriptor of the connection. A peer may shut its sending side
    // and still wait for its answers, but the socket closes itself at the end
    // of the input; this keeps the connection open for the answers until the
    // server lets it go. -1 where there is none.
    int keptFd = -1;
};

// A line server: accepts a bounded number of clients, keeps one record per
// client, hands each client's data to an overridable reader and sends text to
// all.
//
// No client can hold the event loop or memory: each turn of the loop reads at
// most turnBudget of one client's input, and what is left waits for a later
// turn, after the other clients' batches. Unread input is held up to
// maxUnreadInput, beyond which TCP holds the client back; a client that does
// not read its replies is cut off past maxUnreadReplies.
//
// A connection that has ended holds no place: when all are taken, those whose
// peer has closed (or reset) them and that have nothing left to read or
// answer, or that the server is cutting off, are let go before a new
// connection is refused, also while their disconnect still waits to be
// handled. A peer that has gone keeps no place for what it sent either: that
// is read in turns as long as its place is not needed; when it is, the place
// goes to the new connection and the rest is not read.
//
// Nor can clients that ask for nothing hold every place. When all are taken,
// a client that has sent nothing at all since it connected (no byte read, none
// waiting to be read) gives its place to the new one at once, the one
// connected longest first: so connections opened and left silent, however
// many and however fast, never shut out a peer that asks for something. A
// client that has sent a byte, were it part of a line still on its way, keeps
// its place that way. When none has sent nothing, the client that has been
// quiet longest, for idleLimit at least, gives its place. Quiet is a client
// that has had no request taken (tookRequest; empty lines, comments and lines
// that are not taken count for nothing, however many it sends) and waits for
// nothing (awaitsReplies).
//
// A client whose peer ends its input, shutting its sending side as many
// command-line programs do once they have sent their lines, may still wait
// for the replies to them: what it sent before the end is read and handled as
// ever, and its connection stays open for the replies until it awaits none
// (awaitsReplies); then the server closes it. A line too long ends its input
// in the same way. A peer that reset its connection, or to which a write
// failed, hears nothing more (peerHasGone) and is let go once its input is
// read.
//
// Its settings come from the network settings when it is made: "USE_SERVER"
// (on when it reads as the integer 1, the default), "TcpServer_PORT" (default
// 6078; 0 takes a free port) and "TcpServer_IP", the address it listens on.
// Without that key it listens on the loopback address only, so that only
// programs on this computer can reach it; "any" listens on every address.
class TcpServer : public QObject
{
    Q_OBJECT

public:
    explicit TcpServer(QObject *parent = nullptr);
    ~TcpServer() override;

    // Listens as the settings say; with the switch off, or with a port or
    // address that cannot be used, it writes a debug line and stays closed.
    virtual void start();

    bool useServer() const { return m_useServer; }
    int port() const { return m_port; }
    // The address listened on; null when the setting names no address.
    const QHostAddress &listenAddress() const { return m_address; }
    bool isListening() const { return m_server.isListening(); }
    // The port actually listened on (the free one taken for port 0).
    quint16 serverPort() const { return m_server.serverPort(); }

    const QList<TcpSocket *> &sockets() const { return m_sockets; }
    // Takes the connections that wait to be accepted, waiting up to waitMs for
    // the first, as one turn of the event loop would, but without turning it
    // (which would also hand on what the connected peers did meanwhile).
    void acceptWaiting(int waitMs = 0) { m_server.waitForNewConnection(waitMs); }
    // Events of connections (refused, ended, giving their places) whose debug
    // line waits for the once-a-second count.
    qint64 heldConnectionLines() const
    {
        return m_refusedLines.held() + m_endedLines.held() + m_gaveLines.held();
    }
    // Position of the record that holds the connection; -1 when none does.
    int indexOf(QTcpSocket *sc) const;
    // The record of the client with this serial; null once it has gone.
    TcpSocket *recordOf(quint64 serial) const;

    // Milliseconds on a steady clock; tests hand in one of their own.
    using Clock = std::function<qint64()>;
    void setClock(Clock clock) { m_clock = std::move(clock); }
    qint64 now() const { return m_clock(); }

    // Lines longer than this close their connection.
    static constexpr qsizetype maxLineLength = 64 * 1024;
    // Clients connected at once: a handful of controlling programs. A further
    // one takes the place of a client that has sent nothing, or of one quiet
    // for idleLimit, or else is closed as soon as it is accepted.
    static constexpr int maxPeers = 8;
    // A client quiet this long (ms) gives its place when all are taken. A
    // client that is only quiet keeps its place while no one else wants it:
    // a controlling program may hold one connection for a whole session.
    static constexpr qint64 idleLimit = 30 * 1000;
    // A client's input held unread; the rest stays in the network.
    static constexpr qsizetype maxUnreadInput = 64 * 1024;
    // Replies waiting for a client that does not read them; past this the
    // client is cut off. Far more than a client that reads ever leaves.
    static constexpr qsizetype maxUnreadReplies = 64 * 1024;
    // What one turn of the event loop reads of one client's input at most.
    static constexpr TurnBudget turnBudget{16 * 1024, 64};
    // New connections taken (or refused) in one turn of the event loop at
    // most: a storm of them cannot hold the loop.
    static constexpr int acceptsPerTurn = 16;

    // Writes the message, encoded as Latin-1, to this client only.
    void sendTo(TcpSocket *qs, const QString &msg) { writeTo(qs, msg.toLatin1()); }

public slots:
    // Writes the message, encoded as Latin-1, to every connected client.
    virtual void sendAll(const QString &msg);
    virtual void readyRead0();
    // Writes every whole line of the client's next batch to the debug stream.
    virtual void readyRead(TcpSocket *qs);

signals:
    void connectedASocket(QTcpSocket *sc);
    void disconnectedASocket(QTcpSocket *sc);

protected:
    // Reads the client's next batch of input, turnBudget at most, and returns
    // its whole lines, without their "\n"; what is left is read on a later
    // turn of the event loop. A line longer than maxLineLength ends the
    // client's connection, with a debug line; what it sent after that is not
    // read.
    QList<QByteArray> takeLines(TcpSocket *qs);
    // The same, one line at a time: `take` returns whether the reader wants
    // the client's next line now. When it does not, the client is held (see
    // holdInput).
    void takeLines(TcpSocket *qs, const std::function<bool(const QByteArray &)> &take);
    // The reader takes no more of the client's lines for now. What it sent
    // waits unread, its line buffer and the socket's read buffer full at
    // most, and TCP holds the peer back beyond that, as it holds back one
    // that sends faster than it is read; its input is not ended meanwhile.
    void holdInput(TcpSocket *qs) { qs->held = true; }
    // The client's lines are read again, from the one held first, on the
    // next turn of the event loop.
    void resumeInput(TcpSocket *qs);
    // Whether the client has input left that a later turn of the event loop reads.
    bool hasTurnDue(const TcpSocket &qs) const { return m_waiting.contains(qs.serial); }
    // Counts a line of the client's that was not taken. The count goes to the
    // debug stream in one line a second per client, naming the last (what).
    void noteRefused(TcpSocket *qs, const QString &what);
    // A line of the client's was taken as a request: it is not quiet.
    void tookRequest(TcpSocket *qs);
    // True once the client's peer can hear nothing more: it reset the
    // connection, or a write to it failed. A peer that has only shut its
    // sending side still hears.
    bool peerHasGone(const TcpSocket &qs) const;
    // True while the client waits for replies to what it asked: it is not
    // quiet then, however long it has sent nothing, and once its input has
    // ended its connection stays open until it waits for none.
    virtual bool awaitsReplies(const TcpSocket &) const { return false; }
    // The client's input has ended (its peer shut its sending side or closed,
    // or sent a line too long), and every whole line before the end has been
    // read. `unended` is what came after them: the piece of a line that the
    // end cut off, or the head of the line too long (qs->lines.overlong()).
    // Called once for each client.
    virtual void inputEnded(TcpSocket *, const QByteArray &) {}
    // The clients whose input has ended and that wait for no more replies
    // are let go on the next turn of the event loop.
    void releaseAnswered();
    // The client's record is about to go (it left, was cut off or gave its
    // place); the connection is no longer read.
    virtual void peerGone(const TcpSocket &) {}

private slots:
    void newConnection();
    void disconnected();
    void nextTurn();
    void reportRefused();

private:
    // Hands the client's next batch to readyRead and, when its input has
    // ended and all of it is read, to inputEnded.
    void serve(TcpSocket *qs);
    void endInput(TcpSocket *qs);
    // The peer has had every reply: its connection is closed.
    void finish(TcpSocket *qs);
    bool writeTo(TcpSocket *qs, const QByteArray &bytes);
    void peerDisconnected(TcpSocket *qs);
    void waitForTurn(TcpSocket *qs);
    void cutOff(TcpSocket *qs, qint64 unread);
    void writeRefused(TcpSocket *qs);
    // The record goes; `unread` bytes the peer sent were not read.
    void removeRecord(TcpSocket *qs, qint64 unread = 0);
    // Ends the connection at once and removes its record.
    void letGo(TcpSocket *qs, qint64 unread = 0);
    // Frees a place for sc: lets go every connection that has ended and has
    // nothing left to read, else one that has ended, else closes the client
    // connected longest of those that have sent nothing, else the client
    // quiet longest, for idleLimit at least; false when none of them is there.
    bool freePlaceFor(const QTcpSocket &sc);
    // True while nothing of the peer's has been read or waits to be read.
    bool hasSentNothing(const TcpSocket &qs) const;
    // Closes a client that asked for nothing, for sc; `silent` when it has
    // sent nothing at all.
    void giveItsPlace(TcpSocket *qs, const QTcpSocket &sc, bool silent);

    bool m_useServer = true;
    int m_port = 0;
    QHostAddress m_address;
    QTcpServer m_server;
    QList<TcpSocket *> m_sockets;
    quint64 m_lastSerial = 0;
    QList<quint64> m_waiting; // clients with input left, in the order they read next
    QTimer m_turn;            // the next turn of the loop for them, and for connections left waiting
    int m_acceptedThisTurn = 0;
    bool m_releaseDue = false; // a turn is to let go the clients that have had their replies
    bool m_writing = false;    // a write to a client is under way
    QList<quint64> m_disconnectsDue; // clients whose socket closed while written to
    QTimer m_report;          // the counts of refused lines, once a second
    Clock m_clock;
    // Told in the counts of connection events.
    quint16 m_lastRefusedPort = 0;
    QString m_lastEnded;
    QString m_lastGave;        // the last client that gave its place, told in the count
    qint64 m_endedRefused = 0; // lines of theirs refused and not told yet
    qint64 m_endedUnread = 0;  // of them, those let go with input unread
    // Last: their counts are written while the rest is still there.
    BurstLines m_refusedLines;
    BurstLines m_endedLines;
    BurstLines m_gaveLines;
};
