#include "analyzer2.h"

#include "widgets/fieldtext.h"

#include <QDebug>

Analyzer2::Analyzer2(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(CollectQInfo, &QPushButton::clicked, this, &Analyzer2::startCollectQInfo);
    connect(DarkCheck, &QPushButton::clicked, this, &Analyzer2::askedDarkCheck);
    connect(UseErrPMask, &QCheckBox::toggled, this, &Analyzer2::useErrPMaskToggled);
}

Analyzer2::~Analyzer2() = default;

double Analyzer2::darkTh() const
{
    return fieldDouble(DarkTh->text());
}

double Analyzer2::histgMax() const
{
    return fieldDouble(HistgMax->text());
}

int Analyzer2::histgBins() const
{
    return fieldInt(HistgBins->text());
}

bool Analyzer2::useErrPMask() const
{
    return UseErrPMask->isChecked() && UseErrPMask->isEnabled();
}

void Analyzer2::doCollectQInfo(const AnalyzeCond &)
{
    qDebug() << "do collect Q Info";
}

void Analyzer2::setUseErrPMaskEnabled(bool f)
{
    UseErrPMask->setEnabled(f);
}

void Analyzer2::setUseErrPMaskChecked(bool f)
{
    UseErrPMask->setChecked(f);
}

void Analyzer2::setErrPMaskFileName(const QString &fname)
{
    ErrPMaskFileName->setText(fname);
}
