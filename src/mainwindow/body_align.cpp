// The image processor's requests: the I1 image to measure, and the shifts it
// found for the images of the I1 stack.
#include "body.h"

#include "image/tiffdata.h"

void Body::giveProcData()
{
    if (i1Images.isEmpty())
        return;
    const int i = SelectI1Files->Selected->currentIndex();
    imgProc.setImgData(i >= 0 && i < i1Images.size() ? i1Images.at(i) : nullptr);
}

void Body::setImgShift(int dx, int dy)
{
    // The shift belongs to the image the processor measured, wherever the I1
    // panel's selection stands now; the processor's signal runs this slot
    // directly, so that is the image it reports. An image that is no longer
    // in the I1 stack takes nothing.
    const TiffData *measured = imgProc.measuredImage();
    if (!measured)
        return;
    for (TiffData *img : i1Images) {
        if (img == measured) {
            img->dx = dx;
            img->dy = dy;
            // An area's mean follows the image's shift.
            rebuildDarkAreaSeries();
            emit spectrumInputsChanged();
            return;
        }
    }
}

void Body::clearAllShifts()
{
    for (TiffData *img : i1Images)
        img->dx = img->dy = 0;
    rebuildDarkAreaSeries();
    emit spectrumInputsChanged();
}
