/*
 * Drives one LCFReference row through setStd, its file selector, its dE field and its background
 * check box. It checks both what the row shows and what it hands to LcfFitter through refInput.
 * initTestCase writes one reference spectrum into a temporary directory, and every test then
 * builds a fresh row from that path, so the rows share only that file. Expected points, jumps and
 * edges come from an XafsSpectrum built from the same referenceMu(0) data, so each comparison
 * holds whatever normalisation that type applies. A refused file is expected to report through
 * fileUnusable rather than newFileSelected, and to leave the earlier spectrum, its fields and the
 * dE in force.
 */
#include "analyzerfixtures.h"

#include "analysis/lcffit.h"
#include "panels/lcfreference.h"
#include "support/imagefixtures.h"
#include "support/privateconfig.h"
#include "widgets/fieldtext.h"
#include "widgets/xafsfileselect.h"

#include <QSignalSpy>

using namespace panelfixtures;

// A reference row of the linear-combination fits: loading, failing and
// clearing its file, its dE and background form, and the fit's display.
class TestLCFReference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void setStdBackgroundSwitch_data();
    void setStdBackgroundSwitch();
    void loadsAndNormalises();
    void unreadableFileKeepsTheReference_data();
    void unreadableFileKeepsTheReference();
    void clearedFileTakesNoPart();
    void dEFromCommandEqualsEdited();
    void toggledBackgroundShowsItsValues();
    void ratioFormat_data();
    void ratioFormat();

private:
    QTemporaryDir m_dir;
    // Path written once by initTestCase; tests read it and none rewrites it.
    QString m_ref;
};

void TestLCFReference::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_ref = writeSpectrum(m_dir, "ref.dat", referenceMu(0));
}

void TestLCFReference::setStdBackgroundSwitch_data()
{
    QTest::addColumn<QString>("isVic");
    QTest::addColumn<bool>("victoreen");
    // Any case of "vic", an empty text and "2" pick the Victoreen form; zero, negatives, words,
    // fractions and a value too large for 32 bits pick the straight one.
    QTest::newRow("vic") << "vic" << true;
    QTest::newRow("VIC") << "VIC" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("-1") << "-1" << false;
    QTest::newRow("no") << "no" << false;
    QTest::newRow("2.5") << "2.5" << false;
    QTest::newRow("beyond 32 bits") << "4294967296" << false;
}

void TestLCFReference::setStdBackgroundSwitch()
{
    QFETCH(QString, isVic);
    QFETCH(bool, victoreen);
    LCFReference row;
    // Starting the box opposite to the expected state makes a setStd that leaves it untouched fail
    // the comparison.
    row.IsVictreen->setChecked(!victoreen);
    row.setStd(true, 0, m_ref, isVic);
    QCOMPARE(row.IsVictreen->isChecked(), victoreen);
    // Both integer arguments are 0 when Victoreen is expected and 1 otherwise, so dMut is compared
    // with a jump normalised in the same form.
    XafsSpectrum expected(referenceMu(0), QString(), victoreen ? 0 : 1, victoreen ? 0 : 1, 0, SuggestElm());
    QCOMPARE(row.dMut, expected.dMut);
}

void TestLCFReference::loadsAndNormalises()
{
    LCFReference row;
    QSignalSpy loaded(&row, &LCFReference::newFileSelected);
    QSignalSpy edited(&row, &LCFReference::newDeltaE);
    // A dE given by command is not an edit: the load emits newFileSelected once and no newDeltaE.
    row.setStd(true, 0, m_ref, "0");
    QCOMPARE(loaded.size(), 1);
    QCOMPARE(edited.size(), 0);
    const XafsSpectrum expected(referenceMu(0), QString(), 1, 1, 0, SuggestElm());
    QCOMPARE(row.points, expected.points);
    QCOMPARE(row.DMut->text(), fieldText(expected.dMut));
    QCOMPARE(row.MidE->text(), fieldText(expected.midx));
    // Pale yellow marks an accepted file; a first file that is refused shows pale red instead.
    QCOMPARE(row.XFS->Selected->styleSheet(), "background-color: rgb(255, 255, 224);");
    QVERIFY(row.takesPart());
    // Unticking use in the selector takes the row out of the fits and clears use in what refInput
    // hands the fitter.
    row.XFS->setUse(false);
    QVERIFY(!row.takesPart());
    QVERIFY(!row.refInput().use);
}

void TestLCFReference::unreadableFileKeepsTheReference_data()
{
    QTest::addColumn<bool>("earlier"); // a reference was read before
    QTest::addColumn<QString>("file");
    QTest::newRow("missing, after a reference") << true << "missing.dat";
    QTest::newRow("without points, after a reference") << true << "empty.dat";
    QTest::newRow("missing, the first file") << false << "missing.dat";
    // Lines of numbers in an image, points at 0 from words: taken, they
    // would change every fit that follows.
    QTest::newRow("an image, after a reference") << true << "image.tif";
    QTest::newRow("words, after a reference") << true << "words.dat";
}

void TestLCFReference::unreadableFileKeepsTheReference()
{
    QFETCH(bool, earlier);
    QFETCH(QString, file);
    // empty.dat holds a spectrum without points; the image and words files hold data that must not
    // be read as a reference.
    QVERIFY(!writeSpectrum(m_dir, "empty.dat", Spectrum()).isEmpty());
    QVERIFY(fixtures::writeFile(m_dir.filePath("image.tif"), fixtures::tiffWithLines("8900 0.1\n9000 1.1\n")));
    QVERIFY(fixtures::writeFile(m_dir.filePath("words.dat"), "Energy mu\nof a reference\n"));
    LCFReference row;
    if (earlier)
        row.setStd(true, 0, m_ref, "0");
    // Copies the row's XafsSpectrum part, so that points, dMut and midx before the refused load
    // can be compared afterwards.
    const XafsSpectrum before = row;
    const QString dMut = row.DMut->text();
    const QString midE = row.MidE->text();
    const QString name = row.XFS->Selected->text();
    const QString style = row.XFS->Selected->styleSheet();
    QSignalSpy changed(&row, &LCFReference::newFileSelected);
    QSignalSpy unusable(&row, &LCFReference::fileUnusable);
    const QString path = m_dir.filePath(file);
    // A dE of 2 differs from the 0 in force, so the final check shows that the dE is applied even
    // though the file is refused.
    row.setStd(true, 2, path, "0");

    QCOMPARE(unusable.size(), 1);
    QCOMPARE(unusable.at(0).at(0).toString(), path);
    QCOMPARE(changed.size(), 0);
    // The selector still records that a file was chosen, even though its data were refused.
    QVERIFY(row.XFS->fileChosen);
    // The reference read before stays in the fits, under its own name.
    QCOMPARE(row.points, before.points);
    QCOMPARE(row.dMut, before.dMut);
    QCOMPARE(row.midx, before.midx);
    QCOMPARE(row.DMut->text(), dMut);
    QCOMPARE(row.MidE->text(), midE);
    QCOMPARE(row.takesPart(), earlier);
    if (earlier) {
        QCOMPARE(row.XFS->Selected->text(), name);
        QCOMPARE(row.XFS->Selected->styleSheet(), style);
    } else {
        // With no earlier reference, the refused path itself is shown, in pale red, and the row
        // takes no part.
        QCOMPARE(row.XFS->Selected->text(), path);
        QCOMPARE(row.XFS->Selected->styleSheet(), "background-color: rgb(255, 240, 240);");
    }
    QCOMPARE(row.offset, 2.0); // dE stays in force
}

void TestLCFReference::clearedFileTakesNoPart()
{
    LCFReference row;
    row.DeltaE->setText("1.25");
    // The edit is applied by emitting editingFinished, as leaving the field would do.
    emit row.DeltaE->editingFinished();
    row.XFS->load(m_ref);
    QVERIFY(row.takesPart());
    QSignalSpy changed(&row, &LCFReference::newFileSelected);
    // Clear empties the spectrum but keeps the dE: useOffset stays set, offset and eShift stay
    // 1.25, and newFileSelected fires once.
    row.XFS->Clear->click();
    QVERIFY(!row.takesPart());
    QVERIFY(row.points.isEmpty());
    QVERIFY(row.useOffset);
    QCOMPARE(row.offset, 1.25);
    QCOMPARE(row.eShift, 1.25);
    QCOMPARE(changed.size(), 1);
}

void TestLCFReference::dEFromCommandEqualsEdited()
{
    LCFReference byCommand;
    byCommand.setStd(true, 1.5, m_ref, "0");
    // setStd also writes its dE into the field, shown as "1.5".
    QCOMPARE(byCommand.DeltaE->text(), "1.5");
    QCOMPARE(byCommand.offset, 1.5);
    QCOMPARE(byCommand.eShift, 1.5);

    LCFReference edited;
    edited.setStd(true, 0, m_ref, "0");
    QSignalSpy changed(&edited, &LCFReference::newDeltaE);
    edited.DeltaE->setText("1.5");
    emit edited.DeltaE->editingFinished();
    QCOMPARE(changed.size(), 1);

    // Both place the reference 1.5 eV lower in a fit.
    const XafsSpectrum target = mixture(0.5, 0.5);
    LcfFitter fitter;
    const QList<LCFRefInput> a{byCommand.refInput()};
    const QList<LCFRefInput> b{edited.refInput()};
    const LcfOutcome fa = fitter.fit(LcfKind::Lcf, target, LcfReferenceSet(a), 8870, 9150);
    const LcfOutcome fb = fitter.fit(LcfKind::Lcf, target, LcfReferenceSet(b), 8870, 9150);
    QVERIFY(fa.fitted);
    QCOMPARE(fa.fractions, fb.fractions);
    QCOMPARE(fa.z, fb.z);
    LCFReference unshifted;
    unshifted.setStd(true, 0, m_ref, "0");
    const LcfOutcome f0 = fitter.fit(LcfKind::Lcf, target, LcfReferenceSet({unshifted.refInput()}), 8870, 9150);
    QVERIFY(f0.z != fa.z);

    // A dE that is no number is refused: the one in force stays, in the
    // field and in the fits.
    edited.DeltaE->setText("x");
    emit edited.DeltaE->editingFinished();
    QCOMPARE(edited.offset, 1.5);
    QCOMPARE(edited.DeltaE->text(), "1.5");
    QCOMPARE(changed.size(), 1);
}

void TestLCFReference::toggledBackgroundShowsItsValues()
{
    LCFReference row;
    row.setStd(true, 0, m_ref, "0");
    const QString dMut = row.DMut->text();
    // Taken with the straight background, before the box is ticked.
    const QList<QPointF> straight = row.normalized.points;
    // Ticking the box renormalises at once, without a new setStd, and DMut and MidE follow the new
    // dMut and midx.
    row.IsVictreen->setChecked(true);
    QVERIFY(row.normalized.points != straight);
    // The jump and edge shown are those the next fit takes.
    QVERIFY(row.DMut->text() != dMut);
    QCOMPARE(row.DMut->text(), fieldText(row.dMut));
    QCOMPARE(row.MidE->text(), fieldText(row.midx));

    // A row without a spectrum shows none.
    LCFReference empty;
    empty.IsVictreen->setChecked(true);
    QCOMPARE(empty.DMut->text(), QString());
    QCOMPARE(empty.MidE->text(), QString());
}

void TestLCFReference::ratioFormat_data()
{
    QTest::addColumn<double>("f");
    QTest::addColumn<QString>("shown");
    // setRatio shows the fraction as a percentage with two decimals, right-aligned in five
    // characters: 0.05 becomes " 5.00", and 1 fills six characters as "100.00".
    QTest::newRow("0.05") << 0.05 << " 5.00";
    QTest::newRow("1") << 1.0 << "100.00";
    QTest::newRow("negative") << -0.1234 << "-12.34";
    QTest::newRow("0") << 0.0 << " 0.00";
}

void TestLCFReference::ratioFormat()
{
    QFETCH(double, f);
    QFETCH(QString, shown);
    LCFReference row;
    row.setRatio(f);
    QCOMPARE(row.R->text(), shown);
    QCOMPARE(row.fraction, f);
    // T is rounded to six significant digits, so 0.000123456789 shows as 0.000123457.
    row.setTValue(0.000123456789);
    QCOMPARE(row.T->text(), "0.000123457");
}

VK_TEST_MAIN_PRIVATE_CONFIG(TestLCFReference)
#include "tst_lcfreference.moc"
