#include "remotefuzz.h"

#include "itemchecks.h"

#include "batch/cmdline.h"
#include "batch/cmdtables.h"
#include "core/textitems.h"
#include "remote/linebuffer.h"
#include "remote/linkrequest.h"
#include "remote/stars.h"

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The bytes after the first, in pieces of the size the first byte gives.
template<typename Take>
void inPieces(QByteArrayView bytes, Take take)
{
    if (bytes.isEmpty())
        return;
    const qsizetype piece = 1 + qsizetype(quint8(bytes[0])) % 64;
    bytes = bytes.sliced(1);
    for (qsizetype from = 0; from < bytes.size(); from += piece)
        take(bytes.sliced(from, std::min(piece, bytes.size() - from)));
}

const QString fuzzDataRoot = QStringLiteral("/data");

// Bytes as a socket holds them: they arrive at the end and are read from the
// front.
class ArrivingBytes : public QIODevice
{
public:
    ArrivingBytes() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    void arrive(QByteArrayView piece) { m_data.append(piece.data(), piece.size()); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_data.size() - m_from + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qsizetype n = std::min(qsizetype(maxSize), m_data.size() - m_from);
        std::memcpy(data, m_data.constData() + m_from, size_t(n));
        m_from += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_data;
    qsizetype m_from = 0;
};

void checkAccepted(const LinkRequest &r)
{
    require(r.cmds.size() == 2);
    const QString &peerLine = r.id == ANALYZER_EXEC_2DA ? r.cmds[0] : r.cmds[1];
    QString tail = peerLine;
    require(!cutContinuation(tail));
    require(!peerLine.contains(u'\n'));
    const CmdLine cmd(peerLine);
    require(cmd.command == r.word);
    require(exCmdId(cmd) == r.id);
    switch (r.id) {
    case LOAD_I1_FILES:
        for (qsizetype i = 1; i < cmd.args.size(); ++i)
            require(isRemotePathAllowed(cmd.args[i], fuzzDataRoot));
        break;
    case LOAD_I1_FILES_OF_PATTERN:
        require(isRemotePathAllowed(cmd.arg(1), fuzzDataRoot));
        break;
    default:
        require(cmd.args.isEmpty() || isPlainNameComponent(cmd.firstArg()));
        break;
    }
}

// A client whose writes are kept instead of going to a socket.
class FuzzStars : public Stars
{
public:
    QByteArray written;

protected:
    void writeToServer(const QByteArray &bytes) override { written += bytes; }
};

const QStringList fuzzKeys = {QStringLiteral("k3y-alpha"), QStringLiteral("k3y-beta"), QStringLiteral("k3y-gamma")};

const QTemporaryDir &keyDir()
{
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vk-fuzz-stars-XXXXXX"));
    return dir;
}

QString writeKeyFile(const QString &name, QByteArrayView bytes)
{
    const QString p = keyDir().filePath(name);
    QFile f(p);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), bytes.size());
    return p;
}

QString keyFilePath()
{
    static const QString path =
        writeKeyFile(QStringLiteral("node.key"), (fuzzKeys.join(u'\n') + u'\n').toLatin1());
    return path;
}

} // namespace

void fuzzLinkLines(QByteArrayView bytes)
{
    initCmdTables();
    if (bytes.isEmpty())
        return;
    const quint8 first = quint8(bytes[0]);
    const TurnBudget budget{1 + (qsizetype(first) * 37) % 97, 1 + qsizetype(first >> 5)};
    constexpr qsizetype cap = 256;
    LineBuffer buffer(cap);
    ArrivingBytes socket;
    QByteArray taken; // every line taken, with its "\n" again
    // The reader wants no more lines after every this many, as the link
    // holds a peer at its share, and takes them again on the next turn.
    const qsizetype holdEvery = 1 + (first >> 3) % 5;
    qsizetype count = 0;
    // Turn after turn, as the server reads, until no input is left for one.
    const auto readTurns = [&] {
        LineBuffer::Batch batch = LineBuffer::Batch::More;
        while (batch != LineBuffer::Batch::Done) {
            const qint64 before = socket.bytesAvailable();
            QList<QByteArray> lines;
            batch = buffer.takeLines(socket, budget, [&](const QByteArray &line) {
                lines.append(line);
                return ++count % holdEvery != 0;
            });
            require(before - socket.bytesAvailable() <= budget.bytes);
            require(lines.size() <= budget.lines);
            require(batch != LineBuffer::Batch::Held || count % holdEvery == 0);
            for (const QByteArray &line : std::as_const(lines)) {
                require(line.size() <= cap && !line.contains('\n'));
                taken += line + '\n';
                LinkRequest r;
                {
                    const DebugCount debug;
                    r = readLinkRequest(line, fuzzDataRoot);
                    require(debug.messages <= messagesPerLine && debug.longest <= longestMessage);
                }
                if (r.kind == LinkRequest::Accepted)
                    checkAccepted(r);
                else
                    require(r.cmds.isEmpty());
                checkItems(QString::fromUtf8(line));
            }
        }
    };
    inPieces(bytes, [&](QByteArrayView piece) {
        socket.arrive(piece);
        readTurns();
    });
    // The lines taken are those sent, whole and in order: all of them, or
    // those before a line over the cap.
    const QByteArrayView sent = bytes.sliced(1);
    if (buffer.overlong())
        require(sent.startsWith(taken));
    else
        require(taken == sent.first(sent.lastIndexOf('\n') + 1));
}

void fuzzStarsInput(QByteArrayView bytes)
{
    // What follows the first NUL byte, if there is one, is the key file.
    const qsizetype nul = bytes.indexOf('\0');
    const bool ownKeys = nul >= 0;
    const QString keyFile = ownKeys ? writeKeyFile(QStringLiteral("own.key"), bytes.sliced(nul + 1)) : keyFilePath();
    FuzzStars stars;
    stars.setSettings({QStringLiteral("Vendrakola"), keyFile, QStringLiteral("127.0.0.1"), QStringLiteral("1")});
    QStringList progress;
    QObject::connect(&stars, &Stars::log, &stars, [&progress](const QString &msg) { progress << msg; });
    qsizetype taken = 0;
    QObject::connect(&stars, &Stars::vlog, &stars, [&taken] { ++taken; });
    // One turn as each piece comes; the lines it leaves, in later turns. No
    // turn takes more lines than its bound.
    const auto turn = [&stars, &taken](const QByteArray &piece) {
        const qsizetype before = taken;
        const DebugCount debug;
        const bool more = stars.receiveBytes(piece);
        const qsizetype lines = taken - before;
        require(lines <= Stars::turnLines);
        // Messages bounded by the lines, and each short, however long the line.
        require(debug.messages <= messagesPerLine * (lines + 1) && debug.longest <= longestMessage);
        return more;
    };
    stars.setActive(Stars::Activity::Script, true);
    inPieces(ownKeys ? bytes.first(nul) : bytes, [&turn](QByteArrayView piece) {
        bool more = turn(piece.toByteArray());
        while (more)
            more = turn(QByteArray());
    });
    stars.setActive(Stars::Activity::Script, false);

    require(stars.heldKeys() == 0);
    if (!ownKeys) {
        for (const QString &line : std::as_const(progress)) {
            for (const QString &key : fuzzKeys)
                require(!line.contains(key));
        }
    }
    // Whole lines only, each ending in its one line end.
    require(stars.written.isEmpty() || stars.written.endsWith('\n'));
    for (const QByteArray &line : stars.written.split('\n'))
        require(!line.contains('\r'));

    // Every line the server sent, read as a message: its items are those a
    // walk with nextItem cuts, and its parameters those of its text.
    for (const QByteArray &line : (ownKeys ? bytes.first(nul) : bytes).toByteArray().split('\n')) {
        const QString text = QString::fromUtf8(line);
        checkItems(text);
        AMsg m;
        const DebugCount debug;
        if (m.parse(text)) {
            require(m.params == splitItems(m.paramText));
            require(m.raw.endsWith(m.rest));
        }
        require(debug.messages <= messagesPerLine && debug.longest <= longestMessage);
    }
}
