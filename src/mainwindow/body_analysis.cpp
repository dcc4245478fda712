// The suggested element, the analysis grid and the 2-D analysis driver.
#include "body.h"

#include "core/victoreen.h"
#include "image/tiffdata.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"

#include <algorithm>
#include <limits>

namespace {
// A half size typed into a field: negative ones count by absolute value, so
// every walk and every pixel count stays positive.
int halfSize(const QString &text)
{
    const qint64 v = fieldInt(text);
    return int(std::min<qint64>(v < 0 ? -v : v, std::numeric_limits<int>::max()));
}
}

int Body::analyzeHWidth() const
{
    return halfSize(aHWidth_->text());
}

int Body::analyzeVWidth() const
{
    return halfSize(aVWidth_->text());
}

int Body::viewHWidth() const
{
    return halfSize(vHWidth_->text());
}

int Body::viewVWidth() const
{
    return halfSize(vVWidth_->text());
}

SuggestElm Body::suggestElm() const
{
    SuggestElm s;
    s.use = UseSuggestElm->isChecked();
    s.z = elementZ(SuggestingElm->text());
    s.edge = SuggestingEdge->currentIndex();
    s.edgeEV = fieldDouble(SuggestingEeV->text());
    s.preEnd = fieldDouble(DPreE->text());
    s.postStart = fieldDouble(DPostS->text());
    s.thJumpSigma = fieldDouble(ThJumpSigma->text());
    return s;
}

bool Body::setupAnalyzeCond(AnalyzeCond &ac)
{
    if (i1Images.isEmpty())
        return false;
    const TiffData *first = i1Images.first();
    const QRectF area = dispA->isAreaSelected() ? dispA->selectedArea() : dispA->viewWindow();
    ac.setArea(first->width, first->height, analyzeHWidth(), analyzeVWidth(), area, -1, -1);
    return true;
}

void Body::newElmSuggested()
{
    const int z = elementZ(SuggestingElm->text());
    if (z <= 0)
        return;
    SuggestingEeV->setText(fieldText(edgeEnergyKeV(z, SuggestingEdge->currentIndex()) * 1000));
}

void Body::newEdgeSuggested(int)
{
    newElmSuggested();
}

void Body::start2DAnalysis0()
{
    start2DAnalysis(QString());
}

void Body::askAnalyzeCond(AnalyzeCond &ac)
{
    setupAnalyzeCond(ac);
}

void Body::startCollectQInfo()
{
}

// STAND-IN: the 2-D run is filled with the analysis driver; until then a
// start request does nothing.

void Body::start2DAnalysis(const QString &)
{
}

void Body::stop2DAnalysis()
{
}

void Body::analyzeASpectrumFinished()
{
}

void Body::recordResForAPoint()
{
}

void Body::generateResImages()
{
}

void Body::saveResImages()
{
}

void Body::setupResAnalysisImage()
{
}
