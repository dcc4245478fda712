#pragma once

#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "calibration/empheader.h"
#include "spectrum/xafsspectrum.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class LCFReference;
class Spektrane;

// STAND-IN for the analysis panel until the 2-D analysis exists. It has the
// panel's signals, its spectrum window ("Analyzing Spectrum"), its "Sum Up
// Img" map and the sum-up range list (a SumUpCtrl child named "SumUpC"), and takes the spectra it is asked to analyse without analysing
// them; it has no worker thread, no reference or element rows, and no current
// map unless one is set. The real panel replaces it whole.
class Analyzer : public QWidget
{
    Q_OBJECT

public:
    explicit Analyzer(QWidget *parent = nullptr);
    ~Analyzer() override;

    Spektrane *spektrane() const { return m_spektrane; }

    // The map the panel shows now; null when none applies.
    Analyzed2DRes *currentResultMap() const { return m_currentMap; }
    // Stand-in only: lets the main window be driven with a map.
    void setCurrentResultMap(Analyzed2DRes *map) { m_currentMap = map; }

    // Takes s for analysis; the stand-in keeps the count and the element.
    void analyzeSpectrum(XafsSpectrum &s, SuggestElm sElm);
    int analyzedCount() const { return m_analyzed; }

    int shownRefNo() const { return 0; }
    Analyzed2DRes *refResultMap(int row, int type) const;
    QList<LCFReference *> lcfRefs() const { return {}; }
    Analyzed2DRes *sumUpMap() { return &m_sumUpMap; }

    XafsSpectrum curSpectrum; // the spectrum the main window hands over
    SuggestElm curSElm;

public slots:
    // Shrinks the panel to its minimum size.
    void minimizeUi();
    // Shows the panel and its spectrum window.
    void show();

signals:
    void minimizeMe();
    void askAnalyzeCond(AnalyzeCond &ac);
    void askAnalyze();
    void finished();
    void changedSelection();
    void loadMap(const QString &fname, Analyzed2DRes &map, EMPHeader &header);
    void askSumUp();
    void showAnalyzer2();

private:
    Spektrane *m_spektrane;
    Analyzed2DRes m_sumUpMap;
    QPointer<Analyzed2DRes> m_currentMap;
    int m_analyzed = 0;
};
