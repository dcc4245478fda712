/*
 * Holds a ":for" loop's texts and advances its counter on ":next". fromArgs copies the arguments
 * unchecked, so refusal must pass first. next rereads the texts as numbers on every call and
 * writes the new counter back through counterText.
 */
#include "forloop.h"

#include "core/textitems.h"
#include "core/textutil.h"

#include <QCoreApplication>

ForLoop ForLoop::fromArgs(int forLine, const QStringList &args)
{
    ForLoop loop;
    loop.forLine = forLine;
    loop.name = args.value(0);
    loop.token = args.value(1);
    loop.start = args.value(2);
    loop.end = args.value(3);
    loop.step = args.value(4);
    loop.current = loop.start;
    return loop;
}

QString ForLoop::refusal(const QStringList &args)
{
    const char *const parts[] = {QT_TRANSLATE_NOOP("ForLoop", "start"), QT_TRANSLATE_NOOP("ForLoop", "end"),
                                 QT_TRANSLATE_NOOP("ForLoop", "step")};
    // Checks start, then end, then step, and reports only the first problem; a step is checked
    // only when a fifth argument is present.
    for (int k = 0; k < 3; ++k) {
        const QString part = QCoreApplication::translate("ForLoop", parts[k]);
        // Without a step the loop counts by 1.
        if (k == 2 && args.size() <= 4)
            break;
        if (args.size() <= 2 + k)
            return QCoreApplication::translate("ForLoop", "it has no %1").arg(part);
        const QString &text = args[2 + k];
        if (!wholeNumberOf(text))
            return QCoreApplication::translate("ForLoop", "its %1 %2 is not a whole number")
                .arg(part, text.isEmpty() ? QStringLiteral("\"\"") : lineHead(text));
    }
    return {};
}

qint64 ForLoop::number(const QString &text)
{
    return wholeNumberOf(text).value_or(0);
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
    // Example going down: start 10, end 1, step 2 and counter 3 give a counter of 1 and another
    // round. At 1 the distance 0 is under 2, so the loop ends and the counter never passes end.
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
    // Example: a start of "007" turns 5 into "007" and -5 into "-05", the zeros going after the
    // sign; a start of a single character is never padded.
    if (start.size() > 1 && start.startsWith(u'0') && text.size() < start.size()) {
        const qsizetype at = value < 0 ? 1 : 0;
        text.insert(at, QString(start.size() - text.size(), u'0'));
    }
    return text;
}
