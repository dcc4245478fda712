/*
 * The calibration panel: it lists monochromator crystals with their lattice spacings, reads a
 * standard spectrum picked through SelectStd and normalizes it with the chosen background shape,
 * and hands the calibration run its gated field values. A standard that cannot be read leaves the
 * one held so far in place, and takeStandard runs only once m_standard is set. Energy-shift map
 * names chosen in the two dialogs go out through loadEMap and saveEMap.
 */
#include "calibctrl.h"

#include "core/chosenfile.h"
#include "panels/eshiftmapdialog.h"
#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"

#include <QFileInfo>

namespace {

// One entry of SelCrystal: its shown name, and its d spacing kept as the item's data, which
// crystalD returns.
struct Crystal
{
    const char *name;
    double d; // angstrom
};

constexpr Crystal crystals[] = {
    {"Si(111)", 3.1355316}, {"Si(311)", 1.637478},  {"Si(333)", 1.0451772},
    {"Ge(111)", 3.2663822}, {"Ge(333)", 1.0887941},
};

} // namespace

CalibCtrl::CalibCtrl(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);

    for (const Crystal &c : crystals)
        SelCrystal->addItem(QString::fromLatin1(c.name), c.d);
    // Index 0 is Si(111), the first entry of crystals.
    SelCrystal->setCurrentIndex(0);

    // Checking one calibration type unchecks the other; DMidX is checked at start.
    m_typeGroup.setExclusive(true);
    m_typeGroup.addButton(CalibTypeDMidX);
    m_typeGroup.addButton(CalibTypeInnerP);
    CalibTypeDMidX->setChecked(true);
    InnerPCtrl->show();

    // Windows of their own, shown without blocking the panel.
    m_loadDialog = std::make_unique<EShiftMapDialog>(QString(), nullptr);
    // The save dialog differs from the load dialog only in taking a name that need not exist and
    // in asking to save.
    m_saveDialog = std::make_unique<EShiftMapDialog>(QString(), nullptr);
    m_saveDialog->setFileMode(QFileDialog::AnyFile);
    m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
    connect(LoadMap, &QPushButton::clicked, m_loadDialog.get(), &QWidget::show);
    connect(m_loadDialog.get(), &QFileDialog::fileSelected, this, &CalibCtrl::loadEMap);
    connect(SaveMap, &QPushButton::clicked, m_saveDialog.get(), &QWidget::show);
    connect(m_saveDialog.get(), &QFileDialog::fileSelected, this, &CalibCtrl::saveEMap);

    // The edge energy a map file's angles are read with: empty for the one
    // its header records; a word, a number that is not finite, or an energy
    // of 0 eV or below would read every map as the header's, in silence.
    auto *edge = new ValueGate(EdgeEeV, [](const QString &asked, const QString &kept) {
        // An empty field is taken and stands for the header's energy.
        if (asked.trimmed().isEmpty())
            return QString();
        QString why = numberRefusal(asked);
        // A text that reads as a number can still be refused here: "-5" passes numberRefusal,
        // fails the test, and the field keeps its earlier value.
        if (why.isEmpty() && !(fieldDouble(asked) > 0))
            why = tr("an edge energy is above 0 eV");
        return why.isEmpty() ? QString() : valueNotTaken(tr("Calibration"), tr("Edge eV"), asked, why, kept);
    });
    connect(EdgeEeV, &QLineEdit::editingFinished, edge, [this, edge] { edge->offer(EdgeEeV->text()); });
    // The search's range and steps: a word read as 0, which the run refused
    // only as a step of 0.
    gateNumberField(DEw, tr("Calibration"), tr("Initial E-range"));
    gateNumberField(DEs, tr("Calibration"), tr("E-step"));
    gateNumberField(MinDEs, tr("Calibration"), tr("Min. E-step"));

    SelectStd->Select->setText(tr("Select Std."));
    connect(SelectStd, &XafsFileSelect::newFile, this, &CalibCtrl::newFile);
    connect(ExecCalib, &QPushButton::clicked, this, &CalibCtrl::execCalibration);
    connect(StdBGVictreen, &QRadioButton::toggled, this, &CalibCtrl::stdBGToggled);
    connect(ClearMap, &QPushButton::clicked, this, &CalibCtrl::clearMap);
}

CalibCtrl::~CalibCtrl() = default;

double CalibCtrl::crystalD() const
{
    return SelCrystal->currentData().toDouble();
}

double CalibCtrl::edgeEV() const
{
    // usable gives the text in force, so a typed text the gate would refuse never reaches the run.
    return fieldDouble(ValueGate::of(EdgeEeV)->usable());
}

double CalibCtrl::searchRange() const
{
    return fieldDouble(ValueGate::of(DEw)->usable());
}

double CalibCtrl::searchStep() const
{
    return fieldDouble(ValueGate::of(DEs)->usable());
}

double CalibCtrl::minSearchStep() const
{
    return fieldDouble(ValueGate::of(MinDEs)->usable());
}

QString CalibCtrl::progressText(double p)
{
    // Right-aligned in five characters with one decimal: 42.0 gives " 42.0".
    return QStringLiteral("%1").arg(p, 5, 'f', 1);
}

int CalibCtrl::stdFitMode() const
{
    // One shape serves both the pre-edge and the post-edge line.
    return StdBGVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
}

void CalibCtrl::newFile(const QString &fname)
{
    auto standard = std::make_unique<XafsSpectrum>();
    XafsSpectrum::ReadDefects defects;
    // A read that succeeds may still report defects, which are told after the standard is taken.
    if (!standard->readChosenFile(fname, &defects)) {
        // The standard held so far stays, here and in the main window, under
        // its own name.
        if (m_standard)
            SelectStd->putBack();
        else
            SelectStd->clear();
        emit stdFileUnusable(fname, spectrumGivesNothingWhy(QFileInfo(fname).fileName(), defects));
        return;
    }
    // Only a read that succeeds replaces the standard.
    m_standard = std::move(standard);
    takeStandard();
    if (defects.any())
        emit notice(spectrumReadNotice(fname, defects));
}

void CalibCtrl::stdBGToggled(bool)
{
    // A toggle before any standard is loaded does nothing, since takeStandard dereferences
    // m_standard.
    if (m_standard)
        takeStandard();
}

void CalibCtrl::takeStandard()
{
    const int mode = stdFitMode();
    m_standard->preMode = mode;
    m_standard->postMode = mode;
    m_standard->sElm = SuggestElm();
    m_standard->normalize(mode, mode);
    // The normalized standard's midpoint energy becomes the edge energy in force.
    ValueGate::of(EdgeEeV)->put(fieldText(m_standard->midx));
    emit newStdFileLoaded();
}

void CalibCtrl::loadStd(const QString &fname)
{
    SelectStd->load(fname);
}

void CalibCtrl::setEdgeEV(const QString &eV)
{
    // Goes through the gate, so a refused text leaves the edge energy unchanged.
    ValueGate::of(EdgeEeV)->offer(eV);
}

void CalibCtrl::loadEShiftMap(const QString &fname)
{
    emit loadEMap(fname);
}

void CalibCtrl::progress(double p)
{
    Progress->setText(progressText(p));
}
