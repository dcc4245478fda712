#include "forloop.h"

#include "core/textitems.h"

ForLoop ForLoop::fromArgs(int forLine, const QString &joinedArgs)
{
    ForLoop loop;
    loop.forLine = forLine;
    QStringView rest = nextItem(joinedArgs, loop.name);
    rest = nextItem(rest, loop.token);
    rest = nextItem(rest, loop.start);
    rest = nextItem(rest, loop.end);
    nextItem(rest, loop.step);
    loop.current = loop.start;
    return loop;
}

qint64 ForLoop::number(const QString &text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    return ok ? v : 0;
}

int ForLoop::next(int nextLine)
{
    const qint64 s = number(start);
    const qint64 e = number(end);
    const qint64 c = number(current);
    const qint64 t = step.isEmpty() ? 1 : number(step);
    // The size of the step, as unsigned so that the most negative value has one.
    quint64 size = t < 0 ? quint64(0) - quint64(t) : quint64(t);
    if (size == 0)
        size = 1;

    // Distances are taken as unsigned differences, which are exact for any two
    // 64-bit values in the given order, so nothing overflows.
    qint64 n = 0;
    if (s >= e) {
        if (c < e || quint64(c) - quint64(e) < size)
            return nextLine;
        n = qint64(quint64(c) - size);
    } else {
        if (c > e || quint64(e) - quint64(c) < size)
            return nextLine;
        n = qint64(quint64(c) + size);
    }
    current = counterText(n);
    return forLine;
}

QString ForLoop::counterText(qint64 value) const
{
    QString text = QString::number(value);
    if (start.size() > 1 && start.startsWith(u'0') && text.size() < start.size()) {
        const qsizetype at = value < 0 ? 1 : 0;
        text.insert(at, QString(start.size() - text.size(), u'0'));
    }
    return text;
}
