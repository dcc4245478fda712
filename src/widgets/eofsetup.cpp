#include "eofsetup.h"

#include "core/textitems.h"
#include "widgets/fieldtext.h"
#include "widgets/filedialog.h"

#include <QButtonGroup>
#include <QDebug>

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

    for (const QString &p : presetEnergyPatterns())
        addPattern(p);
    Pattern->setText(PatternList->itemText(0));
    newPattern();

    connect(Start, &QLineEdit::editingFinished, this, &EOFSetup::newStart);
    connect(Delta, &QLineEdit::editingFinished, this, &EOFSetup::newDelta);
    connect(End, &QLineEdit::editingFinished, this, &EOFSetup::newEnd);
    connect(NumOfPoints, &QLineEdit::editingFinished, this, &EOFSetup::newNumOfPoints);
    connect(Pattern, &QLineEdit::editingFinished, this, &EOFSetup::newPattern);
    connect(PatternList, &QComboBox::currentTextChanged, this, &EOFSetup::newPatternSelected);
    connect(SelRefFile, &QPushButton::clicked, m_refFileDialog.get(), &QWidget::show);
    connect(m_refFileDialog.get(), &QFileDialog::fileSelected, this, &EOFSetup::refFileSelected);

    m_refFileDialog->setFileMode(QFileDialog::AnyFile);
    m_refFileDialog->setNameFilters({QStringLiteral("XAFS Data File (*.dat)"), QStringLiteral("Any Files (* *.*)")});
    m_refFileDialog->setAcceptMode(QFileDialog::AcceptOpen);
}

EOFSetup::~EOFSetup() = default;

EnergyRule EOFSetup::rule() const
{
    EnergyRule r;
    r.method = method();
    r.pattern = patternInForce();
    r.factor = fieldDouble(Factor->text());
    r.start = fieldDouble(Start->text());
    r.delta = fieldDouble(Delta->text());
    r.end = fieldDouble(End->text());
    r.steps = fieldInt(NumOfPoints->text());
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
    if (FromFileNum->isChecked() || !FromRefFile->isChecked())
        return EnergyRule::ByNumber;
    return EnergyRule::ByRefFile;
}

double EOFSetup::energyOfFile(const QString &name, int i, int n) const
{
    return rule().energyOfFile(name, i, n);
}

void EOFSetup::addPattern(const QString &pattern)
{
    PatternList->addItem(pattern);
    PatternList->setCurrentIndex(PatternList->count() - 1);
}

void EOFSetup::setFactor(double factor)
{
    Factor->setText(fieldText(factor));
}

void EOFSetup::setStart(double start)
{
    Start->setText(fieldText(start));
    newStart();
}

void EOFSetup::setDelta(double delta)
{
    Delta->setText(fieldText(delta));
    newDelta();
}

void EOFSetup::setEnd(double end)
{
    End->setText(fieldText(end));
    newEnd();
}

void EOFSetup::setNumOfPoints(int n)
{
    NumOfPoints->setText(QString::number(n));
    newNumOfPoints();
}

void EOFSetup::setRefFile(const QString &name)
{
    if (name.isEmpty()) {
        RefFilePath->clear();
        return;
    }
    // A file that gives no energies changes neither the rule nor its list.
    if (refFileSelected(name))
        FromRefFile->setChecked(true);
}

void EOFSetup::newStart()
{
    updateEnd();
}

void EOFSetup::newDelta()
{
    updateEnd();
}

void EOFSetup::newEnd()
{
    updateDelta();
}

void EOFSetup::newNumOfPoints()
{
    updateDelta();
}

void EOFSetup::updateEnd()
{
    End->setText(fieldText(rule().endOfSteps()));
}

void EOFSetup::updateDelta()
{
    double delta = 0;
    if (rule().deltaOfRange(&delta))
        Delta->setText(fieldText(delta));
    else
        qDebug() << "NumOfPoints is 0: Delta kept";
}

const NamePattern &EOFSetup::patternInForce() const
{
    // The field may hold a text typed and not yet taken: it counts once it
    // is a pattern that may be used.
    const QString text = Pattern->text();
    if (text != m_checkedText) {
        m_checkedText = text;
        m_checkedUsable = energyPatternFault(text).isEmpty();
        m_checkedPattern = m_checkedUsable ? NamePattern(text) : NamePattern();
    }
    return m_checkedUsable ? m_checkedPattern : m_pattern;
}

bool EOFSetup::takePattern(const QString &pattern)
{
    const QString fault = energyPatternFault(pattern);
    if (!fault.isEmpty()) {
        // Every file of every load would meet it: refused here, once.
        qDebug().noquote() << "Energy pattern refused:" << lineHead(fault);
        Pattern->setText(m_pattern.text());
        emit notice(notTakenNotice(tr("%1: energy pattern").arg(windowTitle()), fault,
                                   tr("the pattern %1 stays in use").arg(lineHead(m_pattern.text()))));
        return false;
    }
    m_pattern = pattern;
    Pattern->setText(pattern);
    return true;
}

void EOFSetup::setPattern(const QString &pattern)
{
    takePattern(pattern);
}

void EOFSetup::newPattern()
{
    if (!takePattern(Pattern->text()))
        return;
    Factor->setText(fieldText(patternFactor(Pattern->text())));
    const int idx = PatternList->findText(Pattern->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (idx >= 0)
        PatternList->setCurrentIndex(idx);
    else
        addPattern(Pattern->text());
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
    readRefAngleFile(fname, m_units.D, &energies, &yield);
    if (yield.givesNothing()) {
        emit notice(notTakenNotice(tr("%1: energy reference").arg(windowTitle()),
                                   givesNothingWhy(yield, fname, tr("angles")),
                                   m_refEnergies.isEmpty() ? QString() : tr("the previous reference stays in use")));
        return false;
    }
    m_refEnergies = energies;
    RefFilePath->setText(fname);
    return true;
}

QString EOFSetup::refShortfall(int n) const
{
    if (method() != EnergyRule::ByRefFile)
        return {};
    const FileYield reference{FileYield::State::Read, m_refEnergies.size()};
    if (reference.verdict(n) == FileYield::Verdict::Whole)
        return {};
    if (m_refEnergies.isEmpty())
        return tr("no energy reference read: image i of the series takes 8000 + i eV");
    return tr("the energy reference lists %1 energies for %2 images").arg(m_refEnergies.size()).arg(n);
}
