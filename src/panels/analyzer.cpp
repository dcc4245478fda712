#include "analyzer.h"

#include "panels/standinnote.h"
#include "panels/sumupctrl.h"
#include "widgets/spektrane.h"

Analyzer::Analyzer(QWidget *parent)
    : QWidget(parent)
    , m_spektrane(new Spektrane)
    , m_sumUpMap(QStringLiteral("Sum Up Img"))
{
    setObjectName(QStringLiteral("Analyzer"));
    showStandInNote(this, tr("Analyzer"), tr("The analysis panel is not built yet."));
    m_spektrane->setWindowTitle(tr("Analyzing Spectrum"));
    // The range list of the sum-up, which the panel's form holds as "SumUpC".
    auto *sumUp = new SumUpCtrl(this);
    sumUp->setObjectName(QStringLiteral("SumUpC"));
    sumUp->hide();
}

Analyzer::~Analyzer()
{
    delete m_spektrane;
}

void Analyzer::analyzeSpectrum(XafsSpectrum &, SuggestElm sElm)
{
    curSElm = sElm;
    ++m_analyzed;
}

Analyzed2DRes *Analyzer::refResultMap(int, int) const
{
    return nullptr;
}

void Analyzer::minimizeUi()
{
    resize(1, 1);
}

void Analyzer::show()
{
    QWidget::show();
    m_spektrane->show();
}
