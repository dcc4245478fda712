/*
 * Checks EnergyRule, which gives image i of n an energy in eV in one of three ways, chosen by
 * method. By name, a regular expression reads the file name, the result is scaled by factor, and
 * the position i times the factor is the fallback. By number, start, delta, end and steps in eV,
 * keV or degrees are stepped evenly in energy or in Bragg angle. By reference, a list of energies
 * is matched to the images from the start or the end. energyOfFile picks the way and returns 0
 * where the result is not finite, and readRefAngleFile builds the list from a file of angles
 * through braggEnergy, reporting its counts in a FileYield.
 */
#include "core/textfile.h"
#include "image/energyrule.h"
#include "support/fifowatch.h"
#include "support/imagefixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Angles in degrees at which the Si(111) crystal passes 8000 and 9000 eV.
const QByteArray angle8000 = "14.308084449070329";
// Both angles carry enough digits that the readers below must return 8000 and 9000 eV to within
// 1e-6.
const QByteArray angle9000 = "12.690016092583072";

// Builds a ByNumber rule from the given fields; every other field keeps EnergyRule's default.
EnergyRule numberRule(int unit, bool evenInEnergy, double start, double delta, double end, int steps)
{
    EnergyRule r;
    r.method = EnergyRule::ByNumber;
    r.unit = unit;
    r.evenInEnergy = evenInEnergy;
    r.start = start;
    r.delta = delta;
    r.end = end;
    r.steps = steps;
    return r;
}

} // namespace

// Lets EnergyRule serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(EnergyRule)

class TestEnergyRule : public QObject
{
    Q_OBJECT

private slots:
    void byName_data();
    void byName();
    void byNameWithinBound_data();
    void byNameWithinBound();
    void patternFactor_data();
    void patternFactor();
    void byNumber_data();
    void byNumber();
    void fromRef_data();
    void fromRef();
    void energyOfFileChoosesTheMethod();
    void energyOfFileIsAlwaysFinite_data();
    void energyOfFileIsAlwaysFinite();
    void fieldCoupling_data();
    void fieldCoupling();
    void readRefAngleFile_data();
    void readRefAngleFile();
    void unreadableRefFileKeepsTheList();
    void overlongLineEndsTheRefFile();
    void refFilePipeIsNotOpened();
};

void TestEnergyRule::byName_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("i");
    QTest::addColumn<double>("eV");

    const QStringList &p = presetEnergyPatterns();
    // A five-digit and a four-digit energy read the same: "08979_1234" gives 8979.1234 eV.
    QTest::newRow("default preset") << p[0] << 1.0 << "C:/Data/Cu_08979_1234.tif" << 0 << 8979.1234;
    QTest::newRow("default preset, four digits") << p[0] << 1.0 << "C:/Data/Cu_8979_1234.tif" << 0 << 8979.1234;
    // With the factor 1000, "08_979123" reads as 8.979123 keV, which is 8979.123 eV.
    QTest::newRow("keV pattern") << p[8] << 1000.0 << "scan_08_979123KeV.tif" << 0 << 8979.123;
    QTest::newRow("short keV pattern") << p[9] << 1000.0 << "scan_8_979123KeV.tif" << 0 << 8979.123;
    QTest::newRow("eV pattern") << p[3] << 1.0 << "x_8979_50eV.tif" << 0 << 8979.5;
    QTest::newRow("point pattern") << p[4] << 1.0 << "Cu8979.1234.tif" << 0 << 8979.1234;
    QTest::newRow("point eV pattern") << p[6] << 1.0 << "E_8979.50eV.img" << 0 << 8979.5;
    // A run folder named by its date is no energy: the name alone is read.
    QTest::newRow("date folder left out") << p[1] << 1.0 << "C:/Data/2024_0612/s_8979_1234.tif" << 0 << 8979.1234;
    QTest::newRow("date folder, short pattern") << p[2] << 1.0 << "/data/2024_0612/x_8945_00.tif" << 0 << 8945.0;
    // "dark.tif" holds no energy and the date folder is not taken for one, so the position 3 times
    // factor 1 gives 3.
    QTest::newRow("date folder, name without energy") << p[2] << 1.0 << "/data/2024_0612/dark.tif" << 3 << 3.0;
    // Only the first of two energies in the name is read: 8979.12, not 9000.34.
    QTest::newRow("first match counts") << p[2] << 1.0 << "a_8979_12_9000_34.tif" << 0 << 8979.12;
    // Without a match the position is scaled too: 7 * 1000 = 7000.
    QTest::newRow("no match: position times factor") << p[0] << 1000.0 << "C:/Data/dark.tif" << 7 << 7000.0;
    // "EV" does not match "eV", so the position 3 is used.
    QTest::newRow("case-sensitive") << p[3] << 1.0 << "x_8979_50EV.tif" << 3 << 3.0;
    // A factor of 0 or -5 acts as 1, while 2 doubles 8979.5 to 17959.
    QTest::newRow("factor 0 counts as 1") << p[3] << 0.0 << "x_8979_50eV.tif" << 0 << 8979.5;
    QTest::newRow("factor -5 counts as 1") << p[3] << -5.0 << "x_8979_50eV.tif" << 0 << 8979.5;
    QTest::newRow("factor 2") << p[3] << 2.0 << "x_8979_50eV.tif" << 0 << 17959.0;
    // A pattern that does not compile gives the position, here 4.
    QTest::newRow("invalid expression: position") << "(\\d" << 1.0 << "x_8979_50eV.tif" << 4 << 4.0;
    // A match that reads as no number is none: the position, as without one.
    QTest::newRow("two points: position") << "\\d\\.\\d\\.\\d" << 1.0 << "a1.2.3.tif" << 4 << 4.0;
    // "scan" matches but holds no digits, so the position 4 times 2 gives 8.
    QTest::newRow("no digits: position times factor") << "scan" << 2.0 << "scan_1.tif" << 4 << 8.0;
}

void TestEnergyRule::byName()
{
    QFETCH(QString, pattern);
    QFETCH(double, factor);
    QFETCH(QString, name);
    QFETCH(int, i);
    QFETCH(double, eV);
    EnergyRule r;
    r.pattern = pattern;
    r.factor = factor;
    QCOMPARE(r.energyByName(name, i), eV);
    // With the default method, energyOfFile gives the same value as energyByName in every row.
    QCOMPARE(r.energyOfFile(name, i, 10), eV);
}

void TestEnergyRule::byNameWithinBound_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("eV"); // the energy of image 6
    QTest::addColumn<bool>("byPlace");

    // Every split of the run of 16 letters is tried before the second
    // alternative may take the energy: the engine gives up on the name.
    const QString splits = QStringLiteral("(\\w+\\s?)*#|\\d\\d\\d\\d_\\d\\deV");
    const QString tryingName = QStringLiteral("C:/Data/aaaaaaaaaaaaaaaa!x_8979_50eV.tif");
    // byPlace says the energy came from the image's place, not from the name.
    QTest::newRow("every split tried: no energy") << splits << tryingName << 6.0 << true;
    // A match limit written into the pattern cannot raise the bound the rule applies.
    QTest::newRow("a limit of its own does not lift the bound")
        << "(*LIMIT_MATCH=10000000)" + splits << tryingName << 6.0 << true;
    // Leading options stay in force, and the bound still stops the search.
    QTest::newRow("options of its own kept") << "(*UTF)(*NO_JIT)" + splits << tryingName << 6.0 << true;
    // (*FAIL) is a verb, not a leading option: its alternative fails at once and the second one
    // finds 8979_50eV, which gives 8979.5 eV.
    QTest::newRow("a verb first is no option")
        << QStringLiteral("(*FAIL)|\\d\\d\\d\\d_\\d\\deV") << tryingName << 8979.5 << false;
    // Some thousand steps at each place of a run of 200 letters: the bound
    // holds for the whole name, not afresh at each place.
    QTest::newRow("a little at every place: no energy")
        << QStringLiteral("(x?){10}x{10}\\d|\\d\\d\\d\\d_\\d\\deV") << "/data/" + QString(200, u'x') + "_8979_50eV.tif"
        << 6.0 << true;
    QTest::newRow("date folder only: energy by place")
        << presetEnergyPatterns().at(0) << QStringLiteral("/data/12024_0612/dark.tif") << 6.0 << true;
    // An unbalanced parenthesis makes the pattern invalid, so the place, 6, is used.
    QTest::newRow("a parenthesis too many") << QStringLiteral("\\d\\d\\d\\d_\\d\\deV)") << tryingName << 6.0 << true;
    // What the pattern means is kept: a comment or a quote to its end, and a
    // verb that moves the place where a match starts.
    QTest::newRow("comment to the end") << QStringLiteral("(?x) \\d{4} _ \\d\\d eV # the energy") << tryingName
                                        << 8979.5 << false;
    QTest::newRow("quote to the end") << QStringLiteral("\\d{4}\\Q_50eV") << tryingName << 8979.5 << false;
    // (*SKIP)(*F) passes over the eight-digit run, so the second alternative reads 8979_50eV
    // rather than the 10eV after the date.
    QTest::newRow("skipped date") << QStringLiteral("\\d{8}_\\d\\deV(*SKIP)(*F)|\\d{4}_\\d\\deV")
                                  << QStringLiteral("/data/20240101_10eV_8979_50eV.tif") << 8979.5 << false;
    // Honest patterns over names of about 250 characters keep their energy;
    // the loose one takes some ten thousand steps over the name.
    QTest::newRow("preset, long name") << presetEnergyPatterns().at(3)
                                       << "scan_" + QStringLiteral("a_").repeated(115) + "8979_50eV.tif" << 8979.5
                                       << false;
    // The run of ones before the underscore cannot join the match, which is 8979.50eV.
    QTest::newRow("digits and point, long name")
        << QStringLiteral("\\d+\\.\\d+eV") << QString(230, u'1') + "_8979.50eV.tif" << 8979.5 << false;
    QTest::newRow("loose pattern, long name") << QStringLiteral("(\\d|_)+eV")
                                              << "scan" + QStringLiteral("_1").repeated(115) + "x8979_50eV.tif"
                                              << 8979.5 << false;
}

void TestEnergyRule::byNameWithinBound()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(double, eV);
    QFETCH(bool, byPlace);
    EnergyRule r;
    r.pattern = pattern;
    QCOMPARE(r.energyByName(name, 6), eV);
    // placeIsEnergy must agree with whether energyByName fell back to the place.
    QCOMPARE(r.placeIsEnergy(name), byPlace);
    // A copy, as a loader holds it, reads the same.
    const EnergyRule copy = r;
    QCOMPARE(copy.energyOfFile(name, 6, 10), eV);
}

void TestEnergyRule::patternFactor_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("factor");
    const QStringList &p = presetEnergyPatterns();
    // There are exactly ten presets: the last two, at indices 8 and 9, are in keV and scale by
    // 1000, and the others scale by 1.
    QCOMPARE(p.size(), 10);
    for (int k = 0; k < p.size(); ++k)
        QTest::addRow("preset %d", k + 1) << p[k] << (k >= 8 ? 1000.0 : 1.0);
    // keV is recognised in lower case as well.
    QTest::newRow("lower case kev") << "\\d_\\d+kev" << 1000.0;
    QTest::newRow("eV only") << "\\d+eV" << 1.0;
}

void TestEnergyRule::patternFactor()
{
    QFETCH(QString, pattern);
    QFETCH(double, factor);
    // The free function patternFactor, not a member, derives the factor from the pattern text.
    QCOMPARE(::patternFactor(pattern), factor);
}

void TestEnergyRule::byNumber_data()
{
    QTest::addColumn<EnergyRule>("rule");
    QTest::addColumn<int>("i");
    QTest::addColumn<double>("eV");

    // From 8000 to 9000 eV in 1000 steps, evenly in angle, image 500 lies halfway in angle. That
    // is 8469.74 eV rather than 8500, because energy is not linear in angle.
    const EnergyRule angle = numberRule(EnergyRule::EV, false, 8000, 1, 9000, 1000);
    QTest::newRow("even in angle, first") << angle << 0 << 8000.0;
    QTest::newRow("even in angle, middle") << angle << 500 << 8469.74380300286;
    QTest::newRow("even in angle, image N at End") << angle << 1000 << 9000.0;
    // Stepping in angle takes its step from start, end and steps, so a delta of 77 changes
    // nothing.
    QTest::newRow("even in angle ignores Delta")
        << numberRule(EnergyRule::EV, false, 8000, 77, 9000, 1000) << 500 << 8469.74380300286;
    // Evenly in energy, image 500 sits halfway, at 8500 eV.
    QTest::newRow("even in energy") << numberRule(EnergyRule::EV, true, 8000, 1, 9000, 1000) << 500 << 8500.0;
    // In keV, image 10 lies at 8.010 keV, which is returned as 8010 eV.
    QTest::newRow("keV even in energy") << numberRule(EnergyRule::KeV, true, 8, 0.001, 9, 1000) << 10 << 8010.0;
    QTest::newRow("keV even in angle") << numberRule(EnergyRule::KeV, false, 8, 0.001, 9, 1000) << 500
                                       << 8469.74380300286;
    // A start of 14.308084 deg is just under the angle of 8000 eV, so the energy comes out
    // slightly above 8000.
    QTest::newRow("deg") << numberRule(EnergyRule::Deg, false, 14.308084, -0.01, 0, 0) << 0 << 8000.000245844999;
    // In degrees the angle steps by delta even with evenInEnergy set: image 1, at 14.298084 deg,
    // gives 8005.48 eV.
    QTest::newRow("deg, next image") << numberRule(EnergyRule::Deg, true, 14.308084, -0.01, 1, 5) << 1
                                     << 8005.478649123087;
    // With no known unit the energy is start + delta * i: 8000 + 5 = 8005.
    QTest::newRow("no unit: linear") << numberRule(-1, false, 8000, 1, 9000, 1000) << 5 << 8005.0;
    // Without steps there is no angle step: every image sits at the start.
    QTest::newRow("zero steps") << numberRule(EnergyRule::EV, false, 8000, 1, 9000, 0) << 5 << 8000.0;
    // Negative steps turn the angle step round, so image 5 lies above the start's angle and
    // therefore below 8000 eV.
    QTest::newRow("negative steps") << numberRule(EnergyRule::EV, false, 8000, 1, 9000, -1000) << 5
                                    << 7995.573446869147;
    // Below hc / (2 d) the start has no angle; -1 deg is used as it is.
    QTest::newRow("start out of reach") << numberRule(EnergyRule::EV, false, 1900, 1, 9000, 1000) << 0
                                        << -113284.4296369343;
}

void TestEnergyRule::byNumber()
{
    QFETCH(EnergyRule, rule);
    QFETCH(int, i);
    QFETCH(double, eV);
    // The tolerance of 1e-6 eV allows for rounding in the angle conversion; a failure prints the
    // energy to 17 digits.
    QVERIFY2(qAbs(rule.energyByNumber(i) - eV) < 1e-6, qPrintable(QString::number(rule.energyByNumber(i), 'g', 17)));
}

void TestEnergyRule::fromRef_data()
{
    QTest::addColumn<QList<double>>("refs");
    QTest::addColumn<bool>("fromEnd");
    QTest::addColumn<int>("n");
    QTest::addColumn<QList<double>>("energies");

    const QList<double> five = {10, 11, 12, 13, 14};
    // From the end, 3 images take the last 3 of the 5 entries; from the start, they take the first
    // 3.
    QTest::newRow("3 images from the end") << five << true << 3 << QList<double>{12, 13, 14};
    QTest::newRow("3 images from the start") << five << false << 3 << QList<double>{10, 11, 12};
    // With more images than entries, the extra images counted from the start repeat the last
    // entry, and those counted from the end repeat the first.
    QTest::newRow("8 images from the start") << five << false << 8 << QList<double>{10, 11, 12, 13, 14, 14, 14, 14};
    QTest::newRow("8 images from the end") << five << true << 8 << QList<double>{10, 10, 10, 10, 11, 12, 13, 14};
    // With no list, images 0 to 2 get 8000, 8001 and 8002.
    QTest::newRow("no list") << QList<double>{} << true << 3 << QList<double>{8000, 8001, 8002};
}

void TestEnergyRule::fromRef()
{
    QFETCH(QList<double>, refs);
    QFETCH(bool, fromEnd);
    QFETCH(int, n);
    QFETCH(QList<double>, energies);
    EnergyRule r;
    r.refEnergies = refs;
    r.correspondFromEnd = fromEnd;
    QList<double> got;
    for (int i = 0; i < n; ++i)
        got.append(r.energyFromRef(i, n));
    QCOMPARE(got, energies);
}

void TestEnergyRule::energyOfFileChoosesTheMethod()
{
    // One rule holds all three sources, so only method decides which of them energyOfFile reads.
    EnergyRule r = numberRule(EnergyRule::EV, true, 8000, 2, 9000, 500);
    r.pattern = presetEnergyPatterns().at(3);
    r.refEnergies = {7000, 7100, 7200};
    const QString name = QStringLiteral("x_8979_50eV.tif");

    r.method = EnergyRule::ByName;
    QCOMPARE(r.energyOfFile(name, 1, 3), 8979.5);
    r.method = EnergyRule::ByNumber;
    // By number, evenly in energy, image 1 lies at 8000 + 2 = 8002 eV.
    QCOMPARE(r.energyOfFile(name, 1, 3), 8002.0);
    r.method = EnergyRule::ByRefFile;
    // By list, image 1 of 3 takes the second of the 3 entries, 7100.
    QCOMPARE(r.energyOfFile(name, 1, 3), 7100.0);
}

void TestEnergyRule::energyOfFileIsAlwaysFinite_data()
{
    QTest::addColumn<EnergyRule>("rule");
    QTest::addColumn<int>("i");

    // Each row would otherwise give an infinite or NaN energy: an angle of 0, an infinite or NaN
    // start, an infinite factor, or an infinite list entry.
    QTest::newRow("angle 0") << numberRule(EnergyRule::Deg, false, 0, 1, 0, 0) << 0;
    QTest::newRow("start inf") << numberRule(EnergyRule::EV, true, qInf(), 1, 9000, 1000) << 3;
    QTest::newRow("start nan, even in angle") << numberRule(EnergyRule::EV, false, qQNaN(), 1, 9000, 1000) << 3;
    EnergyRule name;
    name.pattern = QStringLiteral("\\d+");
    name.factor = qInf();
    QTest::newRow("factor inf") << name << 3;
    EnergyRule ref;
    ref.method = EnergyRule::ByRefFile;
    ref.refEnergies = {qInf()};
    QTest::newRow("reference entry of angle 0") << ref << 0;
}

void TestEnergyRule::energyOfFileIsAlwaysFinite()
{
    QFETCH(EnergyRule, rule);
    QFETCH(int, i);
    // energyOfFile turns each of these into 0.
    QCOMPARE(rule.energyOfFile(QStringLiteral("a_123.tif"), i, 1), 0.0);
}

void TestEnergyRule::fieldCoupling_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("delta");
    QTest::addColumn<double>("end");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("endOfSteps");
    QTest::addColumn<bool>("hasDelta");
    QTest::addColumn<double>("deltaOfRange");

    // N counts steps: End is Start + Delta * N.
    QTest::newRow("defaults") << 8000.0 << 1.0 << 9000.0 << 1000 << 9000.0 << true << 1.0;
    // A new end leaves endOfSteps at start + delta * steps = 9000, while deltaOfRange gives (9500
    // - 8000) / 1000 = 1.5.
    QTest::newRow("new end") << 8000.0 << 1.0 << 9500.0 << 1000 << 9000.0 << true << 1.5;
    // 7000 + 1.5 * 1000 gives 8500, and (9500 - 7000) / 1000 gives 2.5.
    QTest::newRow("new start") << 7000.0 << 1.5 << 9500.0 << 1000 << 8500.0 << true << 2.5;
    // With no steps there is no delta for the range: deltaOfRange returns false, and endOfSteps is
    // the start.
    QTest::newRow("no steps") << 8000.0 << 1.0 << 9000.0 << 0 << 8000.0 << false << 0.0;
    // Negative steps count backwards: 8000 - 10 = 7990, and (9000 - 8000) / -10 = -100.
    QTest::newRow("negative steps") << 8000.0 << 1.0 << 9000.0 << -10 << 7990.0 << true << -100.0;
}

void TestEnergyRule::fieldCoupling()
{
    QFETCH(double, start);
    QFETCH(double, delta);
    QFETCH(double, end);
    QFETCH(int, steps);
    QFETCH(double, endOfSteps);
    QFETCH(bool, hasDelta);
    QFETCH(double, deltaOfRange);
    const EnergyRule r = numberRule(EnergyRule::EV, false, start, delta, end, steps);
    QCOMPARE(r.endOfSteps(), endOfSteps);
    // The sentinel shows that deltaOfRange leaves its output alone when it returns false.
    double got = -12345;
    QCOMPARE(r.deltaOfRange(&got), hasDelta);
    QCOMPARE(got, hasDelta ? deltaOfRange : -12345.0);
}

void TestEnergyRule::readRefAngleFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<double>>("energies");
    QTest::addColumn<int>("noEnergy"); // rows refused for an angle that gives no energy

    // A first line that is no number is a header, and lines starting with # are comments.
    QTest::newRow("plain list") << "angles\n" + angle8000 + "\n# a comment\n" + angle9000 + "\n"
                                << QList<double>{8000, 9000} << 0;
    // Only the first item of a line is the angle; the rest of the line is ignored.
    QTest::newRow("plain list, extra columns") << "angles\n" + angle8000 + " 5 x\n" + angle9000 + "\t7\n"
                                               << QList<double>{8000, 9000} << 0;
    // Without a header the first line is the first image's angle.
    QTest::newRow("plain list without a header") << angle9000 + "\n" + angle8000 + "\n"
                                                 << QList<double>{9000, 8000} << 0;
    QTest::newRow("first line of an angle and words") << angle9000 + " deg\n" + angle8000 + "\n"
                                                      << QList<double>{9000, 8000} << 0;
    QTest::newRow("blank lines skipped") << "angles\n\n" + angle8000 + "\n   \n" + angle9000 + "\n\n"
                                         << QList<double>{8000, 9000} << 0;
    // A line that is no number is skipped without being counted as refused.
    QTest::newRow("non-numbers skipped") << "angles\nabc\n" + angle8000 + "\n" << QList<double>{8000} << 0;
    QTest::newRow("CR LF") << "angles\r\n" + angle8000 + "\r\n" + angle9000 + "\r\n" << QList<double>{8000, 9000} << 0;
    // In this layout the angle is the second item of each line after the one starting with Offset.
    // The lines before it, comments and a line with a single item give no entry.
    QTest::newRow("9809 layout") << "9809 scan  \nD= 1.6375\nName x\n  Offset  0.1 0.2\n1 " + angle8000
                                        + " 3 4 5\n# c\n2 " + angle9000 + " 3\n3\n\n"
                                 << QList<double>{8000, 9000} << 0;
    // Without an Offset line this layout reads no angle at all, and the marker is matched with its
    // case.
    QTest::newRow("9809 without Offset") << "9809\nheader\n1 " + angle8000 + "\n" << QList<double>{} << 0;
    QTest::newRow("9809 marker is case-sensitive") << "9809\noffset\n1 " + angle8000 + "\n" << QList<double>{} << 0;
    QTest::newRow("98090 is a plain list") << "98090\n" + angle8000 + "\n"
                                           << QList<double>{braggEnergy(98090, Units::defaultD), 8000} << 0;
    // An empty file reads successfully and gives an empty list.
    QTest::newRow("empty file") << QByteArray() << QList<double>{} << 0;
    // An angle of 0 gives no energy: refused as a word is, and counted, so
    // that no image takes it and the list is one short.
    QTest::newRow("angle 0") << "angles\n" + angle8000 + "\n0\n" + angle9000 + "\n" << QList<double>{8000, 9000} << 1;
    QTest::newRow("angle 0 without a header") << "0.0\n" + angle8000 + "\n" << QList<double>{8000} << 1;
    QTest::newRow("9809 layout, angle 0 and nan") << "9809\nOffset\n1 0 3\n2 " + angle8000 + " 3\n3 nan 3\n"
                                                  << QList<double>{8000} << 2;
    // A file whose only angle is 0 ends with an empty list and one refusal.
    QTest::newRow("only angle 0") << QByteArray("angles\n0\n") << QList<double>{} << 1;
}

void TestEnergyRule::readRefAngleFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<double>, energies);
    QFETCH(int, noEnergy);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("ref.dat"));
    QVERIFY(fixtures::writeFile(name, content));

    // The list starts with three entries to show that the reader replaces it rather than appending
    // to it.
    QList<double> got = {1, 2, 3};
    FileYield yield;
    // The value -1 shows that the refusal count is always written.
    qsizetype refused = -1;
    QVERIFY(::readRefAngleFile(name, Units::defaultD, &got, &yield, &refused));
    QCOMPARE(got.size(), energies.size());
    // yield.entries counts the energies kept.
    QCOMPARE(yield.entries, energies.size());
    QCOMPARE(refused, qsizetype(noEnergy));
    for (qsizetype k = 0; k < got.size(); ++k)
        QVERIFY2(qAbs(got[k] - energies[k]) < 1e-6, qPrintable(QString::number(got[k], 'g', 15)));
}

void TestEnergyRule::unreadableRefFileKeepsTheList()
{
    const QString name = QStringLiteral("/nonexistent/ref.dat");
    QList<double> list = {1, 2, 3};
    // A file that cannot be opened logs this message and makes the reader return false.
    QTest::ignoreMessage(QtDebugMsg, "Can't open ref file \"/nonexistent/ref.dat\"");
    QVERIFY(!::readRefAngleFile(name, Units::defaultD, &list));
    // A failed read leaves the caller's list as it was.
    QCOMPARE(list, (QList<double>{1, 2, 3}));
}

// A line too long for the reference ends it: the energies before it are
// the reference's, which falls short of the file.
void TestEnergyRule::overlongLineEndsTheRefFile()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("ref.dat"));
    QVERIFY(fixtures::writeFile(name, "angles\n" + angle8000 + "\n" + QByteArray(maxTextLineBytes + 1, '1') + "\n"
                                          + angle9000 + "\n"));
    QList<double> got;
    FileYield yield;
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Line 3 longer than 1048576 bytes, the rest is not read: "
                                                               "\"%1\"")
                                                    .arg(name)));
    QVERIFY(::readRefAngleFile(name, Units::defaultD, &got, &yield));
    QCOMPARE(got.size(), 1);
    QVERIFY(qAbs(got[0] - 8000) < 1e-6);
    // longLine holds the 1-based number of the overlong line.
    QCOMPARE(yield.longLine, qint64(3));
    // A reference cut short by a long line is judged FallsShort.
    QCOMPARE(yield.verdict(), FileYield::Verdict::FallsShort);
}

void TestEnergyRule::refFilePipeIsNotOpened()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("pipe"));
    FifoWatch pipe(name);
    QVERIFY(pipe.created());
    QList<double> got = {1};
    // The pipe must be refused as no regular file before any open could wait on it, and
    // stopAndCheckBlocked must report that nothing blocked.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Not a regular file, not read: \"%1\"").arg(name)));
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Can't open ref file \"%1\"").arg(name)));
    QVERIFY(!::readRefAngleFile(name, Units::defaultD, &got));
    QVERIFY(!pipe.stopAndCheckBlocked());
    // The refused pipe leaves the list untouched.
    QCOMPARE(got, QList<double>{1});
}

QTEST_GUILESS_MAIN(TestEnergyRule)
#include "tst_energyrule.moc"
