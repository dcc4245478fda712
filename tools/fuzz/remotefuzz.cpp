#include "remotefuzz.h"

#include "batch/cmdline.h"
#include "batch/cmdtables.h"
#include "core/textitems.h"
#include "remote/linebuffer.h"
#include "remote/linkrequest.h"
#include "remote/stars.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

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

void require(bool holds)
{
    if (!holds)
        std::abort();
}

const QString fuzzDataRoot = QStringLiteral("/data");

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

QString keyFilePath()
{
    static const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vk-fuzz-stars-XXXXXX"));
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("node.key"));
        QFile f(p);
        if (f.open(QIODevice::WriteOnly))
            f.write((fuzzKeys.join(u'\n') + u'\n').toLatin1());
        return p;
    }();
    return path;
}

} // namespace

void fuzzLinkLines(QByteArrayView bytes)
{
    initCmdTables();
    LineBuffer buffer(256);
    inPieces(bytes, [&buffer](QByteArrayView piece) {
        buffer.append(piece);
        QByteArray line;
        while (buffer.takeLine(line)) {
            require(line.size() <= 256 && !line.contains('\n'));
            const LinkRequest r = readLinkRequest(line, fuzzDataRoot);
            if (r.kind == LinkRequest::Accepted)
                checkAccepted(r);
            else
                require(r.cmds.isEmpty());
        }
    });
}

void fuzzStarsInput(QByteArrayView bytes)
{
    FuzzStars stars;
    stars.setSettings({QStringLiteral("Vendrakola"), keyFilePath(), QStringLiteral("127.0.0.1"), QStringLiteral("1")});
    QStringList progress;
    QObject::connect(&stars, &Stars::log, &stars, [&progress](const QString &msg) { progress << msg; });
    stars.setActive(Stars::Activity::Script, true);
    inPieces(bytes, [&stars](QByteArrayView piece) { stars.receiveBytes(piece.toByteArray()); });
    stars.setActive(Stars::Activity::Script, false);

    require(stars.heldKeys() == 0);
    for (const QString &line : std::as_const(progress)) {
        for (const QString &key : fuzzKeys)
            require(!line.contains(key));
    }
    // Whole lines only, each ending in its one line end.
    require(stars.written.isEmpty() || stars.written.endsWith('\n'));
    for (const QByteArray &line : stars.written.split('\n'))
        require(!line.contains('\r'));
}
