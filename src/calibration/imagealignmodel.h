#pragma once

#include "calibration/alignscore.h"
#include "calibration/procimage.h"
#include "render/colormap.h"

#include <QImage>
#include <QPoint>
#include <QString>

class TiffData;

// Why a comparison cannot be made.
enum class AlignCheck { Ok, NoBinImage, NoRefImage, SizeMismatch };

// The debug line of a failed check ("no bin image", "no ref bin image",
// "size mis-match"); empty for Ok.
QString alignCheckMessage(AlignCheck check);

// The state of the image processor without its panel: the image it measures,
// that image's edge and binary images, and the reference. The panel keeps
// the values the user sets (threshold, trial shift, switches) in its fields
// and passes them in.
//
// A shift found here belongs to measuredImage(): the image the binary image
// was made from. The edge image is made from the stored pixels, so the shift
// is the image's whole shift and replaces the one it has.
class ImageAlignModel
{
public:
    // The image to measure, not owned; null for none. The edge and binary
    // images of the image before are dropped, so a shift is never found for
    // one image and given to another; the reference stays. The owner of the
    // images must pass null (or another image) before it deletes this one.
    void setSource(const TiffData *image);
    const TiffData *source() const { return m_source; }
    // Size of the image taken last; 0 x 0 for none.
    int width() const { return m_width; }
    int height() const { return m_height; }

    // What the edge and binary images of the source and a reference of its
    // size take, and what the planes hold now, whose storage they are made
    // over.
    qint64 planesBytes() const;
    qint64 heldBytes() const;

    // Edge image of the source; false (and nothing changed) without one.
    bool detectEdges();
    bool hasEdgeImage() const { return !m_edges.isEmpty(); }
    const ProcImage &edgeImage() const { return m_edges; }

    // Binary image of the edge image at the threshold; false without an edge image.
    bool binarize(double threshold);
    bool hasBinImage() const { return !m_bin.isEmpty(); }
    const BinImage &binImage() const { return m_bin; }
    // The image the binary image was made from; null while there is none.
    const TiffData *measuredImage() const { return hasBinImage() ? m_source : nullptr; }

    // The binary image becomes the reference; false without one.
    bool setReference();
    bool hasRefImage() const { return !m_ref.isEmpty(); }
    const BinImage &refImage() const { return m_ref; }

    AlignCheck check() const;
    // Score at a trial shift; 0 unless check() is Ok.
    double scoreAt(QPoint shift) const;
    // Hill climb (climbShift); no move unless check() is Ok.
    ClimbResult climb(QPoint start, double best) const;

    // The score of the comparison drawn last (0 before any): the number the
    // panel shows.
    double score() const { return m_score; }

    // The automatic search from the trial shift; no move unless check() is Ok.
    //
    // On planes already compared, the neighbours must beat the score of the
    // comparison drawn last, even where the trial shift scores lower (so a
    // step by hand away from a best shift is kept by the drawing after it).
    //
    // On planes not compared yet (a new image, threshold or reference), that
    // score belongs to other planes and is not used: the climb starts from
    // the score at its start. It also climbs from the measured image's own
    // shift when that differs, and the better end wins; the image's own end
    // wins a tie unless both score nothing. So a shift measured on one image
    // never carries over to another merely because the search stopped at
    // once, and taking an aligned image again never moves it to a worse shift.
    ClimbResult search(QPoint trial) const;

    struct Comparison
    {
        AlignCheck check = AlignCheck::NoBinImage;
        QPoint shift;         // the trial shift, or where the search ended
        ClimbResult climb;    // the search, when one ran
        bool searched = false;
        QImage picture;       // null unless check is Ok
    };
    // The comparison view: with `autoSearch` the search runs first and the
    // view is drawn where it ended. The score there becomes score(). Nothing
    // is searched, drawn or scored unless check() is Ok.
    Comparison compare(QPoint trial, bool autoSearch);

    // Comparison view at a trial shift; null unless check() is Ok.
    QImage comparisonPicture(QPoint shift) const;
    // Plain view: the binary image when `binary`, else the edge image,
    // coloured over its own range; null when that image does not exist.
    QImage plainPicture(bool binary, const ColorWindow &window) const;
    // Range of the image the plain view shows (for its colour bar); 0 and 0
    // when it does not exist.
    double plainMin(bool binary) const;
    double plainMax(bool binary) const;

private:
    void planesChanged() { m_scored = false; }

    const TiffData *m_source = nullptr;
    int m_width = 0;
    int m_height = 0;
    ProcImage m_edges;
    BinImage m_bin;
    BinImage m_ref;
    double m_score = 0;
    bool m_scored = false; // m_score was taken on the present planes
};
