#pragma once

#include "image/errpoints.h"
#include "ui_selectdatafilesadditionalsetup.h"

#include <QFrame>

#include <memory>

class _FileDialog;
class ValueGate;

// The additional settings of one image series: show the latest image while
// loading, skip live-view files, the dark-area buttons and the series' list of
// bad pixels. The form's widgets are open to the file panel.
class SelectDataFilesAdditionalSetup : public QFrame, public Ui::SelectDataFilesAdditionalSetup
{
    Q_OBJECT

public:
    explicit SelectDataFilesAdditionalSetup(QWidget *parent = nullptr);
    ~SelectDataFilesAdditionalSetup() override;

    _FileDialog *errPsDialog() const { return m_errPsDialog.get(); }
    // The series' bad-pixel list; a load request takes a copy of it.
    const ErrPoints &errPoints() const { return m_errPoints; }

signals:
    void setDarkArea();
    void updateDarkArea();
    void clearDarkArea();
    // A bad-pixel list read with lines that are no pixels, in words for the
    // user (a list that gives nothing is refused through its gate, ValueGate).
    void notice(const QString &text);

private slots:
    void errPsDefSelected(const QString &fname);
    void toggledUseErrPs(bool f);

public slots:
    // Shows the series' dark area.
    void darkArea(const QRectF &area);

private:
    std::unique_ptr<_FileDialog> m_errPsDialog;
    ErrPoints m_errPoints;
    ValueGate *m_listGate = nullptr;
};

// The text of a dark area: "(x,y)-(x+w,y+h)", each sum formed in double and
// cut toward zero; a position that is not finite shows as "-".
QString darkAreaText(const QRectF &area);
