// Loading and clearing the image stacks, the dark image, the dark areas and
// the per-image I0 totals.
#include "body.h"

#include "image/errpoints.h"
#include "image/tiffdata.h"
#include "panels/analyzer.h"

// STAND-IN: the stack slots below are filled when loading is built; until
// then a load request goes nowhere and loaded images are released at once.

void Body::readI1Files(const QStringList &, bool)
{
}

void Body::readI0Files(const QStringList &, bool)
{
}

void Body::loadedI1(TiffData *data, int, int, bool, quint64)
{
    delete data;
}

void Body::loadedI0(TiffData *data, int, int, bool, quint64)
{
    delete data;
}

void Body::finishedLoadI1Files()
{
    curX = curY = 0;
    showXafsSpectrum();
    // The next load fits the spectrum windows' energy range again only when asked.
    spektrane->xRangeFlag = false;
    analyzer->spektrane()->xRangeFlag = false;
    // STAND-IN: the exposure check and the dark-area series come with loading.
}

void Body::finishedLoadI0Files()
{
    curX = curY = 0;
    showXafsSpectrum();
    // STAND-IN: the exposure check and the dark-area series come with loading.
}

void Body::clearI1Files()
{
}

void Body::clearI0Files()
{
}

// STAND-IN: the dark corrections below are filled with the dark image work.

void Body::clearDark()
{
}

void Body::selectedDark(const QString &)
{
}

void Body::setI0DarkArea()
{
}

void Body::setI1DarkArea()
{
}

void Body::clearUpdateI0DarkArea()
{
}

void Body::clearUpdateI1DarkArea()
{
}

void Body::clearI0DarkArea()
{
}

void Body::clearI1DarkArea()
{
}

void Body::newTotalI0ofI1File(const QString &)
{
}

void Body::newTotalI0ofI0File(const QString &)
{
}

void Body::darkCheck()
{
}

void Body::useErrPMaskToggled(bool f)
{
    // Load requests take copies of the list, so no loader sees this change
    // half way.
    globalErrPoints.use = f;
}

Spectrum Body::xafsSpectrumAt(int, int, int, int)
{
    // STAND-IN: empty until the spectrum at a point is built.
    return Spectrum();
}
