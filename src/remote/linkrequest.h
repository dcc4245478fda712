#pragma once

#include "batch/cmdline.h"
#include "batch/excmdid.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// What the TCP line server makes of one line from a controlling program. The
// server takes exactly three requests (loading I1 files by name or by folder
// and pattern, and starting a 2-D analysis) and the peer's "myName"; a line
// with any other word asks for something the server does not do, and is
// refused. Anyone who can reach the port can send lines, so a request whose
// arguments could reach beyond plain local files is refused too.
struct LinkRequest
{
    enum Kind {
        Ignored,  // no request: blank, or a comment
        Named,    // "myName": the peer names itself
        Accepted, // a request to run
        Refused,  // a word the server does not take, or arguments it does not take
    };

    Kind kind = Ignored;
    EX_CMD_ID id = NOT_EX_CMD; // of a request, accepted or refused
    QString word;              // the command word as the peer spelled it
    QStringList cmds;          // Accepted: the command lines to run, in order
    QString name;              // Named: the name given (empty without one)
    QString reason;            // Refused: why, for the debug line
    CmdLine cmd;               // the line as parsed: for a request, the line handed on
};

// Reads one line (its "\n" already cut off), decoded as UTF-8. The line is
// simplified and parsed as a batch command line; its comment and any trailing
// backslash are dropped, so the line handed on is one command and cannot join
// the line after it. dataRoot stands for "$DataRoot$" at the start of a path.
LinkRequest readLinkRequest(QByteArrayView line, const QString &dataRoot);

// The word of a request as the replies name it ("IsBusy 0 <word>"): the
// three request words go back as the peer spelled them; of any other word,
// sent to every peer in Latin-1, what is not printable ASCII becomes "?" and
// only the first maxAnswerWordLength characters go.
QString answerWord(const QString &word);
inline constexpr qsizetype maxAnswerWordLength = 64;

// A path a remote peer may name: absolute on this platform and local, that is
// neither a UNC path ("\\host\share", "//host/share") nor a device path
// ("\\?\", "\\.\", "\??\"), without control characters. A path may begin with
// "$DataRoot$", which the interpreter replaces by dataRoot; no other batch
// variable may stand in it, as the peer cannot know what it holds.
bool isRemotePathAllowed(const QString &path, const QString &dataRoot);

// A tag that becomes part of result file names: one plain name component of
// at most maxTagLength characters that holds a word (holdsNameWord), holding neither "/", "\", ":",
// "..", control or format characters (the bidirectional marks and overrides
// among them), line or paragraph separators, or batch variables; and short
// enough in bytes that the file names it makes fit the system's limit.
bool isPlainNameComponent(const QString &tag);
inline constexpr qsizetype maxTagLength = 128;
