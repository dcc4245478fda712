/*
 * Holds one image's edge, binary and reference planes and runs the alignment steps over them in
 * order: setSource, detectEdges, binarize, setReference, and then scoreAt, climb, search or
 * compare. Each step that replaces a plane clears m_scored through planesChanged, which tells
 * search whether m_score belongs to the present planes. Every scoring and drawing path first asks
 * check(), and returns a neutral value unless the binary and reference planes both exist and have
 * one size. compare is the only method that records a score.
 */
#include "calibration/imagealignmodel.h"

#include "calibration/alignpicture.h"
#include "image/tiffdata.h"

#include <algorithm>

QString alignCheckMessage(AlignCheck check)
{
    switch (check) {
    case AlignCheck::NoBinImage:
        return QStringLiteral("no bin image");
    case AlignCheck::NoRefImage:
        return QStringLiteral("no ref bin image");
    case AlignCheck::SizeMismatch:
        return QStringLiteral("size mis-match");
    case AlignCheck::Ok:
        break;
    }
    return {};
}

void ImageAlignModel::setSource(const TiffData *image)
{
    m_source = image;
    // The size is kept apart from the pointer, so planesBytes can size the planes before any plane
    // exists.
    m_width = image ? image->width : 0;
    m_height = image ? image->height : 0;
    // Only the planes made from the old image are dropped; m_ref survives, and clear keeps their
    // storage for the next pass.
    m_edges.clear();
    m_bin.clear();
    planesChanged();
}

qint64 ImageAlignModel::planesBytes() const
{
    // Negative sizes count as 0. With 8-byte doubles, a 1000 x 1000 image gives 1e6 pixels x (8 +
    // 2) = 10,000,000 bytes: one edge plane, one binary plane and one reference.
    const qint64 pixels = m_source ? qint64(std::max(m_width, 0)) * std::max(m_height, 0) : 0;
    return pixels * qint64(sizeof(double) + 2 * sizeof(quint8));
}

qint64 ImageAlignModel::heldBytes() const
{
    // Capacity, not size, because the clear methods keep storage, so emptied planes still hold
    // memory.
    return qint64(m_edges.data.capacity() * sizeof(double) + m_bin.data.capacity() + m_ref.data.capacity());
}

bool ImageAlignModel::detectEdges()
{
    if (!m_source)
        return false;
    ::edgeImage(*m_source, m_edges);
    // A binary image made from the previous edge plane no longer matches it.
    m_bin.clear();
    planesChanged();
    return true;
}

bool ImageAlignModel::binarize(double threshold)
{
    if (!m_source || m_edges.isEmpty())
        return false;
    ::binarize(m_edges, threshold, m_bin);
    planesChanged();
    return true;
}

bool ImageAlignModel::setReference()
{
    if (m_bin.isEmpty())
        return false;
    m_ref = m_bin;
    planesChanged();
    return true;
}

AlignCheck ImageAlignModel::check() const
{
    if (m_bin.isEmpty())
        return AlignCheck::NoBinImage;
    if (m_ref.isEmpty())
        return AlignCheck::NoRefImage;
    if (!m_bin.sameSize(m_ref))
        return AlignCheck::SizeMismatch;
    return AlignCheck::Ok;
}

double ImageAlignModel::scoreAt(QPoint shift) const
{
    return check() == AlignCheck::Ok ? alignScore(m_ref, m_bin, shift) : 0.0;
}

ClimbResult ImageAlignModel::climb(QPoint start, double best) const
{
    if (check() != AlignCheck::Ok) {
        ClimbResult none;
        none.shift = start;
        none.score = best;
        return none;
    }
    return climbShift(m_ref, m_bin, start, best);
}

ClimbResult ImageAlignModel::search(QPoint trial) const
{
    // On planes already scored, the climb from the trial shift must beat the last drawn score
    // rather than the trial's own.
    if (check() != AlignCheck::Ok || m_scored)
        return climb(trial, m_score);
    // On fresh planes the climb's bar is the score at its own start.
    const ClimbResult fromTrial = climbShift(m_ref, m_bin, trial, alignScore(m_ref, m_bin, trial));
    const QPoint own(m_source->dx, m_source->dy);
    if (own == trial)
        return fromTrial;
    ClimbResult fromOwn = climbShift(m_ref, m_bin, own, alignScore(m_ref, m_bin, own));
    // On a tie the image's own shift wins only when the score is above 0. If both ends score 0,
    // the trial's end is kept.
    const bool ownWins = fromOwn.score > fromTrial.score || (fromOwn.score == fromTrial.score && fromOwn.score > 0);
    if (!ownWins)
        return fromTrial;
    // Reported as a move from the trial shift, which is where the caller stood.
    fromOwn.moved = fromOwn.shift != trial;
    // Both climbs ran, so the rounds reported are their sum.
    fromOwn.rounds += fromTrial.rounds;
    return fromOwn;
}

ImageAlignModel::Comparison ImageAlignModel::compare(QPoint trial, bool autoSearch)
{
    Comparison c;
    c.check = check();
    c.shift = trial;
    if (c.check != AlignCheck::Ok)
        return c;
    if (autoSearch) {
        c.climb = search(trial);
        c.searched = true;
        c.shift = c.climb.shift;
    }
    c.picture = ::comparisonPicture(m_ref, m_bin, c.shift);
    // The score is retaken at the final shift and marked as belonging to these planes. The next
    // search on them must then beat it.
    m_score = alignScore(m_ref, m_bin, c.shift);
    m_scored = true;
    return c;
}

QImage ImageAlignModel::comparisonPicture(QPoint shift) const
{
    return check() == AlignCheck::Ok ? ::comparisonPicture(m_ref, m_bin, shift) : QImage();
}

QImage ImageAlignModel::plainPicture(bool binary, const ColorWindow &window) const
{
    return binary ? planePicture(m_bin, window) : planePicture(m_edges, window);
}

double ImageAlignModel::plainMin(bool binary) const
{
    if (binary)
        return m_bin.min();
    // Edge planes carry the range cached by findMinMax; binary planes derive theirs from count().
    return m_edges.isEmpty() ? 0.0 : m_edges.min;
}

double ImageAlignModel::plainMax(bool binary) const
{
    if (binary)
        return m_bin.max();
    return m_edges.isEmpty() ? 0.0 : m_edges.max;
}
