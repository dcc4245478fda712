#include "linkrequest.h"

#include "batch/cmdline.h"
#include "batch/cmdtables.h"
#include "core/textitems.h"
#include "core/textutil.h"

#include <QDebug>
#include <QDir>

namespace {

const QString dataRootKey = QStringLiteral("$DataRoot$");

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// Characters a name shown to people must not hold: controls, and the
// invisible format characters (the bidirectional ones among them) that make
// a name read otherwise than it is, such as U+202E, which shows what follows
// it backwards; line and paragraph separators too.
bool hasControlOrFormatCharacter(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate: // half a pair names no character
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            break;
        }
    }
    return false;
}

// The interpreter replaces every defined "$name$" in an argument; a text with
// two dollar signs may hold such a key.
bool mayHoldVariable(const QString &text)
{
    return text.count(u'$') >= 2;
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The line without a trailing backslash: the interpreter would join the next
// line of the list to it, and a remote line is one command.
QString withoutContinuation(QString line)
{
    line = line.trimmed();
    while (line.endsWith(u'\\')) {
        line.chop(1);
        line = line.trimmed();
    }
    return line;
}

LinkRequest refused(LinkRequest r, const QString &reason)
{
    r.kind = LinkRequest::Refused;
    r.reason = reason;
    return r;
}

} // namespace

QString answerWord(const QString &word)
{
    QString out = word.left(maxAnswerWordLength);
    for (QChar &c : out) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            c = u'?';
    }
    return out;
}

bool isRemotePathAllowed(const QString &path, const QString &dataRoot)
{
    QString p = path;
    if (p.startsWith(dataRootKey)) {
        const QString rest = p.mid(dataRootKey.size());
        if (!rest.isEmpty() && !isSeparator(rest.front()))
            return false;
        p = dataRoot + rest;
    }
    if (p.isEmpty() || hasControlCharacter(p) || mayHoldVariable(p))
        return false;
    // UNC and device paths begin with two separators, in any mix; the NT
    // object prefix with "\??\".
    if (p.size() >= 2 && isSeparator(p[0]) && isSeparator(p[1]))
        return false;
    if (p.size() >= 4 && isSeparator(p[0]) && p[1] == u'?' && p[2] == u'?' && isSeparator(p[3]))
        return false;
    return QDir::isAbsolutePath(p);
}

bool isPlainNameComponent(const QString &tag)
{
    // Measured as the system takes file names: in bytes, with the longest
    // suffix that a save puts after it (".tiff").
    return holdsNameWord(tag) && tag.size() <= maxTagLength && !hasControlOrFormatCharacter(tag)
           && !mayHoldVariable(tag) && !tag.contains(u'/') && !tag.contains(u'\\') && !tag.contains(u':')
           && !tag.contains(QStringLiteral("..")) && fitsNameComponent(tag + QStringLiteral(".tiff"));
}

LinkRequest readLinkRequest(QByteArrayView line, const QString &dataRoot)
{
    LinkRequest r;
    r.cmd = CmdLine(QString::fromUtf8(line).simplified());
    // The arguments checked must be those the interpreter will read from the
    // line handed on. That line is the cleaned one unless a trailing backslash
    // was cut off; only then is it parsed again.
    const QString handedOn = withoutContinuation(r.cmd.cleanedLine);
    if (handedOn != QStringView(r.cmd.cleanedLine).trimmed())
        r.cmd = CmdLine(handedOn);
    const CmdLine &cmd = r.cmd;
    r.word = cmd.command;
    if (cmd.command.isEmpty())
        return r;

    // Classified without a debug line each: a peer may send lines by the
    // million, and the server reports what it refused once a second.
    if (batchCmdId(cmd) != NOT_BATCH_CMD)
        return refused(r, QStringLiteral("a word of scripts, not taken from peers"));
    if (!isExCmd(cmd)) {
        if (cmd.command != QLatin1String("myName"))
            return refused(r, QStringLiteral("no command"));
        r.kind = LinkRequest::Named;
        r.name = cmd.firstArg();
        return r;
    }

    r.id = exCmdId(cmd);
    if (r.id != LOAD_I1_FILES_OF_PATTERN && r.id != LOAD_I1_FILES && r.id != ANALYZER_EXEC_2DA) {
        r.id = NOT_EX_CMD;
        return refused(r, QStringLiteral("a command not taken from peers"));
    }
    // The vocabulary is ASCII; look-alike letters that upper-case into it
    // are not its words, and could not be echoed back in Latin-1.
    if (!isAscii(cmd.command))
        return refused(r, QStringLiteral("command word outside ASCII"));

    const QString selectI1 = QStringLiteral("select_disp_image 0");
    switch (r.id) {
    case LOAD_I1_FILES:
        // Argument 0 is the mode word; the files follow.
        for (qsizetype i = 1; i < cmd.args.size(); ++i) {
            if (!isRemotePathAllowed(cmd.args[i], dataRoot))
                return refused(r, QStringLiteral("file is no local absolute path: ") + lineHead(cmd.args[i]));
        }
        r.cmds = {selectI1, handedOn};
        break;
    case LOAD_I1_FILES_OF_PATTERN:
        // Mode word, folder, then name filters, which match names inside the folder only.
        if (!isRemotePathAllowed(cmd.arg(1), dataRoot))
            return refused(r, QStringLiteral("folder is no local absolute path: ") + lineHead(cmd.arg(1)));
        r.cmds = {selectI1, handedOn};
        break;
    default: // ANALYZER_EXEC_2DA, with an optional tag
        if (!cmd.args.isEmpty() && !isPlainNameComponent(cmd.firstArg()))
            return refused(r, QStringLiteral("tag is no plain file-name component: ") + lineHead(cmd.firstArg()));
        r.cmds = {handedOn, QStringLiteral("select_disp_image 3")};
        break;
    }
    r.kind = LinkRequest::Accepted;
    return r;
}
