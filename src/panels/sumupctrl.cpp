#include "sumupctrl.h"

SumUpCtrl::SumUpCtrl(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(AddSumUp, &QPushButton::clicked, this, &SumUpCtrl::add);
    connect(DelSumUp, &QPushButton::clicked, this, &SumUpCtrl::del);
}

void SumUpCtrl::add()
{
    const SumUpRange r = sumUpRangeOf(SumUpFrom->text(), SumUpTo->text());
    ranges.append(r);
    SumUps->addItem(sumUpRangeText(r));
}

void SumUpCtrl::del()
{
    const int k = SumUps->currentIndex();
    if (SumUps->count() == 0 || k < 0)
        return;
    if (k > 0)
        SumUps->setCurrentIndex(k - 1);
    SumUps->removeItem(k);
    if (k < ranges.size())
        ranges.removeAt(k);
}
