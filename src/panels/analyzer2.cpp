#include "analyzer2.h"

#include "core/countlimits.h"
#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"

#include <QDebug>

Analyzer2::Analyzer2(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    connect(CollectQInfo, &QPushButton::clicked, this, &Analyzer2::startCollectQInfo);
    connect(DarkCheck, &QPushButton::clicked, this, &Analyzer2::askedDarkCheck);
    connect(UseErrPMask, &QCheckBox::toggled, this, &Analyzer2::useErrPMaskToggled);
    // A word read as 0 listed every pixel as hot, and a histogram up to 0 or
    // below put every count into one bin.
    gateNumberField(DarkTh, tr("Dark check"), tr("Th"));
    gateNumberField(HistgMax, tr("Dark check"), tr("Histg. Max."), [](double v) {
        return v > 0 ? QString() : tr("a histogram from 0 needs an upper end above 0");
    });
    gateCountField(HistgBins, tr("Dark check"), tr("Bins"), 1, maxHistogramBins);
}

bool Analyzer2::takeDarkCheckFields()
{
    for (QLineEdit *field : {DarkTh, HistgMax}) {
        if (!ValueGate::of(field)->offer(field->text()))
            return false;
    }
    return true;
}

Analyzer2::~Analyzer2() = default;

double Analyzer2::darkTh() const
{
    return fieldNumber(DarkTh);
}

double Analyzer2::histgMax() const
{
    return fieldNumber(HistgMax);
}

int Analyzer2::histgBins() const
{
    // A text typed and not yet offered counts only once its gate could take it.
    return fieldInt(ValueGate::of(HistgBins)->usable());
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
