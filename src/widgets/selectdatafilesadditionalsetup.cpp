/*
 * Builds the extra settings panel of one image series. It forwards the three dark-area buttons as
 * signals, shows a dark area as text and keeps the series' bad-pixel list. A list file, named in
 * the configuration at construction or picked in the dialog, replaces the list in use only if
 * reading it yields something. Its name then goes into ErrPsFile and the gate, and lines it left
 * out are reported through notice. The Use check box switches the list on or off without reading
 * the file again.
 */
#include "selectdatafilesadditionalsetup.h"

#include "core/chosenfile.h"
#include "core/paramstore.h"
#include "widgets/filedialog.h"
#include "widgets/valuegate.h"

#include <cmath>

namespace {

// Cuts toward zero, so 12.9 shows as 12 and -3.7 as -3.
QString truncatedText(double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("-");
    // Adding 0 turns the -0 of a small negative value into 0.
    return QString::number(std::trunc(v) + 0.0, 'f', 0);
}

} // namespace

// For x 10.6, y 2, width 5.6 and height 3 the text is (10,2)-(16,5), because 10.6 + 5.6 = 16.2 is
// summed before the cut.
QString darkAreaText(const QRectF &area)
{
    return QStringLiteral("(%1,%2)-(%3,%4)")
        .arg(truncatedText(area.x()), truncatedText(area.y()), truncatedText(area.x() + area.width()),
             truncatedText(area.y() + area.height()));
}

SelectDataFilesAdditionalSetup::SelectDataFilesAdditionalSetup(QWidget *parent)
    : QFrame(parent)
    , m_errPsDialog(std::make_unique<_FileDialog>(QString(), nullptr))
{
    setupUi(this);
    // Made before the configured list is read below, since errPsDefSelected reports through this
    // gate.
    m_listGate = new ValueGate(ErrPsFile);
    connect(SetDA, &QPushButton::clicked, this, &SelectDataFilesAdditionalSetup::setDarkArea);
    connect(UpDateDA, &QPushButton::clicked, this, &SelectDataFilesAdditionalSetup::updateDarkArea);
    connect(ClearDA, &QPushButton::clicked, this, &SelectDataFilesAdditionalSetup::clearDarkArea);

    // Both series start with the list the configuration names.
    const QString configured = cfg.value(QStringLiteral("ErrPoints"), QString());
    if (!configured.isEmpty())
        errPsDefSelected(configured);

    connect(SelectErrPsDef, &QPushButton::clicked, m_errPsDialog.get(), &QWidget::show);
    connect(m_errPsDialog.get(), &QFileDialog::fileSelected, this, &SelectDataFilesAdditionalSetup::errPsDefSelected);
    connect(UseErrPs, &QCheckBox::toggled, this, &SelectDataFilesAdditionalSetup::toggledUseErrPs);
}

SelectDataFilesAdditionalSetup::~SelectDataFilesAdditionalSetup() = default;

void SelectDataFilesAdditionalSetup::errPsDefSelected(const QString &fname)
{
    // Reading into a copy leaves the list in use untouched until the file proves to yield
    // something.
    ErrPoints read = m_errPoints;
    int notNumbers = 0;
    FileYield yield;
    read.load(fname, false, &notNumbers, &yield);
    if (yield.givesNothing()) {
        // The list in use stays: the images loaded next are repaired as before.
        const QString kept = ErrPsFile->text();
        m_listGate->refuse(notTakenNotice(tr("%1: bad-pixel list").arg(windowTitle()),
                                          givesNothingWhy(yield, fname, errPointsEntryWords()),
                                          kept.isEmpty() ? QString() : tr("the list %1 stays in use").arg(kept)));
        return;
    }
    // The new list takes the check box's present state, whatever use flag the copy carried before.
    read.use = UseErrPs->isChecked();
    m_errPoints = read;
    ErrPsFile->setText(fname);
    m_listGate->take(fname);
    // Such a line marks no pixel: whoever wrote it may have meant one.
    if (notNumbers > 0)
        emit notice(tr("%1: bad-pixel list %2: lines with items that are not whole numbers, left out: %3")
                        .arg(windowTitle(), fname)
                        .arg(notNumbers));
    if (yield.longLine > 0)
        emit notice(tr("%1: bad-pixel list %2: %3").arg(windowTitle(), fname, longLineWhy(yield)));
}

void SelectDataFilesAdditionalSetup::toggledUseErrPs(bool f)
{
    // Only the flag changes; the list read earlier stays and applies again once the box is
    // checked.
    m_errPoints.use = f;
}

void SelectDataFilesAdditionalSetup::darkArea(const QRectF &area)
{
    DarkArea->setText(darkAreaText(area));
}
