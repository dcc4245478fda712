#pragma once

#include "analysis/analyzecond.h"

#include "ui_analyzer2.h"

#include <QFrame>

// The auxiliary panel of detector diagnostics beside the analysis panel. It
// holds the parameters of the main window's dark check and asks for it,
// switches the global bad-pixel mask and names its file, and carries a
// "Collect Q Info" button that has no effect. It computes nothing: the main
// window reads its fields when it does the work.
class Analyzer2 : public QFrame, public Ui_Analyzer2
{
    Q_OBJECT

public:
    explicit Analyzer2(QWidget *parent = nullptr);
    ~Analyzer2() override;

    // The dark-check fields: numbers 0 when not a number; the bins 0 when not
    // a decimal integer that fits in 32 bits. Their gates refuse such texts
    // when typed (ValueGate).
    double darkTh() const;
    double histgMax() const;
    int histgBins() const;
    // Offers what "DarkTh" and "HistgMax" hold to their gates, as the end of
    // an editing does: false when one is refused (told by its gate), and the
    // field shows the value in force again.
    bool takeDarkCheckFields();
    // The mask box is checked and enabled.
    bool useErrPMask() const;

public slots:
    void doCollectQInfo(const AnalyzeCond &ac);
    void setUseErrPMaskEnabled(bool f);
    void setUseErrPMaskChecked(bool f);
    void setErrPMaskFileName(const QString &fname);

signals:
    void startCollectQInfo();
    void askedDarkCheck();
    void useErrPMaskToggled(bool f);
};
