#include "stars.h"

#include "core/savefile.h"
#include "core/textfile.h"
#include "core/textitems.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QTcpSocket>
#include <QTimer>

namespace {

// What the socket may hold unread, and what a turn takes from it at a time:
// a server that sends faster than its lines are handled waits in its own
// connection, not in this program's memory.
constexpr qint64 socketReadBuffer = 256 * 1024;
constexpr qint64 readPiece = 64 * 1024;

QString withoutLineBreaks(QString text)
{
    text.remove(u'\n');
    text.remove(u'\r');
    return text;
}

QString notFound(const QString &command)
{
    return QStringLiteral("Er: Command [%1] not found.").arg(command);
}

unsigned bitOf(Stars::Activity a)
{
    return 1u << unsigned(a);
}

} // namespace

Stars::Stars(QObject *parent)
    : QObject(parent)
    , m_socket(new QTcpSocket(this))
    , m_notReadyLines([this] { return m_clock(); },
                      [this](qint64 count) {
                          qDebug() << "Stars is not ready: dropped" << count << "more"
                                   << (count == 1 ? "event" : "events") << "in the last second, the last"
                                   << m_lastNotReady;
                      })
{
    qRegisterMetaType<AMsg>("AMsg");
    m_commands.addCommand(0, QStringLiteral("Hello"), QStringLiteral("Answer greeting message"));
    m_commands.addCommand(1, QStringLiteral("Help"), QStringLiteral("Show help message"));
    m_commands.addCommand(2, QStringLiteral("IsBusy"), QStringLiteral("Answer if Fenrox is busy"));
    connect(m_socket, &QTcpSocket::connected, this, &Stars::connectedToStars);
    connect(m_socket, &QTcpSocket::disconnected, this, &Stars::disconnectedFromStars);
    connect(m_socket, &QTcpSocket::readyRead, this, &Stars::receive);
    m_socket->setReadBufferSize(socketReadBuffer);
    setBusy(false);
}

Stars::~Stars()
{
    // Nothing of the socket may reach this object while it goes.
    m_socket->disconnect(this);
    if (isConnected())
        closeConnection();
}

void Stars::setSettings(const StarsSettings &settings)
{
    m_settings = settings;
    emit settingsChanged();
}

void Stars::setState(int state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit connectStateChanged(state);
}

bool Stars::isActive(Activity a) const
{
    return (m_activities & bitOf(a)) != 0;
}

void Stars::connectToStars()
{
    if (m_state == Connected) {
        closeConnection();
        return;
    }
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    const int port = m_settings.port.toInt();
    if (port <= 0 || port > 65535) {
        emit log(QStringLiteral("No port to connect to Stars [%1]").arg(lineHead(m_settings.port)));
        return;
    }
    m_socket->connectToHost(m_settings.host, quint16(port));
}

void Stars::connectedToStars()
{
    // The login starts with the server's first line.
    m_lines = LineBuffer(maxLineLength);
    m_closing = false;
}

void Stars::disconnectedFromStars()
{
    // Lines still waiting can no longer be answered; and in state 0 the next
    // one would be taken for a new login.
    m_closing = true;
    m_lines = LineBuffer(maxLineLength);
    m_keys.clear();
    setState(Disconnected);
    emit starsIsNotReady();
}

void Stars::closeConnection()
{
    m_socket->close();
}

void Stars::receive()
{
    // A queued turn reads what has come meanwhile: one turn per turn of the loop.
    if (!m_turnQueued)
        takeTurn();
}

void Stars::takeTurn()
{
    int turnLeft = turnLines;
    bool done = handleLines(turnLeft);
    // More is read only while the turn has room for its lines.
    while (done && !m_closing && m_socket->bytesAvailable() > 0) {
        m_lines.append(m_socket->read(readPiece));
        done = handleLines(turnLeft);
    }
    if (!m_closing && (!done || m_socket->bytesAvailable() > 0))
        queueTurn();
}

void Stars::queueTurn()
{
    if (m_turnQueued)
        return;
    m_turnQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_turnQueued = false;
        takeTurn();
    });
}

bool Stars::receiveBytes(const QByteArray &bytes)
{
    if (m_closing)
        return false;
    m_lines.append(bytes);
    int turnLeft = turnLines;
    return !handleLines(turnLeft);
}

bool Stars::handleLines(int &turnLeft)
{
    QByteArray line;
    while (!m_closing) {
        if (turnLeft <= 0)
            return false;
        if (!m_lines.takeLine(line))
            break;
        --turnLeft;
        receiveLine(QString::fromUtf8(line));
    }
    if (m_lines.overlong() && !m_closing) {
        m_closing = true;
        emit log(QStringLiteral("A line from Stars is longer than %1 bytes; disconnecting").arg(maxLineLength));
        m_socket->disconnectFromHost();
    }
    return true;
}

bool Stars::send(const QByteArray &bytes)
{
    if (m_closing)
        return false;
    const qint64 held = m_socket->bytesToWrite();
    if (held + bytes.size() > maxHeldBytes) {
        m_closing = true;
        qDebug() << "Stars: the server has not read" << held << "bytes written for it; disconnecting";
        // What is held for the server goes at once: it would never leave.
        m_socket->abort();
        return false;
    }
    writeToServer(bytes);
    return true;
}

void Stars::receiveLine(const QString &line)
{
    emit vlog(QStringLiteral("msg from stars[%1]").arg(line.simplified()));
    switch (m_state) {
    case Disconnected:
        sendKey(line);
        if (!m_closing)
            setState(Connecting);
        break;
    case Connecting:
        if (isLoginOk(line)) {
            setState(Connected);
            emit starsIsReady();
            emit log(QStringLiteral("Connected To Stars"));
        } else {
            // Whatever else the server sent is not read.
            m_closing = true;
            m_socket->disconnectFromHost();
        }
        break;
    default:
        processMsg(line);
        break;
    }
}

void Stars::loadKeys()
{
    m_keys.clear();
    const QString path = QFileInfo(m_settings.keyFile).absoluteFilePath();
    emit log(QStringLiteral("opening key file [%1]").arg(lineHead(path)));
    QFile file(m_settings.keyFile);
    if (!openRegularFile(file, QIODevice::Text)) {
        emit log(QStringLiteral("Can't open key file [%1]").arg(lineHead(path)));
        return;
    }
    // A line too long to be read keeps its place as an empty key, so that
    // the keys after it keep their numbers.
    LineReader in(file, m_settings.keyFile, maxKeyLineBytes);
    in.setReadLimit(maxFileBytes, LineReader::LongLines::PassedOver);
    QString key;
    while (in.readLine(key))
        m_keys << key.simplified();
}

void Stars::sendKey(const QString &line)
{
    loadKeys();
    if (m_keys.isEmpty()) {
        emit log(QStringLiteral("I have no key to exchange with Stars."));
        return;
    }
    bool ok = false;
    const qint64 number = line.trimmed().toInt(&ok);
    const qint64 count = m_keys.size();
    // Never negative, whatever the server's number.
    const qint64 index = ((number % count) + count) % count;
    const bool sent = send(QStringLiteral("%1 %2\n").arg(m_settings.nodeName, m_keys[index]).toLatin1());
    m_keys.clear();
    if (!sent)
        return;
    emit log(QStringLiteral("Sending the key of node [%1]").arg(lineHead(m_settings.nodeName)));
}

bool Stars::isLoginOk(const QString &line) const
{
    return line.startsWith(QStringLiteral("System>%1 Ok:").arg(m_settings.nodeName));
}

void Stars::writeToServer(const QByteArray &bytes)
{
    m_socket->write(bytes);
}

void Stars::processMsg(const QString &line)
{
    AMsg m;
    m.parse(line);
    if (!m.ok)
        return;
    // Only requests are answered: answering an answer or an event could set
    // two nodes answering each other for ever.
    if (m.type == AMsg::Request) {
        switch (m_commands.idOf(m.command)) {
        case 0:
            sendAns(m, QStringLiteral("Hello! I am %1. Nice to meet you!").arg(m_settings.nodeName));
            return;
        case 1:
            answerHelp(m);
            return;
        case 2:
            sendAns(m, m_busy ? QStringLiteral("1") : QStringLiteral("0"));
            return;
        default:
            // A request that nothing here takes up is answered as unknown,
            // so that the node that asked does not wait for ever.
            if (!isSignalConnected(QMetaMethod::fromSignal(&Stars::anyAsk)))
                sendAns(m, notFound(m.command));
            emit anyAsk(m);
            return;
        }
    }
    if (m.type == AMsg::Event)
        emit anyEvent(m);
    else
        emit anyAns(m);
}

void Stars::answerHelp(const AMsg &m)
{
    if (m.params.isEmpty()) {
        sendAns(m, QStringLiteral("Commands : ") + m_commands.helpList());
    } else if (m_commands.idOf(m.firstParam) == StarsCommands::notFound) {
        sendAns(m, notFound(m.firstParam));
    } else {
        sendAns(m, QStringLiteral(": ") + m_commands.descriptionOf(m.firstParam));
    }
}

QString Stars::sendLine(const QString &node, const QString &sub, const QString &to, const QString &text)
{
    const QString sender = sub.isEmpty() ? node : node + u'.' + sub;
    const QString line = withoutLineBreaks(QStringLiteral("%1>%2 %3").arg(sender, to, text));
    if (m_state != Connected || !send((line + u'\n').toLatin1()))
        return QStringLiteral("Stars is not ready (") + line + u')';
    if (m_logSendingMsg)
        emit log(QStringLiteral("---- Snd %1").arg(lineHead(line)), sentLineColor);
    return line;
}

QString Stars::sendFromNode(const QString &sub, const QString &to, const QString &text)
{
    return sendLine(m_settings.nodeName, sub, to, text);
}

void Stars::sendAns(const AMsg &aMsg, const QString &ans)
{
    emit sendingAnsToStars(
        sendLine(aMsg.toNode, aMsg.toSub, aMsg.from, QStringLiteral("@%1 %2").arg(aMsg.command, ans)));
}

void Stars::sendOk(const AMsg &aMsg)
{
    sendAns(aMsg, QStringLiteral("Ok:"));
}

void Stars::sendEvent(const QString &fromCh, const QString &event)
{
    postEvent(fromCh, event);
}

void Stars::postEvent(const QString &fromCh, const QString &event)
{
    const QString sent = sendFromNode(fromCh, QStringLiteral("System"), u'_' + event);
    if (!isConnected()) {
        // Only the event's word: a data block may follow it. Events come as
        // often as work is done, which peers of the line server can ask for.
        const QString word = lineHead(event.section(u' ', 0, 0));
        if (m_notReadyLines.take())
            qDebug() << "Stars is not ready (" << lineHead(fromCh) << word << ")";
        else
            m_lastNotReady = word;
    }
    emit sendingEventToStars(sent);
}

void Stars::sendCmdV(const QString &fromCh, const QString &to, const QString &cmd, const QString &val)
{
    const QString text = val.isEmpty() ? cmd : cmd + u' ' + val;
    emit sendingAskToStars(sendFromNode(fromCh, to, text));
}

void Stars::sendCmd(const QString &fromCh, const QString &to, const QString &cmd)
{
    sendCmdV(fromCh, to, cmd, QString());
}

void Stars::setBusy(bool f)
{
    if (f != m_busy)
        postEvent(QString(), QStringLiteral("ChangedIsBusy %1").arg(f ? 1 : 0));
    m_busy = f;
}

void Stars::setActive(Stars::Activity activity, bool on)
{
    if (on)
        m_activities |= bitOf(activity);
    else
        m_activities &= ~bitOf(activity);
    setBusy(m_activities != 0);
}

bool Stars::checkParamCount(const AMsg &m, int n)
{
    if (m.params.size() == n)
        return true;
    sendAns(m, QStringLiteral("Er: Number of Params shuld be %1").arg(n));
    return false;
}

int Stars::checkParamCountAtMost(const AMsg &m, int n)
{
    if (m.params.size() <= n)
        return int(m.params.size());
    sendAns(m, QStringLiteral("Er: Number of Params shuld be %1").arg(n));
    return -1;
}

int Stars::checkParamCountAtLeast(const AMsg &m, int n)
{
    if (m.params.size() >= n)
        return int(m.params.size());
    sendAns(m, QStringLiteral("Er: Number of Params shuld be %1").arg(n));
    return -1;
}

StarsHistory Stars::readHistory(const QString &path)
{
    StarsHistory h;
    QFile file(path);
    if (!openRegularFile(file, QIODevice::Text))
        return h;
    LineReader in(file, path, maxKeyLineBytes);
    in.setReadLimit(maxFileBytes, LineReader::LongLines::PassedOver);
    QString line;
    while (in.readLine(line)) {
        const QStringList items = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (items.size() < 2)
            continue;
        const QString kind = items[0].toUpper();
        if (kind == QLatin1String("A:"))
            h.host = items[1];
        else if (kind == QLatin1String("P:"))
            h.port = items[1];
    }
    return h;
}

bool Stars::appendHistory(const QString &text, const QString &path)
{
    QByteArray bytes;
    QFile old(path);
    // Opened without waiting: a pipe under the name would hold the window
    // until something reads it.
    if (openRegularFile(old)) {
        // Lines past the cap are never read back, and a file that long is
        // not read whole into memory to be rewritten.
        if (old.size() > maxFileBytes) {
            qDebug().noquote() << QStringLiteral("History file longer than %1 bytes, not written:").arg(maxFileBytes)
                               << lineHead(path);
            return false;
        }
        bytes = old.readAll();
        if (old.error() != QFileDevice::NoError)
            return false;
    } else if (QFileInfo::exists(path)) {
        return false;
    }
    // The history with the new line, in place whole: an append cut short
    // would leave half a host or port as the last word.
    QString why;
    if (writeWhole(path, bytes + text.toUtf8(), QIODevice::Text, &why))
        return true;
    qDebug().noquote() << "History file not written:" << lineHead(path) << why;
    return false;
}

void Stars::restoreHistory()
{
    const StarsHistory h = readHistory();
    StarsSettings s = m_settings;
    s.host = h.host;
    s.port = h.port;
    setSettings(s);
}

void Stars::newHost()
{
    if (m_settings.host != readHistory().host)
        appendHistory(QStringLiteral("A: %1\n").arg(m_settings.host));
}

void Stars::newPort()
{
    if (m_settings.port != readHistory().port)
        appendHistory(QStringLiteral("P: %1\n").arg(m_settings.port));
}
