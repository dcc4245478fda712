/*
 * Tests EOFSetup, the form that decides how each image of a series gets an energy: from a pattern
 * matched in its file name, from its place between Start and End, or from angles listed in a
 * reference file. Each test gets a fresh form, built in init after dataRoot points at a temporary
 * folder; cleanup deletes the form and restores the old root. The tests drive the form by typing
 * with Return, by clicking, by emitting the reference dialog's fileSelected, or through its
 * setters. They then read back the field texts, rule() and energyOfFile(). Refusals are caught
 * through the refused signal of the ValueGate tied to the field, while a MessageCapture is in
 * scope.
 */
#include "core/globals.h"
#include "widgets/eofsetup.h"
#include "widgets/filedialog.h"
#include "widgets/valuegate.h"
#include "support/imagefixtures.h"
#include "support/messagecapture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Angles written into reference files. The tests expect angle8000 to read back as about 8000 eV
// and angle9000 as about 9000 eV (see setRefFileReadsTheList).
const QString angle8000 = QStringLiteral("14.308084449070329");
const QString angle9000 = QStringLiteral("12.690016092583072");

// Types a text into a line edit as the user does, ending with Return.
void typeInto(QLineEdit *edit, const QString &text)
{
    // Selecting first makes the typed text replace the field's content rather than being added to
    // it. Return then ends the edit, so the form takes or refuses the value at that point.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// Each slot is one Qt Test case; the _data slots supply the rows of the case of the same name.
class TestEOFSetup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshWindow();
    void freshEnergies();
    void editingEndOrStepsChangesDelta();
    void numbersGivingNoEnergiesAreRefused_data();
    void numbersGivingNoEnergiesAreRefused();
    void untakenTextCountsOnceItCouldBeTaken();
    void setters_data();
    void setters();
    void methodButtonsAreExclusive();
    void spacingButtonsAreExclusive();
    void ruleReadsTheForm();
    void typedPatternSelectsOrAppends();
    void keVPatternSetsTheFactor_data();
    void keVPatternSetsTheFactor();
    void chosenPatternReplacesTheFactor();
    void patternSetWithoutApplying();
    void setRefFileReadsTheList();
    void setRefFileEmptyOnlyEmptiesThePath();
    void refFileWithoutEnergiesKeepsTheList_data();
    void refFileWithoutEnergiesKeepsTheList();
    void dialogPickReadsTheList();
    void unusablePatternIsRefusedOnce_data();
    void unusablePatternIsRefusedOnce();
    void patternTryingEverySplitGivesNoEnergy();
    void referenceCount_data();
    void referenceCount();

private:
    // Writes UTF-8 text into the temporary folder and returns the full path, or an empty string if
    // the write fails.
    QString writeFile(const QString &name, const QString &text);

    // One folder for the whole test object, so cases that write ref.dat overwrite the file of an
    // earlier case.
    QTemporaryDir m_dir;
    QString m_oldRoot;
    // Recreated before every case and deleted after it, so no field edit carries over between
    // cases.
    EOFSetup *m_eof = nullptr;
};

void TestEOFSetup::init()
{
    m_oldRoot = dataRoot;
    // The root must change before the form is built, because the reference dialog takes its start
    // folder at construction (see tst_filedialogs, fileDialogKeepsItsStartFolder). The canonical
    // form is the one the folder checks below compare against.
    dataRoot = QDir(m_dir.path()).canonicalPath();
    m_eof = new EOFSetup;
}

void TestEOFSetup::cleanup()
{
    // The form goes first, while dataRoot still holds the temporary path it was built with; then
    // the global is restored for later cases and test objects.
    delete m_eof;
    dataRoot = m_oldRoot;
}

QString TestEOFSetup::writeFile(const QString &name, const QString &text)
{
    const QString path = m_dir.filePath(name);
    // An empty result lets a caller pass it on, but callers that need the file check it
    // themselves.
    return fixtures::writeFile(path, text.toUtf8()) ? path : QString();
}

void TestEOFSetup::freshWindow()
{
    QCOMPARE(m_eof->objectName(), QStringLiteral("EngOfFilesSetup"));
    QCOMPARE(m_eof->windowTitle(), QStringLiteral("Frame"));
    QCOMPARE(m_eof->size(), QSize(476, 336));
    QVERIFY(m_eof->FromFileName->isChecked());
    QVERIFY(!m_eof->FromFileNum->isChecked());
    QVERIFY(!m_eof->FromRefFile->isChecked());
    QCOMPARE(m_eof->Pattern->text(), QStringLiteral("(\\d|)\\d\\d\\d\\d_\\d\\d\\d\\d"));
    QCOMPARE(m_eof->Pattern->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("1"));
    // The preset list has ten entries in the order of presetEnergyPatterns(), with the first
    // selected; entry 8 is the keV pattern that later cases rely on.
    QCOMPARE(m_eof->PatternList->count(), 10);
    QCOMPARE(m_eof->PatternList->currentIndex(), 0);
    for (int k = 0; k < 10; ++k)
        QCOMPARE(m_eof->PatternList->itemText(k), presetEnergyPatterns().at(k));
    QCOMPARE(m_eof->PatternList->itemText(8), QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV"));
    QCOMPARE(m_eof->DisplayUnit->count(), 3);
    QCOMPARE(m_eof->DisplayUnit->itemText(0), QStringLiteral("eV"));
    QCOMPARE(m_eof->DisplayUnit->itemText(1), QStringLiteral("keV"));
    QCOMPARE(m_eof->DisplayUnit->itemText(2), QStringLiteral("deg"));
    QCOMPARE(m_eof->DisplayUnit->currentIndex(), 0);
    QVERIFY(!m_eof->EvenInEnergy->isChecked());
    QVERIFY(m_eof->EvenInAngle->isChecked());
    QCOMPARE(m_eof->Start->text(), QStringLiteral("8000"));
    QCOMPARE(m_eof->Delta->text(), QStringLiteral("1"));
    QCOMPARE(m_eof->End->text(), QStringLiteral("9000"));
    QCOMPARE(m_eof->NumOfPoints->text(), QStringLiteral("1000"));
    // All four range fields start white and right-aligned; the refused-value cases check that
    // these fields go back to their old texts.
    for (QLineEdit *e : {m_eof->Start, m_eof->Delta, m_eof->End, m_eof->NumOfPoints}) {
        QCOMPARE(e->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 255);"));
        QVERIFY(e->alignment() & Qt::AlignRight);
    }
    QVERIFY(m_eof->Factor->alignment() & Qt::AlignRight);
    QVERIFY(m_eof->CorrespondFromEnd->isChecked());
    QVERIFY(m_eof->RefFilePath->text().isEmpty());
    QVERIFY(m_eof->RefFilePath->isReadOnly());
    // The reference path is read-only, with a pale yellow background unlike the editable fields,
    // since it only shows the file last read.
    QCOMPARE(m_eof->RefFilePath->styleSheet(), QStringLiteral("background-color: rgb(255, 255, 231);"));
    QCOMPARE(m_eof->SelRefFile->text(), QStringLiteral("Sel."));
    QCOMPARE(m_eof->SelRefFile->minimumWidth(), 30);
    QCOMPARE(m_eof->SelRefFile->maximumWidth(), 40);
    QVERIFY(m_eof->refEnergies().isEmpty());
    // This value is passed on unchanged into rule().d (see ruleReadsTheForm).
    QCOMPARE(m_eof->units().D, 3.13553);

    // The dialog has no parent, so it is a top-level window. Its folder is the temporary dataRoot
    // set in init.
    _FileDialog *d = m_eof->refFileDialog();
    QVERIFY(!d->parent());
    QVERIFY(d->windowTitle().isEmpty());
    QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(d->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(d->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(d->nameFilters(),
             (QStringList{QStringLiteral("XAFS Data File (*.dat)"), QStringLiteral("Any Files (* *.*)")}));
    QCOMPARE(d->directory().absolutePath(), dataRoot);
    // Clicking Sel. shows the dialog; hiding it again keeps it from outliving the case on screen.
    QTest::mouseClick(m_eof->SelRefFile, Qt::LeftButton);
    QVERIFY(d->isVisible());
    d->hide();
}

void TestEOFSetup::freshEnergies()
{
    // With the default pattern, the name contains "08979_1234". The underscore acts as the decimal
    // point and the factor is 1, so the result is 8979.1234.
    QCOMPARE(m_eof->energyOfFile(QStringLiteral("C:/Data/Cu_08979_1234.tif"), 0, 1), 8979.1234);
    // No match in the name: the energy falls back to the image's index, here 7.
    QCOMPARE(m_eof->energyOfFile(QStringLiteral("C:/Data/dark.tif"), 7, 9), 7.0);
    m_eof->FromFileNum->setChecked(true);
    QCOMPARE(m_eof->energyOfFile(QString(), 0, 1001), 8000.0);
    // With spacing even in angle, image 500 of 1001 lands at about 8469.74, not at the midpoint
    // 8500 that even energy steps would give.
    QVERIFY(qAbs(m_eof->energyOfFile(QString(), 500, 1001) - 8469.74380300286) < 1e-6);
    QCOMPARE(m_eof->energyOfFile(QString(), 1000, 1001), 9000.0);
}

void TestEOFSetup::editingEndOrStepsChangesDelta()
{
    // End 9500 with Start 8000 and 1000 steps gives Delta (9500-8000)/1000 = 1.5.
    typeInto(m_eof->End, QStringLiteral("9500"));
    QCOMPARE(m_eof->Delta->text(), QStringLiteral("1.5"));
    typeInto(m_eof->Start, QStringLiteral("7000"));
    // Start 7000 keeps Delta 1.5 and 1000 steps, so End moves to 7000 + 1000*1.5 = 8500.
    QCOMPARE(m_eof->End->text(), QStringLiteral("8500"));
    typeInto(m_eof->NumOfPoints, QStringLiteral("3"));
    // Three steps over 7000..8500 give Delta 1500/3 = 500.
    QCOMPARE(m_eof->Delta->text(), QStringLiteral("500"));
    typeInto(m_eof->Delta, QStringLiteral("0.001"));
    // 7000 + 3*0.001 = 7000.003, which shows as 7000 in six significant digits.
    QCOMPARE(m_eof->End->text(), QStringLiteral("7000"));
    // Six significant digits.
    typeInto(m_eof->End, QStringLiteral("7001"));
    // (7001-7000)/3 = 0.3333..., cut to six significant digits.
    QCOMPARE(m_eof->Delta->text(), QStringLiteral("0.333333"));
}

void TestEOFSetup::numbersGivingNoEnergiesAreRefused_data()
{
    QTest::addColumn<QString>("field");  // Start, Delta, End, Num, Factor
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("typed");     // else set as a command sets it
    QTest::addColumn<QString>("why");
    // Every case is added twice, once typed and once through the setter, so both paths must refuse
    // it in the same way.
    const auto row = [](const char *name, const char *field, const QString &text, const QString &why) {
        QTest::newRow(qPrintable(QStringLiteral("%1, typed").arg(QLatin1StringView(name)))) << field << text << true
                                                                                              << why;
        QTest::newRow(name) << field << text << false << why;
    };
    row("no step", "Num", "0", "below 1");
    row("a step backwards", "Num", "-1", "below 1");
    row("a word for steps", "Num", "many", "not a whole number");
    row("steps beyond 32 bits", "Num", "5000000000", "more than 2147483647");
    row("steps as a fraction", "Num", "2.5", "not a whole number");
    row("a step of 0", "Delta", "0", "a step of 0 gives every image one energy");
    row("a step that is no number", "Delta", "nan", "not a finite number");
    row("a word for the step", "Delta", "fast", "not a number");
    row("an end at the start", "End", "8000", "at Start: a range of no width gives every image one energy");
    row("an endless end", "End", "inf", "not a finite number");
    row("a word for the start", "Start", "low", "not a number");
    row("an endless start", "Start", "-inf", "not a finite number");
    row("a factor of 0", "Factor", "0", "a factor must be above 0");
    row("a negative factor", "Factor", "-1000", "a factor must be above 0");
}

// A value that gives every image one energy, or none, is refused where it is
// set: the field shows the value in force again, the notice names both, and
// the energies stay those of the values in force.
void TestEOFSetup::numbersGivingNoEnergiesAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, typed);
    QFETCH(QString, why);
    // The window title opens each notice, as the expected text below shows.
    m_eof->setWindowTitle(QStringLiteral("I1 Data"));
    m_eof->FromFileNum->setChecked(true);
    // Maps the row's field name to the edit it refers to; the setter map below uses the same keys.
    const QMap<QString, QLineEdit *> fields{{"Start", m_eof->Start}, {"Delta", m_eof->Delta}, {"End", m_eof->End},
                                            {"Num", m_eof->NumOfPoints}, {"Factor", m_eof->Factor}};
    QLineEdit *edit = fields.value(field);
    // This list must follow the same order as the names list further down, so that indexOf picks
    // the text in force for the row's field.
    const QStringList before{m_eof->Start->text(), m_eof->Delta->text(), m_eof->End->text(),
                             m_eof->NumOfPoints->text(), m_eof->Factor->text()};
    // Energies at the first, middle and last of 120 images, taken before the refusal, to show
    // afterwards that nothing moved.
    const QList<double> energies{m_eof->energyOfFile(QString(), 0, 120), m_eof->energyOfFile(QString(), 59, 120),
                                 m_eof->energyOfFile(QString(), 119, 120)};
    const MessageCapture quiet;
    // Only the gate of the edited field is watched, so a notice sent from another field would not
    // count here.
    QSignalSpy told(ValueGate::of(edit), &ValueGate::refused);
    if (typed) {
        typeInto(edit, text);
    } else {
        const QMap<QString, std::function<void(const QString &)>> set{
            {"Start", [&](const QString &t) { m_eof->setStart(t); }},
            {"Delta", [&](const QString &t) { m_eof->setDelta(t); }},
            {"End", [&](const QString &t) { m_eof->setEnd(t); }},
            {"Num", [&](const QString &t) { m_eof->setNumOfPoints(t); }},
            {"Factor", [&](const QString &t) { m_eof->setFactor(t); }}};
        set.value(field)(text);
    }
    // Exactly one notice per refused value, whether it came from Return or from a setter.
    QCOMPARE(told.size(), 1);
    const QStringList names{"Start", "Delta", "End", "Num", "Factor"};
    const QString kept = before.at(names.indexOf(field));
    QCOMPARE(told.at(0).at(0).toString(),
             QStringLiteral("I1 Data: %1 %2 not taken: %3; %1 stays %4").arg(field, text, why, kept));
    QCOMPARE((QStringList{m_eof->Start->text(), m_eof->Delta->text(), m_eof->End->text(), m_eof->NumOfPoints->text(),
                          m_eof->Factor->text()}),
             before);
    QCOMPARE((QList<double>{m_eof->energyOfFile(QString(), 0, 120), m_eof->energyOfFile(QString(), 59, 120),
                            m_eof->energyOfFile(QString(), 119, 120)}),
             energies);
}

// Typed and not yet taken, a value that would be refused is not used; one
// that may be taken is.
void TestEOFSetup::untakenTextCountsOnceItCouldBeTaken()
{
    m_eof->FromFileNum->setChecked(true);
    // setText does not end an edit, so "0" sits in the field untaken, and it would be refused.
    m_eof->NumOfPoints->setText(QStringLiteral("0"));
    // The refusable text is ignored and the 1000 steps in force stay.
    QCOMPARE(m_eof->rule().steps, 1000);
    // Still 1000 steps, so the last of 1001 images reaches End, 9000.
    QCOMPARE(m_eof->energyOfFile(QString(), 1000, 1001), 9000.0);
    // A text that could be taken is used at once, even before Return.
    m_eof->NumOfPoints->setText(QStringLiteral("500"));
    QCOMPARE(m_eof->rule().steps, 500);
}

void TestEOFSetup::setters_data()
{
    QTest::addColumn<QString>("setter");
    QTest::addColumn<double>("value");
    QTest::addColumn<QStringList>("fields"); // Start, Delta, End, NumOfPoints, Factor afterwards

    // Start and End are tied through the fixed Delta and step count: 7000 + 1000*1 = 8000.
    QTest::newRow("start moves the end") << "start" << 7000.0 << QStringList{"7000", "1", "8000", "1000", "1"};
    QTest::newRow("delta moves the end") << "delta" << 0.5 << QStringList{"8000", "0.5", "8500", "1000", "1"};
    // Delta = (8500-8000)/1000 = 0.5; Start and the step count stay.
    QTest::newRow("end changes the step") << "end" << 8500.0 << QStringList{"8000", "0.5", "8500", "1000", "1"};
    // Delta = (9000-8000)/250 = 4.
    QTest::newRow("steps change the step") << "num" << 250.0 << QStringList{"8000", "4", "9000", "250", "1"};
    // 8979.12345 is shown to six significant digits, and End is 8979.12 + 1000, also cut to six
    // digits.
    QTest::newRow("six digits") << "start" << 8979.12345 << QStringList{"8979.12", "1", "9979.12", "1000", "1"};
    QTest::newRow("factor alone") << "factor" << 1234.56789 << QStringList{"8000", "1", "9000", "1000", "1234.57"};
    // Small factors are shown in exponent form, as six-significant-digit formatting gives them.
    QTest::newRow("factor in exponent form") << "factor" << 1e-7 << QStringList{"8000", "1", "9000", "1000", "1e-07"};
}

void TestEOFSetup::setters()
{
    QFETCH(QString, setter);
    QFETCH(double, value);
    QFETCH(QStringList, fields);
    // Setting the numbers must neither move the pattern selection nor add list items.
    const int patternIndex = m_eof->PatternList->currentIndex();
    if (setter == QLatin1String("start"))
        m_eof->setStart(value);
    else if (setter == QLatin1String("delta"))
        m_eof->setDelta(value);
    else if (setter == QLatin1String("end"))
        m_eof->setEnd(value);
    else if (setter == QLatin1String("num"))
        m_eof->setNumOfPoints(int(value));
    else
        m_eof->setFactor(value);
    QCOMPARE((QStringList{m_eof->Start->text(), m_eof->Delta->text(), m_eof->End->text(),
                          m_eof->NumOfPoints->text(), m_eof->Factor->text()}),
             fields);
    QCOMPARE(m_eof->PatternList->currentIndex(), patternIndex);
    QCOMPARE(m_eof->PatternList->count(), 10);
}

void TestEOFSetup::methodButtonsAreExclusive()
{
    m_eof->FromFileName->setChecked(false);
    QVERIFY(m_eof->FromFileName->isChecked());
    m_eof->FromFileNum->setChecked(true);
    QVERIFY(!m_eof->FromFileName->isChecked());
    QVERIFY(m_eof->FromFileNum->isChecked());
    // The reference button sits in another frame and still belongs to the group.
    m_eof->FromRefFile->setChecked(true);
    QVERIFY(!m_eof->FromFileNum->isChecked());
    QVERIFY(!m_eof->FromFileName->isChecked());
    QCOMPARE(m_eof->rule().method, EnergyRule::ByRefFile);
    m_eof->FromRefFile->setChecked(false);
    // Unchecking the checked button has no effect; the exclusive group always keeps one of the
    // three checked.
    QVERIFY(m_eof->FromRefFile->isChecked());
    // The form must be exposed before a mouse click can reach it.
    m_eof->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_eof));
    // On the indicator: the button spans the whole row, its caption does not.
    QTest::mouseClick(m_eof->FromFileName, Qt::LeftButton, {}, QPoint(6, m_eof->FromFileName->height() / 2));
    QVERIFY(m_eof->FromFileName->isChecked());
    QVERIFY(!m_eof->FromRefFile->isChecked());
    QCOMPARE(m_eof->rule().method, EnergyRule::ByName);
}

void TestEOFSetup::spacingButtonsAreExclusive()
{
    m_eof->EvenInAngle->setChecked(false);
    QVERIFY(m_eof->EvenInAngle->isChecked());
    m_eof->EvenInEnergy->setChecked(true);
    QVERIFY(!m_eof->EvenInAngle->isChecked());
    m_eof->EvenInEnergy->setChecked(false);
    QVERIFY(m_eof->EvenInEnergy->isChecked());
}

void TestEOFSetup::ruleReadsTheForm()
{
    m_eof->FromFileNum->setChecked(true);
    m_eof->EvenInEnergy->setChecked(true);
    // Index 1 is keV, so Start, Delta and End below are read in keV.
    m_eof->DisplayUnit->setCurrentIndex(1);
    m_eof->Start->setText(QStringLiteral("8"));
    m_eof->Delta->setText(QStringLiteral("0.001"));
    m_eof->End->setText(QStringLiteral("9"));
    // 5000000000 does not fit in an int, and abc is not a number, so both would be refused if
    // taken.
    m_eof->NumOfPoints->setText(QStringLiteral("5000000000"));
    m_eof->Factor->setText(QStringLiteral("abc"));
    m_eof->CorrespondFromEnd->setChecked(false);

    const EnergyRule r = m_eof->rule();
    QCOMPARE(r.method, EnergyRule::ByNumber);
    QCOMPARE(r.unit, int(EnergyRule::KeV));
    QVERIFY(r.evenInEnergy);
    QCOMPARE(r.start, 8.0);
    QCOMPARE(r.delta, 0.001);
    QCOMPARE(r.end, 9.0);
    // Texts that would be refused, typed and not yet taken: the values in
    // force (a count outside 32 bits, a word for the factor).
    QCOMPARE(r.steps, 1000);
    QCOMPARE(r.factor, 1.0);
    QVERIFY(!r.correspondFromEnd);
    QCOMPARE(r.d, 3.13553);
    // 8 keV is 8000 eV and 0.001 keV is 1 eV. With even energy steps, image 10 is at 8000 + 10*1 =
    // 8010.
    QCOMPARE(m_eof->energyOfFile(QString(), 10, 20), 8010.0);
}

void TestEOFSetup::typedPatternSelectsOrAppends()
{
    // Typing preset 3 exactly selects that list entry instead of adding a copy.
    typeInto(m_eof->Pattern, presetEnergyPatterns().at(3));
    QCOMPARE(m_eof->PatternList->count(), 10);
    QCOMPARE(m_eof->PatternList->currentIndex(), 3);
    // Preset 3 matches "8979_50eV", read as 8979.50 with factor 1.
    QCOMPARE(m_eof->energyOfFile(QStringLiteral("x_8979_50eV.tif"), 0, 1), 8979.5);

    typeInto(m_eof->Pattern, QStringLiteral("E\\d+"));
    // A text not in the list is added at the end and selected, so index 10 follows the ten
    // presets.
    QCOMPARE(m_eof->PatternList->count(), 11);
    QCOMPARE(m_eof->PatternList->currentIndex(), 10);
    QCOMPARE(m_eof->PatternList->itemText(10), QStringLiteral("E\\d+"));
    QCOMPARE(m_eof->Pattern->text(), QStringLiteral("E\\d+"));
    // The same text typed again finds the entry it added before, so the count stays 11.
    typeInto(m_eof->Pattern, QStringLiteral("E\\d+"));
    QCOMPARE(m_eof->PatternList->count(), 11);
}

void TestEOFSetup::keVPatternSetsTheFactor_data()
{
    QTest::addColumn<bool>("typed"); // else set as the commands set it
    QTest::newRow("typed") << true;
    QTest::newRow("command") << false;
}

void TestEOFSetup::keVPatternSetsTheFactor()
{
    QFETCH(bool, typed);
    const auto set = [&](const QString &pattern) {
        if (typed)
            typeInto(m_eof->Pattern, pattern);
        else
            m_eof->setPattern(pattern);
    };
    // A factor of 3 set beforehand shows that setting a pattern overwrites it.
    m_eof->setFactor(3);
    set(QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV"));
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("1000"));
    QCOMPARE(m_eof->PatternList->currentIndex(), 8);
    // "08_979123KeV" reads as 08.979123; times the factor 1000 this is 8979.123.
    QCOMPARE(m_eof->energyOfFile(QStringLiteral("scan_08_979123KeV.tif"), 0, 1), 8979.123);
    // A user-set factor is replaced whenever a pattern is set.
    m_eof->setFactor(3);
    set(QStringLiteral("\\d+eV"));
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("1"));
    // "\d+eV" is not a preset, so it is added as the eleventh item.
    QCOMPARE(m_eof->PatternList->count(), 11);
    QCOMPARE(m_eof->PatternList->currentText(), QStringLiteral("\\d+eV"));
}

void TestEOFSetup::chosenPatternReplacesTheFactor()
{
    // Choosing from the list copies the entry into the field and sets that entry's factor: 1000
    // for entry 9, 1 for entry 2.
    m_eof->PatternList->setCurrentIndex(9);
    QCOMPARE(m_eof->Pattern->text(), presetEnergyPatterns().at(9));
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("1000"));
    m_eof->PatternList->setCurrentIndex(2);
    QCOMPARE(m_eof->Pattern->text(), presetEnergyPatterns().at(2));
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("1"));
    QCOMPARE(m_eof->PatternList->count(), 10);
}

void TestEOFSetup::patternSetWithoutApplying()
{
    // A text in the field not yet taken: the factor and the list stay.
    m_eof->Pattern->setText(QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV"));
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("1"));
    QCOMPARE(m_eof->PatternList->currentIndex(), 0);
    // The untaken text is used for matching, but its factor 1000 was never set, so 08.979123 stays
    // 8.979123.
    QCOMPARE(m_eof->energyOfFile(QStringLiteral("scan_08_979123KeV.tif"), 0, 1), 8.979123);
}

void TestEOFSetup::setRefFileReadsTheList()
{
    const QString ref = writeFile(QStringLiteral("ref.dat"),
                                  QStringLiteral("angles\n") + angle8000 + "\n" + angle9000 + "\n" + angle9000 + "\n");
    m_eof->setRefFile(ref);
    QVERIFY(m_eof->FromRefFile->isChecked());
    QVERIFY(!m_eof->FromFileName->isChecked());
    QCOMPARE(m_eof->RefFilePath->text(), ref);
    // The duplicate angle is not merged, so three entries are read.
    QCOMPARE(m_eof->refEnergies().size(), 3);
    // Two images from the end meet the last two entries.
    QVERIFY(qAbs(m_eof->energyOfFile(QString(), 0, 2) - 9000) < 1e-6);
    m_eof->CorrespondFromEnd->setChecked(false);
    // Matched from the start, image 0 takes entry 0, which is angle8000.
    QVERIFY(qAbs(m_eof->energyOfFile(QString(), 0, 2) - 8000) < 1e-6);
}

void TestEOFSetup::setRefFileEmptyOnlyEmptiesThePath()
{
    const QString ref = writeFile(QStringLiteral("ref.dat"), QStringLiteral("angles\n") + angle8000 + "\n");
    m_eof->setRefFile(ref);
    m_eof->setRefFile(QString());
    QVERIFY(m_eof->RefFilePath->text().isEmpty());
    QVERIFY(m_eof->FromRefFile->isChecked());
    // The list read earlier stays in use; only the shown path is cleared.
    QCOMPARE(m_eof->refEnergies().size(), 1);

    // With another method in force, an empty name does not change it either.
    m_eof->FromFileNum->setChecked(true);
    m_eof->setRefFile(QString());
    QVERIFY(m_eof->FromFileNum->isChecked());
}

void TestEOFSetup::refFileWithoutEnergiesKeepsTheList_data()
{
    QTest::addColumn<QByteArray>("bytes"); // of the file chosen; "missing": none
    QTest::addColumn<bool>("byDialog"); // else setRefFile, as a command sets it
    QTest::addColumn<QString>("why");   // %1: the file chosen
    const QByteArray missing("missing");
    // Readable text with no angle in it.
    const QByteArray noAngle("# no angle here\n");
    // Bytes of an image that a text reader takes for one angle.
    const QByteArray image = fixtures::tiffWithLines(angle9000.toLatin1());
    QTest::newRow("missing") << missing << false << "cannot read %1";
    QTest::newRow("missing, picked") << missing << true << "cannot read %1";
    QTest::newRow("no angles") << noAngle << false << "no angles read from %1";
    QTest::newRow("no angles, picked") << noAngle << true << "no angles read from %1";
    // An empty QByteArray is written as a file of zero bytes, unlike the "missing" row, which
    // writes nothing.
    QTest::newRow("0 bytes") << QByteArray() << false << "%1 is empty";
    QTest::newRow("an image") << image << false << "%1 is not a text file";
    QTest::newRow("an image, picked") << image << true << "%1 is not a text file";
    // Zero angles give no energy, so this file counts as having no angles.
    QTest::newRow("angles that give no energy") << QByteArray("angles\n0\n0.0\n") << false
                                                << "no angles read from %1";
}

void TestEOFSetup::refFileWithoutEnergiesKeepsTheList()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, byDialog);
    QFETCH(QString, why);
    m_eof->setWindowTitle(QStringLiteral("Setup"));
    const QString ref = writeFile(QStringLiteral("ref.dat"), QStringLiteral("angles\n") + angle8000 + "\n");
    // Emitting fileSelected takes the same path as a user picking the file, without showing the
    // dialog.
    emit m_eof->refFileDialog()->fileSelected(ref);
    QCOMPARE(m_eof->refEnergies().size(), 1);
    // A pick reads the list but leaves the method as it was, here by name.
    QVERIFY(m_eof->FromFileName->isChecked());
    const QString bad = m_dir.filePath(QStringLiteral("chosen.dat"));
    // For the "missing" row no file is written, so chosen.dat does not exist.
    if (bytes != "missing")
        QVERIFY(fixtures::writeFile(bad, bytes));
    const QString notice = "Setup: energy reference not taken: " + why + "; the previous reference stays in use";
    const MessageCapture quiet;
    QSignalSpy told(ValueGate::of(m_eof->RefFilePath), &ValueGate::refused);
    if (byDialog)
        emit m_eof->refFileDialog()->fileSelected(bad);
    else
        m_eof->setRefFile(bad);

    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).at(0).toString(), notice.arg(bad));
    // The reference read before, its name and the rule in force stay.
    QCOMPARE(m_eof->RefFilePath->text(), ref);
    QCOMPARE(m_eof->refEnergies().size(), 1);
    QVERIFY(m_eof->FromFileName->isChecked());
    m_eof->FromRefFile->setChecked(true);
    // Switching to the reference file shows that the list in force is still the one-angle file, at
    // about 8000 eV.
    QVERIFY(qAbs(m_eof->energyOfFile(QString(), 0, 1) - 8000) < 1e-6);
}

void TestEOFSetup::dialogPickReadsTheList()
{
    // Two leading header lines, then rows of an index and an angle; only the angles end up in the
    // list.
    const QString ref = writeFile(QStringLiteral("ref.dat"),
                                  QStringLiteral("9809\nOffset\n1 ") + angle8000 + "\n2 " + angle9000 + "\n");
    emit m_eof->refFileDialog()->fileSelected(ref);
    QCOMPARE(m_eof->RefFilePath->text(), ref);
    QCOMPARE(m_eof->refEnergies().size(), 2);
    // Picking a file does not change the method.
    QVERIFY(m_eof->FromFileName->isChecked());
}

void TestEOFSetup::unusablePatternIsRefusedOnce_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("how");    // "command" (setPattern), "typed", "field" (typed, not yet taken)
    QTest::addColumn<QString>("why");    // the start of the notice's reason; empty: no notice
    const QString unclosed = QStringLiteral("[ is no valid pattern: ");
    // Two characters repeated 35000 times gives 70000 characters, far over the 1000 limit.
    const QString longPattern = QStringLiteral("\\d").repeated(35000);
    QTest::newRow("invalid, by command") << "[" << "command" << unclosed;
    QTest::newRow("invalid, typed") << "[" << "typed" << unclosed;
    // setText without Return sends no notice; the untaken invalid text is not used either (see the
    // rule check below).
    QTest::newRow("invalid, in the field") << "[" << "field" << "";
    QTest::newRow("70000 characters, by command")
        << longPattern << "command" << QStringLiteral("a pattern of 70000 characters, more than 1000");
    QTest::newRow("1001 characters, typed") << QString(1001, u'x') << "typed"
                                            << QStringLiteral("a pattern of 1001 characters, more than 1000");
}

void TestEOFSetup::unusablePatternIsRefusedOnce()
{
    QFETCH(QString, pattern);
    QFETCH(QString, how);
    QFETCH(QString, why);
    m_eof->setWindowTitle(QStringLiteral("Setup"));
    // The pattern is set before the factor, because setting a pattern replaces the factor.
    m_eof->setPattern(presetEnergyPatterns().at(3));
    m_eof->setFactor(2);
    const int items = m_eof->PatternList->count();
    const MessageCapture log;
    QSignalSpy told(ValueGate::of(m_eof->Pattern), &ValueGate::refused);
    if (how == u"command")
        m_eof->setPattern(pattern);
    else if (how == u"typed")
        typeInto(m_eof->Pattern, pattern);
    else
        m_eof->Pattern->setText(pattern);

    if (why.isEmpty()) {
        // With no notice the field keeps the untaken text, so the field text is not checked in
        // this branch.
        QCOMPARE(told.size(), 0);
    } else {
        // Once, where it was set; the field shows the pattern in force again.
        QCOMPARE(told.size(), 1);
        const QString notice = told.at(0).at(0).toString();
        QVERIFY2(notice.startsWith("Setup: energy pattern not taken: " + why), qPrintable(notice));
        QVERIFY2(notice.endsWith(QStringLiteral("; the pattern \\d\\d\\d\\d_\\d\\deV stays in use")),
                 qPrintable(notice));
        QCOMPARE(m_eof->Pattern->text(), presetEnergyPatterns().at(3));
    }
    // Refused patterns are never added to the list, and the factor of 2 is not touched.
    QCOMPARE(m_eof->PatternList->count(), items);
    QCOMPARE(m_eof->Factor->text(), QStringLiteral("2"));
    // Every file is read with the pattern in force, without a word from the
    // expression library.
    QCOMPARE(m_eof->rule().pattern.text(), presetEnergyPatterns().at(3));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(m_eof->energyOfFile(QStringLiteral("x_8979_50eV.tif"), i, 3), 2 * 8979.5);
    // Matching did not hand an invalid or oversized expression to QRegularExpression, so no
    // message from it was captured.
    QVERIFY2(log.messages().filter(QStringLiteral("QRegularExpression")).isEmpty(),
             qPrintable(log.messages().join(u'\n').left(500)));
}

void TestEOFSetup::patternTryingEverySplitGivesNoEnergy()
{
    // Taken, as it is a valid pattern; over a name with a run of letters it
    // tries every split of the run before its second alternative may match.
    m_eof->setPattern(QStringLiteral("(\\w+\\s?)*#|\\d\\d\\d\\d_\\d\\deV"));
    const QString trying = QStringLiteral("/data/aaaaaaaaaaaaaaaa!x_8979_50eV.tif");
    for (int i = 0; i < 3; ++i) {
        // The pattern yields no energy here, so the image takes its place in the series, i, as its
        // energy.
        QCOMPARE(m_eof->energyOfFile(trying, i, 3), double(i));
        QVERIFY(m_eof->rule().placeIsEnergy(trying));
    }
    // A name with no run of letters reaches the second alternative and gives 8979.5.
    QCOMPARE(m_eof->energyOfFile(QStringLiteral("/data/x_8979_50eV.tif"), 1, 3), 8979.5);
    QVERIFY(!m_eof->rule().placeIsEnergy(QStringLiteral("/data/x_8979_50eV.tif")));
}

void TestEOFSetup::referenceCount_data()
{
    QTest::addColumn<int>("angles");    // in the reference file; -1: none read
    QTest::addColumn<QString>("method"); // "ref", "name", "number"
    QTest::addColumn<bool>("fromEnd");   // "Correspond from End"
    QTest::addColumn<int>("images");
    QTest::addColumn<QString>("notice");
    QTest::newRow("10 energies for 120 images") << 10 << "ref" << true << 120
                                                << "the energy reference lists 10 energies for 120 images";
    QTest::newRow("as many as images") << 3 << "ref" << true << 3 << "";
    QTest::newRow("more than images, from the end")
        << 5 << "ref" << true << 3 << "the energy reference lists 5 energies for 3 images; the last 3 are used";
    QTest::newRow("more than images, from the start")
        << 5 << "ref" << false << 3 << "the energy reference lists 5 energies for 3 images; the first 3 are used";
    QTest::newRow("no reference read") << -1 << "ref" << true << 3
                                       << "no energy reference read: image i of the series takes 8000 + i eV";
    QTest::newRow("energies from the names") << 1 << "name" << true << 120 << "";
    QTest::newRow("energies from the numbers") << 1 << "number" << true << 120 << "";
}

void TestEOFSetup::referenceCount()
{
    QFETCH(int, angles);
    QFETCH(QString, method);
    QFETCH(bool, fromEnd);
    QFETCH(int, images);
    QFETCH(QString, notice);
    // A count of -1 skips writing, so no reference is ever read.
    if (angles >= 0) {
        QString text = QStringLiteral("angles\n");
        for (int i = 0; i < angles; ++i)
            text += angle8000 + "\n";
        m_eof->setRefFile(writeFile(QStringLiteral("ref.dat"), text));
    }
    // All three buttons are set; in the exclusive group only the true one takes effect.
    m_eof->FromRefFile->setChecked(method == u"ref");
    m_eof->FromFileName->setChecked(method == u"name");
    m_eof->FromFileNum->setChecked(method == u"number");
    m_eof->CorrespondFromEnd->setChecked(fromEnd);
    // An empty notice means the count is fine or the method does not use the reference.
    QCOMPARE(m_eof->refCountNotice(images), notice);
}

QTEST_MAIN(TestEOFSetup)
#include "tst_eofsetup.moc"
