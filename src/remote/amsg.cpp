/*
 * Takes one received line apart into the fields of AMsg, with the text item helpers splitting off
 * the header and the command. The address and command fields are filled only when the header holds
 * a ">" and text follows it.
 */
#include "amsg.h"

#include "core/textitems.h"

namespace {

// Splits at the first dot only: "a.b.c" gives node "a" and sub "b.c".
void splitAddress(const QString &address, QString &node, QString &sub)
{
    const qsizetype dot = address.indexOf(u'.');
    if (dot >= 0) {
        node = address.left(dot);
        sub = address.mid(dot + 1);
    } else {
        node = address;
        sub.clear();
    }
}

QString fullAddress(const QString &node, const QString &sub)
{
    return sub.isEmpty() ? node : node + u'.' + sub;
}

} // namespace

bool AMsg::parse(const QString &line)
{
    *this = AMsg();
    raw = line;
    raw.remove(u'\n');
    raw.remove(u'\r');
    const QStringView afterHeader = nextItem(raw, header);
    rest = afterHeader.toString();
    const qsizetype gt = header.indexOf(u'>');
    if (!rest.isEmpty() && !header.isEmpty() && gt >= 0) {
        from = header.left(gt);
        to = header.mid(gt + 1);
        splitAddress(from, fromNode, fromSub);
        splitAddress(to, toNode, toSub);
        const QStringView afterCommand = nextItem(afterHeader, command);
        paramText = afterCommand.toString();
        params = splitItems(afterCommand);
        if (!params.isEmpty())
            firstParam = params.first();
        if (command.startsWith(u'@')) {
            command.remove(0, 1);
            type = Answer;
        } else if (command.startsWith(u'_')) {
            command.remove(0, 1);
            type = Event;
        } else {
            type = Request;
        }
        ok = true;
    }
    // Rebuilt from the parts, so "dev." gives "dev"; after a failed parse every part is empty, and
    // so are both.
    fromFull = fullAddress(fromNode, fromSub);
    toFull = fullAddress(toNode, toSub);
    return ok;
}
