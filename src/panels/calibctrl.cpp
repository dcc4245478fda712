#include "calibctrl.h"

#include "panels/standinnote.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

CalibCtrl::CalibCtrl(QWidget *parent)
    : QWidget(parent)
    , Progress(new QLabel(QStringLiteral("0"), this))
    , TargetBGSimple(new QRadioButton(tr("Simple"), this))
    , TargetBGVictreen(new QRadioButton(tr("Victreen"), this))
{
    setObjectName(QStringLiteral("CalibCtrl"));
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Progress->setFixedWidth(40);
    TargetBGSimple->setObjectName(QStringLiteral("TargetBGSimple"));
    TargetBGSimple->setChecked(true);
    TargetBGVictreen->setObjectName(QStringLiteral("TargetBGVictreen"));
    TargetBGVictreen->setEnabled(false);

    auto *form = new QFormLayout(this);
    auto *target = new QHBoxLayout;
    target->addWidget(TargetBGSimple);
    target->addWidget(TargetBGVictreen);
    form->addRow(tr("Target :"), target);
    auto *progressRow = new QHBoxLayout;
    progressRow->addWidget(Progress);
    progressRow->addWidget(new QLabel(QStringLiteral("%"), this));
    progressRow->addStretch();
    form->addRow(tr("Progress"), progressRow);
    showStandInNote(this, tr("Calibration"), tr("The rest of this panel is not built yet."));
}

void CalibCtrl::progress(double p)
{
    Progress->setText(QStringLiteral("%1").arg(p, 5, 'f', 1));
}
