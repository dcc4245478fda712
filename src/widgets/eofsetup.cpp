#include "eofsetup.h"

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
    if (FromFileName->isChecked())
        r.method = EnergyRule::ByName;
    else if (FromFileNum->isChecked() || !FromRefFile->isChecked())
        r.method = EnergyRule::ByNumber;
    else
        r.method = EnergyRule::ByRefFile;
    r.pattern = Pattern->text();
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

void EOFSetup::newPattern()
{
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
    if (!readRefAngleFile(fname, m_units.D, &energies)) {
        emit notice(tr("%1: energy reference not taken: cannot read %2").arg(windowTitle(), fname));
        return false;
    }
    if (energies.isEmpty()) {
        emit notice(tr("%1: no angle read from the energy reference %2").arg(windowTitle(), fname));
        return false;
    }
    m_refEnergies = energies;
    RefFilePath->setText(fname);
    return true;
}
