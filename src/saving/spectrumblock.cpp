/*
 * Builds the text block that carries the spectrum at a point: ten "#" header lines from
 * SpectrumBlockInfo, the spectrum bytes as given, then a closing "---" line. spectrumBlockEvent
 * flattens such a block into a single line.
 */
#include "spectrumblock.h"

QByteArray spectrumBlock(const SpectrumBlockInfo &info, const QByteArray &spectrum)
{
    // An empty file name, as for an empty stack, is written as "--" so that the field is never
    // blank.
    const auto orDashes = [](const QString &name) { return name.isEmpty() ? QStringLiteral("--") : name; };
    QString head;
    head += QStringLiteral("# I1      : ") + orDashes(info.i1File) + u'\n';
    head += QStringLiteral("# I0      : ") + orDashes(info.i0File) + u'\n';
    head += QStringLiteral("# Point x : %1\n").arg(info.x);
    head += QStringLiteral("# Point y : %1\n").arg(info.y);
    head += QStringLiteral("# Bin W   : %1\n").arg(info.viewHW);
    head += QStringLiteral("# Bin H   : %1\n").arg(info.viewVW);
    head += QStringLiteral("# View Bin W      : %1\n").arg(info.viewHW);
    head += QStringLiteral("# View Bin H      : %1\n").arg(info.viewVW);
    head += QStringLiteral("# Analyze Bin W   : %1\n").arg(info.analyzeHW);
    head += QStringLiteral("# Analyze Bin H   : %1\n").arg(info.analyzeVW);
    // The spectrum is appended unchanged, so "---" starts a line of its own only when the spectrum
    // text ends in a line feed.
    return head.toUtf8() + spectrum + QByteArrayLiteral("---\n");
}

QString spectrumBlockEvent(const QByteArray &block)
{
    return QString::fromUtf8(block).replace(u'\n', u'|');
}
