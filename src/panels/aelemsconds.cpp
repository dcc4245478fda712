/*
 * Exposes the background-value fields of the element analysis as numbers. The constructor gates
 * each field so that it holds one finite number. The getters read the fields, values() gathers
 * four of them for a request, and the slots write numbers back into the fields.
 */
#include "aelemsconds.h"

#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"

AElemsConds::AElemsConds(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    gateNumberField(BGVDMut, tr("BG dmut"));
    gateNumberField(BGVDMutR, tr("BG dmut-Ratio"));
    gateNumberField(BGVDE, tr("BG dE"));
    gateNumberField(BGVROI, tr("BG ROI"));
    gateNumberField(BGVNROI, tr("BG NROI"));
}

double AElemsConds::bgvDMut() const
{
    return fieldNumber(BGVDMut);
}

double AElemsConds::bgvDE() const
{
    return fieldNumber(BGVDE);
}

double AElemsConds::bgvROI() const
{
    return fieldNumber(BGVROI);
}

double AElemsConds::bgvNROI() const
{
    return fieldNumber(BGVNROI);
}

// The dmut-ratio field is gated and can be set, but it is not read into the values.
ElemBGValues AElemsConds::values() const
{
    ElemBGValues v;
    v.bgvDMut = bgvDMut();
    v.bgvDE = bgvDE();
    v.bgvROI = bgvROI();
    v.bgvNROI = bgvNROI();
    return v;
}

void AElemsConds::setBGVDMut(double v)
{
    putFieldNumber(BGVDMut, v);
}

void AElemsConds::setBGVDMutR(double v)
{
    putFieldNumber(BGVDMutR, v);
}

void AElemsConds::setBGVDE(double v)
{
    putFieldNumber(BGVDE, v);
}

void AElemsConds::setBGVROI(double v)
{
    putFieldNumber(BGVROI, v);
}

void AElemsConds::setBGVNROI(double v)
{
    putFieldNumber(BGVNROI, v);
}
