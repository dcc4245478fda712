#include "bodyfixture.h"

#include "panels/batchctrl.h"
#include "support/messagecapture.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

// The whole program driven by a script, as "-b file -x" runs it: the sample
// scan loaded by pattern through the real loaders, the panels set, an energy
// calibration against a standard of region A's edge, edge-position runs
// with and without the shift map saved automatically, and the maps saved.
class TestBodyScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void scriptRunsEveryCommandInOrder();
    void calibrationFindsTheRegionsEdges();
    void savedEdgeMapsHoldTheRegionsEdges_data();
    void savedEdgeMapsHoldTheRegionsEdges();

private:
    QTemporaryDir m_dir;
    QStringList m_commands; // the script's command words, in order
    QList<int> m_completions; // the ids they complete with
    QList<int> m_completed;   // the completions sent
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
    // Each line with the id it completes with.
    const QList<std::pair<QString, int>> script{
        {QStringLiteral("eng_by_name_i1"), ENG_BY_NAME_I1},
        {QStringLiteral("eng_by_name_reg_exp_i1 \\d\\d\\d\\d_\\d\\deV"), ENG_BY_NAME_REG_EXP_I1},
        {QStringLiteral("eng_by_name_i0"), ENG_BY_NAME_I0},
        {QStringLiteral("eng_by_name_reg_exp_i0 \\d\\d\\d\\d_\\d\\deV"), ENG_BY_NAME_REG_EXP_I0},
        {QStringLiteral("load_I1_files_of_pattern NEW %1 x_*.tif").arg(sample), LOAD_I1_FILES},
        {QStringLiteral("load_I0_files_of_pattern NEW %1/ i0_*.tif").arg(sample), LOAD_I0_FILES},
        {QStringLiteral("set_view_w 2"), SET_VIEW_W},
        {QStringLiteral("set_view_h 2"), SET_VIEW_H},
        {QStringLiteral("set_analyze_w 8"), SET_ANALYZE_W},
        {QStringLiteral("set_analyze_h 8"), SET_ANALYZE_H},
        {QStringLiteral("select_region 0 0 256 256"), SELECT_REGION},
        {QStringLiteral("Suggesting_Elm Cu"), SUGGESTING_ELM},
        {QStringLiteral("Suggest_Elm 1"), SUGGEST_ELM},
        {QStringLiteral("calib_load_std %1").arg(standard.fileName()), CALIB_LOAD_STD},
        {QStringLiteral("calib_exec"), CALIB_EXEC},
        {QStringLiteral("calib_save_map %1/shift").arg(out), CALIB_SAVE_MAP},
        // An edge-position run, saved automatically as text, in wider bins
        // with background windows clear of the arctangent steps' tails.
        {QStringLiteral("set_view_w 10"), SET_VIEW_W},
        {QStringLiteral("set_view_h 10"), SET_VIEW_H},
        {QStringLiteral("Suggesting_Pre_End_eV -30"), SUGGESTING_PRE_END_EV},
        {QStringLiteral("Suggesting_Post_Start_eV 30"), SUGGESTING_POST_START_EV},
        {QStringLiteral("analyzer_select_main_mode_2da"), ANALYZER_SELECT_MAIN_MODE_2DA},
        {QStringLiteral("analyzer_sub_mode 0 1 0 0 0 0"), ANALYZER_SUB_MODE},
        {QStringLiteral("analyzer_dEdge_select_mode_midp"), ANALYZER_DEDGE_SELECT_MODE_MIDP},
        {QStringLiteral("analyzer_2da_auto_save 1"), ANALYZER_2DA_AUTO_SAVE},
        {QStringLiteral("analyzer_2da_save_base_folder %1").arg(out), ANALYZER_2DA_SAVE_BASE_FOLDER},
        {QStringLiteral("analyzer_2da_save_base_name sample"), ANALYZER_2DA_SAVE_BASE_NAME},
        {QStringLiteral("analyzer_2da_save_as_text 1"), ANALYZER_2DA_SAVE_AS_TEXT},
        {QStringLiteral("analyzer_2da_save_as_tiff 0"), ANALYZER_2DA_SAVE_AS_TIFF},
        {QStringLiteral("analyzer_2da_save_as_png 1"), ANALYZER_2DA_SAVE_AS_PNG},
        {QStringLiteral("analyzer_exec_2da calibrated"), ANALYZER_EXEC_LCF},
        {QStringLiteral("select_disp_image_eShift"), SELECT_DISP_IMAGE_ESHIFT},
        {QStringLiteral("saveDataCfg_save_as_text"), SAVEDATACFG_SAVE_AS_TEXT},
        {QStringLiteral("save_data %1/map").arg(out), SAVE_DATA},
        // Once more without the shift map: the edges as measured.
        {QStringLiteral("calib_clear_map"), CALIB_CLEAR_MAP},
        {QStringLiteral("analyzer_2da_save_additional_tag raw"), ANALYZER_2DA_SAVE_ADDITIONAL_TAG},
        {QStringLiteral("analyzer_exec_2da"), ANALYZER_EXEC_LCF},
        {QStringLiteral("calib_load_map %1/shift.emp").arg(out), CALIB_LOAD_MAP},
    };
    QStringList lines;
    for (const auto &[line, id] : script) {
        lines << line;
        m_commands << line.section(u' ', 0, 0);
        m_completions << id;
    }
    QFile file(m_dir.filePath(QStringLiteral("run.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    file.close();

    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
    emit m_body->darkDialog.fileSelected(QDir(sample).filePath(QStringLiteral("dark.tif")));

    // The start-up script has ended; then as start-up runs "-b file -x".
    QTRY_VERIFY(m_body->batchCtrl->BatchLogs->toPlainText().contains(QStringLiteral("end")));
    m_body->batchCtrl->clearLog();
    const MessageCapture quiet;
    QSignalSpy ended(m_body->batchCtrl, &BatchCtrl::listEnded);
    QSignalSpy done(m_body, &Body::finishBatchExec);
    m_body->batchCtrl->setBatchFile(file.fileName());
    m_body->batchCtrl->execCmdsSlot();
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 600000);
    QCOMPARE(ended.at(0).at(1).value<BatchListEnd>(), BatchListEnd::Finished);
    m_log = m_body->batchCtrl->BatchLogs->toPlainText();
    for (const QList<QVariant> &d : done)
        m_completed << d.at(0).toInt();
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
    // Each completed once, with its own id, in order.
    QCOMPARE(m_completed, m_completions);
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

    // The script saved the map, cleared it and loaded it back: the shifts
    // above are those read from the file.
    QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("out/shift.emp"))));
}

void TestBodyScript::savedEdgeMapsHoldTheRegionsEdges_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QList<double>>("edges"); // regions A, B and C
    // Against the shift map every region's edge comes out at the standard's.
    QTest::newRow("calibrated") << "calibrated" << QList<double>{8979.0, 8979.0, 8979.0};
    QTest::newRow("raw") << "raw" << QList<double>{8979.0, 8984.0, 8981.5};
}

void TestBodyScript::savedEdgeMapsHoldTheRegionsEdges()
{
    QFETCH(QString, tag);
    QFETCH(QList<double>, edges);
    const QDir out(m_dir.filePath(QStringLiteral("out")));
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("DEdge-Png/sample-%1.png").arg(tag))));
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("DEdge-Tiff"))));

    // "x y value" lines after the header; the values are relative to the
    // suggested edge.
    QFile file(out.filePath(QStringLiteral("DEdge-Text/sample-%1.dat").arg(tag)));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    struct Point {
        double x, y, v;
    };
    QList<Point> points;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().simplified().split(' ');
        if (f.size() == 3 && !f[0].startsWith('#'))
            points.append({f[0].toDouble(), f[1].toDouble(), f[2].toDouble()});
    }
    QVERIFY(points.size() > 100);
    const double suggested = m_body->SuggestingEeV->text().toDouble();

    // Window centres inside each region, a window away from its border.
    const QPointF probes[] = {{73, 136}, {178, 73}, {178, 178}};
    for (int r = 0; r < 3; ++r) {
        const QPointF p = probes[r];
        const auto nearest = std::min_element(points.cbegin(), points.cend(), [&](const Point &a, const Point &b) {
            return std::hypot(a.x - p.x(), a.y - p.y()) < std::hypot(b.x - p.x(), b.y - p.y());
        });
        const double e = nearest->v + suggested;
        QVERIFY2(std::fabs(e - edges[r]) <= 0.5,
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(e).arg(nearest->x).arg(nearest->y)));
    }
}

QTEST_MAIN(TestBodyScript)
#include "tst_bodyscript.moc"
