#pragma once

#include "calibration/imagealignmodel.h"
#include "ui_imgproc.h"

#include <QFrame>
#include <QImage>
#include <QPoint>
#include <QTimer>

#include <functional>

class TiffData;

// The image processor's window: it aligns the I1 images of the stack by
// whole-pixel shifts found on binarised edge images. The planes, the score
// and the search live in ImageAlignModel; this panel reads the user's
// settings from its fields when it runs, shows the pictures, and tells the
// main window what to do with the shifts.
//
// A shift sent with imgShift belongs to measuredImage(), the image the
// binary image was made from: the receiver looks that image up while the
// signal is delivered (always directly, from the GUI thread).
class ImgProc : public QFrame, public Ui::ImgProc
{
    Q_OBJECT

public:
    explicit ImgProc(QWidget *parent = nullptr);
    ~ImgProc() override;

    // Takes an image of the I1 stack (not owned; null for none) and processes
    // it while "EdgeDetect" is checked. Null always drops the image the panel
    // holds, so the stack's owner passes null before it deletes its images.
    void setImgData(const TiffData *img);

    // The image the present binary image was made from; null while none.
    const TiffData *measuredImage() const { return m_model.measuredImage(); }
    const ImageAlignModel &model() const { return m_model; }
    // The picture drawn last; null before any.
    const QImage &drawnImage() const { return m_drawnImage; }
    // The trial shift of "ShiftX" and "ShiftY", and the threshold of
    // "BinThV": the values in force (a text typed and not yet taken counts
    // once it could be taken).
    QPoint trialShift() const;
    double threshold() const;

signals:
    void askGiveData();
    void askClearAllShifts();
    void updateImg();
    void imgShift(int sx, int sy);
    // Something asked for was not done, in words for the user.
    void notice(const QString &text);

public slots:
    void movedBinThVSlider(int position);
    void newBinThV();
    void setBinThV();
    void setRefBin();
    void toggledEdgeDetect(bool f);
    void edgeDetect();
    void binarize();
    void drawOnImage();
    void shiftBinImg();
    void autoShiftBinImg();
    void autoShiftBinImg0();
    void setShift();
    void clearAllShifts();

private:
    double edgeMin() const;
    double edgeMax() const;
    void setTrialShift(QPoint shift);
    void showThreshold(double v);
    bool comparable() const;
    void drawComparison();
    void drawPlain();
    void showPicture(QImage picture);
    void showWhyNoPicture(AlignCheck check);
    void binarizeAndDraw();
    // Runs work that makes planes or pictures of the image's size; when an
    // allocation fails the planes are dropped, and the user hears of it.
    void withinMemory(const std::function<void()> &work);

    ImageAlignModel m_model;
    QImage m_drawnImage;
    // Slider moves arrive faster than a binarisation, drawing and search of a
    // full frame; the work runs once per turn of the event loop, at the
    // threshold the field holds by then.
    QTimer m_thresholdTimer;
};
