#include "aelemsconds.h"

#include "widgets/fieldtext.h"

AElemsConds::AElemsConds(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
}

double AElemsConds::bgvDMut() const
{
    return fieldDouble(BGVDMut->text());
}

double AElemsConds::bgvDE() const
{
    return fieldDouble(BGVDE->text());
}

double AElemsConds::bgvROI() const
{
    return fieldDouble(BGVROI->text());
}

double AElemsConds::bgvNROI() const
{
    return fieldDouble(BGVNROI->text());
}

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
    BGVDMut->setText(fieldText(v));
}

void AElemsConds::setBGVDMutR(double v)
{
    BGVDMutR->setText(fieldText(v));
}

void AElemsConds::setBGVDE(double v)
{
    BGVDE->setText(fieldText(v));
}

void AElemsConds::setBGVROI(double v)
{
    BGVROI->setText(fieldText(v));
}

void AElemsConds::setBGVNROI(double v)
{
    BGVNROI->setText(fieldText(v));
}
