#include "sumupctrl.h"

#include "widgets/valuegate.h"

#include <limits>

SumUpCtrl::SumUpCtrl(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    // Image numbers are whole numbers: "10." or "1e2" is refused, never read as 0.
    constexpr qint64 least = std::numeric_limits<int>::min();
    constexpr qint64 most = std::numeric_limits<int>::max();
    gateCountField(SumUpFrom, tr("Sum Up"), tr("From"), least, most);
    gateCountField(SumUpTo, tr("Sum Up"), tr("To"), least, most);
    connect(AddSumUp, &QPushButton::clicked, this, &SumUpCtrl::add);
    connect(DelSumUp, &QPushButton::clicked, this, &SumUpCtrl::del);
}

void SumUpCtrl::add()
{
    // A text not yet offered to its gate is judged now: one refused adds nothing.
    if (!offerCount(SumUpFrom, SumUpFrom->text()) || !offerCount(SumUpTo, SumUpTo->text()))
        return;
    const std::optional<SumUpRange> r = sumUpRangeOf(SumUpFrom->text(), SumUpTo->text());
    if (!r)
        return;
    ranges.append(*r);
    SumUps->addItem(sumUpRangeText(*r));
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
