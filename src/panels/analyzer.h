#pragma once

#include "analysis/analysissetup.h"
#include "analysis/analysisvalues.h"
#include "analysis/analyzecond.h"
#include "analysis/analyzed2dres.h"
#include "analysis/answercount.h"
#include "analysis/elementrows.h"
#include "analysis/fvstats.h"
#include "analysis/mapprocessing.h"
#include "analysis/twodrun.h"
#include "calibration/empheader.h"
#include "spectrum/xafsspectrum.h"
#include "widgets/fdgroup.h"

#include "ui_analyzer.h"

#include <QFrame>
#include <QList>

#include <functional>
#include <memory>

struct StepRefFault;
class AnalyzeProc;
class ElemCtrl;
class EShiftMapDialog;
class FVView;
class LCFReference;
class QAbstractButton;
class QButtonGroup;
class QThread;
class Spektrane;
class TwoDASaveConds;

// The control window of the 2-D analyses. Its form holds every analysis
// parameter; it owns the result maps of all kinds, the LCF reference rows, the
// element rows, the spectrum view "Analyzing Spectrum" and the worker that
// analyses spectra in a thread of its own. It turns one spectrum into requests
// for the worker and counts their answers, showing them in its rows and fields
// unless a 2-D run feeds the worker; it tells the main window which map to show.
//
// Every exchange with the worker is tagged with a run and an exchange number;
// only the answers of the exchange awaited last count. While a 2-D run is
// going (continuous access) the panel analyses with the setup taken at the
// run's start, so edits of rows, element lists and switches never reach it,
// and the element rows are rebuilt only once the run is over.
class Analyzer : public QFrame, public Ui_Analyzer
{
    Q_OBJECT

public:
    explicit Analyzer(QWidget *parent = nullptr);
    ~Analyzer() override;

    // --- Rows and maps -------------------------------------------------------
    const QList<LCFReference *> &lcfRefs() const { return m_lcfRefs; }
    const QList<ElemCtrl *> &elems() const { return m_elems; }
    // The map the radio buttons select; null when it does not exist or has no
    // data. Changes nothing.
    Analyzed2DRes *currentResultMap();
    // The map the radio buttons select, drawn or not (a run without "Disp.
    // on Time" draws its maps at its end); null when none is selected.
    Analyzed2DRes *selectedMap();
    // While the selected map holds no value: the selections that would show
    // a map that holds some, with the command that makes each, for a notice
    // to name; empty otherwise or when no map holds a value.
    QString selectionWithValues();
    // Map `type` (0 dMut, 1 ratio; others 0) of LCF row `row`; null for no such row.
    Analyzed2DRes *refResultMap(int row, int type) const;
    // 0 while "SelDMut" is checked, else 1 while "SelRatio" is, else 0.
    int imageType() const;
    // The first LCF row whose "Show" is checked, 0 when none is: the number
    // that goes into the names of saved maps.
    int shownRefNo() const;

    // --- Requests ------------------------------------------------------------
    // The setup of the next single-spectrum analysis: the switches, rows and
    // fields as they stand.
    AnalysisSetup currentSetup() const;
    // The setup a running 2-D run analyses with, taken by initAnalyzeSpectrum.
    const AnalysisSetup &runSetup() const { return m_runSetup; }
    QList<LCFRefInput> lcfRefInputs() const;
    QList<ElemRowConds> elemRowConds() const;
    ElemBGValues elemBGValues() const;
    // The main target's row: the checked id of the rows' target group, 0
    // before the first rows are built.
    int elemsMainTarget() const;
    // The LCF target "limited-S" of s over "LCFRange1" to "LCFRange2".
    XafsSpectrum lcfTarget(const XafsSpectrum &s) const;
    // Replaces the comparison spectrum by the step spectrum of the "Step at"
    // fields. Parameters that would make no or an unbounded spectrum are
    // refused with a debug line and a notice, and keep the previous
    // comparison spectrum.
    bool genDEdgeStepRef();
    const XafsSpectrum &cwRef() const { return m_cwRef; }

    // --- Answers -------------------------------------------------------------
    int pending() const { return m_answers.pending(); }
    // The exchange awaited last; `finished` reports that its answers are in.
    quint64 awaitedRun() const { return m_answers.run(); }
    quint64 awaitedPoint() const { return m_answers.point(); }
    const AnalyzeResults &lastResults() const { return m_lastResults; }
    const FeatureValue &lastFeatureValue() const { return m_lastFeatureValue; }
    bool isContAccess() const { return contAccess; }
    const XafsSpectrum &fitted() const { return m_fitted; }
    // Shows what a 2-D run found at its newest windows: the residual figure
    // and the edge shift in their fields, the fitted curve in the spectrum view.
    void showRunReadout(const TwoDReadout &r);

    // --- Parameter getters: the numbers in force of the fields ----------------
    double lcfRangeFrom() const;
    double lcfRangeTo() const;
    double dEdgeMidRatio() const;
    double cwFullRangeEV() const;
    double cwInitDEeV() const;
    double cwMinDEeV() const;
    double stepAtEV() const;
    double stepWidthEV() const;
    double stepDEeV() const;
    double raFactor() const;
    double raAtEV() const;
    double upperLimitV() const;

    // --- Command setters: they only check buttons; other values do nothing ---
    void setDEdgeSelectMode(int mode);
    void setDEdgeCompTarget(int target);
    void selectAnalysisMode(int type);
    void setMainMode(int mode);
    void setImageType(int type);
    void setSubMode(int main, int sub, bool on);

    // --- Element commands --------------------------------------------------------
    // Those naming a row return false, changing nothing, when no row is so
    // named (or numbered, where a number is taken).
    void setCorTh(double th);
    bool elemsSelectTarget(const QString &nameOrIndex);
    bool elemsSelectShow(const QString &nameOrIndex);
    void setSortByAN(bool f);
    // The numbers as a command gives them: through the rows' gates.
    void elemsSetDEVs(const QString &v);
    void elemsSelectDispMode(int m);
    bool elemsSetUse(const QString &nameOrIndex, bool f);
    bool elemsSetROI(const QString &name, const QString &start, const QString &end);
    bool elemsSetThDMut(const QString &name, const QString &v);
    bool elemsSetNoNeg(const QString &name, bool f);
    double elemsCor() const { return m_elemsCor; }
    double corTh() const { return m_corTh; }

    // The suggested element of the last analyzeSpectrum.
    SuggestElm curSElm;
    // The spectrum kept by analyzeAndShowSpectrum, analysed again by reAnalyzeSpectrum.
    XafsSpectrum curSpectrum;

    // The panel's own result maps.
    Analyzed2DRes zansaMap{QStringLiteral("a2d Zansa")};
    Analyzed2DRes dEdgeMap{QStringLiteral("a2d dEdge")};
    Analyzed2DRes dMutMap{QStringLiteral("a2d DMut")};
    Analyzed2DRes restMap{QStringLiteral("a2d Rest")};
    Analyzed2DRes ratioMap{QStringLiteral("a2d Rati")};
    Analyzed2DRes elemsCorMap{QStringLiteral("a2d ElemsCor")};
    Analyzed2DRes elemsCorThMap{QStringLiteral("a2d ElemsCorTh")};
    Analyzed2DRes fvMap{QStringLiteral("a2d FV")};
    Analyzed2DRes sumUpMap{QStringLiteral("Sum Up Img")};
    Analyzed2DRes processedMap{QStringLiteral("Processed Map")};
    Analyzed2DRes eShiftMap1{QStringLiteral("E-Shift Map 1")};
    Analyzed2DRes eShiftMap2{QStringLiteral("E-Shift Map 2")};
    static constexpr int refMapKinds = 2;

    // The settings of the automatic saving after a run ("TwoDASaveCondsB" shows it).
    std::unique_ptr<TwoDASaveConds> twoDASaveConds;
    // The feature values of the last 2-D run, filled by the run's driver.
    FVStats fvStats;
    FVView *fvView() const { return m_fvView.get(); }

    // --- Map processing ------------------------------------------------------
    // The operation the radios choose: Div or Mask when checked, else Sub.
    MapOperation mapOperation() const;
    EShiftMapDialog *map1Dialog() const { return m_map1Dialog.get(); }
    EShiftMapDialog *map2Dialog() const { return m_map2Dialog.get(); }

public slots:
    void show2DADEdgeAParams(bool f);
    void show2DAMLCFAParams(bool f);
    void show2DAElemAParams(bool f);
    void show2DARAAParams(bool f);
    void show2DAFVAParams(bool f);
    void showZZImgProc1Params(bool f);
    void showZZImgProc2Params(bool f);
    // Shrinks the panel to the smallest size its sections allow, within the
    // room its screen has; the sections scroll where that room is too small.
    void minimizeUi();
    // Shows the panel, then its spectrum view.
    void show();
    void showXv();
    Spektrane *spektrane() const { return m_specView.get(); }
    void addNewRef();
    void selectedNewRef(int i);
    void setLCFMode(int f);
    void setLCFAsOld(bool f);
    void setLCFRange(double fromEV, double toEV);
    // False, changing nothing, when there is no LCF row `no` (from 0).
    bool setLCFStd(int no, bool use, const QString &dE, const QString &fname, const QString &isVic);
    // Checks the radio of a batch image number: the map radios keep 4 to 10
    // ("ShowDEdge" to "SelZZImgProc1_SumUp"), other numbers name LCF rows.
    void selectImage(int id);
    void setRaEnergy(double eng);
    void setRaFactor(double factor);
    void setContAccess(bool f);
    void toggledDEdgeCompWith(bool f);
    void selectedNewDEdgeCWFile(const QString &fname);
    void setFVEStep();
    void setNormalize(bool f);
    void setEnergyCorrection(bool f);
    void setTargetElements(const QString &elements);

    // Requests and answers.
    void initAnalyzeSpectrum();
    void analyzeSpectrum(XafsSpectrum &s, SuggestElm sElm);
    void analyzeAndShowSpectrum(XafsSpectrum s, SuggestElm sElm);
    void reAnalyzeSpectrum();
    void analyze2DFinished(const AnalyzeResults &r, const RequestTag &tag);
    void analyze2DElemsFinished(const AnalyzeResults &r, const RequestTag &tag);
    void analyze2DFVFinished(const FeatureValue &fv, const RequestTag &tag);
    void noticedNewZ(double z, const RequestTag &tag);
    void noticedNewDEdge(double dEdge, const RequestTag &tag);

    // Colour scales.
    void colorScaleChanged();
    void setFixedScale(bool f);
    void setUseUpperLimit(bool f);
    void setUpperLimitV(double v);
    void setDMutScaleMax(double max);
    void setDMutScaleMin(double min);
    void setRatioScaleMax(double max);
    void setRatioScaleMin(double min);
    double ratioScaleMax() const;
    double ratioScaleMin() const;
    double dMutScaleMax() const;
    double dMutScaleMin() const;

    // Element analysis and progress.
    void newElems();
    void setElemsStd();
    void calcCorrelation();
    void recalcCorMap();
    void newCorTh();
    void setCorrelation(double cor);
    void setProgress(double perCent);

    // Map processing: loading or capturing the two slots and combining them
    // over the current analysis area.
    void map1FileSelected(const QString &fname);
    void map2FileSelected(const QString &fname);
    void captureAsMap1();
    void captureAsMap2();
    void processMaps();
    // Rebuilds the feature-value pictures from fvStats.
    void updateFVMap();

signals:
    void minimizeMe();
    void askAnalyze();
    void analyzeSpectrum0(const XafsSpectrum &s, const QList<LCFRefInput> &refs, bool isMLCF, double sE0, double eE0,
                          const SuggestElm &sElm, const RequestTag &tag);
    void analyzeSpectrumDEdge0(const XafsSpectrum &s, const SuggestElm &sElm, bool isMidPoint, double midRatio,
                               const XafsSpectrum &ref, double cwRangeEV, double cwInitDEeV, double cwMinDEeV,
                               const RequestTag &tag);
    // Every request sent for the awaited exchange has been answered.
    void finished();
    void analyzeSpectrumElems0(const XafsSpectrum &s, const QList<ElemRowConds> &rows, int mainT,
                               const ElemBGValues &bg, const RequestTag &tag);
    void analyzeSpectrumRA(const XafsSpectrum &s, double raFactor, double atEV, const RequestTag &tag);
    void analyzeSpectrumFV(const XafsSpectrum &s, const SuggestElm &se, double elimReg, const RequestTag &tag);
    void changedSelection();
    void setNewCorrelation(double cor);
    void askSumUp();
    void loadMap(const QString &fname, Analyzed2DRes &map, EMPHeader &header);
    void askAnalyzeCond(AnalyzeCond &ac);
    void showAnalyzer2();
    // Something asked for was not taken as asked, in words for the user.
    void notice(const QString &text);

private:
    // Why the step spectrum was refused, naming the field at fault and its value.
    QString stepRefFaultText(const StepRefFault &fault) const;
    // Makes the gates of the number fields (ValueGate).
    void gateNumbers();
    void hideSections();
    void connectSections();
    void startWorker();
    void connectWorker();
    void wireImageSelection();
    void wireDEdge();
    void initAElems();
    void initMapProcessing();
    void loadSlot(const QString &fname, Analyzed2DRes &slot, QLineEdit *nameField);
    void captureSlot(Analyzed2DRes &slot, QLineEdit *nameField);
    // Quits the worker's thread and waits for it; requests still queued are dropped.
    void stopWorker();
    // Sends the requests of `setup` for s as a new exchange.
    void sendRequests(const XafsSpectrum &s, const SuggestElm &sElm, const AnalysisSetup &setup);
    void countDown();
    ElemCtrl *elemRowByNameOrIndex(const QString &nameOrIndex) const;
    QList<ElemCtrl *> elemRowsNamed(const QString &name) const;
    // Checks the button of the row so named or numbered and says the
    // selection changed; false when there is no such row.
    bool selectElemRow(const QString &nameOrIndex, const std::function<QAbstractButton *(ElemCtrl *)> &button);
    void rebuildElems();
    // Names, in one notice, the rows whose edge energy is not that of the edge typed.
    void tellEdgelessRows(const QList<ElementEdge> &items);
    void applyScales(Analyzed2DRes &map, bool fixed, double min, double max, bool useLimit, double limit);

    std::unique_ptr<Spektrane> m_specView;
    std::unique_ptr<QButtonGroup> imageSelGroup;
    std::unique_ptr<QButtonGroup> modeGroup;
    std::unique_ptr<QButtonGroup> imageTypeGroup;
    std::unique_ptr<QButtonGroup> dEdgeModeGroup;
    std::unique_ptr<QButtonGroup> dEdgeTargetGroup;
    std::unique_ptr<QButtonGroup> elemsDispGroup;
    std::unique_ptr<QButtonGroup> elemsTargetGroup;
    std::unique_ptr<QButtonGroup> elemsShowGroup;
    std::unique_ptr<QButtonGroup> showMapGroup;
    std::unique_ptr<QButtonGroup> procTypeGroup;
    std::unique_ptr<EShiftMapDialog> m_map1Dialog;
    std::unique_ptr<EShiftMapDialog> m_map2Dialog;
    std::unique_ptr<FVView> m_fvView;
    // The map radios in the order of their batch image numbers 4 to 10.
    QList<QAbstractButton *> mapRadios;
    QList<LCFReference *> m_lcfRefs;
    QList<ElemCtrl *> m_elems;
    FDGroup fdGroup;
    XafsSpectrum m_fitted;
    XafsSpectrum m_cwRef;

    QThread *procThread = nullptr;
    AnalyzeProc *proc = nullptr;
    bool contAccess = false;

    // The exchanges: the run number counts the 2-D runs, the point number
    // every exchange, so no two exchanges share a tag.
    quint64 m_run = 0;
    quint64 m_point = 0;
    AnswerCount m_answers;
    RequestTag m_dEdgeShown; // the exchange whose edge shift "DispDEdge" shows
    AnalysisSetup m_runSetup;
    AnalyzeResults m_lastResults;
    FeatureValue m_lastFeatureValue;

    double fvEStep = 0.01;
    // The mid-point ratio in force when the shift shown was asked for.
    double m_shownMidRatio = 0.5;

    double m_elemsCor = 1.0;
    double m_corTh = 0.999;
    bool corAboveTh = false;
    bool inSetCorrelation = false;
    // An element list edited during a run, to be built when the run is over.
    bool elemsRebuildDeferred = false;
};
