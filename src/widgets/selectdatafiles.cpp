/*
 * Panel that lists the image files of a series with their energies and gathers the options for
 * loading them. Files picked in the file dialog go out as filesSelected, with whether they replace
 * the list or are added to it. The Skip, Cut and exposure fields are watched by value gates that
 * refuse bad text and report it through valueNotTaken. The getters read each gate's usable value
 * and clamp it, and loadJob bundles them. Most setters hand their value on to the energy-rule
 * window (EOFSetup) or to the additional-setup window, and the notices and dark-area requests of
 * these windows are passed on as this panel's signals.
 */
#include "selectdatafiles.h"

#include "widgets/eofsetup.h"
#include "widgets/fieldtext.h"
#include "widgets/filedialog.h"
#include "widgets/valuegate.h"

#include <QButtonGroup>
#include <QFontMetrics>

#include <algorithm>
#include <limits>

SelectDataFiles::SelectDataFiles(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    // The group is exclusive, so exactly one of load new and add is checked, load new at the
    // start.
    auto *loadGroup = new QButtonGroup(this);
    loadGroup->addButton(LoadNewFiles);
    loadGroup->addButton(AddFiles);
    LoadNewFiles->setChecked(true);

    // Windows of their own, without parent, released with the panel.
    m_imgDialog = std::make_unique<SelectImgDialog>(false, QString(), nullptr);
    m_eofSetup = std::make_unique<EOFSetup>(nullptr);

    // An index change passes through newImageSelected, which passes it on only while Show Latest
    // is checked.
    connect(Selected, &QComboBox::currentIndexChanged, this, &SelectDataFiles::newImageSelected);
    connect(Select, &QPushButton::clicked, m_imgDialog.get(), &QWidget::show);
    connect(m_imgDialog.get(), &QFileDialog::filesSelected, this,
            [this](const QStringList &files) { emit filesSelected(files, LoadNewFiles->isChecked()); });
    connect(Clear, &QPushButton::clicked, this, &SelectDataFiles::clear);
    connect(EngOfFilesSetup, &QPushButton::clicked, m_eofSetup.get(), &QWidget::show);
    connect(AdditionalSetup, &QPushButton::clicked, &m_additionalSetup, &QWidget::show);
    connect(&m_additionalSetup, &SelectDataFilesAdditionalSetup::setDarkArea, this, &SelectDataFiles::setDarkArea);
    connect(&m_additionalSetup, &SelectDataFilesAdditionalSetup::updateDarkArea, this,
            &SelectDataFiles::updateDarkArea);
    connect(&m_additionalSetup, &SelectDataFilesAdditionalSetup::clearDarkArea, this,
            &SelectDataFiles::clearDarkArea);
    connect(&m_additionalSetup, &SelectDataFilesAdditionalSetup::notice, this, &SelectDataFiles::notice);
    connect(m_eofSetup.get(), &EOFSetup::notice, this, &SelectDataFiles::notice);
    makeGates();
    // What the label adds to its text (frame, indent), read before it is given a width.
    m_countFrame = Count->minimumSizeHint().width() - Count->fontMetrics().horizontalAdvance(Count->text());
    showCount();
}

void SelectDataFiles::makeGates()
{
    // Every n-th file, and the files left out at either end: a Skip of 0 or
    // below, or a negative cut, would load what nobody asked for.
    const auto count = [this](QLineEdit *field, const QString &label, int least) {
        // Any value that countRefusal rejects for the range least..INT_MAX gives a message naming
        // the panel, the field, the value asked for and the value kept. An empty reason lets the
        // value through.
        auto *gate = new ValueGate(field, [this, label, least](const QString &asked, const QString &kept) {
            const QString why = countRefusal(asked, least, std::numeric_limits<int>::max());
            return why.isEmpty() ? QString() : valueNotTaken(Select->text(), label, asked, why, kept);
        });
        // Text goes to the gate only when editing finishes, so half-typed values are not judged.
        connect(field, &QLineEdit::editingFinished, gate, [gate, field] { gate->offer(field->text()); });
        return gate;
    };
    // Skip must be at least 1, and each cut at least 0.
    m_skipGate = count(Skip, tr("Skip"), 1);
    m_cutFirstGate = count(CutFirst, tr("Cut F."), 0);
    m_cutLastGate = count(CutLast, tr("Cut L."), 0);
    // The exposure the dark image is scaled to: a word read as 0 took the
    // dark image away from every value.
    auto *exposure = new ValueGate(ExpTime, [this](const QString &asked, const QString &kept) {
        const QString why = numberRefusal(asked);
        return why.isEmpty() ? QString() : valueNotTaken(Select->text(), tr("Exp."), asked, why, kept);
    });
    connect(ExpTime, &QLineEdit::editingFinished, exposure, [this, exposure] { exposure->offer(ExpTime->text()); });
}

void SelectDataFiles::showCount()
{
    Count->setText(QString::number(Selected->count()));
    // Room for three digits from the start: a label that widened as the count
    // grows would widen the panel, and the main window with it, while a
    // series loads. (Four would make the window too wide for a screen 1280
    // pixels wide.)
    const QFontMetrics fm = Count->fontMetrics();
    // The width is the larger of the text's width and that of "000", so a count of 1234 still
    // fits, while counts up to three digits keep the same width.
    const int digits = std::max(fm.horizontalAdvance(QStringLiteral("000")), fm.horizontalAdvance(Count->text()));
    Count->setMinimumWidth(m_countFrame + digits);
}

// Defined here, where SelectImgDialog and EOFSetup are complete types, which the unique_ptr
// members need in order to delete them.
SelectDataFiles::~SelectDataFiles() = default;

void SelectDataFiles::setTitle(const QString &title)
{
    Select->setText(title);
    m_imgDialog->setWindowTitle(title);
    m_eofSetup->setWindowTitle(title);
    m_additionalSetup.setWindowTitle(title);
}

double SelectDataFiles::addFile(const QString &name, int i, int n)
{
    // The rule in force when the image arrives decides; listed images keep their energy.
    const double energy = m_eofSetup->energyOfFile(name, i, n);
    // The energy is kept as the entry's item data, next to the file name.
    Selected->addItem(name, energy);
    showCount();
    return energy;
}

bool SelectDataFiles::energyFromPlace(const QString &name) const
{
    return m_eofSetup->rule().placeIsEnergy(name);
}

QString SelectDataFiles::energyCountNotice(int n) const
{
    return m_eofSetup->refCountNotice(n);
}

int SelectDataFiles::skip() const
{
    // The clamp holds even a reading below 1 to 1, so loading never steps by 0 or backwards; the
    // cuts below are held to 0 in the same way.
    return std::max(1, fieldInt(m_skipGate->usable()));
}

int SelectDataFiles::cutFirst() const
{
    return std::max(0, fieldInt(m_cutFirstGate->usable()));
}

int SelectDataFiles::cutLast() const
{
    return std::max(0, fieldInt(m_cutLastGate->usable()));
}

double SelectDataFiles::expTimeMS() const
{
    return fieldDouble(ValueGate::of(ExpTime)->usable());
}

bool SelectDataFiles::ignoreLive() const
{
    return m_additionalSetup.IgnoreLiveFiles->isChecked();
}

bool SelectDataFiles::showLatest() const
{
    return m_additionalSetup.ShowLatest->isChecked();
}

LoadJob SelectDataFiles::loadJob(const QStringList &files) const
{
    // Every field comes from the panel's state at the time of the call, so options changed later
    // do not touch a job already made.
    LoadJob job;
    job.files = files;
    job.ignoreLive = ignoreLive();
    job.skip = skip();
    job.cutFirst = cutFirst();
    job.cutLast = cutLast();
    job.errPs = errPoints();
    return job;
}

void SelectDataFiles::newImageSelected(int i)
{
    // With Show Latest unchecked, choosing an entry is not passed on.
    if (showLatest())
        emit currentIndexChanged(i);
}

void SelectDataFiles::clearFiles()
{
    Selected->clear();
    showCount();
}

void SelectDataFiles::prev()
{
    // No wrap-around: nothing happens at the first entry, or on an empty list, where the index is
    // -1.
    if (Selected->currentIndex() > 0)
        Selected->setCurrentIndex(Selected->currentIndex() - 1);
}

void SelectDataFiles::next()
{
    // On an empty list the index is -1, and -1 < -1 fails, so nothing happens; at the last entry
    // the same.
    if (Selected->currentIndex() < Selected->count() - 1)
        Selected->setCurrentIndex(Selected->currentIndex() + 1);
}

void SelectDataFiles::select(int idx)
{
    // An index outside the list is ignored, and the current entry stays.
    if (idx >= 0 && idx < Selected->count())
        Selected->setCurrentIndex(idx);
}

void SelectDataFiles::setSkip(const QString &skip)
{
    // Goes through the same gate as typed text, so a value the gate refuses is reported instead of
    // taken.
    m_skipGate->offer(skip, QString::number(fieldInt(skip)));
}

void SelectDataFiles::setCutF(const QString &cutF)
{
    m_cutFirstGate->offer(cutF, QString::number(fieldInt(cutF)));
}

void SelectDataFiles::setCutL(const QString &cutL)
{
    m_cutLastGate->offer(cutL, QString::number(fieldInt(cutL)));
}

void SelectDataFiles::setSkip(int skip)
{
    // The int overloads turn the number into text and take the text path, so the gate checks them
    // as well.
    setSkip(QString::number(skip));
}

void SelectDataFiles::setCutF(int cutF)
{
    setCutF(QString::number(cutF));
}

void SelectDataFiles::setCutL(int cutL)
{
    setCutL(QString::number(cutL));
}

void SelectDataFiles::setShowLatest(bool f)
{
    m_additionalSetup.ShowLatest->setChecked(f);
}

// Unchecking the checked button of an exclusive group has no effect: a method
// changes only when another button is checked.
void SelectDataFiles::setEngByName(bool f)
{
    m_eofSetup->FromFileName->setChecked(f);
}

void SelectDataFiles::setEngByCalc(bool f)
{
    m_eofSetup->FromFileNum->setChecked(f);
}

void SelectDataFiles::setEngCalcStart(const QString &start)
{
    m_eofSetup->setStart(start);
}

void SelectDataFiles::setEngCalcDelta(const QString &delta)
{
    m_eofSetup->setDelta(delta);
}

void SelectDataFiles::setEngCalcEnd(const QString &end)
{
    m_eofSetup->setEnd(end);
}

void SelectDataFiles::setEngCalcNum(const QString &n)
{
    m_eofSetup->setNumOfPoints(n);
}

void SelectDataFiles::setEngCalcStart(double start)
{
    m_eofSetup->setStart(start);
}

void SelectDataFiles::setEngCalcDelta(double delta)
{
    m_eofSetup->setDelta(delta);
}

void SelectDataFiles::setEngCalcEnd(double end)
{
    m_eofSetup->setEnd(end);
}

void SelectDataFiles::setEngCalcNum(int n)
{
    m_eofSetup->setNumOfPoints(n);
}

void SelectDataFiles::setEvenInEng(bool f)
{
    m_eofSetup->EvenInEnergy->setChecked(f);
}

void SelectDataFiles::setEvenInDeg(bool f)
{
    m_eofSetup->EvenInAngle->setChecked(f);
}

void SelectDataFiles::setDispUnit(const QString &idx)
{
    m_eofSetup->setDisplayUnit(idx);
}

void SelectDataFiles::setDispUnit(int idx)
{
    // The index is turned into text and given to the same setDisplayUnit as the text overload.
    m_eofSetup->setDisplayUnit(QString::number(idx));
}

void SelectDataFiles::setEngByNameRegExp(const QString &pattern)
{
    m_eofSetup->setPattern(pattern);
}

void SelectDataFiles::setEngByNameFactor(const QString &factor)
{
    m_eofSetup->setFactor(factor);
}

void SelectDataFiles::setEngByNameFactor(double factor)
{
    m_eofSetup->setFactor(factor);
}

void SelectDataFiles::setExpTimeMS(double ms, bool ok)
{
    ValueGate::of(ExpTime)->put(fieldText(ms));
    // The field is narrow: show the leading digits rather than the last ones.
    ExpTime->setCursorPosition(0);
    // A value not ok is shown on pale red, and an ok one on white.
    ExpTime->setStyleSheet(ok ? QStringLiteral("background-color: rgb(255, 255, 255);")
                              : QStringLiteral("background-color: rgb(255, 192, 192);"));
}

void SelectDataFiles::setEngByRef(const QString &fname)
{
    m_eofSetup->setRefFile(fname);
}

void SelectDataFiles::darkArea(const QRectF &darkArea)
{
    // The dark area goes only to the additional-setup window.
    m_additionalSetup.darkArea(darkArea);
}
