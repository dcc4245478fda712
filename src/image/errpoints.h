#pragma once

#include "core/chosenfile.h"

#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QSet>
#include <QString>

// A list of bad detector pixels, read from a small text file, with the flag
// that says whether it is applied. Points are in detector coordinates.
//
// A list is a value: copies share their data until one of them changes, so a
// load request carries its own copy and the loader threads never read a list
// that the GUI thread may change.
class ErrPoints
{
public:
    bool use = false;
    QString fileName; // canonical path of the file last read; empty after a failed read
    int sizeW = 0;    // detector size from the "# Size" line
    int sizeH = 0;

    // Reads a list file; false when it cannot be opened. Without append the
    // list is emptied first, and the use flag is then clear. The point lines
    // with an item that is no whole number mark no pixel; they are counted
    // into *notNumbers. What the file gave goes into *yield: its usable entries
    // are the point lines whose two items are whole numbers. A line too long
    // for a list ends the reading; the points before it are kept.
    bool load(const QString &name, bool append, int *notNumbers = nullptr, FileYield *yield = nullptr);

    bool contains(int x, int y) const { return index_.contains(QPoint(x, y)); }
    void clear();

    // In file order, duplicates included.
    const QList<QPoint> &points() const { return points_; }
    void addPoint(const QPoint &p);

private:
    QList<QPoint> points_;
    QSet<QPoint> index_; // for contains(): repairs look up every neighbour of every point
};

Q_DECLARE_METATYPE(ErrPoints)

// What the usable entries of a list file are, in words for a notice that a
// file gave none (givesNothingWhy).
QString errPointsEntryWords();

// The list every new image record starts with: the dark image's and the one
// applied to the frames of multi-frame files. Changed on the GUI thread only.
extern ErrPoints globalErrPoints;
