#include "analyzer2.h"

#include "panels/standinnote.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QLineEdit *numberField(QWidget *parent, const char *name, const QString &text)
{
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}
}

Analyzer2::Analyzer2(QWidget *parent)
    : QWidget(parent)
    , DarkTh(numberField(this, "DarkTh", QStringLiteral("20000")))
    , HistgMax(numberField(this, "HistgMax", QStringLiteral("60000")))
    , HistgBins(numberField(this, "HistgBins", QStringLiteral("100")))
    , DarkCheck(new QPushButton(tr("Dark Check"), this))
    , UseErrPMask(new QCheckBox(tr("Use Err Points Mask"), this))
    , ErrPMaskFileName(new QLabel(this))
{
    setObjectName(QStringLiteral("Analyzer2"));
    DarkCheck->setObjectName(QStringLiteral("DarkCheck"));
    UseErrPMask->setObjectName(QStringLiteral("UseErrPMask"));
    ErrPMaskFileName->setObjectName(QStringLiteral("ErrPMaskFileName"));
    UseErrPMask->setChecked(true);

    auto *form = new QFormLayout(this);
    form->addRow(tr("Dark Th."), DarkTh);
    form->addRow(tr("Histg. Max"), HistgMax);
    form->addRow(tr("Histg. Bins"), HistgBins);
    form->addRow(DarkCheck);
    form->addRow(UseErrPMask, ErrPMaskFileName);
    showStandInNote(this, tr("Analyzer2"), tr("The rest of this panel is not built yet."));

    connect(DarkCheck, &QPushButton::clicked, this, &Analyzer2::askedDarkCheck);
    connect(UseErrPMask, &QCheckBox::toggled, this, &Analyzer2::useErrPMaskToggled);
}

double Analyzer2::darkTh() const
{
    return DarkTh->text().toDouble();
}

double Analyzer2::histgMax() const
{
    return HistgMax->text().toDouble();
}

int Analyzer2::histgBins() const
{
    return HistgBins->text().toInt();
}

void Analyzer2::setUseErrPMaskEnabled(bool f)
{
    UseErrPMask->setEnabled(f);
}

void Analyzer2::setErrPMaskFileName(const QString &name)
{
    ErrPMaskFileName->setText(name);
}

void Analyzer2::doCollectQInfo(const AnalyzeCond &)
{
}
