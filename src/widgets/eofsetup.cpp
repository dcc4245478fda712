/*
 * Runs the panel that decides how loaded images get their energies: from a file-name pattern, from
 * their numbers (start, delta, end, count), or from a reference file of angles. Each edited field
 * sits behind a ValueGate that refuses a value giving no usable energies, reports why and names
 * the value kept. rule() gathers the values the gates would use into an EnergyRule, which
 * energyOfFile and refCountNotice consult. Taking Start or Delta recomputes End, and taking End or
 * Num recomputes Delta. Taking a pattern also puts Factor from patternFactor.
 */
#include "eofsetup.h"

#include "core/textitems.h"
#include "widgets/fieldtext.h"
#include "widgets/filedialog.h"
#include "widgets/valuegate.h"

#include <QButtonGroup>
#include <QDebug>

#include <algorithm>
#include <functional>
#include <limits>

// The reference dialog has no parent; the unique_ptr owns it until the defaulted destructor.
EOFSetup::EOFSetup(QWidget *parent)
    : QFrame(parent)
    , m_refFileDialog(std::make_unique<_FileDialog>(QString(), nullptr))
{
    setupUi(this);

    // The method buttons sit in different frames, so only a group keeps them exclusive.
    auto *methodGroup = new QButtonGroup(this);
    methodGroup->addButton(FromFileName);
    methodGroup->addButton(FromFileNum);
    methodGroup->addButton(FromRefFile);
    FromFileName->setChecked(true);
    auto *spacingGroup = new QButtonGroup(this);
    spacingGroup->addButton(EvenInEnergy);
    spacingGroup->addButton(EvenInAngle);
    EvenInAngle->setChecked(true);

    // The gates must exist before newPattern below, which offers to the pattern gate and puts a
    // factor.
    makeGates();
    for (const QString &p : presetEnergyPatterns())
        addPattern(p);
    // The first preset becomes the field's text and is taken through the gate, which selects its
    // list entry again after addPattern left the last preset selected.
    Pattern->setText(PatternList->itemText(0));
    newPattern();

    connect(Start, &QLineEdit::editingFinished, this, &EOFSetup::newStart);
    connect(Delta, &QLineEdit::editingFinished, this, &EOFSetup::newDelta);
    connect(End, &QLineEdit::editingFinished, this, &EOFSetup::newEnd);
    connect(NumOfPoints, &QLineEdit::editingFinished, this, &EOFSetup::newNumOfPoints);
    connect(Factor, &QLineEdit::editingFinished, this, &EOFSetup::newFactor);
    connect(Pattern, &QLineEdit::editingFinished, this, &EOFSetup::newPattern);
    connect(PatternList, &QComboBox::currentTextChanged, this, &EOFSetup::newPatternSelected);
    // The unit gate takes the selected index as its kept text on every change.
    connect(DisplayUnit, &QComboBox::currentIndexChanged, this,
            [this](int k) { m_unitGate->take(QString::number(k)); });
    // The dialog is shown without blocking; a chosen file comes back through fileSelected.
    connect(SelRefFile, &QPushButton::clicked, m_refFileDialog.get(), &QWidget::show);
    connect(m_refFileDialog.get(), &QFileDialog::fileSelected, this, &EOFSetup::refFileSelected);

    m_refFileDialog->setFileMode(QFileDialog::AnyFile);
    m_refFileDialog->setNameFilters({QStringLiteral("XAFS Data File (*.dat)"), QStringLiteral("Any Files (* *.*)")});
    m_refFileDialog->setAcceptMode(QFileDialog::AcceptOpen);
}

EOFSetup::~EOFSetup() = default;

void EOFSetup::makeGates()
{
    // Every value here decides the energy of every image loaded next: one
    // that gives no energies (all images at one energy, energies running
    // backwards past the start, or none at all) is refused where it is set.
    const auto number = [this](QLineEdit *field, const QString &label,
                                const std::function<QString(double)> &meaningless) {
        // A text that is no number is refused first, then the field's own meaning check runs on
        // the parsed value. An empty reason lets the gate take the text.
        return new ValueGate(field, [this, label, meaningless](const QString &asked, const QString &kept) {
            QString why = numberRefusal(asked);
            if (why.isEmpty() && meaningless)
                why = meaningless(fieldDouble(asked));
            return why.isEmpty() ? QString() : valueNotTaken(windowTitle(), label, asked, why, kept);
        });
    };
    m_factorGate = number(Factor, tr("Factor"),
                          [](double v) { return v > 0 ? QString() : tr("a factor must be above 0"); });
    m_startGate = number(Start, tr("Start"), nullptr);
    m_deltaGate = number(Delta, tr("Delta"),
                         [](double v) { return v != 0 ? QString() : tr("a step of 0 gives every image one energy"); });
    // End is compared with Start's usable value, so an End equal to a Start typed but not yet
    // taken is refused too.
    m_endGate = number(End, tr("End"), [this](double v) {
        return v != fieldDouble(m_startGate->usable())
                   ? QString()
                   : tr("at Start: a range of no width gives every image one energy");
    });
    // Any whole count from 1 up to the int maximum is accepted; Num has no further check.
    m_stepsGate = new ValueGate(NumOfPoints, [this](const QString &asked, const QString &kept) {
        const QString why = countRefusal(asked, 1, std::numeric_limits<int>::max());
        return why.isEmpty() ? QString() : valueNotTaken(windowTitle(), tr("Num"), asked, why, kept);
    });
    m_patternGate = new ValueGate(Pattern, [this](const QString &asked, const QString &kept) {
        // Every file of every load would meet it: refused here, once.
        const QString fault = energyPatternFault(asked);
        return fault.isEmpty() ? QString()
                               : notTakenNotice(tr("%1: energy pattern").arg(windowTitle()), fault,
                                                tr("the pattern %1 stays in use").arg(lineHead(kept)));
    });
    // The unit and reference gates run no check of their own. They hold the kept value and carry
    // the refusals raised by setDisplayUnit and refFileSelected.
    m_unitGate = new ValueGate(DisplayUnit);
    m_unitGate->take(QString::number(DisplayUnit->currentIndex()));
    m_refGate = new ValueGate(RefFilePath);
}

EnergyRule EOFSetup::rule() const
{
    // A text typed and not yet taken counts once it could be taken.
    EnergyRule r;
    r.method = method();
    r.pattern = patternInForce();
    r.factor = fieldDouble(m_factorGate->usable());
    r.start = fieldDouble(m_startGate->usable());
    r.delta = fieldDouble(m_deltaGate->usable());
    r.end = fieldDouble(m_endGate->usable());
    r.steps = fieldInt(m_stepsGate->usable());
    r.unit = DisplayUnit->currentIndex();
    r.evenInEnergy = EvenInEnergy->isChecked();
    r.refEnergies = m_refEnergies;
    r.correspondFromEnd = CorrespondFromEnd->isChecked();
    r.d = m_units.D;
    return r;
}

EnergyRule::Method EOFSetup::method() const
{
    if (FromFileName->isChecked())
        return EnergyRule::ByName;
    // With none of the three buttons checked, the method falls back to numbering.
    if (FromFileNum->isChecked() || !FromRefFile->isChecked())
        return EnergyRule::ByNumber;
    return EnergyRule::ByRefFile;
}

double EOFSetup::energyOfFile(const QString &name, int i, int n) const
{
    // Each call builds a fresh rule from the fields as they stand.
    return rule().energyOfFile(name, i, n);
}

void EOFSetup::addPattern(const QString &pattern)
{
    PatternList->addItem(pattern);
    PatternList->setCurrentIndex(PatternList->count() - 1);
}

bool EOFSetup::offerNumber(ValueGate *gate, const QString &asked)
{
    // Shown as the field shows numbers: six significant digits.
    return gate->offer(asked, fieldText(fieldDouble(asked)));
}

void EOFSetup::setFactor(const QString &factor)
{
    offerNumber(m_factorGate, factor);
}

void EOFSetup::setStart(const QString &start)
{
    // A taken Start or Delta fixes End, which is recomputed from the rule.
    if (offerNumber(m_startGate, start))
        updateEnd();
}

void EOFSetup::setDelta(const QString &delta)
{
    if (offerNumber(m_deltaGate, delta))
        updateEnd();
}

void EOFSetup::setEnd(const QString &end)
{
    // A taken End or Num fixes Delta instead.
    if (offerNumber(m_endGate, end))
        updateDelta();
}

void EOFSetup::setNumOfPoints(const QString &n)
{
    if (m_stepsGate->offer(n, QString::number(fieldInt(n))))
        updateDelta();
}

// The numeric setters go through the text setters, so their values meet the same gates and
// follow-up updates.
void EOFSetup::setFactor(double factor)
{
    setFactor(fieldText(factor));
}

void EOFSetup::setStart(double start)
{
    setStart(fieldText(start));
}

void EOFSetup::setDelta(double delta)
{
    setDelta(fieldText(delta));
}

void EOFSetup::setEnd(double end)
{
    setEnd(fieldText(end));
}

void EOFSetup::setNumOfPoints(int n)
{
    setNumOfPoints(QString::number(n));
}

void EOFSetup::setDisplayUnit(const QString &index)
{
    // A text that is no integer becomes -1 and is refused like an index out of range.
    const std::optional<int> unit = intNumberOf(index);
    const int k = unit.value_or(-1);
    if (k < 0 || k >= DisplayUnit->count()) {
        m_unitGate->refuse(valueNotTaken(windowTitle(), tr("Sel. Unit"), index,
                                         tr("no unit has that number (0 eV, 1 keV, 2 deg)"),
                                         QString::number(DisplayUnit->currentIndex())));
        return;
    }
    // Changing the index emits currentIndexChanged, which lets the unit gate take it.
    DisplayUnit->setCurrentIndex(k);
}

void EOFSetup::setRefFile(const QString &name)
{
    // An empty name only clears the path field; the listed energies and the chosen method stay.
    if (name.isEmpty()) {
        RefFilePath->clear();
        return;
    }
    // A file that gives no energies changes neither the rule nor its list.
    if (refFileSelected(name))
        FromRefFile->setChecked(true);
}

// The new* slots run on editingFinished and offer the field's text itself.
void EOFSetup::newStart()
{
    if (m_startGate->offer(Start->text()))
        updateEnd();
}

void EOFSetup::newDelta()
{
    if (m_deltaGate->offer(Delta->text()))
        updateEnd();
}

void EOFSetup::newEnd()
{
    if (m_endGate->offer(End->text()))
        updateDelta();
}

void EOFSetup::newNumOfPoints()
{
    if (m_stepsGate->offer(NumOfPoints->text()))
        updateDelta();
}

void EOFSetup::newFactor()
{
    m_factorGate->offer(Factor->text());
}

void EOFSetup::updateEnd()
{
    // End is the end that the current start, delta and count give.
    m_endGate->put(fieldText(rule().endOfSteps()));
}

void EOFSetup::updateDelta()
{
    double delta = 0;
    // Delta keeps its value when deltaOfRange fails, which the debug line puts down to a count of
    // 0.
    if (rule().deltaOfRange(&delta))
        m_deltaGate->put(fieldText(delta));
    else
        qDebug() << "NumOfPoints is 0: Delta kept";
}

const NamePattern &EOFSetup::patternInForce() const
{
    // The field may hold a text typed and not yet taken: it counts once it
    // is a pattern that may be used.
    const QString text = Pattern->text();
    // The check is cached on the field's text, so repeated calls parse a changed text only once;
    // this is why these members are assigned inside a const method.
    if (text != m_checkedText) {
        m_checkedText = text;
        m_checkedUsable = energyPatternFault(text).isEmpty();
        m_checkedPattern = m_checkedUsable ? NamePattern(text) : NamePattern();
    }
    if (m_checkedUsable)
        return m_checkedPattern;
    // Otherwise the gate's pattern in force is used, rebuilt only when its text differs from the
    // one held.
    if (m_pattern.text() != m_patternGate->inForce())
        m_pattern = NamePattern(m_patternGate->inForce());
    return m_pattern;
}

bool EOFSetup::takePattern(const QString &pattern)
{
    // A refused pattern changes neither Factor nor the list.
    if (!m_patternGate->offer(pattern))
        return false;
    // Numbers in keV need their factor whichever way the pattern came.
    m_factorGate->put(fieldText(patternFactor(pattern)));
    // An exact, case-sensitive match selects the existing entry; otherwise the pattern is appended
    // and selected. A change of the current index comes back through newPatternSelected with the
    // same text, and that second pass finds its entry already current.
    const int idx = PatternList->findText(pattern, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (idx >= 0)
        PatternList->setCurrentIndex(idx);
    else
        addPattern(pattern);
    return true;
}

void EOFSetup::setPattern(const QString &pattern)
{
    takePattern(pattern);
}

void EOFSetup::newPattern()
{
    takePattern(Pattern->text());
}

void EOFSetup::newPatternSelected(const QString &pattern)
{
    Pattern->setText(pattern);
    newPattern();
}

bool EOFSetup::refFileSelected(const QString &fname)
{
    // The images' energies go on coming from the previous reference, or from
    // their numbers: whoever chose the file must hear of it.
    QList<double> energies;
    FileYield yield;
    qsizetype noEnergy = 0;
    // The angles are turned into energies with m_units.D; lines that give no energy are counted in
    // noEnergy.
    readRefAngleFile(fname, m_units.D, &energies, &yield, &noEnergy);
    // Only a file that yields nothing is refused, and the note on what stays in use appears only
    // when an earlier reference exists.
    if (yield.givesNothing()) {
        const QString kept = m_refEnergies.isEmpty() ? QString() : tr("the previous reference stays in use");
        m_refGate->refuse(notTakenNotice(tr("%1: energy reference").arg(windowTitle()),
                                         givesNothingWhy(yield, fname, tr("angles")), kept));
        return false;
    }
    // The new list replaces the old one in full. Lines without an energy and over-long lines are
    // reported as notices, not refusals.
    m_refEnergies = energies;
    RefFilePath->setText(fname);
    m_refGate->take(fname);
    if (noEnergy > 0)
        emit notice(tr("%1: energy reference %2: lines whose angle gives no energy, left out: %3")
                        .arg(windowTitle(), fname)
                        .arg(noEnergy));
    if (yield.longLine > 0)
        emit notice(tr("%1: energy reference %2: %3").arg(windowTitle(), fname, longLineWhy(yield)));
    return true;
}

QString EOFSetup::refCountNotice(int n) const
{
    // Says nothing unless energies come from the reference and its length differs from the image
    // count n.
    if (method() != EnergyRule::ByRefFile)
        return {};
    const qsizetype listed = m_refEnergies.size();
    if (listed == n)
        return {};
    if (listed == 0)
        return tr("no energy reference read: image i of the series takes 8000 + i eV");
    // For example, 5 energies for 8 images gives the shortfall notice. 10 for 8 says that the last
    // 8 are used when CorrespondFromEnd is checked, and the first 8 otherwise.
    if (listed < n)
        return tr("the energy reference lists %1 energies for %2 images").arg(listed).arg(n);
    // A longer list is taken from its end or its start, and the images get
    // other energies than a list of their own count would give them.
    return (CorrespondFromEnd->isChecked() ? tr("the energy reference lists %1 energies for %2 images; the last %2 are "
                                                "used")
                                           : tr("the energy reference lists %1 energies for %2 images; the first %2 "
                                                "are used"))
        .arg(listed)
        .arg(n);
}
