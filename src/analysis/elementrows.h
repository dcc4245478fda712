#pragma once

#include <QList>
#include <QString>

#include <optional>

// What the element rows of the analysis panel compute without their widgets:
// the rows named by a list of elements and edges, and the correlation of the
// rows' relative edge jumps with their standard ratios.

// One element row to be made: atomic number, edge index (0 K, 1 L1, 2 L2,
// 3 L3) and the name the row shows ("Fe-K"; the edge as typed).
struct ElementEdge {
    int z = 0;
    int edge = 0;
    QString name;
    // The edge as typed; when it is none of K, L1 to L3 the row takes the K edge.
    QString edgeText = QStringLiteral("K");
    bool edgeKnown = true;

    // The edge table's energy of the row's edge, in eV; 0 where it has none.
    double edgeEV() const;
};

// The rows named by a text such as "Fe-K, Ni-L3": commas count as blanks, the
// items are split at white space, and each item is a symbol (exact case) with
// an optional "-edge" (K when absent or not known; the name keeps the typed
// text). Items whose symbol is not an element are skipped.
QList<ElementEdge> parseElementNames(const QString &text);

// The most rows a list may name: one for each element, about. Each row is a
// row of controls with seven maps of the image's size, so a longer list
// (a text repeating a name) is refused.
inline constexpr int maxElementRows = 100;

// Orders the rows by atomic number by the panel's selection sort: for each
// position the first row with the strictly smallest number among the rest is
// swapped in (so rows of equal number may change places).
void sortByAtomicNumber(QList<ElementEdge> &rows);

// The cosine correlation of ratios r with standard ratios s over the rows in
// use: sum(r s) / sqrt(sum(r^2) sum(s^2)).
class CorrelationSums
{
public:
    void add(double ratio, double stdRatio)
    {
        a += ratio * ratio;
        s += stdRatio * stdRatio;
        x += ratio * stdRatio;
    }
    // Nothing when either sum of squares is not above 0, or the result is not
    // a finite number.
    std::optional<double> cosine() const;

private:
    double a = 0;
    double s = 0;
    double x = 0;
};
