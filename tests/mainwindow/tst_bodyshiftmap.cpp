#include "bodyfixture.h"
#include "calibbody.h"

#include "calibration/empfile.h"
#include "panels/batchctrl.h"
#include "support/messagecapture.h"
#include "widgets/fieldtext.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The energy-shift map as its files give and take it and as a calibration
// makes it: a load and a save give back the same values whatever the panel
// shows, and what a file lacks or a run cannot measure is told.
class TestBodyShiftMap : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadThenSaveGivesTheSameGrid_data();
    void loadThenSaveGivesTheSameGrid();
    void mapReadShortIsTold_data();
    void mapReadShortIsTold();
    void edgelessStandardIsTold_data();
    void edgelessStandardIsTold();
    void areaPastTheMapIsTold_data();
    void areaPastTheMapIsTold();
    void calibrationOverAStripAtTheBorderKeepsTheMap_data();
    void calibrationOverAStripAtTheBorderKeepsTheMap();

private:
    // A map file of a 6 x 4 map with a row of zeros, as a run leaves outside
    // its area, saved with the standard "std.dat"; the map is cleared after.
    QString savedMapFile(const QString &file);

    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
    QTemporaryDir m_dir;
};

void TestBodyShiftMap::init()
{
    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
    QVERIFY(startupScriptEnded(*m_body));
}

void TestBodyShiftMap::cleanup()
{
    m_fixture.reset();
    m_body = nullptr;
}

QString TestBodyShiftMap::savedMapFile(const QString &file)
{
    calibbody::loadStandard(*m_body, m_dir.filePath(QStringLiteral("std.dat")));
    calibbody::fillShiftMap(*m_body);
    for (int x = 0; x < 6; ++x)
        m_body->eShiftMap.setData(x, 3, 0, 0, 0.0);
    m_body->eShiftMap.genImg();
    const QString name = m_dir.filePath(file);
    m_body->saveEMap(name);
    m_body->clearShiftMap();
    return name;
}

namespace {
// The grid of a map file: everything after its separator line.
QByteArray gridOf(const QByteArray &file)
{
    const qsizetype at = file.indexOf(emp::separator);
    return at < 0 ? QByteArray() : file.mid(file.indexOf('\n', at) + 1);
}
} // namespace

void TestBodyShiftMap::loadThenSaveGivesTheSameGrid_data()
{
    // The state of the calibration panel while the map is loaded and saved.
    QTest::addColumn<QString>("edgeField"); // "EdgeEeV"; "other": that of another standard chosen
    QTest::addColumn<int>("crystal");       // "SelCrystal"
    QTest::newRow("its own edge energy") << "" << 0;
    QTest::newRow("another standard chosen") << "other" << 0;
    QTest::newRow("an edge energy typed") << "8990.5" << 0;
    QTest::newRow("another crystal selected") << "" << 3;
    QTest::newRow("another standard and crystal") << "other" << 4;
}

void TestBodyShiftMap::loadThenSaveGivesTheSameGrid()
{
    QFETCH(QString, edgeField);
    QFETCH(int, crystal);
    const QString first = savedMapFile(QStringLiteral("first.emp"));
    const QByteArray grid = gridOf(contents(first));
    QVERIFY(grid.contains(" 0 0 0 0 0 "));

    if (edgeField == u"other")
        calibbody::loadStandard(*m_body, m_dir.filePath(QStringLiteral("other.dat")), 5);
    else
        m_body->calibCtrl->setEdgeEV(edgeField);
    m_body->calibCtrl->SelCrystal->setCurrentIndex(crystal);
    // Each load and save gives the angles back as they were, however often.
    QString from = first;
    for (const char *again : {"again.emp", "third.emp"}) {
        calibbody::exec(*m_body, "calib_load_map " + from);
        QCOMPARE(m_body->eShiftMap.width(), 6);
        const QString to = m_dir.filePath(QLatin1String(again));
        calibbody::exec(*m_body, "calib_save_map " + to);
        QCOMPARE(gridOf(contents(to)), grid);
        from = to;
    }
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());
    // Read with what it records, the file gives the shifts the map held.
    const std::vector<double> held(m_body->eShiftMap.data().begin(), m_body->eShiftMap.data().end());
    Analyzed2DRes back;
    QVERIFY(loadEMPFile(from, back, {}).loaded());
    QVERIFY(std::equal(held.begin(), held.end(), back.data().begin(), back.data().end()));
}

void TestBodyShiftMap::mapReadShortIsTold_data()
{
    QTest::addColumn<QString>("how"); // "command", "panel" (the calibration panel's Load), "map1"
    QTest::addColumn<int>("keep");    // grid values left in the file
    QTest::addColumn<int>("words");   // grid values made words
    QTest::addColumn<QString>("reason");
    QTest::newRow("cut, command") << "command" << 5 << 0 << " loaded with 19 of 24 values missing; they read as 0";
    QTest::newRow("cut, panel") << "panel" << 5 << 0 << " loaded with 19 of 24 values missing; they read as 0";
    QTest::newRow("cut, map 1") << "map1" << 5 << 0 << " loaded with 19 of 24 values missing; they read as 0";
    QTest::newRow("words, command") << "command" << 24 << 2
                                    << " loaded with 2 of 24 values that are not numbers; they read as 0";
    QTest::newRow("both, command") << "command" << 12 << 1
                                   << " loaded with 12 of 24 values missing and 1 not numbers; they read as 0";
}

void TestBodyShiftMap::mapReadShortIsTold()
{
    QFETCH(QString, how);
    QFETCH(int, keep);
    QFETCH(int, words);
    QFETCH(QString, reason);
    const QString name = savedMapFile(QStringLiteral("short.emp"));
    QByteArray bytes = contents(name);
    const QByteArray grid = gridOf(bytes);
    bytes.chop(grid.size());
    QList<QByteArray> values = grid.simplified().split(' ');
    QCOMPARE(values.size(), 24);
    for (int i = 0; i < words; ++i)
        values[i] = "x";
    bytes += values.mid(0, keep).join(' ');
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    const QString notice = name + reason;
    QCOMPARE(calibbody::loadMapAs(*m_body, how, name), QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), how == u"command" ? "Err: " + notice + "\n" : QString());
    // The map is taken all the same, its missing values 0.
    const Analyzed2DRes &map = how == u"map1" ? m_body->analyzer->eShiftMap1 : m_body->eShiftMap;
    QCOMPARE(map.width(), 6);
    QVERIFY(map.valueAt(words, 0) != 0);
    if (keep <= 2 * 6 + 5)
        QCOMPARE(map.valueAt(5, 2), 0.0);
}

void TestBodyShiftMap::edgelessStandardIsTold_data()
{
    QTest::addColumn<QString>("standard"); // "flat", "falling" (a line), "ripple" (flat with noise), "edge"
    QTest::addColumn<bool>("beside");      // the area selected lies beside the images
    QTest::addColumn<bool>("byCommand");
    QTest::newRow("flat, by command") << "flat" << false << true;
    QTest::newRow("flat, by the user") << "flat" << false << false;
    QTest::newRow("falling line, by command") << "falling" << false << true;
    QTest::newRow("flat with ripple, by command") << "ripple" << false << true;
    QTest::newRow("with an edge, by command") << "edge" << false << true;
    QTest::newRow("area beside the images, by command") << "edge" << true << true;
    QTest::newRow("area beside the images, by the user") << "edge" << true << false;
}

void TestBodyShiftMap::edgelessStandardIsTold()
{
    QFETCH(QString, standard);
    QFETCH(bool, beside);
    QFETCH(bool, byCommand);
    const QString file = standard + ".dat";
    {
        QFile f(m_dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const Spectrum edge = calibfixtures::edgeSpectrum(0);
        for (const QPointF &p : edge.points) {
            const double e = p.x();
            const double mu = standard == u"flat"      ? 1.0
                              : standard == u"falling" ? 2 - 0.001 * (e - 8880)
                              : standard == u"ripple"  ? 1 + 1e-4 * std::sin(e * 1.7)
                                                       : p.y();
            f.write(QByteArray::number(e, 'g', 17) + ' ' + QByteArray::number(mu, 'g', 17) + '\n');
        }
    }
    m_body->calibCtrl->loadStd(m_dir.filePath(file));
    QVERIFY(!m_body->stdSpectrum.points.isEmpty());
    calibbody::fillStacks(*m_body, 12, 6);
    for (QLineEdit *field : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        field->setText(QStringLiteral("1"));
    if (beside) {
        // An area with no pixel on the images is not taken: the selection
        // stays as it was, and the walk never meets the area.
        const bool before = m_body->dispA->isAreaSelected();
        QVERIFY(!m_body->dispA->setSelectedArea(40, 20, 52, 26));
        QCOMPARE(m_body->dispA->isAreaSelected(), before);
        return;
    }
    m_body->calibRunOptions.workers = 2;

    const MessageCapture quiet;
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    QSignalSpy ended(m_body->calibRun.get(), &CalibrationRun::ended);
    if (byCommand)
        calibbody::exec(*m_body, QStringLiteral("calib_exec"));
    else
        emit m_body->calibCtrl->execCalibration();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    QVERIFY(!m_body->calibrating);
    // What the run computes stays: a map over the images.
    QCOMPARE(m_body->eShiftMap.width(), 12);

    const QStringList told = shownTexts(shown);
    const QString log = m_body->batchCtrl->BatchLogs->toPlainText();
    if (standard == u"edge" && !beside) {
        QCOMPARE(told, QStringList());
        QCOMPARE(log, QString());
        return;
    }
    const QString notice = "Calibration: the standard " + file + " shows no edge (edge jump "
                           + fieldText(m_body->stdSpectrum.dMut) + ")";
    QCOMPARE(told, QStringList{notice});
    QCOMPARE(log, byCommand ? "Err: " + notice + "\n" : QString());
}


void TestBodyShiftMap::calibrationOverAStripAtTheBorderKeepsTheMap_data()
{
    QTest::addColumn<QRectF>("strip"); // selected on 12 x 6 images; windows of half size 1
    QTest::addColumn<QString>("held"); // the strip as the refusal names it
    QTest::addColumn<QString>("fits"); // the largest half sizes that would fit
    QTest::newRow("right border") << QRectF(11, 0, 1, 6) << "(11, 0)-(12, 6)" << "0 x 5";
    QTest::newRow("bottom border") << QRectF(0, 5, 12, 1) << "(0, 5)-(12, 6)" << "11 x 0";
}

// A strip at the far border, narrower than a window, has windows that cover
// pixels of the images but whose centres lie past them. A calibration over it
// replaced a good map with zeros, and the map saved after it held them. It is
// refused at its start: the map, its grid and the file saved from it stay.
void TestBodyShiftMap::calibrationOverAStripAtTheBorderKeepsTheMap()
{
    QFETCH(QRectF, strip);
    QFETCH(QString, held);
    QFETCH(QString, fits);
    calibbody::loadStandard(*m_body, m_dir.filePath(QStringLiteral("std.dat")));
    calibbody::fillStacks(*m_body, 12, 6);
    for (QLineEdit *field : {m_body->aHWidth_, m_body->aVWidth_, m_body->vHWidth_, m_body->vVWidth_})
        field->setText(QStringLiteral("1"));
    m_body->calibRunOptions.workers = 2;
    const MessageCapture quiet;
    QSignalSpy ended(m_body->calibRun.get(), &CalibrationRun::ended);
    calibbody::exec(*m_body, QStringLiteral("calib_exec"));
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 60000);
    QCOMPARE(ended.at(0).at(1).value<AreaScanRunner::End>(), AreaScanRunner::End::Completed);
    const std::span<const double> made = m_body->eShiftMap.data();
    const std::vector<double> good(made.begin(), made.end());
    // The right half's edge lies 2 eV above the left half's.
    QVERIFY(std::any_of(good.begin(), good.end(), [](double v) { return v != 0; }));
    const QString before = m_dir.filePath(QStringLiteral("before"));
    calibbody::exec(*m_body, "calib_save_map " + before);
    const QByteArray saved = contents(empFilePath(before));
    QVERIFY(!gridOf(saved).isEmpty());

    m_body->dispA->setSelectedArea(strip.left(), strip.top(), strip.right(), strip.bottom());
    m_body->batchCtrl->clearLog();
    QSignalSpy shown(m_body->statusBar(), &QStatusBar::messageChanged);
    calibbody::exec(*m_body, QStringLiteral("calib_exec"));
    QCoreApplication::processEvents();
    QCOMPARE(ended.count(), 1);
    QVERIFY(!m_body->calibrating);
    const QString told = "Calibration not started: no window of the area " + held
                         + " has its centre in the images (A. Step 1 x 1; at most " + fits + " fits)";
    QCOMPARE(shownTexts(shown), QStringList{told});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: " + told + "\n");
    const std::span<const double> kept = m_body->eShiftMap.data();
    QVERIFY(std::vector<double>(kept.begin(), kept.end()) == good);
    const QString after = m_dir.filePath(QStringLiteral("after"));
    calibbody::exec(*m_body, "calib_save_map " + after);
    QCOMPARE(gridOf(contents(empFilePath(after))), gridOf(saved));
}

void TestBodyShiftMap::areaPastTheMapIsTold_data()
{
    QTest::addColumn<QString>("how"); // "command", "panel" (the calibration panel's Load), "map1"
    QTest::addColumn<QByteArray>("x1"); // "Area X1" of the file; empty: as saved
    QTest::newRow("int range, command") << "command" << QByteArray("2147483647");
    QTest::newRow("int range, panel") << "panel" << QByteArray("2147483647");
    QTest::newRow("int range, map 1") << "map1" << QByteArray("2147483647");
    QTest::newRow("one past, command") << "command" << QByteArray("7");
    QTest::newRow("on the map, command") << "command" << QByteArray();
}

// A map file whose header area reaches past its map is held to the map, as an
// area set by a command is, and the cut is told ("Err:" for a command): saved
// again, the file records the held area.
void TestBodyShiftMap::areaPastTheMapIsTold()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, x1);
    const QString name = savedMapFile(QStringLiteral("wide.emp"));
    QByteArray bytes = contents(name);
    const auto areaValue = [&bytes](const char *key) {
        const QRegularExpression line(QStringLiteral("%1\\s*: (-?\\d+)").arg(QLatin1StringView(key)));
        return line.match(QString::fromLatin1(bytes)).captured(1);
    };
    const QString x0 = areaValue("Area X0");
    const QString y0 = areaValue("Area Y0");
    const QString y1 = areaValue("Area Y1");
    QVERIFY(!x0.isEmpty() && !y0.isEmpty() && !y1.isEmpty());
    if (!x1.isEmpty()) {
        bytes.replace(QByteArray("Area X1                 : ") + areaValue("Area X1").toLatin1(),
                      QByteArray("Area X1                 : ") + x1);
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    m_body->batchCtrl->clearLog();
    const QStringList told = calibbody::loadMapAs(*m_body, how, name);
    if (x1.isEmpty()) {
        QCOMPARE(told, QStringList());
        QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), QString());
        return;
    }
    const QString notice = QStringLiteral("%1: Area (%2, %3)-(%4, %5) reaches past the map: held to (%2, %3)-(6, %5)")
                               .arg(name, x0, y0, QString::fromLatin1(x1), y1);
    QCOMPARE(told, QStringList{notice});
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), how == u"command" ? "Err: " + notice + "\n" : QString());
    const Analyzed2DRes &map = how == u"map1" ? m_body->analyzer->eShiftMap1 : m_body->eShiftMap;
    QCOMPARE(map.width(), 6);
    QVERIFY(map.cond().x1 <= 6);
}

QTEST_MAIN(TestBodyShiftMap)
#include "tst_bodyshiftmap.moc"
