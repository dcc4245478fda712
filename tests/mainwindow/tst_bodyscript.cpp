#include "bodyfixture.h"

#include "calibration/empfile.h"
#include "panels/batchctrl.h"
#include "support/messagecapture.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

// The whole program driven by a script, as "-b file -x" runs it: the sample
// scan loaded by pattern through the real loaders, the panels set, an energy
// calibration against a standard of region A's edge, a 2-D run started, and
// the maps saved.
class TestBodyScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptRunsEveryCommandInOrder();
    void calibrationFindsTheRegionsEdges();

private:
    QTemporaryDir m_dir;
    QStringList m_commands; // the script's command words, in order
    QString m_log;
    std::unique_ptr<BodyFixture> m_fixture;
    Body *m_body = nullptr;
};

namespace {

// mu t of the sample's region A (base 0.3, jump 1 at 8979 eV).
double regionA(double e)
{
    const double pi = 3.14159265358979323846;
    return 0.1 + 0.3 * std::pow(e / 8980, -3) + (0.5 + std::atan((e - 8979) / 1.5) / pi);
}

} // namespace

void TestBodyScript::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir::setCurrent(m_dir.path());
    const QString sample = m_dir.filePath(QStringLiteral("sample"));
    QProcess tool;
    tool.start(QStringLiteral(MAKE_SAMPLE), {sample});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);

    QFile standard(m_dir.filePath(QStringLiteral("std.dat")));
    QVERIFY(standard.open(QIODevice::WriteOnly));
    for (double e = 8900; e <= 9100; e += 0.5)
        standard.write(QByteArray::number(e, 'f', 1) + ' ' + QByteArray::number(regionA(e), 'g', 10) + '\n');
    standard.close();

    const QString out = m_dir.filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(out));
    const QStringList script{
        QStringLiteral("eng_by_name_i1"),
        QStringLiteral("eng_by_name_reg_exp_i1 \\d\\d\\d\\d_\\d\\deV"),
        QStringLiteral("eng_by_name_i0"),
        QStringLiteral("eng_by_name_reg_exp_i0 \\d\\d\\d\\d_\\d\\deV"),
        QStringLiteral("load_I1_files_of_pattern NEW %1 x_*.tif").arg(sample),
        QStringLiteral("load_I0_files_of_pattern NEW %1/ i0_*.tif").arg(sample),
        QStringLiteral("set_view_w 2"),
        QStringLiteral("set_view_h 2"),
        QStringLiteral("set_analyze_w 8"),
        QStringLiteral("set_analyze_h 8"),
        QStringLiteral("select_region 0 0 256 256"),
        QStringLiteral("Suggesting_Elm Cu"),
        QStringLiteral("Suggest_Elm 1"),
        QStringLiteral("calib_load_std %1").arg(standard.fileName()),
        QStringLiteral("calib_exec"),
        QStringLiteral("calib_save_map %1/shift").arg(out),
        QStringLiteral("analyzer_select_main_mode_2da"),
        QStringLiteral("analyzer_sub_mode 0 1 0 0 0 0"),
        QStringLiteral("analyzer_2da_auto_save 1"),
        QStringLiteral("analyzer_2da_save_base_folder %1").arg(out),
        QStringLiteral("analyzer_2da_save_base_name sample"),
        QStringLiteral("analyzer_exec_2da edge"),
        QStringLiteral("select_disp_image_eShift"),
        QStringLiteral("saveDataCfg_save_as_text"),
        QStringLiteral("save_data %1/map").arg(out),
    };
    for (const QString &line : script)
        m_commands << line.section(u' ', 0, 0);
    QFile file(m_dir.filePath(QStringLiteral("run.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((script.join(u'\n') + u'\n').toUtf8());
    file.close();

    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
    emit m_body->darkDialog.fileSelected(QDir(sample).filePath(QStringLiteral("dark.tif")));

    // The start-up script has ended; then as start-up runs "-b file -x".
    QTRY_VERIFY(m_body->batchCtrl->BatchLogs->toPlainText().contains(QStringLiteral("end")));
    m_body->batchCtrl->clearLog();
    const MessageCapture quiet;
    QSignalSpy ended(m_body->batchCtrl, &BatchCtrl::listEnded);
    m_body->batchCtrl->setBatchFile(file.fileName());
    m_body->batchCtrl->execCmdsSlot();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 600000);
    QCOMPARE(ended.at(0).at(1).value<BatchListEnd>(), BatchListEnd::Finished);
    m_log = m_body->batchCtrl->BatchLogs->toPlainText();
}

void TestBodyScript::cleanupTestCase()
{
    m_fixture.reset();
}

void TestBodyScript::scriptRunsEveryCommandInOrder()
{
    // A line goes out only once the one before it has completed: the log
    // holds every command, in order, and the script's end after them.
    QVERIFY2(!m_log.contains(QStringLiteral("Err:")), qPrintable(m_log));
    qsizetype at = 0;
    for (const QString &word : m_commands) {
        at = m_log.indexOf(word + QStringLiteral(" :"), at);
        QVERIFY2(at >= 0, qPrintable(word + u'\n' + m_log));
    }
    QVERIFY(m_log.indexOf(QStringLiteral("end"), at) > at);
    QCOMPARE(m_body->i1Images.size(), qsizetype(120));
    QCOMPARE(m_body->i0Images.size(), qsizetype(120));
    QVERIFY(!m_body->calibrating);
}

void TestBodyScript::calibrationFindsTheRegionsEdges()
{
    // Region A is the standard itself; B's edge lies 5 eV above it, C's 2.5.
    struct Probe {
        int x, y;
        double shift;
    };
    for (const Probe &p : {Probe{72, 128, 0.0}, Probe{180, 75, 5.0}, Probe{180, 185, 2.5}})
        QVERIFY2(std::fabs(m_body->eShiftAt(p.x, p.y) - p.shift) < 0.5,
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(p.x).arg(p.y).arg(m_body->eShiftAt(p.x, p.y))));

    // The saved map reads back with the same shifts.
    const QString saved = m_dir.filePath(QStringLiteral("out/shift.emp"));
    QVERIFY(QFile::exists(saved));
    Analyzed2DRes map;
    EMPHeader header;
    m_body->loadMap(saved, map, header);
    QVERIFY(header.valid);
    QCOMPARE(map.width(), m_body->eShiftMap.width());
    for (size_t i = 0; i < size_t(map.data().size()); ++i)
        QVERIFY(std::fabs(map.data()[i] - m_body->eShiftMap.data()[i]) < 1e-3);
}

QTEST_MAIN(TestBodyScript)
#include "tst_bodyscript.moc"
