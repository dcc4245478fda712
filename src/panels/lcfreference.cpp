/*
 * Keeps one reference spectrum of the linear-combination fit: the class is itself an XafsSpectrum,
 * read from the file chosen in XFS and normalised with the straight or Victoreen background ticked
 * in IsVictreen. The energy shift is held in eShift and offset together, set only through
 * setDeltaE, and outlives an emptied spectrum. refInput gives the fit the spectrum, its shift and
 * whether it takes part; setRatio and setTValue show the fit's results. setStd fills a whole row
 * from settings text.
 */
#include "lcfreference.h"

#include "analysis/analyzed2dres.h"
#include "spectrum/victline.h"
#include "widgets/fieldtext.h"
#include "widgets/valuegate.h"
#include "widgets/fieldwidth.h"

LCFReference::LCFReference(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    Show->setStyleSheet(QStringLiteral(
        "::indicator:unchecked { background-color: #ccddcc; border-radius: 5px; border: 2px solid #999999; }"
        "::indicator:checked   { background-color: #ffffaa; border-radius: 5px; border: 2px solid #ffaa00; }"));
    // Two result maps, owned by the row and deleted in the destructor.
    maps << new Analyzed2DRes(QStringLiteral("LCF Ref 1")) << new Analyzed2DRes(QStringLiteral("LCF Ref 2"));
    XFS->showUse(true);
    for (QLineEdit *result : {DMut, MidE, T})
        keepRoomFor(result);
    keepCappedWidths(this);
    // Enough of the reference's file name to tell the rows apart.
    keepRoomFor(XFS->Selected, QStringLiteral("reference-spectrum.dat"));

    useOffset = true;
    // The reference is shifted by dE before every fit.
    new ValueGate(DeltaE, [this](const QString &asked, const QString &kept) {
        const QString why = numberRefusal(asked);
        return why.isEmpty() ? QString() : valueNotTaken(windowTitle(), tr("dE"), asked, why, kept);
    });
    setDeltaE(fieldDouble(DeltaE->text()));
    fraction = 0;

    connect(XFS, &XafsFileSelect::newFile, this, &LCFReference::newFile);
    connect(XFS, &XafsFileSelect::cleared, this, &LCFReference::clearedFile);
    connect(DeltaE, &QLineEdit::editingFinished, this, &LCFReference::editedDeltaE);
    connect(IsVictreen, &QCheckBox::toggled, this, &LCFReference::toggledIsVictreen);
}

LCFReference::~LCFReference()
{
    qDeleteAll(maps);
}

bool LCFReference::takesPart() const
{
    // An unticked row, a row with no file, or a file that gave no points stays out of the fit.
    return XFS->Use->isChecked() && XFS->fileChosen && !points.isEmpty();
}

LCFRefInput LCFReference::refInput() const
{
    LCFRefInput in;
    in.use = takesPart();
    in.dE = eShift;
    in.spectrum = *this;
    return in;
}

void LCFReference::setRatio(double f)
{
    fraction = f;
    // A percentage with two decimals in at least five places: 0.05 gives " 5.00".
    R->setText(QString::asprintf("%5.2f", f * 100));
}

void LCFReference::setTValue(double v)
{
    T->setText(fieldText(v));
}

bool LCFReference::isVictoreenArg(const QString &isVic)
{
    // An empty text or "VIC" in any case means Victoreen; otherwise only a whole number above 0
    // does, and an unreadable text counts as 0: "1" is Victoreen, "0" or "x" straight.
    if (isVic.isEmpty() || isVic.toUpper() == QLatin1String("VIC"))
        return true;
    return intNumberOf(isVic).value_or(0) > 0;
}

int LCFReference::fitMode() const
{
    return IsVictreen->isChecked() ? VictLine::Victoreen : VictLine::Straight;
}

void LCFReference::setDeltaE(double dE)
{
    eShift = dE;
    offset = dE;
}

void LCFReference::emptySpectrum()
{
    // The shift is kept across the reset to an empty spectrum and put back with useOffset.
    const double dE = eShift;
    static_cast<XafsSpectrum &>(*this) = XafsSpectrum();
    useOffset = true;
    setDeltaE(dE);
    DMut->clear();
    MidE->clear();
}

void LCFReference::newFile(const QString &fname)
{
    // A file that gives no points leaves the reference the row had in the
    // fits and on show, under its own name.
    const XafsSpectrum before = *this;
    ReadDefects defects;
    if (!readChosenFile(fname, &defects)) {
        // The spectrum held before comes back; the selector marks the name invalid when there was
        // none, or else shows the earlier name again.
        static_cast<XafsSpectrum &>(*this) = before;
        if (points.isEmpty())
            XFS->fileNameValid(false);
        else
            XFS->putBack();
        emit fileUnusable(fname, spectrumGivesNothingWhy(fname, defects));
        return;
    }
    XFS->fileNameValid(true);
    // The same background form is passed for both arguments, and the fields then show the new jump
    // and mid energy.
    normalize(fitMode(), fitMode());
    DMut->setText(fieldText(dMut));
    MidE->setText(fieldText(midx));
    emit newFileSelected();
    if (defects.any())
        emit notice(spectrumReadNotice(fname, defects));
}

void LCFReference::clearedFile()
{
    emptySpectrum();
    emit newFileSelected();
}

void LCFReference::toggledIsVictreen(bool)
{
    // The held spectrum is normalised again with the newly ticked form.
    normalize(fitMode(), fitMode());
    // The fits take the jump and edge of the new background: show those.
    if (!points.isEmpty()) {
        DMut->setText(fieldText(dMut));
        MidE->setText(fieldText(midx));
    }
}

void LCFReference::editedDeltaE()
{
    if (!ValueGate::of(DeltaE)->offer(DeltaE->text()))
        return;
    setDeltaE(fieldDouble(DeltaE->text()));
    emit newDeltaE();
}

void LCFReference::setStd(bool use, const QString &dE, const QString &fname, const QString &isVic)
{
    IsVictreen->setChecked(isVictoreenArg(isVic));
    XFS->load(fname);
    XFS->setUse(use);
    // Only a dE text the gate takes changes the shift; a refused one keeps the shift in force.
    if (ValueGate::of(DeltaE)->offer(dE, fieldText(fieldDouble(dE))))
        setDeltaE(fieldDouble(dE));
}

void LCFReference::setStd(bool use, double dE, const QString &fname, const QString &isVic)
{
    // The number goes through the text form, so it passes the same gate as a typed dE.
    setStd(use, fieldText(dE), fname, isVic);
}
