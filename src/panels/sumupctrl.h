#pragma once

#include "saving/sumup.h"
#include "ui_sumupctrl.h"

#include <QFrame>
#include <QList>

// The list of image-number ranges that the sum-up adds: typed into two fields,
// added and deleted one at a time. Item k of the shown list is range k.
class SumUpCtrl : public QFrame, public Ui::SumUpCtrl
{
    Q_OBJECT

public:
    explicit SumUpCtrl(QWidget *parent = nullptr);

    QList<SumUpRange> ranges;

public slots:
    // Appends the range of the two fields.
    void add();
    // Removes the current item and its range; the item before it becomes current.
    void del();
};
