/*
 * Turns a typed element list into rows, orders rows by atomic number, and forms the cosine of the
 * rows' ratios against standard ratios.
 */
#include "analysis/elementrows.h"

#include "core/victoreen.h"

#include <cmath>

QList<ElementEdge> parseElementNames(const QString &text)
{
    QString names = text;
    names.replace(QLatin1Char(','), QLatin1Char(' '));
    QList<ElementEdge> rows;
    for (const QString &item : names.simplified().split(QLatin1Char(' '))) {
        QString symbol = item;
        QString edgeText = QStringLiteral("K");
        const qsizetype dash = item.indexOf(QLatin1Char('-'));
        // dash > 0 requires a symbol before the dash, so an item starting with '-' is looked up
        // whole as a symbol. An item without a dash keeps the K edge.
        if (dash > 0) {
            symbol = item.left(dash);
            edgeText = item.mid(dash + 1);
        }
        const int z = elementZ(symbol);
        if (z <= 0)
            continue;
        const std::optional<int> edge = knownEdgeIndex(edgeText);
        // An unknown edge still makes a row, on edge index 0, with edgeKnown false and the typed
        // text in its name.
        rows << ElementEdge{z, edge.value_or(0), QStringLiteral("%1-%2").arg(symbol, edgeText), edgeText,
                            edge.has_value()};
    }
    return rows;
}

double ElementEdge::edgeEV() const
{
    return edgeEnergyKeV(z, edge) * 1000;
}

void sortByAtomicNumber(QList<ElementEdge> &rows)
{
    for (qsizetype i = 0; i + 1 < rows.size(); ++i) {
        qsizetype candidate = i;
        for (qsizetype j = i + 1; j < rows.size(); ++j) {
            if (rows[j].z < rows[candidate].z)
                candidate = j;
        }
        rows.swapItemsAt(i, candidate);
    }
}

std::optional<double> CorrelationSums::cosine() const
{
    if (!(a > 0) || !(s > 0))
        return std::nullopt;
    const double c = x / std::sqrt(a * s);
    if (!std::isfinite(c))
        return std::nullopt;
    return c;
}
