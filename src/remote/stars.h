#pragma once

#include "remote/amsg.h"
#include "remote/burstlines.h"
#include "remote/linebuffer.h"
#include "remote/starscommands.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QTcpSocket;

// Where and as whom the STARS client logs in: node name, key file, server
// host and port, as the configuration gives them.
struct StarsSettings
{
    QString nodeName;
    QString keyFile;
    QString host;
    QString port;
};

// The last server host and port recorded in the history file; empty when none.
struct StarsHistory
{
    QString host;
    QString port;
};

// The STARS client: the program as one node of a STARS network. It connects
// to the message server, logs in with its node name and a key from its key
// file, answers the built-in requests "Hello", "Help" and "IsBusy", passes all
// other messages on through its signals and sends answers, events and
// commands as STARS lines. A request that is no built-in and that nothing
// receives (anyAsk) is answered "Er: Command [<command>] not found.", so that
// no node waits for ever for its answer.
//
// Login: the server's first line carries a number that selects the key (the
// number modulo the number of keys, never negative); the node answers with its
// name and that key, and is in when the server answers with a line beginning
// "System>" + name + " Ok:". The keys are read from the key file at each login
// and forgotten as soon as the login line is written; no key is ever logged.
//
// "IsBusy" is answered 1 while any activity reported with setActive goes on
// (loads, a 2-D run, a calibration, a script) and a change is announced with
// the event "ChangedIsBusy".
//
// A server cannot stall the program or grow its memory: its lines are handled
// a bounded number per turn of the event loop, and no more is read from the
// socket than that turn needs; answers it does not read are held up to
// maxHeldBytes, past which the client disconnects with a debug line.
class Stars : public QObject
{
    Q_OBJECT

public:
    // Connection states: 0 not logged in, 1 key sent and the answer awaited,
    // 2 logged in.
    enum State { Disconnected = 0, Connecting = 1, Connected = 2 };
    enum class Activity { LoadI1, LoadI0, Analysis, Calibration, Script };

    explicit Stars(QObject *parent = nullptr);
    ~Stars() override;

    void setSettings(const StarsSettings &settings);
    const StarsSettings &settings() const { return m_settings; }

    int connectState() const { return m_state; }
    bool isConnected() const { return m_state == Connected; }
    bool busy() const { return m_busy; }
    bool isActive(Activity a) const;
    bool logSendingMsg() const { return m_logSendingMsg; }
    // Keys held now: none but while the login line is being made.
    qsizetype heldKeys() const { return m_keys.size(); }
    const StarsCommands &commands() const { return m_commands; }
    // Milliseconds on a steady clock; tests hand in one of their own.
    void setClock(BurstLines::Clock clock) { m_clock = std::move(clock); }

    // Handles one line from the server after the login.
    void processMsg(const QString &line);
    void answerHelp(const AMsg &m);

    // Sends "<node>[.<sub>]>to text" while logged in and gives that line;
    // otherwise sends nothing and gives "Stars is not ready (" line ")". A line
    // break inside text is dropped: it would start another line.
    QString sendLine(const QString &node, const QString &sub, const QString &to, const QString &text);
    QString sendFromNode(const QString &sub, const QString &to, const QString &text);

    // Checks of a request's parameter count for command handlers; on failure
    // they answer "Er: Number of Params shuld be <n>".
    bool checkParamCount(const AMsg &m, int n);
    int checkParamCountAtMost(const AMsg &m, int n);
    int checkParamCountAtLeast(const AMsg &m, int n);

    // The history of server hosts and ports, "SSVHistory.dat" in the working folder.
    static StarsHistory readHistory(const QString &path = historyFile());
    static bool appendHistory(const QString &text, const QString &path = historyFile());
    static QString historyFile() { return QStringLiteral("SSVHistory.dat"); }
    // Host and port from the history (both empty when it cannot be read).
    void restoreHistory();

    // Adds what the server sent, in any pieces (none is fine), to the lines
    // waiting, and handles as many of them as one turn of the event loop may.
    // True when whole lines may be left for a later turn.
    bool receiveBytes(const QByteArray &bytes);

    // The key file and the history file are read this far at most; the rest
    // is left unread, with a debug line. A key file is a few short lines.
    static constexpr qint64 maxFileBytes = qint64(1) << 20;
    // A line of either longer than this is passed over, with a debug line;
    // in the key file it keeps its place as an empty key, so that the keys
    // after it keep their numbers.
    static constexpr qint64 maxKeyLineBytes = 64 * 1024;
    // Lines from the server longer than this end the connection.
    static constexpr qsizetype maxLineLength = 64 * 1024;
    // Lines handled in one turn at most; then the event loop runs again.
    static constexpr int turnLines = 256;
    // Bytes written for the server that it has not read yet, at most.
    static constexpr qsizetype maxHeldBytes = 16 * 1024 * 1024;
    // Colour of logged outgoing lines, 0xRRGGBB: (0, 200, 120).
    static constexpr quint32 sentLineColor = 0x00c878;

public slots:
    // Connects to the server of the settings; logged in, it disconnects.
    virtual void connectToStars();
    void setBusy(bool f);
    // An activity started (on) or ended; the node is busy while any goes on.
    void setActive(Stars::Activity activity, bool on);
    void setLogSendingMsg(bool f) { m_logSendingMsg = f; }
    void sendOk(const AMsg &aMsg);
    void sendAns(const AMsg &aMsg, const QString &ans);
    // Sends "_<event>" from this node (".<fromCh>" appended when given) to
    // "System"; dropped while not logged in, with a debug line (a line a
    // second at most, with the count of events dropped).
    virtual void sendEvent(const QString &fromCh, const QString &event);
    void sendCmd(const QString &fromCh, const QString &to, const QString &cmd);
    void sendCmdV(const QString &fromCh, const QString &to, const QString &cmd, const QString &val);
    // Record a host or port that differs from the last one in the history.
    void newHost();
    void newPort();

signals:
    void starsIsReady();
    void starsIsNotReady();
    void anyAsk(const AMsg &amsg);
    void anyEvent(const AMsg &amsg);
    void anyAns(const AMsg &amsg);
    // Progress lines, and every line received; rgb is 0xRRGGBB.
    void log(const QString &msg, quint32 rgb = 0);
    void vlog(const QString &msg, quint32 rgb = 0);
    void sendingAnsToStars(const QString &ans);
    void sendingEventToStars(const QString &msg);
    void sendingAskToStars(const QString &msg);
    void connectStateChanged(int state);
    void settingsChanged();

protected:
    // Writes bytes to the server.
    virtual void writeToServer(const QByteArray &bytes);

private slots:
    void connectedToStars();
    void disconnectedFromStars();
    void closeConnection();
    void receive();

private:
    void setState(int state);
    void postEvent(const QString &fromCh, const QString &event);
    // Handles waiting whole lines while the turn has lines left to handle;
    // false when it ran out with lines waiting.
    bool handleLines(int &turnLeft);
    // Handles waiting lines and reads more while the turn has room for them;
    // queues the next turn when something is left.
    void takeTurn();
    // Queues one more turn, unless one is queued already.
    void queueTurn();
    // Writes to the server unless that would hold more than maxHeldBytes for
    // it: then the connection is dropped, with a debug line, and false returned.
    bool send(const QByteArray &bytes);
    void receiveLine(const QString &line);
    void sendKey(const QString &line);
    void loadKeys();
    bool isLoginOk(const QString &line) const;

    StarsSettings m_settings;
    QStringList m_keys;
    QTcpSocket *m_socket;
    int m_state = Disconnected;
    bool m_busy = false;
    unsigned m_activities = 0;
    StarsCommands m_commands;
    bool m_logSendingMsg = false;
    LineBuffer m_lines{maxLineLength};
    // Refused, dropped or gone: nothing more of this connection is read.
    bool m_closing = false;
    bool m_turnQueued = false;
    BurstLines::Clock m_clock = &BurstLines::steadyNow;
    QString m_lastNotReady; // the word of the last event dropped and not told yet
    // Last: its count is written while the rest is still there.
    BurstLines m_notReadyLines;
};
