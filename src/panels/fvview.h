#pragma once

#include "analysis/fvimages.h"
#include "analysis/fvstats.h"

#include "ui_fvview.h"

#include <QFrame>
#include <QImage>
#include <QStringList>

class QPainter;

// The feature-value window of the analysis panel: the points of the last 2-D
// run placed by peak height (across) and peak-to-valley gap (down, largest on
// top), drawn as a density picture (red to yellow) under a scatter picture
// (one blue pixel a point). Both are rebuilt from the panel's statistics on
// ReDraw or when a run ends, and written together as "fvMap.png" and
// "fvHMap.png" in the working folder.
class FVView : public QFrame, public Ui_FVView
{
    Q_OBJECT

public:
    explicit FVView(QWidget *parent = nullptr);
    ~FVView() override;

    // The statistics plotted; null plots nothing.
    void setStats(const FVStats *stats) { m_stats = stats; }
    const QImage &scatterImage() const { return vImage; }
    const QImage &densityImage() const { return vhImage; }
    // The kernel fields as numbers (the half width 0 for no whole number).
    FVKernelParams kernelParams() const;

public slots:
    void draw(QPainter *p);
    // Both pictures anew, written as one pair. Parameters the density picture
    // cannot take keep both pictures (and their files), with a debug line
    // and a notice.
    void updateMap();
    // One picture anew, then the pair written.
    void updateVMap();
    void updateVHMap();

signals:
    // A refusal, said where the user looks.
    void notice(const QString &text);
    // The pair was written under these names (absolute), or not: the older
    // pair stays.
    void written(const QStringList &files);
    void notWritten(const QStringList &files, const QString &why);

private:
    const FVStats &stats() const;
    // Tells why the kernel fields give no density picture; false when they do.
    bool refusedKernel();
    void writePictures();

    const FVStats *m_stats = nullptr;
    QImage vImage;
    QImage vhImage;
};
