/*
 * Drives the main window's command executor (Body) with its real panels and checks what each
 * command line does. Each test builds a line, passes it to execCmdSlot, records the
 * finishBatchExec completions (command id and request token), and then reads widget properties,
 * the batch log and the status bar. One Body is made in initTestCase inside a temporary folder
 * that becomes the current directory. Every test shares that Body, so state left by one row is
 * what the next row starts from, and most tests restore what they changed before they end. Loads
 * finish asynchronously, so load tests make their own spies and wait with QTRY macros instead of
 * reading the result of exec().
 */
#include "bodyfixture.h"
#include "stackfiles.h"

#include "analysis/mapfixtures.h"
#include "batch/cmdtables.h"
#include "panels/aelemsconds.h"
#include "panels/analyzer.h"
#include "panels/analyzer2.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/elemctrl.h"
#include "panels/fvview.h"
#include "panels/lcfreference.h"
#include "panels/savedatacfg.h"
#include "panels/stats.h"
#include "panels/twodasaveconds.h"
#include "core/translation.h"
#include "support/messagecapture.h"
#include "widgets/colorbar.h"
#include "widgets/eofsetup.h"
#include "widgets/xafsfileselect.h"
#include "widgets/filedialog.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/selectdatafilesadditionalsetup.h"
#include "widgets/valuegate.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

// The command executor on a main window with its real panels: every word's
// effect on the widget a user would change, and the completion each command
// gets, exactly once and with its request token.
class TestBodyExec : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs initTestCase first and cleanupTestCase last. It runs the other slots in the
    // order they are declared here, and each slot ending in _data supplies rows to the slot of the
    // same name without the suffix. Because every slot works on the same Body, this order is also
    // the order in which settings accumulate: later tests find whatever earlier ones left unless
    // they reset it.
    void initTestCase();
    void cleanupTestCase();
    void effects_data();
    void effects();
    void inRemDoesNothing();
    void wordWithoutEffectTakesErrorPath();
    void viewCommands();
    void runWordsComplete_data();
    void runWordsComplete();
    void foreignTagIsRefused();
    void namesTooLongInBytesAreRefused_data();
    void namesTooLongInBytesAreRefused();
    void namesWithoutAWordAreRefused_data();
    void namesWithoutAWordAreRefused();
    void calibExecCompletesWhenRunEnds();
    void quitCompletesAndCloses();
    void loadsCompleteWhenLoaderEnds();
    void patternLoad_data();
    void patternLoad();
    void newLoadFindingNoFileKeepsTheSeries_data();
    void newLoadFindingNoFileKeepsTheSeries();
    void halfFailuresAreTold_data();
    void halfFailuresAreTold();
    void noticesAreTranslated_data();
    void noticesAreTranslated();
    void commandNamingNoElementRowIsTold_data();
    void commandNamingNoElementRowIsTold();
    void takenBinsReplaceTheirRefusal_data();
    void takenBinsReplaceTheirRefusal();
    void unusableEnergyPatternIsRefusedOnce_data();
    void unusableEnergyPatternIsRefusedOnce();
    void shortfallsAreToldWithTheLoad_data();
    void shortfallsAreToldWithTheLoad();
    void valuesThatMeanNothingAreRefused_data();
    void valuesThatMeanNothingAreRefused();
    void stepCountBelowOneLeavesTheEnergies_data();
    void stepCountBelowOneLeavesTheEnergies();
    void refusalGoesWhenAValueIsTaken_data();
    void refusalGoesWhenAValueIsTaken();
    void positionOrAreaThatIsNoNumberIsRefused_data();
    void positionOrAreaThatIsNoNumberIsRefused();
    void emptyQuotedArgumentKeepsItsPlace();
    void darkAreaWithoutPixelsIsRefused_data();
    void darkAreaWithoutPixelsIsRefused();
    void analysisNumbersAreJudgedWhereSet_data();
    void analysisNumbersAreJudgedWhereSet();

private:
    // Runs one line as the interpreter sends it; returns the completions.
    QList<QList<QVariant>> exec(const QString &line, bool inRem = false);
    // "root:Name": a widget of the main window or of one of its panels.
    QObject *find(const QString &target) const;

    // Owns the Body and what it is built on. cleanupTestCase resets it explicitly. m_dir is
    // declared after it and so is destroyed before it; without the explicit reset, the window
    // would outlive its working folder.
    std::unique_ptr<BodyFixture> m_fixture;
    // Non-owning pointer to the fixture's Body. It is valid from initTestCase until
    // cleanupTestCase resets the fixture.
    Body *m_body = nullptr;
    // Last request token handed out. exec() pre-increments it, so the first command carries 101.
    // After any exec() call this member equals the token just sent, which is what the completion
    // checks compare against.
    quint64 m_token = 100;
    // Temporary folder created when the test object is constructed. initTestCase makes it the
    // current directory, so relative names in command lines (img.png, none.emp, partial.dat) and
    // the files writeSeries produces all land inside it.
    QTemporaryDir m_dir;
};

void TestBodyExec::initTestCase()
{
    // Checked before anything else: every file the tests write, and every relative path a command
    // resolves, depends on this folder existing.
    QVERIFY(m_dir.isValid());
    // Commands such as "calib_load_map none.emp" and helpers such as writeSeries work relative to
    // the current directory. This call points all of them at the temporary folder.
    QDir::setCurrent(m_dir.path());
    // The Body is built once for the whole run. Rows that expect the state left by earlier rows
    // (for example "Use_I0 back" or "calib_type back") rely on it not being rebuilt between tests.
    m_fixture = std::make_unique<BodyFixture>();
    m_body = &m_fixture->make();
}

void TestBodyExec::cleanupTestCase()
{
    // Destroys the window and its panels while the temporary folder still exists, rather than
    // leaving that to member destruction order.
    m_fixture.reset();
}

// The spy is connected before execCmdSlot, so a completion emitted synchronously inside the call
// is recorded. The return value is a copy of what the spy holds at return time, so completions
// that arrive later (loads, runs) never appear in it. That is why the load tests build their own
// spy and wait on it. In each recorded entry, at(0) is the command id and at(1) the token as a
// quint64.
QList<QList<QVariant>> TestBodyExec::exec(const QString &line, bool inRem)
{
    // The line is parsed into a CmdLine exactly as the interpreter would send it. The token is
    // then set so the completion can be matched to this one request.
    CmdLine cmd(line);
    cmd.token = ++m_token;
    // Spy on the completion signal only. Other effects are read from widgets afterwards.
    QSignalSpy done(m_body, &Body::finishBatchExec);
    // inRem is passed through unchanged. inRemDoesNothing sets it true to check that lines inside
    // a REM block only complete and do nothing else.
    m_body->execCmdSlot(cmd, inRem);
    // QSignalSpy is itself a list of argument lists, so returning it copies what was recorded so
    // far before the spy is destroyed.
    return done;
}

// Resolves a "root:Name" target string to an object. Examples: "i1eof:Pattern" gives root "i1eof"
// and name "Pattern". "calib:" gives the calibration panel itself, which the visibility rows use.
// An unknown root gives nullptr, which the callers' QVERIFY2 reports together with the target
// string.
QObject *TestBodyExec::find(const QString &target) const
{
    // The root is the text before the first colon. section(u':', 1) below keeps everything after
    // it, including any further colons.
    const QString root = target.section(u':', 0, 0);
    const QString name = target.section(u':', 1);
    Body &b = *m_body;
    QObject *base = nullptr;
    // Each root names one object reached through the Body's members. The i1/i0 roots pick the two
    // series' file panels, and the *eof and *add roots pick sub-widgets of those same panels.
    if (root == u"body")
        base = &b;
    else if (root == u"i1" || root == u"i0")
        base = root == u"i1" ? b.SelectI1Files : b.SelectI0Files;
    else if (root == u"i1eof" || root == u"i0eof")
        base = (root == u"i1eof" ? b.SelectI1Files : b.SelectI0Files)->eofSetup();
    else if (root == u"i1add" || root == u"i0add")
        base = (root == u"i1add" ? b.SelectI1Files : b.SelectI0Files)->additionalSetup();
    else if (root == u"analyzer")
        base = b.analyzer;
    else if (root == u"aspek")
        base = b.analyzer->spektrane();
    else if (root == u"spek")
        base = b.spektrane;
    else if (root == u"calib")
        base = b.calibCtrl;
    else if (root == u"save")
        base = b.saveDataCfg;
    else if (root == u"stats")
        base = &b.stats;
    else if (root == u"autosave")
        base = b.analyzer->twoDASaveConds.get();
    else if (root == u"imgproc")
        base = &b.imgProc;
    else if (root == u"a2")
        base = b.analyzer2;
    else if (root == u"fv")
        base = b.analyzer->fvView();
    // An unknown root returns nullptr. An empty name returns the base itself, so "analyzer:" and
    // "stats:" test the panel's own visibility.
    if (!base || name.isEmpty())
        return base;
    // The base itself matches when its own object name is the one asked for. Otherwise findChild
    // searches all descendants recursively and returns the first object with that name.
    return base->objectName() == name ? base : base->findChild<QObject *>(name);
}

// Each row is a command line, the id its completion must carry and, optionally, a widget and
// property whose value is checked after the command. Rows run in the order listed on the shared
// Body, so some rows expect a value that an earlier row set.
void TestBodyExec::effects_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("target"); // empty: the completion alone
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");

    // The defaulted parameters let a row give only a line and an id. The empty target then makes
    // effects() check the completion and nothing else.
    const auto row = [](const char *name, const QString &line, int id, const QString &target = QString(),
                        const QByteArray &property = QByteArray(), const QVariant &value = QVariant()) {
        QTest::newRow(name) << line << id << target << property << value;
    };
    // Property names read through QObject::property: "text" for line edits, "checked" for buttons,
    // "currentIndex" for combo boxes, "visible" for whole panels.
    const QByteArray text = "text";
    const QByteArray checked = "checked";
    const QByteArray index = "currentIndex";
    const QByteArray visible = "visible";

    // Image series, ids 0 to 40.
    row("clear_I1_files", "clear_I1_files", 0);
    row("clear_I0_files", "clear_I0_files", 1);
    // The C++ literal holds E(\d+). The widget must show exactly that text, with the backslash
    // kept.
    row("set_i1_energy_pattern", "set_i1_energy_pattern E(\\d+)", 2, "i1eof:Pattern", text, "E(\\d+)");
    row("set_i0_energy_pattern", "set_i0_energy_pattern abc", 3, "i0eof:Pattern", text, "abc");
    // Only the argument "1" checks UseI0. The rows that follow show that "2", "yes", "1.0" and a
    // missing argument all uncheck it. The row named "Use_I0 1.0" sends plain "1"; the row after
    // it sends "1.0", which must uncheck.
    row("Use_I0 1", "Use_I0 1", 8, "body:UseI0", checked, true);
    row("Use_I0 2", "Use_I0 2", 8, "body:UseI0", checked, false);
    row("Use_I0 back", "Use_I0 1", 8, "body:UseI0", checked, true);
    row("Use_I0 yes", "Use_I0 yes", 8, "body:UseI0", checked, false);
    row("Use_I0 1.0", "Use_I0 1", 8, "body:UseI0", checked, true);
    row("Use_I0 1.0 is no switch", "Use_I0 1.0", 8, "body:UseI0", checked, false);
    row("Use_I0 missing", "Use_I0", 8, "body:UseI0", checked, false);
    row("cut_f_i0", "cut_f_i0 3", 9, "i0:CutFirst", text, "3");
    // A word is no count of frames to cut. After "abc" the I1 CutFirst field reads "0".
    row("cut_f_i1", "cut_f_i1 abc", 10, "i1:CutFirst", text, "0");
    row("cut_l_i0", "cut_l_i0 4", 11, "i0:CutLast", text, "4");
    row("cut_l_i1", "cut_l_i1 2", 12, "i1:CutLast", text, "2");
    row("skip_i0", "skip_i0 3", 13, "i0:Skip", text, "3");
    row("skip_i1", "skip_i1 2", 14, "i1:Skip", text, "2");
    row("show_latest_i0", "show_latest_i0 1", 15, "i0add:ShowLatest", checked, true);
    row("show_latest_i1 0", "show_latest_i1 0", 16, "i1add:ShowLatest", checked, false);
    row("show_latest_i1 1", "show_latest_i1 1", 16, "i1add:ShowLatest", checked, true);
    row("eng_by_calc_i1", "eng_by_calc_i1 1", 24, "i1eof:FromFileNum", checked, true);
    row("eng_by_name_i1", "eng_by_name_i1", 18, "i1eof:FromFileName", checked, true);
    row("eng_by_calc_i0", "eng_by_calc_i0 1", 23, "i0eof:FromFileNum", checked, true);
    row("eng_by_name_i0", "eng_by_name_i0", 17, "i0eof:FromFileName", checked, true);
    row("eng_by_name_reg_exp_i0", "eng_by_name_reg_exp_i0 ^x", 19, "i0eof:Pattern", text, "^x");
    row("eng_by_name_reg_exp_i1", "eng_by_name_reg_exp_i1 y$", 20, "i1eof:Pattern", text, "y$");
    // The factor is shown with six significant digits: 0.123456789 appears as "0.123457".
    row("eng_by_name_factor_i0", "eng_by_name_factor_i0 0.123456789", 21, "i0eof:Factor", text, "0.123457");
    row("eng_by_name_factor_i1", "eng_by_name_factor_i1 2", 22, "i1eof:Factor", text, "2");
    // A pattern set by a command brings its factor, as a typed one does.
    const QString keV = QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV");
    // Setting a pattern by command also sets its factor. The I1 factor is "2" from the row before;
    // the keV pattern turns it into "1000", and the eV pattern on the next row turns it into "1".
    row("eng_by_name_reg_exp_i1, keV factor", "eng_by_name_reg_exp_i1 " + keV, 20, "i1eof:Factor", text, "1000");
    row("eng_by_name_reg_exp_i1, eV factor", "eng_by_name_reg_exp_i1 \\d+eV", 20, "i1eof:Factor", text, "1");
    row("eng_by_name_reg_exp_i0, keV factor", "eng_by_name_reg_exp_i0 " + keV, 19, "i0eof:Factor", text, "1000");
    row("set_i0_energy_pattern, keV factor", "set_i0_energy_pattern " + keV, 3, "i0eof:Factor", text, "1000");
    row("set_i1_energy_pattern, keV factor", "set_i1_energy_pattern " + keV, 2, "i1eof:Factor", text, "1000");
    row("eng_calc_base_i0", "eng_calc_base_i0 9000", 25, "i0eof:Start", text, "9000");
    row("eng_calc_base_i1", "eng_calc_base_i1 8000", 26, "i1eof:Start", text, "8000");
    row("eng_calc_delta_i0", "eng_calc_delta_i0 1.5", 27, "i0eof:Delta", text, "1.5");
    row("eng_calc_delta_i1", "eng_calc_delta_i1 2.5", 28, "i1eof:Delta", text, "2.5");
    row("eng_calc_end_i0", "eng_calc_end_i0 9100", 29, "i0eof:End", text, "9100");
    row("eng_calc_end_i1", "eng_calc_end_i1 8100", 30, "i1eof:End", text, "8100");
    row("eng_calc_num_i0", "eng_calc_num_i0 11", 31, "i0eof:NumOfPoints", text, "11");
    row("eng_calc_num_i1", "eng_calc_num_i1 21", 32, "i1eof:NumOfPoints", text, "21");
    row("eng_calc_even_in_deg_i0", "eng_calc_even_in_deg_i0 1", 35, "i0eof:EvenInAngle", checked, true);
    row("eng_calc_even_in_deg_i1", "eng_calc_even_in_deg_i1 1", 36, "i1eof:EvenInAngle", checked, true);
    row("eng_calc_even_in_eng_i0", "eng_calc_even_in_eng_i0 1", 33, "i0eof:EvenInEnergy", checked, true);
    row("eng_calc_even_in_eng_i1", "eng_calc_even_in_eng_i1 1", 34, "i1eof:EvenInEnergy", checked, true);
    row("eng_calc_disp_unit_i0", "eng_calc_disp_unit_i0 1", 37, "i0eof:DisplayUnit", index, 1);
    // 99 names no unit. The index stays at 1, where the row before left it.
    row("eng_calc_disp_unit_i0 beyond", "eng_calc_disp_unit_i0 99", 37, "i0eof:DisplayUnit", index, 1);
    row("eng_calc_disp_unit_i1", "eng_calc_disp_unit_i1 1", 38, "i1eof:DisplayUnit", index, 1);
    // angles.dat is written while the rows are built, into the temporary folder. It has a header
    // line and two angles, which the reference rows and their failure rows need.
    const QString angles = QDir::current().filePath("angles.dat");
    QFile anglesFile(angles);
    QVERIFY(anglesFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(anglesFile.write("angles\n12.6\n12.7\n") > 0);
    anglesFile.close();
    // none.dat is never written, so the rows that name it meet a file that cannot be read.
    const QString none = QDir::current().filePath("none.dat");
    // For I0 the row checks that the reference rule is selected. For I1 it checks that the path
    // field shows the file.
    row("eng_by_ref_i0", "eng_by_ref_i0 " + angles, 39, "i0eof:FromRefFile", checked, true);
    row("eng_by_ref_i1", "eng_by_ref_i1 " + angles, 40, "i1eof:RefFilePath", text, angles);
    // A file that gives no energies leaves the reference and the rule in force.
    row("eng_by_ref_i1 unreadable", "eng_by_ref_i1 " + none, 40, "i1eof:RefFilePath", text, angles);
    // The calculated rule is selected first, so the next row can show that a failed reference
    // leaves that rule selected instead of switching to the reference.
    row("eng_by_calc_i0 again", "eng_by_calc_i0 1", 23, "i0eof:FromFileNum", checked, true);
    row("eng_by_ref_i0 unreadable", "eng_by_ref_i0 " + none, 39, "i0eof:FromFileNum", checked, true);

    // Main-window settings, ids 41 to 57.
    row("set_fluo_type", "set_fluo_type 1", 41, "body:FluoType", checked, true);
    row("Suggest_Elm", "Suggest_Elm 1", 42, "body:UseSuggestElm", checked, true);
    // An edge index past the list leaves index 1 from the row before. "0" then goes back to the K
    // edge.
    row("Suggesting_Edge", "Suggesting_Edge 1", 44, "body:SuggestingEdge", index, 1);
    row("Suggesting_Edge beyond", "Suggesting_Edge 99", 44, "body:SuggestingEdge", index, 1);
    row("Suggesting_Edge K", "Suggesting_Edge 0", 44, "body:SuggestingEdge", index, 0);
    row("Suggesting_Elm", "Suggesting_Elm Cu", 43, "body:SuggestingElm", text, "Cu");
    // After the element is set to Cu, the edge energy field shows the table's energy for atomic
    // number 29 at edge index 0 (K).
    row("Suggesting_Elm refreshes eV", "Suggesting_Elm Cu", 43, "body:SuggestingEeV", text, tableEdgeEV(29, 0));
    // An element without an edge energy in the table leaves the energy as it
    // stands, by whichever command comes next.
    row("Suggesting_Elm without edge", "Suggesting_Elm Fm", 43, "body:SuggestingEeV", text, tableEdgeEV(29, 0));
    row("Suggesting_Edge without edge", "Suggesting_Edge 3", 44, "body:SuggestingEeV", text, tableEdgeEV(29, 0));
    row("Suggest_Elm without edge", "Suggest_Elm 1", 42, "body:SuggestingEeV", text, tableEdgeEV(29, 0));
    row("Suggesting_Elm back", "Suggesting_Elm Cu", 43, "body:SuggestingEeV", text, tableEdgeEV(29, 3));
    row("Suggesting_Edge back", "Suggesting_Edge 0", 44, "body:SuggestingEeV", text, tableEdgeEV(29, 0));
    // A typed edge energy replaces the table value directly.
    row("Suggesting_Edge_eV", "Suggesting_Edge_eV 8979", 45, "body:SuggestingEeV", text, "8979");
    row("Suggesting_Pre_End_eV", "Suggesting_Pre_End_eV -30", 46, "body:DPreE", text, "-30");
    row("Suggesting_Post_Start_eV", "Suggesting_Post_Start_eV 50", 47, "body:DPostS", text, "50");
    // The dark-area clearing commands are checked for their completion only.
    // darkAreaWithoutPixelsIsRefused covers their effects.
    row("clear_i0_dark_area", "clear_i0_dark_area", 50);
    row("clear_i1_dark_area", "clear_i1_dark_area", 51);
    // set_band_w sets both the view and the analysis half widths, so two rows send the same line
    // and check one field each.
    row("set_band_w view", "set_band_w 2", 52, "body:vHWidth_", text, "2");
    row("set_band_w analysis", "set_band_w 2", 52, "body:aHWidth_", text, "2");
    // A word is no half size: both stay.
    row("set_band_w a word, view", "set_band_w abc", 52, "body:vHWidth_", text, "2");
    row("set_band_w a word, analysis", "set_band_w abc", 52, "body:aHWidth_", text, "2");
    row("set_band_h view", "set_band_h 3", 53, "body:vVWidth_", text, "3");
    row("set_band_h analysis", "set_band_h 3", 53, "body:aVWidth_", text, "3");
    // The separate setters change only their own field, leaving the other of the pair as earlier
    // rows set it.
    row("set_view_w", "set_view_w 4", 54, "body:vHWidth_", text, "4");
    row("set_view_h", "set_view_h 5", 55, "body:vVWidth_", text, "5");
    row("set_analyze_w", "set_analyze_w 6", 56, "body:aHWidth_", text, "6");
    row("set_analyze_h", "set_analyze_h 7", 57, "body:aVWidth_", text, "7");

    // Display, ids 59 to 79.
    row("select_disp_image 2", "select_disp_image 2", 59, "body:ShowShiftMap", checked, true);
    row("select_disp_image 7", "select_disp_image 7", 59, "body:ShowShiftMap", checked, true);
    row("select_disp_image_i0", "select_disp_image_i0", 61, "body:ShowI0", checked, true);
    row("select_disp_image_analyzed", "select_disp_image_analyzed", 63, "body:ShowResAnalysis", checked, true);
    row("select_disp_image_eShift", "select_disp_image_eShift", 62, "body:ShowShiftMap", checked, true);
    row("select_disp_image_i1", "select_disp_image_i1", 60, "body:ShowData", checked, true);
    row("select_qs_fitted_eShift", "select_qs_fitted_eShift 1", 77, "body:QuadSurfFittedEShift", checked, true);
    row("spektrane_normalize 0", "spektrane_normalize 0", 78, "spek:Normalized", checked, false);
    row("spektrane_normalize 1", "spektrane_normalize 1", 78, "spek:Normalized", checked, true);
    row("spektrane_enerugy_correction", "spektrane_enerugy_correction 1", 79, "spek:ECorrect", checked, true);
    // Colour bar and dark-area setting rows are checked for their completion alone.
    row("cbar_set_all", "cbar_set_all", 73);
    row("set_i0_dark_area", "set_i0_dark_area", 48);
    row("set_i1_dark_area", "set_i1_dark_area", 49);
    // Nothing to save yet: the savers say so, the commands complete.
    row("save_image", "save_image img.png", 65);
    row("save_image_w_num", "save_image_w_num img 3", 66);
    row("save_all_images", "save_all_images all", 67);
    row("save_data", "save_data data", 68);
    row("save_data_as_tiff", "save_data_as_tiff data", 69);
    row("save_spectra", "save_spectra spectra", 71);

    // Analysis panel, ids 80 to 145.
    row("analyzer_show_window", "analyzer_show_window", 80, "analyzer:", visible, true);
    row("analyzer_select_analysis_mode", "analyzer_select_analysis_mode 2", 81, "analyzer:Sel2DAElemA", checked, true);
    // main_mode 1 selects the processed-maps button. A later row with main_mode 0 goes back to the
    // 2-D analysis button.
    row("analyzer_main_mode 1", "analyzer_main_mode 1", 82, "analyzer:SelZZImgProc2_ProcMaps", checked, true);
    row("analyzer_select_main_mode_2da", "analyzer_select_main_mode_2da", 84, "analyzer:Sel2DA", checked, true);
    row("analyzer_select_main_mode_procMaps", "analyzer_select_main_mode_procMaps", 90,
        "analyzer:SelZZImgProc2_ProcMaps", checked, true);
    row("analyzer_main_mode 0", "analyzer_main_mode 0", 82, "analyzer:Sel2DA", checked, true);
    row("analyzer_select_sub_mode_LCF", "analyzer_select_sub_mode_LCF 1", 86, "analyzer:Sel2DAMLCFA", checked, true);
    // Three rows send the same four-flag line and each checks a different sub-mode button. The
    // dEdge and elements buttons end checked and LCF unchecked.
    row("analyzer_sub_mode dEdge", "analyzer_sub_mode 0 1 0 1", 83, "analyzer:Sel2DADEdgeA", checked, true);
    row("analyzer_sub_mode LCF", "analyzer_sub_mode 0 1 0 1", 83, "analyzer:Sel2DAMLCFA", checked, false);
    row("analyzer_sub_mode elems", "analyzer_sub_mode 0 1 0 1", 83, "analyzer:Sel2DAElemA", checked, true);
    // A single flag leaves the dEdge button checked.
    row("analyzer_sub_mode alone", "analyzer_sub_mode 0", 83, "analyzer:Sel2DADEdgeA", checked, true);
    // Argument 0 unchecks the named sub-mode button.
    row("analyzer_select_sub_mode_dEdge", "analyzer_select_sub_mode_dEdge 0", 85, "analyzer:Sel2DADEdgeA", checked,
        false);
    row("analyzer_select_sub_mode_elems", "analyzer_select_sub_mode_elems 0", 87, "analyzer:Sel2DAElemA", checked,
        false);
    row("analyzer_select_sub_mode_ra", "analyzer_select_sub_mode_ra 1", 88, "analyzer:Sel2DARAA", checked, true);
    row("analyzer_view_normalize", "analyzer_view_normalize 1", 91, "aspek:Normalized", checked, true);
    row("analyzer_view_enerugy_correction", "analyzer_view_enerugy_correction 1", 92, "aspek:ECorrect", checked,
        true);
    // An image number past the images completes with nothing to check.
    row("analyzer_select_image beyond", "analyzer_select_image 99", 93);
    row("analyzer_set_fixed_scale", "analyzer_set_fixed_scale 1", 94, "analyzer:FixedScale", checked, true);
    // set_scale_max sets both the dMut and the ratio maximum, hence the two rows per value. The
    // dedicated setters that follow change one field each.
    row("analyzer_set_scale_max dMut", "analyzer_set_scale_max 2", 95, "analyzer:DMutScaleMax", text, "2");
    row("analyzer_set_scale_max ratio", "analyzer_set_scale_max 2", 95, "analyzer:RatioScaleMax", text, "2");
    row("analyzer_set_scale_min dMut", "analyzer_set_scale_min -1", 96, "analyzer:DMutScaleMin", text, "-1");
    row("analyzer_set_scale_min ratio", "analyzer_set_scale_min -1", 96, "analyzer:RatioScaleMin", text, "-1");
    row("analyzer_set_dMut_scale_max", "analyzer_set_dMut_scale_max 3", 97, "analyzer:DMutScaleMax", text, "3");
    row("analyzer_set_dMut_scale_min", "analyzer_set_dMut_scale_min 0.5", 98, "analyzer:DMutScaleMin", text, "0.5");
    row("analyzer_set_ratio_scale_max", "analyzer_set_ratio_scale_max 4", 99, "analyzer:RatioScaleMax", text, "4");
    row("analyzer_set_ratio_scale_min", "analyzer_set_ratio_scale_min 1", 100, "analyzer:RatioScaleMin", text, "1");
    row("analyzer_dEdge_select_mode", "analyzer_dEdge_select_mode 1", 102, "analyzer:DEdgeCompWith", checked, true);
    row("analyzer_dEdge_select_mode_midp", "analyzer_dEdge_select_mode_midp", 103, "analyzer:DEdgeMidPoint", checked,
        true);
    row("analyzer_dEdge_select_mode_comp", "analyzer_dEdge_select_mode_comp", 104, "analyzer:DEdgeCompWith", checked,
        true);
    row("analyzer_dEdge_mid_point_ratio", "analyzer_dEdge_mid_point_ratio 0.25", 105, "analyzer:DEdgeMidRatio", text,
        "0.25");
    row("analyzer_dEdge_comp_target", "analyzer_dEdge_comp_target 1", 106, "analyzer:DEdgeCWStep", checked, true);
    row("analzyer_dEdge_comp_w_file", "analzyer_dEdge_comp_w_file", 107, "analyzer:DEdgeCWFile", checked, true);
    row("analyzer_dEdge_comp_w_step", "analyzer_dEdge_comp_w_step", 109, "analyzer:DEdgeCWStep", checked, true);
    // The step parameters are checked at their first and third values. The middle value is not
    // looked at here.
    row("analyzer_dEdge_comp_step_params at", "analyzer_dEdge_comp_step_params 8980 2 0.5", 110,
        "analyzer:DEdgeCWStepAt", text, "8980");
    row("analyzer_dEdge_comp_step_params dE", "analyzer_dEdge_comp_step_params 8980 2 0.5", 110,
        "analyzer:DEdgeCWStepDEeV", text, "0.5");
    row("analyzer_dEdge_comp_params range", "analyzer_dEdge_comp_params 20 1 0.01", 111,
        "analyzer:DEdgeCWFullRangeEV", text, "20");
    row("analyzer_dEdge_comp_params min", "analyzer_dEdge_comp_params 20 1 0.01", 111, "analyzer:DEdgeCWMinDEeV",
        text, "0.01");
    // Row 99 is no LCF reference row. The command still completes; valuesThatMeanNothingAreRefused
    // checks what it tells.
    row("analyzer_set_LCF_std beyond", "analyzer_set_LCF_std 99 1 0 x.dat 0", 112);
    row("analyzer_set_LCF_mode", "analyzer_set_LCF_mode 1", 113, "analyzer:MLCF", checked, true);
    row("analyzer_set_MLCF", "analyzer_set_MLCF 0", 114, "analyzer:MLCF", checked, false);
    row("analyzer_set_LCF_as_old", "analyzer_set_LCF_as_old 1", 115, "analyzer:AsOldLCF", checked, true);
    row("analyzer_select_image_type 0", "analyzer_select_image_type 0", 116, "analyzer:SelRatio", checked, true);
    row("analyzer_select_image_type 1", "analyzer_select_image_type 1", 116, "analyzer:SelDMut", checked, true);
    // The second number is the end of the LCF range, shown in LCFRange2.
    row("analyzer_set_LCF_range", "analyzer_set_LCF_range 8950 9050", 118, "analyzer:LCFRange2", text, "9050");
    row("analyzer_target_elements", "analyzer_target_elements Fe-K", 119, "analyzer:AElemNames", text, "Fe-K");
    // These element-row commands change widgets inside the rows, which the other element tests
    // check. Here only the completion is checked.
    row("analyzer_elems_select_target", "analyzer_elems_select_target Fe-K", 120);
    row("analyzer_elems_sort_by_an", "analyzer_elems_sort_by_an 1", 121, "analyzer:SortByANo", checked, true);
    row("analyzer_elems_select_show", "analyzer_elems_select_show 0", 122);
    row("analyzer_elems_set_deVs", "analyzer_elems_set_deVs 20", 123);
    row("analyzer_elems_set_corr_th", "analyzer_elems_set_corr_th 0.7", 124, "analyzer:CorTh", text, "0.7");
    row("analyzer_elems_select_disp_mode", "analyzer_elems_select_disp_mode 1", 125);
    row("analyzer_elems_set_use", "analyzer_elems_set_use Fe-K 1", 126);
    row("analyzer_elems_roi", "analyzer_elems_roi Fe-K 7100 7200", 127);
    // Ends given the wrong way round are put in order.
    row("analyzer_elems_roi end first, start", "analyzer_elems_roi Fe-K 7250 7150", 127, "analyzer:ROIs", text, "7150");
    row("analyzer_elems_roi end first, end", "analyzer_elems_roi Fe-K 7250 7150", 127, "analyzer:ROIe", text, "7250");
    row("analyzer_elems_thdmut", "analyzer_elems_thdmut Fe-K 0.1", 128);
    row("analyzer_elems_no_neg", "analyzer_elems_no_neg Fe-K 1", 129);
    // The background setters take two numbers; only the second is checked, in the matching field.
    row("analyzer_elems_bg_dMut", "analyzer_elems_bg_dMut 0.5 0.2", 130, "analyzer:BGVDMut", text, "0.2");
    row("analyzer_elems_bg_dMutR", "analyzer_elems_bg_dMutR 0.5 0.3", 131, "analyzer:BGVDMutR", text, "0.3");
    row("analyzer_elems_bg_dE", "analyzer_elems_bg_dE 0.5 4", 132, "analyzer:BGVDE", text, "4");
    row("analyzer_elems_bg_ROI", "analyzer_elems_bg_ROI 0.5 5", 133, "analyzer:BGVROI", text, "5");
    row("analyzer_elems_bg_NROI", "analyzer_elems_bg_NROI 0.5 6", 134, "analyzer:BGVNROI", text, "6");
    row("analyzer_set_ra_energy", "analyzer_set_ra_energy 9000", 136, "analyzer:RAAtEV", text, "9000");
    row("analyzer_set_ra_factor", "analyzer_set_ra_factor 1.5", 137, "analyzer:RAFactor", text, "1.5");
    // cw.dat does not exist. The command still completes, and halfFailuresAreTold covers what it
    // tells.
    row("analyzer_dEdge_comp_file_name", "analyzer_dEdge_comp_file_name " + QDir::current().filePath("cw.dat"), 108);
    row("analyzer_2da_auto_save 1", "analyzer_2da_auto_save 1", 139, "autosave:AutoSaveAfterAnalysis", checked,
        true);
    row("analyzer_2da_auto_save 0", "analyzer_2da_auto_save 0", 139, "autosave:AutoSaveAfterAnalysis", checked,
        false);
    row("analyzer_2da_save_base_folder", "analyzer_2da_save_base_folder " + QDir::current().filePath("out"), 140,
        "autosave:BaseFolder", text, QDir::current().filePath("out"));
    row("analyzer_2da_save_base_name", "analyzer_2da_save_base_name scan", 141, "autosave:BaseName", text, "scan");
    // "../scan" and "a/b" are refused as base names, so the field keeps "scan" from the row
    // before.
    row("analyzer_2da_save_base_name leaving", "analyzer_2da_save_base_name ../scan", 141, "autosave:BaseName", text,
        "scan");
    row("analyzer_2da_save_base_name folder", "analyzer_2da_save_base_name a/b", 141, "autosave:BaseName", text,
        "scan");
    row("analyzer_2da_save_additional_tag", "analyzer_2da_save_additional_tag t-1", 142, "autosave:AdditionalTag",
        text, "t-1");
    // "c:x" and "." are refused as tags and "t-1" stays. An empty argument then clears the tag.
    row("analyzer_2da_save_additional_tag drive", "analyzer_2da_save_additional_tag c:x", 142,
        "autosave:AdditionalTag", text, "t-1");
    row("analyzer_2da_save_additional_tag dot", "analyzer_2da_save_additional_tag .", 142, "autosave:AdditionalTag",
        text, "t-1");
    row("analyzer_2da_save_additional_tag cleared", "analyzer_2da_save_additional_tag", 142,
        "autosave:AdditionalTag", text, "");
    row("analyzer_2da_save_as_tiff 1", "analyzer_2da_save_as_tiff 1", 143, "autosave:AsTiff", checked, true);
    row("analyzer_2da_save_as_tiff 0", "analyzer_2da_save_as_tiff 0", 143, "autosave:AsTiff", checked, false);
    row("analyzer_2da_save_as_png 1", "analyzer_2da_save_as_png 1", 144, "autosave:AsPng", checked, true);
    row("analyzer_2da_save_as_png 0", "analyzer_2da_save_as_png 0", 144, "autosave:AsPng", checked, false);
    row("analyzer_2da_save_as_text 1", "analyzer_2da_save_as_text 1", 145, "autosave:AsText", checked, true);
    row("analyzer_2da_save_as_text 0", "analyzer_2da_save_as_text 0", 145, "autosave:AsText", checked, false);

    // Calibration, statistics and save-data settings, ids 146 to 168.
    row("calib_show_window", "calib_show_window", 146, "calib:", visible, true);
    row("calib_set_edge_eV", "calib_set_edge_eV 8979.5", 148, "calib:EdgeEeV", text, "8979.5");
    // calib_type 1 selects the inner-point type and 0 the mid-x type. 2 and a missing argument
    // leave the inner-point type from the row before.
    row("calib_type 1", "calib_type 1", 153, "calib:CalibTypeInnerP", checked, true);
    row("calib_type 0", "calib_type 0", 153, "calib:CalibTypeDMidX", checked, true);
    row("calib_type back", "calib_type 1", 153, "calib:CalibTypeInnerP", checked, true);
    row("calib_type 2", "calib_type 2", 153, "calib:CalibTypeInnerP", checked, true);
    row("calib_type missing", "calib_type", 153, "calib:CalibTypeInnerP", checked, true);
    // Clearing the map leaves the Width field at "0".
    row("calib_clear_map", "calib_clear_map", 151, "calib:Width", text, "0");
    // Loading a missing standard or map, or saving a map, completes without a widget to check.
    row("calib_load_std missing", "calib_load_std " + QDir::current().filePath("none.dat"), 147);
    row("calib_save_map", "calib_save_map " + QDir::current().filePath("map"), 152);
    row("stats_bins", "stats_bins 10", 155, "stats:Bins", text, "10");
    // No count of bins: refused, the count in force stays.
    row("stats_bins not a number", "stats_bins x", 155, "stats:Bins", text, "10");
    row("stats_over_image 1", "stats_over_image 1", 156, "stats:ShowOverImage", checked, true);
    row("stats_over_image 0", "stats_over_image 0", 156, "stats:ShowOverImage", checked, false);
    row("stats_in_selected_region 1", "stats_in_selected_region 1", 157, "stats:ShowStatsInSelectedArea", checked,
        true);
    row("stats_in_selected_region 0", "stats_in_selected_region 0", 157, "stats:ShowStatsInSelectedArea", checked,
        false);
    row("calib_load_map missing", "calib_load_map " + QDir::current().filePath("none.emp"), 150);
    row("stats_show_window", "stats_show_window", 154, "stats:", visible, true);
    // Argument 0 hides the statistics panel and 1 shows it. The plain word, on the row before,
    // also shows it.
    row("stats_show_window 0", "stats_show_window 0", 154, "stats:", visible, false);
    row("stats_show_window 1", "stats_show_window 1", 154, "stats:", visible, true);
    row("saveDataCfg_show_window", "saveDataCfg_show_window", 158, "save:", visible, true);
    row("saveDataCfg_save_as_text", "saveDataCfg_save_as_text", 160, "save:SaveAsTextData", checked, true);
    row("saveDataCfg_save_as_tiff", "saveDataCfg_save_as_tiff", 159, "save:SaveAsTiff", checked, true);
    row("saveDataCfg_tiff_fix_scale", "saveDataCfg_tiff_fix_scale 0", 161, "save:TiffFixedScale", checked, false);
    row("saveDataCfg_tiff_scale_min", "saveDataCfg_tiff_scale_min 0.5", 162, "save:TiffScaleMin", text, "0.5");
    // 1e7 is shown as "1e+07", six significant digits in exponent form.
    row("saveDataCfg_tiff_scale_max", "saveDataCfg_tiff_scale_max 1e7", 163, "save:TiffScaleMax", text, "1e+07");
    row("saveDataCfg_tiff_as_analyzed", "saveDataCfg_tiff_as_analyzed 0", 164, "save:TiffAsAnalyzed", checked,
        false);
    row("saveDataCfg_text_as_ssv", "saveDataCfg_text_as_ssv", 166, "save:DataSpaceSeparated", checked, true);
    row("saveDataCfg_text_as_csv", "saveDataCfg_text_as_csv", 165, "save:DataCommaSeparated", checked, true);
    row("saveDataCfg_text_as_vals", "saveDataCfg_text_as_vals", 168, "save:DataValValVal", checked, true);
    row("saveDataCfg_text_as_xyz", "saveDataCfg_text_as_xyz", 167, "save:DataXYVal", checked, true);
}

// One row: run the line, require exactly one completion carrying the row's id and the token just
// sent, then compare the target property when the row names one.
void TestBodyExec::effects()
{
    QFETCH(QString, line);
    QFETCH(int, id);
    QFETCH(QString, target);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);

    const MessageCapture quiet;
    const QList<QList<QVariant>> done = exec(line);
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), id);
    // exec() left m_token at the value it sent, so equality shows the completion answers this
    // request and not an earlier one.
    QCOMPARE(done.at(0).at(1).value<quint64>(), m_token);
    if (target.isEmpty())
        return;
    QObject *widget = find(target);
    QVERIFY2(widget, qPrintable(target));
    // QVariant equality also compares types, so the row's value must have the property's type:
    // bool for checked, int for currentIndex, string for text.
    QCOMPARE(widget->property(property.constData()), value);
}

// Inside a REM block each line completes once with NOT_EX_CMD and has no effect. quit does not
// emit finishing (the shared Body stays in use), Use_I0 does not check the box, and the load
// starts nothing.
void TestBodyExec::inRemDoesNothing()
{
    QSignalSpy finishing(m_body, &Body::finishing);
    // The box starts unchecked, so an executed "Use_I0 1" would show in the final check.
    m_body->UseI0->setChecked(false);
    for (const char *line : {"quit", "Use_I0 1", "load_I1_files NEW a.tif"}) {
        const QList<QList<QVariant>> done = exec(QString::fromLatin1(line), true);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(0).toInt(), int(NOT_EX_CMD));
    }
    QVERIFY(!m_body->UseI0->isChecked());
    QCOMPARE(finishing.count(), 0);
}

// A word the table knows but that has no effect here completes with NOT_EX_CMD and its token, and
// the whole line is logged after "Err: ".
void TestBodyExec::wordWithoutEffectTakesErrorPath()
{
    const MessageCapture quiet;
    // The log is cleared first so that the comparison sees only this command's line.
    m_body->batchCtrl->clearLog();
    const QList<QList<QVariant>> done = exec(QStringLiteral("analyzer_select_main_mode_sumUp 1"));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(NOT_EX_CMD));
    QCOMPARE(done.at(0).at(1).value<quint64>(), m_token);
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: analyzer_select_main_mode_sumUp 1\n");
}

void TestBodyExec::viewCommands()
{
    Body &b = *m_body;
    // Two 64 by 48 images are appended directly: the first has the value x + 100 y, the second the
    // value x. The second is given energy 1 so the two can be told apart.
    b.i1Images.append(newRecord(64, 48, [](int x, int y) { return x + 100 * y; }));
    b.i1Images.append(newRecord(64, 48, [](int x, int) { return x; }));
    b.i1Images.at(1)->energy = 1;
    // The size is set by hand because appending to the stack does not set it.
    b.imageW = 64;
    b.imageH = 48;
    QCOMPARE(exec(QStringLiteral("select_disp_image_i1")).size(), 1);
    // seek_image completes with id 64, shows image 1 in the display and puts "1" in the image
    // number field.
    QCOMPARE(exec(QStringLiteral("seek_image 1")).at(0).at(0).toInt(), 64);
    QCOMPARE(b.dispA->data(), b.i1Images.at(1));
    QCOMPARE(b.ImgNo->text(), "1");

    // Areas set by command must not emit newAreaSelected; the count must stay 0 throughout.
    QSignalSpy newArea(b.dispA, &ImgDispA::newAreaSelected);
    b.batchCtrl->clearLog();
    // select_region takes two corners: (10, 20) and (30, 40) give a rectangle at (10, 20) of width
    // 30 - 10 = 20 and height 40 - 20 = 20.
    QCOMPARE(exec(QStringLiteral("select_region 10 20 30 40")).at(0).at(0).toInt(), 74);
    QVERIFY(b.dispA->isAreaSelected());
    QCOMPARE(b.dispA->selectedArea(), QRectF(10, 20, 20, 20));
    QCOMPARE(newArea.count(), 0);
    // Corners in the other order give the same area, as a drag does.
    for (const char *corners : {"30 40 10 20", "10 40 30 20", "30 20 10 40"}) {
        exec(QStringLiteral("select_region %1").arg(QLatin1StringView(corners)));
        QCOMPARE(b.dispA->selectedArea(), QRectF(10, 20, 20, 20));
    }
    QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(), QString());
    // Past the 48 rows of the images the area ends at their border, and the
    // command says so.
    QCOMPARE(exec(QStringLiteral("select_region 10 20 30 50")).at(0).at(0).toInt(), 74);
    QCOMPARE(b.dispA->selectedArea(), QRectF(10, 20, 20, 28));
    QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(),
             "Err: Area (10, 20)-(30, 50) reaches past the image: held to (10, 20)-(30, 48)\n");
    QCOMPARE(newArea.count(), 0);
    // zoom_in makes the view window the selected area.
    QCOMPARE(exec(QStringLiteral("zoom_in")).at(0).at(0).toInt(), 76);
    QCOMPARE(b.dispA->viewWindow(), QRectF(10, 20, 20, 28));
    // scale_reset brings back the full 48-row height.
    QCOMPARE(exec(QStringLiteral("scale_reset")).at(0).at(0).toInt(), 75);
    QCOMPARE(b.dispA->viewWindow().height(), 48.0);

    // The colour bar range is set to 10 and 200, which the refused ranges below must leave in
    // place.
    QCOMPARE(exec(QStringLiteral("cbar_set_range 10 200")).at(0).at(0).toInt(), 72);
    QCOMPARE(b.CBar->displayMin(), 10.0);
    QCOMPARE(b.CBar->displayMax(), 200.0);
    // Ends that are no numbers, or a range of no width, leave the range in force.
    b.batchCtrl->clearLog();
    QCOMPARE(exec(QStringLiteral("cbar_set_range 10 abc")).at(0).at(0).toInt(), 72);
    QCOMPARE(exec(QStringLiteral("cbar_set_range nan 5")).at(0).at(0).toInt(), 72);
    QCOMPARE(exec(QStringLiteral("cbar_set_range 5 5")).at(0).at(0).toInt(), 72);
    QCOMPARE(b.CBar->displayMin(), 10.0);
    QCOMPARE(b.CBar->displayMax(), 200.0);
    QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(),
             "Err: cbar_set_range: range 10 to abc not taken: not a number; the range stays 10 to 200\n"
             "Err: cbar_set_range: range nan to 5 not taken: not a finite number; the range stays 10 to 200\n"
             "Err: cbar_set_range: range 5 to 5 not taken: a range of no width; the range stays 10 to 200\n");

    // A word, or a number no button has, leaves the image shown.
    exec(QStringLiteral("select_disp_image_i0"));
    b.batchCtrl->clearLog();
    // Each of "abc", "7" and "-1" is refused with id 59 and one log line, and the I0 image stays
    // shown.
    for (const char *k : {"abc", "7", "-1"}) {
        QCOMPARE(exec(QStringLiteral("select_disp_image %1").arg(QLatin1StringView(k))).at(0).at(0).toInt(), 59);
        QVERIFY(b.ShowI0->isChecked());
    }
    QCOMPARE(b.batchCtrl->BatchLogs->toPlainText().split(u'\n', Qt::SkipEmptyParts),
             (QStringList{"Err: select_disp_image: no image to show has the number abc (0 Data, 1 I0, 2 Eng. "
                          "Shift, 3 Res. Analysis)",
                          "Err: select_disp_image: no image to show has the number 7 (0 Data, 1 I0, 2 Eng. Shift, "
                          "3 Res. Analysis)",
                          "Err: select_disp_image: no image to show has the number -1 (0 Data, 1 I0, 2 Eng. "
                          "Shift, 3 Res. Analysis)"}));
    // The data image is shown again before the cursor is moved.
    exec(QStringLiteral("select_disp_image_i1"));

    // move_position completes with id 70 and puts the cursor at (5, 7).
    QCOMPARE(exec(QStringLiteral("move_position 5 7")).at(0).at(0).toInt(), 70);
    QCOMPARE(b.dispA->cursorPos(), QPointF(5, 7));
    // The images go, so later tests start without them.
    b.clearI1Files();
}

void TestBodyExec::runWordsComplete_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("analyzer_exec_2da") << "analyzer_exec_2da";
    QTest::newRow("analyzer_exec_LCF") << "analyzer_exec_LCF tagged";
    QTest::newRow("analyzer_exec_elems") << "analyzer_exec_elems";
    QTest::newRow("analyzer_exec_ra") << "analyzer_exec_ra";
}

void TestBodyExec::runWordsComplete()
{
    QFETCH(QString, line);
    // Without images no run starts: completed with 117, whichever word.
    const QList<QList<QVariant>> done = exec(line);
    QCOMPARE(done.size(), 1);
    // All four run words complete with the same id, ANALYZER_EXEC_LCF, and with the token sent.
    QCOMPARE(done.at(0).at(0).toInt(), int(ANALYZER_EXEC_LCF));
    QCOMPARE(done.at(0).at(1).value<quint64>(), m_token);
}

void TestBodyExec::foreignTagIsRefused()
{
    const MessageCapture quiet;
    m_body->batchCtrl->clearLog();
    const QList<QList<QVariant>> done = exec(QStringLiteral("analyzer_exec_2da ../up"));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(ANALYZER_EXEC_LCF));
    // Only the start is compared, because further lines may follow the refusal.
    QVERIFY(m_body->batchCtrl->BatchLogs->toPlainText().startsWith("Err: analyzer_exec_2da"));
    m_body->batchCtrl->clearLog();
    exec(QStringLiteral("analyzer_exec_2da plain_tag-1"));
    // The tag passes; the run itself is refused for want of an image.
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(), "Err: 2-D analysis not started: no I1 image\n");
    m_body->batchCtrl->clearLog();
    // The saving settings refuse them too, and keep what they had.
    m_body->analyzer->twoDASaveConds->setBaseName(QStringLiteral("kept"));
    QCOMPARE(exec(QStringLiteral("analyzer_2da_save_base_name ..\\up")).at(0).at(0).toInt(),
             int(ANALYZER_2DA_SAVE_BASE_NAME));
    QCOMPARE(m_body->batchCtrl->BatchLogs->toPlainText(),
             "Err: analyzer_2da_save_base_name : \"..\\up\" refused, not a plain file name; left unchanged\n");
    QCOMPARE(m_body->analyzer->twoDASaveConds->BaseName->text(), "kept");
}

// Byte arithmetic for the rows: a tag of 82 three-byte letters is 246 bytes, and "res2DA-" (7)
// plus ".tiff" (5) makes 258. A base name of 84 letters makes 252 + 5 = 257. A folder component of
// 86 letters is 258 bytes on its own.
void TestBodyExec::namesTooLongInBytesAreRefused_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("instead");
    // Three bytes a letter; the files are named res2DA-tag.tiff, at most 255 bytes.
    const QString tag(82, u'\u3042');
    QTest::newRow("run tag") << "analyzer_exec_2da" << tag
                             << "the file name res2DA-" + tag + ".tiff would be longer than 255 bytes"
                             << "running without it";
    QTest::newRow("run tag of 128 letters") << "analyzer_exec_ra" << QString(128, u'\u3042')
                                            << "the file name res2DA-" + QString(128, u'\u3042')
                                                   + ".tiff would be longer than 255 bytes"
                                            << "running without it";
    QTest::newRow("tag") << "analyzer_2da_save_additional_tag" << tag
                         << "the file name res2DA-" + tag + ".tiff would be longer than 255 bytes"
                         << "left unchanged";
    const QString name(84, u'\u3042');
    QTest::newRow("base name") << "analyzer_2da_save_base_name" << name
                               << "the file name " + name + ".tiff would be longer than 255 bytes"
                               << "left unchanged";
    const QString folder = "out/" + QString(86, u'\u3042') + "/x";
    QTest::newRow("base folder") << "analyzer_2da_save_base_folder" << folder
                                 << "a folder name in it is longer than 255 bytes" << "left unchanged";
}

// Each row starts from known saving settings, sends one over-long name, and checks that the log's
// first line gives the word, the argument, the reason and what happens instead, and that all three
// fields are unchanged.
void TestBodyExec::namesTooLongInBytesAreRefused()
{
    QFETCH(QString, word);
    QFETCH(QString, arg);
    QFETCH(QString, why);
    QFETCH(QString, instead);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setBaseFolder(QStringLiteral("kept"));
    // The base name is set to res2DA because the tag rows' notice spells out the resulting file
    // name starting with it.
    conds->setBaseName(QStringLiteral("res2DA"));
    conds->setAdditionalTag(QString());
    const MessageCapture quiet;
    m_body->batchCtrl->clearLog();
    exec(word + u' ' + arg);
    const QString log = m_body->batchCtrl->BatchLogs->toPlainText();
    // Only the start of the log is compared. For a run word, the run may log lines of its own
    // after the refusal.
    QVERIFY2(log.startsWith(QStringLiteral("Err: %1 : \"%2\" refused, %3; %4\n").arg(word, arg, why, instead)),
             qPrintable(log));
    QCOMPARE(conds->BaseFolder->text(), "kept");
    QCOMPARE(conds->BaseName->text(), "res2DA");
    QCOMPARE(conds->AdditionalTag->text(), QString());
}

// Tags and base names made only of blanks or dots are refused, both where a run takes them and
// where the saving settings do.
void TestBodyExec::namesWithoutAWordAreRefused_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("arg");
    QTest::addColumn<QString>("instead");
    // A run with such a tag saved "res2DA-  .dat", ".png" and ".tiff".
    QTest::newRow("run tag of blanks") << "analyzer_exec_2da" << "  " << "running without it";
    QTest::newRow("run tag of blanks and a dot") << "analyzer_exec_elems" << " . " << "running without it";
    QTest::newRow("tag of blanks") << "analyzer_2da_save_additional_tag" << "  " << "left unchanged";
    QTest::newRow("base name of blanks") << "analyzer_2da_save_base_name" << " " << "left unchanged";
}

void TestBodyExec::namesWithoutAWordAreRefused()
{
    QFETCH(QString, word);
    QFETCH(QString, arg);
    QFETCH(QString, instead);
    TwoDASaveConds *conds = m_body->analyzer->twoDASaveConds.get();
    conds->setBaseName(QStringLiteral("res2DA"));
    conds->setAdditionalTag(QString());
    const MessageCapture quiet;
    m_body->batchCtrl->clearLog();
    // The argument is quoted so that its blanks reach the command as one argument instead of being
    // split away.
    exec(QStringLiteral("%1 \"%2\"").arg(word, arg));
    const QString log = m_body->batchCtrl->BatchLogs->toPlainText();
    QVERIFY2(log.startsWith(QStringLiteral("Err: %1 : \"%2\" refused, no word, only blanks or dots; %3\n")
                                .arg(word, arg, instead)),
             qPrintable(log));
    QCOMPARE(conds->BaseName->text(), "res2DA");
    QCOMPARE(conds->AdditionalTag->text(), QString());
}

// Two flat 8 by 8 images are shown and calib_exec is sent without a standard. The run is refused
// and completes exactly once, with CALIB_EXEC and token 77.
void TestBodyExec::calibExecCompletesWhenRunEnds()
{
    Body &b = *m_body;
    // Without a standard the run is refused: one completion, with its id.
    b.i1Images.append(newRecord(8, 8, [](int, int) { return 100; }));
    b.i1Images.append(newRecord(8, 8, [](int, int) { return 90; }));
    b.imageW = b.imageH = 8;
    // Image 0 is shown so that the calibration has a display to work from.
    b.showData(0);
    const MessageCapture quiet;
    CmdLine cmd(QStringLiteral("calib_exec"));
    // A fixed token, not taken from m_token, because the line is sent here without exec().
    cmd.token = 77;
    QSignalSpy done(&b, &Body::finishBatchExec);
    b.execCmdSlot(cmd, false);
    QTRY_COMPARE(done.count(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(CALIB_EXEC));
    QCOMPARE(done.at(0).at(1).value<quint64>(), quint64(77));
    // Pending events are processed and the count is checked again, so a second completion at the
    // run's end would be caught.
    QCoreApplication::processEvents();
    QCOMPARE(done.count(), 1);
    b.clearI1Files();
}

// quit completes with QUIT and emits finishing exactly once.
void TestBodyExec::quitCompletesAndCloses()
{
    QSignalSpy finishing(m_body, &Body::finishing);
    const QList<QList<QVariant>> done = exec(QStringLiteral("quit"));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(QUIT));
    QCOMPARE(finishing.count(), 1);
}

// Three 4 by 4 files named after "load" are written. Energies come by file number, nothing is cut
// and every file is taken (skip 1), so each file given becomes one image.
void TestBodyExec::loadsCompleteWhenLoaderEnds()
{
    Body &b = *m_body;
    const QStringList files = writeSeries(QStringLiteral("load"), 3, 4, 4, [](int i, int, int) { return 100 + i; });
    QCOMPARE(files.size(), 3);
    energiesByFileNumber(b.SelectI1Files);
    b.SelectI1Files->setCutF(0);
    b.SelectI1Files->setCutL(0);
    b.SelectI1Files->setSkip(1);
    const MessageCapture quiet;
    // The fake status source tells whether an I1 load is in progress.
    FakeStars *stars = m_fixture->remote.stars;

    // Without a file nothing loads and the command completes at once.
    QList<QList<QVariant>> done = exec(QStringLiteral("load_I1_files NEW"));
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(LOAD_I1_FILES));

    // Helper: no completion may arrive during execCmdSlot and the I1 load must be in progress.
    // Then it waits up to 30 s for exactly one completion with this token, requires the activity
    // to have ended, and compares the stack size.
    const auto load = [&](const QString &line, qsizetype images) {
        CmdLine cmd(line);
        cmd.token = ++m_token;
        QSignalSpy ended(&b, &Body::finishBatchExec);
        b.execCmdSlot(cmd, false);
        QCOMPARE(ended.count(), 0);
        QVERIFY(stars->isActive(Stars::Activity::LoadI1));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 30000);
        QCOMPARE(ended.at(0).at(0).toInt(), int(LOAD_I1_FILES));
        QCOMPARE(ended.at(0).at(1).value<quint64>(), m_token);
        QVERIFY(!stars->isActive(Stars::Activity::LoadI1));
        QCOMPARE(b.i1Images.size(), images);
    };
    // A lower-case "new" is taken as the mode word: two files give two images.
    load(QStringLiteral("load_I1_files new %1 %2").arg(files[0], files[1]), 2);
    // "add" appends the third file: 3 images.
    load(QStringLiteral("load_I1_files add %1").arg(files[2]), 3);
    // The first argument is always the mode word, never a file.
    load(QStringLiteral("load_I1_files %1 %2").arg(files[0], files[1]), 4);
    QCOMPARE(QFileInfo(b.i1Images.last()->fileName).fileName(), QFileInfo(files[1]).fileName());
    // NEW with one file replaces the series: 1 image.
    load(QStringLiteral("load_I1_files NEW %1").arg(files[2]), 1);
    b.clearI1Files();
}

// The folder is given with or without a trailing slash, and the filters are separated by blanks.
// The expected names are in name order.
void TestBodyExec::patternLoad_data()
{
    QTest::addColumn<QString>("folderSuffix");
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("names");
    const QStringList tifs{"p_a.tif", "p_b.tif", "p_c.tif"};
    QTest::newRow("with separator") << "/" << "*.tif" << tifs;
    QTest::newRow("without separator") << "" << "*.tif" << tifs;
    QTest::newRow("two filters") << "/" << "p_a.* p_c.*" << QStringList{"p_a.tif", "p_c.tif"};
    // A filter names files inside the folder only.
    QTest::newRow("filter leaving the folder") << "/" << "../*.tif" << QStringList{};
}

// A folder is filled with p_c, p_a, p_b and .hidden as .tif files, written out of name order, plus
// notes.txt and a sub-folder. It is then loaded by pattern, and the loaded names, compared in
// order, must be exactly the row's list.
void TestBodyExec::patternLoad()
{
    QFETCH(QString, folderSuffix);
    QFETCH(QString, filters);
    QFETCH(QStringList, names);
    Body &b = *m_body;
    QDir here = QDir::current();
    here.mkpath(QStringLiteral("pattern/sub"));
    // The current directory is moved into the pattern folder so that writeSeries writes there. It
    // is moved back once the files exist.
    QDir::setCurrent(here.filePath(QStringLiteral("pattern")));
    // Written in an order other than their names', with a file of another kind,
    // a hidden file and a folder beside them.
    for (const QString &name : {QStringLiteral("p_c"), QStringLiteral("p_a"), QStringLiteral("p_b"),
                                QStringLiteral(".hidden")}) {
        // The rows share the folder, so files already written by an earlier row are kept as they
        // are.
        if (QFile::exists(name + ".tif"))
            continue;
        writeSeries(name, 1, 2, 2, [](int, int, int) { return 1; });
        // writeSeries names its one file with a "000" suffix. The rename gives each file the name
        // the rows expect.
        QVERIFY(QFile::rename(name + "000.tif", name + ".tif"));
    }
    // Opening for writing creates an empty notes.txt, a file of another kind that no .tif filter
    // matches.
    QFile(QStringLiteral("notes.txt")).open(QIODevice::WriteOnly);
    QDir::setCurrent(here.path());
    energiesByFileNumber(b.SelectI0Files);
    b.SelectI0Files->setCutF(0);
    b.SelectI0Files->setCutL(0);
    b.SelectI0Files->setSkip(1);

    const MessageCapture quiet;
    const QString folder = here.filePath(QStringLiteral("pattern")) + folderSuffix;
    CmdLine cmd(QStringLiteral("load_I0_files_of_pattern new %1 %2").arg(folder, filters));
    cmd.token = ++m_token;
    QSignalSpy done(&b, &Body::finishBatchExec);
    b.execCmdSlot(cmd, false);
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, 30000);
    QCOMPARE(done.at(0).at(0).toInt(), int(LOAD_I0_FILES));
    QCOMPARE(done.at(0).at(1).value<quint64>(), m_token);
    QStringList loaded;
    // Names are collected in stack order, so the comparison checks the order as well as the set.
    for (const TiffData *img : b.i0Images)
        loaded << QFileInfo(img->fileName).fileName();
    QCOMPARE(loaded, names);
    b.clearI0Files();
}

// Each row is a line that finds nothing to load. atOnce tells whether the completion comes inside
// execCmdSlot or only after the loader has looked.
void TestBodyExec::newLoadFindingNoFileKeepsTheSeries_data()
{
    QTest::addColumn<QString>("line"); // %1: a folder that holds the files "keep*.tif"
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("why");
    QTest::addColumn<bool>("atOnce"); // else once the loader has looked
    QTest::newRow("missing folder") << "load_I1_files_of_pattern NEW %1/gone *.tif" << int(LOAD_I1_FILES)
                                    << "no folder %1/gone" << true;
    QTest::newRow("pattern matching nothing")
        << "load_I0_files_of_pattern new %1 x_*.tif x_*.his" << int(LOAD_I0_FILES)
        << "no file in %1 matches x_*.tif x_*.his" << false;
    QTest::newRow("empty folder, no filter") << "load_I1_files_of_pattern NEW %1/empty" << int(LOAD_I1_FILES)
                                             << "no file in %1/empty" << false;
    QTest::newRow("missing file") << "load_I0_files NEW %1/gone.tif" << int(LOAD_I0_FILES)
                                  << "no file %1/gone.tif" << true;
    QTest::newRow("missing files") << "load_I1_files NEW %1/gone.tif %1/gone2.tif" << int(LOAD_I1_FILES)
                                   << "none of its 2 files exists, the first being %1/gone.tif" << true;
    // Forty missing files. The reason counts all 40 and names the first, and the completion comes
    // only after the loader has looked.
    QString many = QStringLiteral("load_I1_files NEW");
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral(" %1/gone") + QString::number(i) + QStringLiteral(".tif");
    QTest::newRow("more missing files than are looked at at once")
        << many << int(LOAD_I1_FILES) << "none of its 40 files exists, the first being %1/gone0.tif" << false;
    QTest::newRow("a folder for a file") << "load_I1_files NEW %1/empty" << int(LOAD_I1_FILES)
                                         << "no file %1/empty" << true;
    QTest::newRow("mode word only") << "load_I1_files NEW" << int(LOAD_I1_FILES) << "no file given" << true;
    // An invalid filter is named once, however often given, before a name
    // is matched.
    QTest::newRow("invalid filter") << "load_I1_files_of_pattern NEW %1 keep*.tif" + QString(" [").repeated(32400)
                                    << int(LOAD_I1_FILES) << "[ is no file name pattern" << false;
    // Refused before the load in hand is stopped for it, and before any name
    // is matched against so many.
    QString tooMany = QStringLiteral("load_I1_files_of_pattern NEW %1 keep*.tif");
    for (int i = 0; i < 256; ++i)
        tooMany += QStringLiteral(" z") + QString::number(i) + u'*';
    QTest::newRow("more different filters than a load takes")
        << tooMany + QStringLiteral(" keep*.tif") << int(LOAD_I1_FILES)
        << "257 different name filters, more than the 256 a load takes" << true;
    // 20000 copies of one filter in ADD mode. The reason names the filter once.
    QTest::newRow("repeated filters matching nothing")
        << "load_I0_files_of_pattern ADD %1" + QString(" x_*.tif").repeated(20000) << int(LOAD_I0_FILES)
        << "no file in %1 matches x_*.tif" << false;
}

// A series of two "keep" files is loaded first. Then the row's line, which finds nothing, must
// complete exactly once with its token and leave the very same images and the panel's list of
// files. It must also say, in the log and in the status bar, that the series was left as it was
// and why.
void TestBodyExec::newLoadFindingNoFileKeepsTheSeries()
{
    QFETCH(QString, line);
    QFETCH(int, id);
    QFETCH(QString, why);
    QFETCH(bool, atOnce);
    Body &b = *m_body;
    // The row's id tells which series the line loads, and with it the stack, panel and activity to
    // watch.
    const bool i1 = id == LOAD_I1_FILES;
    QDir here = QDir::current();
    here.mkpath(QStringLiteral("kept/empty"));
    const QString folder = here.filePath(QStringLiteral("kept"));
    QDir::setCurrent(folder);
    const QStringList files = writeSeries(QStringLiteral("keep"), 2, 3, 3, [](int i, int, int) { return 10 + i; });
    QDir::setCurrent(here.path());
    QCOMPARE(files.size(), 2);
    const MessageCapture quiet;
    const ImageStack &stack = i1 ? b.i1Images : b.i0Images;
    SelectDataFiles *panel = i1 ? b.SelectI1Files : b.SelectI0Files;
    energiesByFileNumber(panel);
    panel->setCutF(0);
    panel->setCutL(0);
    panel->setSkip(1);
    const QString series = i1 ? QStringLiteral("I1") : QStringLiteral("I0");
    // A load completes only when the loader ends, so exec() returns no completion. The test waits
    // on the stack instead.
    QCOMPARE(exec(QStringLiteral("load_%1_files NEW %2 %3").arg(series, files[0], files[1])).size(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(stack.size(), 2, 30000);
    const Stars::Activity loading = i1 ? Stars::Activity::LoadI1 : Stars::Activity::LoadI0;
    // Waiting for the first load to end means the row's line never meets a load still in progress.
    QTRY_VERIFY(!m_fixture->remote.stars->isActive(loading));
    // The image pointers are kept, so the later comparison shows the same images stayed, not
    // merely the same count.
    const QList<TiffData *> before = stack.images();
    b.batchCtrl->clearLog();
    b.statusBar()->clearMessage();

    CmdLine cmd(line.arg(folder));
    cmd.token = ++m_token;
    QSignalSpy done(&b, &Body::finishBatchExec);
    b.execCmdSlot(cmd, false);
    // Completed once, with its token: at once where a look at the line or
    // its first files tells, else once the loader found nothing to load.
    QCOMPARE(done.size(), atOnce ? 1 : 0);
    QTRY_COMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), id);
    QCOMPARE(done.at(0).at(1).value<quint64>(), m_token);
    QVERIFY(!m_fixture->remote.stars->isActive(loading));
    // After every loader has settled the count is still 1: no late second completion.
    settleLoaders(b);
    QCOMPARE(done.size(), 1);
    QCOMPARE(stack.images(), before);
    // The Selected combo box must still list the two first files in full.
    QStringList listedFiles;
    for (int i = 0; i < panel->Selected->count(); ++i)
        listedFiles << panel->Selected->itemText(i);
    QCOMPARE(listedFiles, files);

    const QString reason = why.arg(folder);
    const QString notice = QStringLiteral("%1 series left as it was: %2").arg(series, reason);
    QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(), QStringLiteral("Err: %1\n").arg(notice));
    QCOMPARE(b.statusBar()->currentMessage(), notice);
    (i1 ? b.clearI1Files() : b.clearI0Files());
}

// Rows that read a file or value in part or not at all. The first group runs twice, by command and
// by the user's own action, and the last rows have no command word. In a notice, %1 stands for the
// argument, and an earlier file is picked first where the notice says the previous one stays in
// use.
void TestBodyExec::halfFailuresAreTold_data()
{
    QTest::addColumn<QString>("word");   // the command word
    QTest::addColumn<QString>("arg");    // its file or text; %1: the test's folder
    QTest::addColumn<QString>("notice"); // empty: none; %1: the argument
    QTest::addColumn<bool>("byCommand"); // else as the user does it
    QTest::addColumn<QString>("earlier"); // a file the user chose before; empty: none
    // Notice templates with %1 for the argument. The standard, totals and background notices name
    // only the file's name, as their own rows show.
    const QString noPoints = QStringLiteral("no spectrum points read from %1");
    const QString cannotRead = QStringLiteral("cannot read %1");
    const QString notText = QStringLiteral("%1 is not a text file");
    const QString kept = QStringLiteral("; the previous reference stays in use");
    for (const bool byCommand : {true, false}) {
        const char *by = byCommand ? "by command" : "by the user";
        const auto row = [&](const char *what, const char *word, const QString &arg, const QString &notice,
                             const QString &earlier = QString()) {
            QTest::addRow("%s %s", what, by) << word << arg << notice << byCommand << earlier;
        };
        row("LCF reference missing", "analyzer_set_LCF_std", "%1/none.dat", "Ref1 not taken: " + cannotRead);
        row("LCF reference without points", "analyzer_set_LCF_std", "%1/empty.dat", "Ref1 not taken: " + noPoints);
        row("LCF reference read", "analyzer_set_LCF_std", "%1/spectrum.dat", "");
        row("dEdge comparison missing", "analyzer_dEdge_comp_file_name", "%1/none.dat",
            "Comparison spectrum for dEdge not taken: " + cannotRead);
        row("dEdge comparison read", "analyzer_dEdge_comp_file_name", "%1/spectrum.dat", "");
        row("I1 energy reference missing", "eng_by_ref_i1", "%1/none.dat",
            "I1 Data: energy reference not taken: cannot read %1" + kept, "%1/angles.dat");
        row("I0 energy reference missing", "eng_by_ref_i0", "%1/none.dat",
            "I0 Data: energy reference not taken: cannot read %1" + kept, "%1/angles.dat");
        row("I0 energy reference without angles", "eng_by_ref_i0", "%1/empty.dat",
            "I0 Data: energy reference not taken: no angles read from %1" + kept, "%1/angles.dat");
        row("I1 energy reference read", "eng_by_ref_i1", "%1/angles.dat", "");
        // What was read before stays, and the notice says so.
        row("LCF reference missing after one", "analyzer_set_LCF_std", "%1/none.dat",
            "Ref1 not taken: " + cannotRead + kept, "%1/spectrum.dat");
        row("dEdge comparison missing after one", "analyzer_dEdge_comp_file_name", "%1/none.dat",
            "Comparison spectrum for dEdge not taken: " + cannotRead
                + "; the previous comparison spectrum stays in use",
            "%1/spectrum.dat");
        row("I1 energy reference without angles after one", "eng_by_ref_i1", "%1/empty.dat",
            "I1 Data: energy reference not taken: no angles read from %1" + kept, "%1/angles.dat");
        // An image picked by mistake, a text of words, a file of 0 bytes:
        // each gives nothing, whatever lines of it read as numbers.
        row("LCF reference that is an image, after one", "analyzer_set_LCF_std", "%1/image.tif",
            "Ref1 not taken: " + notText + kept, "%1/spectrum.dat");
        row("LCF reference of words, after one", "analyzer_set_LCF_std", "%1/words.dat",
            "Ref1 not taken: " + noPoints + kept, "%1/spectrum.dat");
        row("dEdge comparison of 0 bytes, after one", "analyzer_dEdge_comp_file_name", "%1/zero.dat",
            "Comparison spectrum for dEdge not taken: %1 is empty; the previous comparison spectrum stays in use",
            "%1/spectrum.dat");
        row("standard that is an image, after one", "calib_load_std", "%1/image.tif",
            "Standard not taken: image.tif is not a text file; the previous standard stays in use", "%1/spectrum.dat");
        row("standard of words", "calib_load_std", "%1/words.dat",
            "Standard not taken: no spectrum points read from words.dat; the previous standard stays in use",
            "%1/spectrum.dat");
        row("I1 energy reference that is an image, after one", "eng_by_ref_i1", "%1/image.tif",
            "I1 Data: energy reference not taken: " + notText + kept, "%1/angles.dat");
        // Sorted by atomic number, as the rows are made.
        row("element rows without their edge", "analyzer_target_elements", "Cu-M5,Fe,Na-L3,Np,H-K",
            "Element rows without their edge energy: H-K (no energy for this edge in the edge table), Na-L3 (no "
            "energy for this edge in the edge table), Cu-M5 (M5 is not K, L1, L2 or L3: the K edge is used), Np-K "
            "(no energy for this edge in the edge table)");
        row("element row with neither", "analyzer_target_elements", "Fm-M1",
            "Element rows without their edge energy: Fm-M1 (M1 is not K, L1, L2 or L3: the K edge is used; no energy "
            "for this edge in the edge table)");
        // A lower-case edge letter and the name LIII are taken without a notice.
        row("element rows with their edges", "analyzer_target_elements", "Fe-k,Cu-LIII", "");
        // The bin limit is 1000000. 2000000000 still fits in 32 bits and 99999999999 does not;
        // both are refused alike, and 1000000 itself is taken.
        row("too many statistics bins", "stats_bins", "2000000000",
            "Statistics: %1 bins are more than 1000000; the bins stay 100");
        row("statistics bins beyond 32 bits", "stats_bins", "99999999999",
            "Statistics: %1 bins are more than 1000000; the bins stay 100");
        row("the most statistics bins", "stats_bins", "1000000", "");
        // "Fe," 101 times names 101 rows and is refused. The list is 303 characters long, which is
        // how the check below picks out this row.
        row("too many element rows", "analyzer_target_elements", QStringLiteral("Fe,").repeated(101),
            "Element rows not made: 101 rows named, more than 100; the rows stay as they were");
        // Read in part: taken all the same, but the user hears of the lines.
        const QString inPart = QStringLiteral("%1 read in part: lines with items that are not numbers, left out: 1");
        row("LCF reference read in part", "analyzer_set_LCF_std", "%1/partial.dat", inPart);
        row("dEdge comparison read in part", "analyzer_dEdge_comp_file_name", "%1/partial.dat", inPart);
        row("standard read in part", "calib_load_std", "%1/partial.dat", inPart);
        // In cut-angles.dat the last data line has 4 items, fewer than the 5 this format needs.
        row("standard cut in the angle format", "calib_load_std", "%1/cut-angles.dat",
            "%1 read in part: data lines with fewer than 5 items, left out: 1");
        row("standard read", "calib_load_std", "%1/spectrum.dat", "");
        // Rows that read as numbers but are no finite point.
        const QString notFinite = QStringLiteral("%1 read in part: lines with numbers that are not finite, left out: 1");
        row("LCF reference with an infinite row", "analyzer_set_LCF_std", "%1/infinite.dat", notFinite);
        row("dEdge comparison with an infinite row", "analyzer_dEdge_comp_file_name", "%1/infinite.dat", notFinite);
        row("standard with an infinite row", "calib_load_std", "%1/infinite.dat", notFinite);
        row("standard with an angle of 0", "calib_load_std", "%1/zero-angle.dat",
            "%1 read in part: lines whose angle gives no energy, left out: 1");
        row("I1 energy reference with an angle of 0", "eng_by_ref_i1", "%1/zero-angles.dat",
            "I1 Data: energy reference %1: lines whose angle gives no energy, left out: 1");
        // In comma.dat the row "9000,1.1" is one item that is no number.
        row("standard with a row joined by a comma", "calib_load_std", "%1/comma.dat",
            "%1 read in part: lines with items that are not numbers, left out: 1");
        // The same angle-format data with CRLF line ends and one trailing control byte is read
        // without a notice.
        row("standard ending in the end-of-file byte", "calib_load_std", "%1/eof-angles.dat", "");
    }
    // Files that only the user chooses.
    const QString inPart = QStringLiteral("%1 read in part: lines with items that are not numbers, left out: 1");
    // Only the angle format lists I0 values: a plain spectrum would give
    // every image an I0 of 0.
    QTest::newRow("total I0 of I1 without I0 values")
        << "total I0 of I1" << "%1/partial.dat" << "Total I0 of I1 not taken: no I0 values read from partial.dat"
        << false << QString();
    // cut-angles.dat is picked first to give totals. spectrum.dat has no I0 values, so the earlier
    // totals stay.
    QTest::newRow("total I0 of I0 without I0 values, after totals")
        << "total I0 of I0" << "%1/spectrum.dat"
        << "Total I0 of I0 not taken: no I0 values read from spectrum.dat; the previous totals stay in use" << false
        << "%1/cut-angles.dat";
    QTest::newRow("total I0 of I0 read in part")
        << "total I0 of I0" << "%1/cut-angles.dat" << "%1 read in part: data lines with fewer than 5 items, left out: 1"
        << false << QString();
    QTest::newRow("background read in part") << "background" << "%1/partial.dat" << inPart << false << QString();
    QTest::newRow("background with an infinite row")
        << "background" << "%1/infinite.dat"
        << "%1 read in part: lines with numbers that are not finite, left out: 1" << false << QString();
    QTest::newRow("total I0 of I1 with an angle of 0")
        << "total I0 of I1" << "%1/zero-angle.dat" << "%1 read in part: lines whose angle gives no energy, left out: 1"
        << false << QString();
    QTest::newRow("total I0 of I0 ending in the end-of-file byte")
        << "total I0 of I0" << "%1/eof-angles.dat" << "" << false << QString();
    QTest::newRow("background read") << "background" << "%1/spectrum.dat" << "" << false << QString();
    QTest::newRow("background that is an image")
        << "background" << "%1/image.tif"
        << "Background not taken: image.tif is not a text file; the previous background stays in use" << false
        << "%1/spectrum.dat";
    QTest::newRow("total I0 of I1 of words")
        << "total I0 of I1" << "%1/words.dat"
        << "Total I0 of I1 not taken: no I0 values read from words.dat; the previous totals stay in use" << false
        << "%1/cut-angles.dat";
    QTest::newRow("total I0 of I0 of 0 bytes")
        << "total I0 of I0" << "%1/zero.dat"
        << "Total I0 of I0 not taken: zero.dat is empty; the previous totals stay in use" << false
        << "%1/cut-angles.dat";
}

// Each row rewrites the fixture files, optionally picks an earlier file, and then acts by command
// or as the user. It requires exactly the one expected status message, or none, and a log line
// only when a command was given and there is a notice.
void TestBodyExec::halfFailuresAreTold()
{
    QFETCH(QString, word);
    QFETCH(QString, arg);
    QFETCH(QString, notice);
    QFETCH(bool, byCommand);
    QFETCH(QString, earlier);
    Body &b = *m_body;
    // Truncate makes each row find exactly these contents, whatever an earlier row or test wrote
    // under the same name.
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write("empty.dat", "# a header and nothing else\n");
    write("spectrum.dat", "8900 0.1\n8950 0.2\n9000 1.1\n9050 1.2\n");
    write("angles.dat", "angles\n12.6\n12.7\n");
    write("partial.dat", "Energy mu\n8900 0.1\n8950 0.2\n9000 1.1\n9050 1.2\n");
    // What text readers find in these: lines of numbers, and lines of words,
    // which give no points or angles.
    write("image.tif", fixtures::tiffWithLines("8900 0.1\n8950 0.2\n9000 1.1\n9050 1.2\n12.6\n"));
    write("words.dat", "Energy and mu\nof the standard\n");
    write("zero.dat", "");
    // Angle format: three header lines, then data rows of 5 items. The last row has only 4 items.
    write("cut-angles.dat", "9809 scan\nD= 3.13553\nOffset\n1 12.8 0 20000 15000\n2 12.7 0 20000 14000\n"
                            "3 12.6 0 20000 4000\n4 12.5 0 20000 3900\n5 12.4 0 2000\n");
    write("infinite.dat", "8900 0.1\n8950 0.2\n9000 inf\n9050 1.2\n");
    write("comma.dat", "8900 0.1\n8950 0.2\n9000,1.1\n9050 1.2\n");
    write("zero-angles.dat", "angles\n12.6\n0\n12.7\n");
    write("zero-angle.dat", "9809 scan\nD= 3.13553\nOffset\n1 12.8 0 20000 15000\n2 12.7 0 20000 14000\n"
                            "3 0 0 20000 4000\n4 12.5 0 20000 3900\n");
    write("eof-angles.dat", "9809 scan\r\nD= 3.13553\r\nOffset\r\n1 12.8 0 20000 15000\r\n2 12.7 0 20000 14000\r\n"
                            "3 12.6 0 20000 4000\r\n4 12.5 0 20000 3900\r\n\x1a");
    const QString given = arg.arg(m_dir.path());
    // The bin rows' notices say the bins stay 100, so that count is put in force first.
    if (word == u"stats_bins")
        b.stats.setBins(100);
    // As the user picks the file.
    const auto pick = [&b, &word](const QString &file) {
        if (word == u"analyzer_set_LCF_std") {
            emit b.analyzer->lcfRefs().first()->XFS->fileDialog()->fileSelected(file);
        } else if (word == u"analyzer_dEdge_comp_file_name") {
            emit b.analyzer->DEdgeCWFileSelect->fileDialog()->fileSelected(file);
        } else if (word.startsWith(u"eng_by_ref_")) {
            emit (word.endsWith(u"i1") ? b.SelectI1Files : b.SelectI0Files)
                ->eofSetup()
                ->refFileDialog()
                ->fileSelected(file);
        } else if (word == u"analyzer_target_elements") {
            b.analyzer->AElemNames->setText(file);
            emit b.analyzer->AElemNames->editingFinished();
        } else if (word == u"stats_bins") {
            b.stats.Bins->setText(file);
            emit b.stats.Bins->editingFinished();
        } else if (word == u"calib_load_std") {
            emit b.calibCtrl->SelectStd->fileDialog()->fileSelected(file);
        } else if (word.startsWith(u"total I0 of")) {
            emit (word.endsWith(u"I1") ? b.TotalI0ofI1XAFS : b.TotalI0ofI0XAFS)->fileDialog()->fileSelected(file);
        } else if (word == u"background") {
            emit b.bgFileSelect.fileDialog()->fileSelected(file);
        } else {
            return false;
        }
        return true;
    };

    const MessageCapture quiet;
    // Nothing read before, unless the row says so.
    b.analyzer->lcfRefs().first()->XFS->clear();
    b.analyzer->DEdgeCWFileSelect->clear();
    if (!earlier.isEmpty())
        QVERIFY(pick(earlier.arg(m_dir.path())));
    b.batchCtrl->clearLog();
    b.statusBar()->clearMessage();
    // The spy is made after clearing, so it lists only messages caused by the action.
    QSignalSpy shown(b.statusBar(), &QStatusBar::messageChanged);
    if (byCommand) {
        // The LCF line gives row 0 and two more values before the file, as the other LCF lines in
        // these tests do. Every other word takes the file or text alone.
        const QString line = word == u"analyzer_set_LCF_std" ? word + " 0 1 0 " + given : word + " " + given;
        const QList<QList<QVariant>> done = exec(line);
        // The command does what it did: completed at once, with its own id.
        QCOMPARE(done.size(), 1);
        // exCmdId on the same parsed line gives the id this word must complete with.
        QCOMPARE(done.at(0).at(0).toInt(), int(exCmdId(CmdLine(line))));
    } else {
        QVERIFY2(pick(given), "no such word");
    }

    const QString told = notice.arg(given);
    // shownTexts lists every message shown. Exactly one means no other notice flashed in between.
    QCOMPARE(shownTexts(shown), notice.isEmpty() ? QStringList() : QStringList{told});
    // One line in the log of the script that asked; the user's own doings stay out of it.
    QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(),
             byCommand && !notice.isEmpty() ? "Err: " + told + "\n" : QString());
    // Only the refused list of 101 rows is longer than 300 characters. It must leave no rows and
    // an empty field.
    if (word == u"analyzer_target_elements" && given.size() > 300) {
        // A refused list leaves the rows and the field as they were.
        QCOMPARE(b.analyzer->elems().size(), qsizetype(0));
        QCOMPARE(b.analyzer->AElemNames->text(), QString());
    }
    if (word == u"stats_bins") {
        // A refused count leaves the field as it was.
        QCOMPARE(b.stats.Bins->text(), notice.isEmpty() ? given : QStringLiteral("100"));
    }
    // Element rows are emptied, so later tests begin without any.
    b.analyzer->setTargetElements(QString());
}

// Each row causes one notice, in English and then with the Japanese translation installed. Both
// must differ and both must contain the named text. setting prepares the state the notice needs.
void TestBodyExec::noticesAreTranslated_data()
{
    QTest::addColumn<QString>("line");    // a command line; empty: the automatic save after a run
    QTest::addColumn<QString>("setting"); // what stands before it
    QTest::addColumn<QString>("named");   // what the notice names, in either language
    // The set by its files' names, their folder once.
    QTest::newRow("failed save") << "save_image missing/v.png" << "" << "v-cBar.png";
    QTest::newRow("map without angle") << "calib_save_map m" << "" << "m.emp";
    QTest::newRow("map too large") << "calib_save_map m" << "wide" << "m.emp";
    QTest::newRow("the user's calibration") << "calib_exec" << "calibrating" << "";
    QTest::newRow("the user's run") << "analyzer_exec_2da" << "analyzing" << "";
    QTest::newRow("auto-save folder") << "" << "blocked" << "nofolder/sub";
    QTest::newRow("auto-save base name") << "" << "name" << "a/b";
    QTest::newRow("auto-save tag") << "" << "tag" << "x/y";
    // gone.tif does not exist, so the load takes notice000.tif and tells which file it left out.
    QTest::newRow("load leaving a file out") << "load_I1_files NEW notice000.tif gone.tif" << "files" << "gone.tif";
    QTest::newRow("energy from the place") << "load_I1_files NEW notice000.tif" << "byname" << "notice000.tif";
    QTest::newRow("no map to save") << "calib_save_map m" << "nomap" << "m.emp";
    QTest::newRow("map file missing") << "calib_load_map none.emp" << "" << "none.emp";
    QTest::newRow("map file not valid") << "calib_load_map bad.emp" << "badfile" << "bad.emp";
    QTest::newRow("map file of another size") << "calib_load_map sized.emp" << "sized" << "sized.emp";
    QTest::newRow("LCF reference") << "analyzer_set_LCF_std 0 1 0 none.dat" << "" << "none.dat";
    QTest::newRow("dEdge comparison") << "analyzer_dEdge_comp_file_name none.dat" << "" << "none.dat";
    QTest::newRow("energy reference") << "eng_by_ref_i1 none.dat" << "" << "none.dat";
    QTest::newRow("energy reference without angles") << "eng_by_ref_i1 bad.emp" << "badfile" << "bad.emp";
    QTest::newRow("element row") << "analyzer_target_elements Fm-M1" << "" << "Fm-M1";
    // No map exists, and the notice names the file the save would have written, map-0.tif.
    QTest::newRow("data without a map") << "save_data map.tif" << "" << "map-0.tif";
    QTest::newRow("sum-up without a range") << "" << "sumUp" << "";
    QTest::newRow("too many statistics bins") << "stats_bins 2000000000" << "" << "2000000000";
    QTest::newRow("too many element rows") << "analyzer_target_elements " + QStringLiteral("Cu,").repeated(150) << ""
                                           << "150";
    QTest::newRow("map file cut") << "calib_load_map cut.emp" << "cut" << "cut.emp";
    QTest::newRow("standard read in part") << "calib_load_std partial.dat" << "partial" << "partial.dat";
    QTest::newRow("no element row") << "analyzer_elems_roi Cu 8990 9100" << "" << "Cu";
    QTest::newRow("no reference map") << "save_all_images all.png" << "" << "all.png";
}

// The calibration condition and image size are saved first and restored afterwards, because the
// rows change them on the shared Body.
void TestBodyExec::noticesAreTranslated()
{
    QFETCH(QString, line);
    QFETCH(QString, setting);
    QFETCH(QString, named);
    Body &b = *m_body;
    const AnalyzeCond calibCond = b.calibCond;
    const QSize imageSize(b.imageW, b.imageH);
    // A 2 by 2 shift map is made and set as the calibration condition, so calib_save_map has a map
    // whose file it can talk about. "nomap" skips this step.
    if (line.startsWith(u"calib_save_map") && setting != u"nomap") {
        // A map, so that what is told is about its file.
        AnalyzeCond c;
        c.setArea(2, 2, 0, 0, QRectF(0, 0, 2, 2), -1, -1);
        b.eShiftMap.setAnalyzeCond(c);
        b.eShiftMap.genImg();
        b.calibCond = c;
    }
    if (setting == u"wide")
        b.calibCond.width = EMPHeader::maxSide + 1;
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    if (setting == u"badfile")
        write("bad.emp", "# neither a map nor angles\n");
    // The header declares 2 by 2 pixels, but only one line of two values follows.
    if (setting == u"cut")
        write("cut.emp", "###Vendrakola::VNDK\nStd Edge Energy [eV]    : 8979\nSpacing [nm]            : 3.13553\n"
                         "Width [pix]             : 2\nHeight [pix]            : 2\n##-----------------\n0 0 \n");
    if (setting == u"partial")
        write("partial.dat", "Energy mu\n8900 0.1\n8950 0.2\n9000 1.1\n9050 1.2\n");
    if (setting == u"sized") {
        // The map is 2 by 1 pixels, the images are 8 by 8, and the size check is on, so the sizes
        // disagree.
        write("sized.emp", "###Vendrakola::VNDK\nStd Edge Energy [eV]    : 8979\nSpacing [nm]            : 3.13553\n"
                           "Width [pix]             : 2\nHeight [pix]            : 1\n##-----------------\n0 0 \n");
        b.imageW = b.imageH = 8;
        b.calibCtrl->CheckSize->setChecked(true);
    }
    // These flags make the user's calibration or run appear to be in progress when the command
    // arrives.
    b.calibrating = setting == u"calibrating";
    b.analyzing = setting == u"analyzing";
    TwoDASaveConds *conds = b.analyzer->twoDASaveConds.get();
    // Auto-save is on only for the rows without a line, which call saveResImages.
    conds->setAutoSaveAfterAnalysis(line.isEmpty());
    conds->setBaseFolder(setting == u"blocked" ? "nofolder/sub" : "out");
    conds->BaseName->setText(setting == u"name" ? "a/b" : "res");
    conds->AdditionalTag->setText(setting == u"tag" ? "x/y" : "");
    // "nofolder" is created as a plain file, so the folder "nofolder/sub" cannot be made beneath
    // it.
    QFile blocker(m_dir.filePath("nofolder"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // notice000.tif is written. "files" takes energies by number; "byname" takes them from the
    // name.
    if (setting == u"files" || setting == u"byname") {
        QVERIFY(!writeSeries(QStringLiteral("notice"), 1, 3, 3, [](int, int, int) { return 9; }).isEmpty());
        if (setting == u"files")
            energiesByFileNumber(b.SelectI1Files);
        else
            b.SelectI1Files->setEngByName(true);
    }

    const MessageCapture quiet;
    // Runs the row once and waits up to 30 s for any status message, because a load tells only
    // when it ends. Returns an empty string if none comes.
    const auto notice = [&] {
        b.statusBar()->clearMessage();
        if (setting == u"sumUp")
            b.doSumUp();
        else if (line.isEmpty())
            b.saveResImages();
        else
            exec(line);
        // A load tells when it ends.
        if (!QTest::qWaitFor([&b] { return !b.statusBar()->currentMessage().isEmpty(); }, 30000))
            return QString();
        return b.statusBar()->currentMessage();
    };
    const QString english = notice();
    QTranslator translator;
    // Returns whether the translation was installed. The same row then runs again, now in
    // Japanese.
    QVERIFY(installJapaneseTranslation(*QCoreApplication::instance(), translator));
    const QString japanese = notice();
    // The translator is removed and every change undone before the checks run. A failing check
    // leaves the function early, and later tests would otherwise find the translation and these
    // settings still in place.
    QCoreApplication::removeTranslator(&translator);
    b.calibCond = calibCond;
    b.clearShiftMap();
    b.calibCtrl->CheckSize->setChecked(false);
    b.imageW = imageSize.width();
    b.imageH = imageSize.height();
    b.analyzer->setTargetElements(QString());
    b.calibrating = false;
    b.analyzing = false;
    conds->setAutoSaveAfterAnalysis(false);
    b.batchCtrl->clearLog();
    b.clearI1Files();

    QVERIFY(!english.isEmpty());
    QVERIFY2(japanese != english, qPrintable(japanese));
    QVERIFY2(english.contains(named), qPrintable(english));
    QVERIFY2(japanese.contains(named), qPrintable(japanese));
}

// Rows "Cu,Fe" become Fe-K and Cu-K, in atomic-number order. A line naming no row gets the notice
// after "<word>: ", and an empty notice means the row is found.
void TestBodyExec::commandNamingNoElementRowIsTold_data()
{
    QTest::addColumn<QString>("rows"); // "analyzer_target_elements" before
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("notice"); // after "<word>: "; empty: the row is found, nothing told
    // The rows in their order, by atomic number.
    const QString amongCuFe = QStringLiteral("no element row %1 among Fe-K, Cu-K");
    // "Cu" alone names no row; "Cu-K" does. "cu-K" is not matched either.
    QTest::newRow("roi of the element alone") << "Cu,Fe" << "analyzer_elems_roi Cu 8990 9100" << amongCuFe.arg("Cu");
    QTest::newRow("roi of a row") << "Cu,Fe" << "analyzer_elems_roi Cu-K 8990 9100" << "";
    QTest::newRow("threshold") << "Cu,Fe" << "analyzer_elems_thdmut Zn-K 0.1" << amongCuFe.arg("Zn-K");
    QTest::newRow("no negatives") << "Cu,Fe" << "analyzer_elems_no_neg cu-K 1" << amongCuFe.arg("cu-K");
    // By number the rows are 0 and 1: "2" is past them, and "1" is Cu-K.
    QTest::newRow("use by number beyond the rows") << "Cu,Fe" << "analyzer_elems_set_use 2 0" << amongCuFe.arg("2");
    QTest::newRow("use by number") << "Cu,Fe" << "analyzer_elems_set_use 1 0" << "";
    QTest::newRow("target by number beyond the rows")
        << "Cu,Fe" << "analyzer_elems_select_target 7" << amongCuFe.arg("7");
    QTest::newRow("shown by a negative number") << "Cu,Fe" << "analyzer_elems_select_show -1" << amongCuFe.arg("-1");
    // A word is no row's name and no number: not row 0.
    QTest::newRow("target by a word") << "Cu,Fe" << "analyzer_elems_select_target Fe" << amongCuFe.arg("Fe");
    QTest::newRow("use by a word") << "Cu,Fe" << "analyzer_elems_set_use all 0" << amongCuFe.arg("all");
    QTest::newRow("roi without rows") << "" << "analyzer_elems_roi Cu-K 8990 9100"
                                      << "no element row Cu-K: there are none";
}

// An element-row command naming no row changes nothing, and says so in the
// batch log and the status bar, with the rows there are.
void TestBodyExec::commandNamingNoElementRowIsTold()
{
    QFETCH(QString, rows);
    QFETCH(QString, line);
    QFETCH(QString, notice);
    Body &b = *m_body;
    const MessageCapture quiet;
    exec("analyzer_target_elements " + rows);
    const auto fields = [&b] {
        QStringList f;
        for (const ElemCtrl *row : b.analyzer->elems())
            f << row->ROIs->text() << row->ROIe->text() << row->ThDMut->text()
              << QString::number(row->NoNeg->isChecked()) << QString::number(row->Use->isChecked())
              << QString::number(row->MainTarget->isChecked()) << QString::number(row->Show->isChecked());
        return f;
    };
    const QStringList before = fields();
    b.batchCtrl->clearLog();
    b.statusBar()->clearMessage();
    QSignalSpy shown(b.statusBar(), &QStatusBar::messageChanged);
    const QList<QList<QVariant>> done = exec(line);
    // Completed at once, with its own id, as before.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.at(0).at(0).toInt(), int(exCmdId(CmdLine(line))));
    const QString word = line.section(u' ', 0, 0);
    if (notice.isEmpty()) {
        // For example, "analyzer_elems_set_use 1 0" unchecks Use on Cu-K, and the roi line writes
        // 8990 and 9100.
        QVERIFY(fields() != before);
        QCOMPARE(shownTexts(shown), QStringList());
        QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(), QString());
    } else {
        QCOMPARE(fields(), before);
        const QString told = word + ": " + notice;
        QCOMPARE(shownTexts(shown), QStringList{told});
        QCOMPARE(b.batchCtrl->BatchLogs->toPlainText(), "Err: " + told + "\n");
    }
    b.analyzer->setTargetElements(QString());
}

void TestBodyExec::takenBinsReplaceTheirRefusal_data()
{
    QTest::addColumn<bool>("byCommand"); // else typed into "Bins"
    QTest::newRow("by command") << true;
    QTest::newRow("typed") << false;
}

// A count of statistics bins refused, then one taken: the refusal's notice
// leaves the status bar, and the count is in use at once.
void TestBodyExec::takenBinsReplaceTheirRefusal()
{
    QFETCH(bool, byCommand);
    Body &b = *m_body;
    const auto bins = [&](const QString &count) {
        if (byCommand) {
            exec("stats_bins " + count);
        } else {
            b.stats.Bins->setText(count);
            emit b.stats.Bins->editingFinished();
        }
    };
    Analyzed2DRes map;
    b.stats.setBins(100);
    // The calculation gives a statistics result whose bin count can be read back once 8 is taken.
    b.stats.calcStatistics(&map, mapfixtures::columnMap(map, 40, 20));
    // Nothing said before is covered by the refusal.
    b.statusBar()->clearMessage();
    const MessageCapture quiet;
    const NoticeAfter n =
        noticeAfter(b, [&] { bins(QStringLiteral("2000000000")); }, [&] { bins(QStringLiteral("8")); });
    QCOMPARE(n.notice, QStringLiteral("Statistics: 2000000000 bins are more than 1000000; the bins stay 100"));
    QCOMPARE(n.shownMeanwhile, QStringList());
    QCOMPARE(n.shownAfter, QString());
    QCOMPARE(b.stats.statistics().bins, 8);
    // 100 bins are put back and the log cleared for later tests.
    b.stats.setBins(100);
    b.batchCtrl->clearLog();
}

void TestBodyExec::unusableEnergyPatternIsRefusedOnce_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("why"); // how the reason begins
    QTest::newRow("invalid") << "eng_by_name_reg_exp_i1" << "[" << "[ is no valid pattern: ";
    QTest::newRow("invalid, I0") << "eng_by_name_reg_exp_i0" << "(" << "( is no valid pattern: ";
    QTest::newRow("invalid, the other word") << "set_i1_energy_pattern" << "x[" << "x[ is no valid pattern: ";
    // "\d" 35000 times makes a pattern of 70000 characters, over the limit of 1000.
    QTest::newRow("70000 characters") << "eng_by_name_reg_exp_i1" << QStringLiteral("\\d").repeated(35000)
                                      << "a pattern of 70000 characters, more than 1000";
}

// Files named e_8979_1234_… get 8979.1234 eV from the first preset pattern with factor 1. After an
// unusable pattern is refused, a load of three such files must still give every image that energy,
// with no further log line and no message mentioning QRegularExpression.
void TestBodyExec::unusableEnergyPatternIsRefusedOnce()
{
    QFETCH(QString, word);
    QFETCH(QString, pattern);
    QFETCH(QString, why);
    Body &b = *m_body;
    const bool i1 = word.contains(u"i1");
    SelectDataFiles *panel = i1 ? b.SelectI1Files : b.SelectI0Files;
    panel->setEngByName(true);
    panel->setEngByNameFactor(1);
    b.totalI0ofI1 = XafsSpectrum(); // totals left by earlier tests would add a notice of their own

    const QString preset = presetEnergyPatterns().at(0);
    panel->setEngByNameRegExp(preset);
    const QStringList files =
        writeSeries(QStringLiteral("e_8979_1234_"), 3, 2, 2, [](int i, int, int) { return 100 + i; });
    b.batchCtrl->clearLog();
    const MessageCapture log;
    QCOMPARE(exec(word + u' ' + pattern).size(), 1);
    // Exactly one Err line, beginning with the reason and ending with the pattern in force. It is
    // under 1000 characters, so a 70000-character pattern is not echoed whole.
    const QStringList told = errLines(b);
    QCOMPARE(told.size(), 1);
    const QString series = i1 ? QStringLiteral("I1") : QStringLiteral("I0");
    QVERIFY2(told.at(0).startsWith("Err: " + series + " Data: energy pattern not taken: " + why),
             qPrintable(told.at(0).left(300)));
    QVERIFY2(told.at(0).endsWith("; the pattern " + preset + " stays in use"), qPrintable(told.at(0).right(300)));
    QVERIFY(told.at(0).size() < 1000);

    // The files of the next load get their energies by the pattern in force,
    // and the expression library has nothing to say about any of them.
    QSignalSpy ended(&b, &Body::finishBatchExec);
    // Builds, for example, "load_I1_files NEW f0 f1 f2" from the three files written above.
    exec(QStringLiteral("load_I%1_files NEW %2").arg(i1 ? 1 : 0).arg(files.join(u' ')));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    const ImageStack &stack = i1 ? b.i1Images : b.i0Images;
    QCOMPARE(stack.size(), qsizetype(3));
    for (const TiffData *image : stack)
        QCOMPARE(image->energy, 8979.1234);
    // The log is unchanged after the load: the refused pattern is not told again.
    QCOMPARE(errLines(b), told);
    QVERIFY2(log.messages().filter(QStringLiteral("QRegularExpression")).isEmpty(),
             qPrintable(log.messages().join(u'\n').left(500)));
    i1 ? b.clearI1Files() : b.clearI0Files();
}

void TestBodyExec::shortfallsAreToldWithTheLoad_data()
{
    QTest::addColumn<QString>("what"); // "reference": energies from it; "totals": a total I0 of I1 file
    QTest::addColumn<int>("entries");  // angles, or I0 rows of the totals
    QTest::addColumn<bool>("fromEnd"); // "Correspond from End"
    QTest::addColumn<QString>("notice"); // of the load of 3 images; empty: none
    QTest::newRow("energy reference of 2 angles") << "reference" << 2 << true
                                                  << "I1 series: the energy reference lists 2 energies for 3 images";
    QTest::newRow("energy reference of 3 angles") << "reference" << 3 << true << "";
    // A longer list is taken from one end: the images get other energies
    // than a list of their own would give them.
    QTest::newRow("energy reference of 5 angles")
        << "reference" << 5 << true
        << "I1 series: the energy reference lists 5 energies for 3 images; the last 3 are used";
    QTest::newRow("energy reference of 5 angles, from the start")
        << "reference" << 5 << false
        << "I1 series: the energy reference lists 5 energies for 3 images; the first 3 are used";
    QTest::newRow("totals of 2 rows") << "totals" << 2 << true
                                      << "I1 series: the total I0 of I1 lists 2 I0 values for 3 images; the images "
                                         "past them take an I0 of 0";
    QTest::newRow("totals of 3 rows") << "totals" << 3 << true << "";
}

// Writes short.dat with the row's count of angles or I0 rows, sets "Correspond from End", and
// loads three images. The load must tell the row's notice in the log and status bar, or nothing.
// With enough angles, image i takes listed[entries - 3 + i] from the end, or listed[i] from the
// start: for 5 angles from the end, images 0 to 2 take entries 2, 3 and 4.
void TestBodyExec::shortfallsAreToldWithTheLoad()
{
    QFETCH(QString, what);
    QFETCH(int, entries);
    QFETCH(bool, fromEnd);
    QFETCH(QString, notice);
    Body &b = *m_body;
    b.clearI1Files();
    b.totalI0ofI1 = XafsSpectrum();
    energiesByFileNumber(b.SelectI1Files);
    b.SelectI1Files->eofSetup()->CorrespondFromEnd->setChecked(fromEnd);
    const QStringList files = writeSeries(QStringLiteral("short"), 3, 2, 2, [](int i, int, int) { return 100 + i; });
    const QString name = m_dir.filePath(QStringLiteral("short.dat"));
    // The reference format is a header line and one angle per line. The totals format is two
    // header lines and rows of 5 items.
    QByteArray text = what == u"reference" ? "angles\n" : "9809 scan\nOffset\n";
    // Angles from 12.6 degrees down, a hundredth each: energies rising.
    for (int i = 0; i < entries; ++i)
        text += what == u"reference" ? QByteArray::number(12.6 - 0.01 * i, 'f', 2) + "\n" : "0 14 0 1500 700\n";
    QVERIFY(fixtures::writeFile(name, text));
    const MessageCapture quiet;
    if (what == u"reference")
        QCOMPARE(exec("eng_by_ref_i1 " + name).size(), 1);
    else
        b.TotalI0ofI1XAFS->load(name);
    b.batchCtrl->clearLog();
    b.statusBar()->clearMessage();

    QSignalSpy ended(&b, &Body::finishBatchExec);
    exec("load_I1_files NEW " + files.join(u' '));
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    QCOMPARE(b.i1Images.size(), qsizetype(3));
    QCOMPARE(errLines(b), notice.isEmpty() ? QStringList() : QStringList{"Err: " + notice});
    QCOMPARE(b.statusBar()->currentMessage(), notice);
    if (what == u"reference" && entries >= 3) {
        // The images take the part the notice names.
        const QList<double> &listed = b.SelectI1Files->eofSetup()->refEnergies();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(b.i1Images.at(i)->energy, listed.at(fromEnd ? entries - 3 + i : i));
    }

    // The defaults for later tests are put back: correspond from the end, energies by name, no
    // totals, no images.
    b.SelectI1Files->eofSetup()->CorrespondFromEnd->setChecked(true);
    b.SelectI1Files->setEngByName(true);
    b.totalI0ofI1 = XafsSpectrum();
    b.TotalI0ofI1XAFS->clear();
    b.clearI1Files();
}

// The energies by number of both series at a few images, as their rules
// stand: what a refused value must leave as it was.
static QList<double> energiesByNumber(Body &b)
{
    QList<double> energies;
    for (SelectDataFiles *panel : {b.SelectI1Files, b.SelectI0Files}) {
        EnergyRule rule = panel->eofSetup()->rule();
        rule.method = EnergyRule::ByNumber;
        for (const int i : {0, 59, 119})
            energies << rule.energyOfFile(QString(), i, 120);
    }
    return energies;
}

// Each row is a command, or text typed into a field, that means nothing for the field it sets. The
// notice's %1 is the value in force before, read from the target.
void TestBodyExec::valuesThatMeanNothingAreRefused_data()
{
    QTest::addColumn<QString>("line");   // a command; empty: typed into the field
    QTest::addColumn<QString>("target"); // the field that keeps its value
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice"); // %1: the value in force
    const auto command = [](const char *line, const char *target, const QString &notice) {
        QTest::newRow(line) << QString::fromLatin1(line) << QString::fromLatin1(target) << QString() << notice;
    };
    const auto typed = [](const char *name, const char *target, const char *text, const QString &notice) {
        QTest::newRow(name) << QString() << QString::fromLatin1(target) << QString::fromLatin1(text) << notice;
    };
    command("eng_calc_num_i1 0", "i1eof:NumOfPoints", "I1 Data: Num 0 not taken: below 1; Num stays %1");
    command("eng_calc_num_i1 -1", "i1eof:NumOfPoints", "I1 Data: Num -1 not taken: below 1; Num stays %1");
    command("eng_calc_num_i0 many", "i0eof:NumOfPoints",
            "I0 Data: Num many not taken: not a whole number; Num stays %1");
    command("eng_calc_num_i1 5000000000", "i1eof:NumOfPoints",
            "I1 Data: Num 5000000000 not taken: more than 2147483647; Num stays %1");
    command("eng_calc_delta_i1 0", "i1eof:Delta",
            "I1 Data: Delta 0 not taken: a step of 0 gives every image one energy; Delta stays %1");
    command("eng_calc_delta_i0 x", "i0eof:Delta", "I0 Data: Delta x not taken: not a number; Delta stays %1");
    command("eng_calc_base_i1 inf", "i1eof:Start", "I1 Data: Start inf not taken: not a finite number; Start stays %1");
    command("eng_calc_end_i1 nan", "i1eof:End", "I1 Data: End nan not taken: not a finite number; End stays %1");
    command("eng_by_name_factor_i1 0", "i1eof:Factor",
            "I1 Data: Factor 0 not taken: a factor must be above 0; Factor stays %1");
    command("eng_calc_disp_unit_i1 3", "i1eof:DisplayUnit",
            "I1 Data: Sel. Unit 3 not taken: no unit has that number (0 eV, 1 keV, 2 deg); Sel. Unit stays %1");
    command("skip_i1 0", "i1:Skip", "I1 Data: Skip 0 not taken: below 1; Skip stays %1");
    command("skip_i0 -4", "i0:Skip", "I0 Data: Skip -4 not taken: below 1; Skip stays %1");
    command("cut_f_i1 -2", "i1:CutFirst", "I1 Data: Cut F. -2 not taken: below 0; Cut F. stays %1");
    command("cut_l_i0 -1", "i0:CutLast", "I0 Data: Cut L. -1 not taken: below 0; Cut L. stays %1");
    command("stats_bins 0", "stats:Bins", "Statistics: 0 is no count of bins of at least 1; the bins stay %1");
    command("Suggesting_Edge 9", "body:SuggestingEdge",
            "Edge 9 not taken: no edge has that number (0 K, 1 L1, 2 L2, 3 L3); Edge stays %1");
    command("Suggesting_Edge_eV 0", "body:SuggestingEeV",
            "Edge eV 0 not taken: an edge energy is above 0 eV; Edge eV stays %1");
    command("Suggesting_Edge_eV Cu", "body:SuggestingEeV", "Edge eV Cu not taken: not a number; Edge eV stays %1");
    command("Suggesting_Pre_End_eV nan", "body:DPreE", "dPreE nan not taken: not a finite number; dPreE stays %1");
    // With no argument the refused value is written as two quote marks.
    command("Suggesting_Post_Start_eV", "body:DPostS", "dPostS \"\" not taken: not a number; dPostS stays %1");
    command("calib_set_edge_eV x", "calib:EdgeEeV",
            "Calibration: Edge eV x not taken: not a number; Edge eV stays %1");
    // Numbers of the main window's side that a word, or a number of no use,
    // once set in silence.
    command("calib_set_edge_eV -5", "calib:EdgeEeV",
            "Calibration: Edge eV -5 not taken: an edge energy is above 0 eV; Edge eV stays %1");
    command("calib_set_edge_eV 0", "calib:EdgeEeV",
            "Calibration: Edge eV 0 not taken: an edge energy is above 0 eV; Edge eV stays %1");
    command("eng_calc_disp_unit_i1 -1", "i1eof:DisplayUnit",
            "I1 Data: Sel. Unit -1 not taken: no unit has that number (0 eV, 1 keV, 2 deg); Sel. Unit stays %1");
    command("set_view_w abc", "body:vHWidth_", "Sum R. width abc not taken: not a whole number; Sum R. width stays %1");
    command("set_band_h nan", "body:vVWidth_", "Sum R. height nan not taken: not a whole number; Sum R. height stays %1");
    command("set_analyze_w 2.5", "body:aHWidth_",
            "A. Step width 2.5 not taken: not a whole number; A. Step width stays %1");
    command("seek_image abc", "body:ImgNo", "Img. No. abc not taken: not a whole number; Img. No. stays %1");
    command("saveDataCfg_tiff_scale_min x", "save:TiffScaleMin",
            "Save Data Cfg.: Min x not taken: not a number; Min stays %1");
    command("saveDataCfg_tiff_scale_max inf", "save:TiffScaleMax",
            "Save Data Cfg.: Max inf not taken: not a finite number; Max stays %1");
    command("analyzer_dEdge_mid_point_ratio 1.5", "analyzer:DEdgeMidRatio",
            "dEdge mid point 1.5 not taken: a fraction of the edge jump is from 0 to 1; dEdge mid point stays %1");
    // A row the panel does not have: nothing changes, the command says so.
    command("analyzer_set_LCF_std 99 1 0 x.dat 0", "",
            "analyzer_set_LCF_std: no LCF reference row 99: the rows are 0 to 3");
    // Typed rows set a line edit's text and emit editingFinished, as the user does. They must tell
    // the same notice without an Err line.
    typed("E. Bins 0", "body:EBins", "0", "E. Bins 0 not taken: below 1; E. Bins stays %1");
    typed("E. Bins a word", "body:EBins", "abc", "E. Bins abc not taken: not a whole number; E. Bins stays %1");
    typed("Num typed 0", "i1eof:NumOfPoints", "0", "I1 Data: Num 0 not taken: below 1; Num stays %1");
    typed("Skip typed 0", "i0:Skip", "0", "I0 Data: Skip 0 not taken: below 1; Skip stays %1");
    typed("statistics bins typed -5", "stats:Bins", "-5",
          "Statistics: -5 is no count of bins of at least 1; the bins stay %1");
    typed("deglitch factor typed inf", "body:DeGlitchFactor", "inf",
          "de Glitch factor inf not taken: not a finite number; de Glitch factor stays %1");
    typed("edge energy typed -1", "body:SuggestingEeV", "-1",
          "Edge eV -1 not taken: an edge energy is above 0 eV; Edge eV stays %1");
    typed("LCF reference shift typed nan", "analyzer:DeltaE", "nan",
          "Ref1: dE nan not taken: not a finite number; dE stays %1");
    typed("dark exposure typed a word", "body:DarkExpTime", "abc",
          "Dark Exp. abc not taken: not a number; Dark Exp. stays %1");
    typed("I1 exposure typed nan", "i1:ExpTime", "nan", "I1 Data: Exp. nan not taken: not a finite number; Exp. stays %1");
    typed("half width typed a word", "body:aVWidth_", "wide",
          "A. Step height wide not taken: not a whole number; A. Step height stays %1");
    typed("image number typed a word", "body:ImgNo", "x", "Img. No. x not taken: not a whole number; Img. No. stays %1");
    typed("processor threshold typed a word", "imgproc:BinThV", "abc",
          "Img. Proc.: Th. abc not taken: not a number; Th. stays %1");
    typed("processor shift typed 1.5", "imgproc:ShiftX", "1.5",
          "Img. Proc.: Shift X 1.5 not taken: not a whole number; Shift X stays %1");
    typed("statistics range typed a word", "stats:MinVal", "abc",
          "Statistics: Min abc not taken: not a number; Min stays %1");
    typed("TIFF scale typed empty", "save:TiffScaleMax", "",
          "Save Data Cfg.: Max \"\" not taken: not a number; Max stays %1");
    typed("calibration step typed a word", "calib:DEs", "abc",
          "Calibration: E-step abc not taken: not a number; E-step stays %1");
    typed("calibration edge typed -5", "calib:EdgeEeV", "-5",
          "Calibration: Edge eV -5 not taken: an edge energy is above 0 eV; Edge eV stays %1");
    typed("dark threshold typed a word", "a2:DarkTh", "abc", "Dark check: Th abc not taken: not a number; Th stays %1");
    typed("histogram end typed 0", "a2:HistgMax", "0",
          "Dark check: Histg. Max. 0 not taken: a histogram from 0 needs an upper end above 0; Histg. Max. stays %1");
    typed("histogram bins typed a word", "a2:HistgBins", "many",
          "Dark check: Bins many not taken: not a whole number; Bins stays %1");
}

// A value that means nothing is refused where it is set, by a command (with
// an "Err:" line) or typed: the notice names it and the value in force, which
// stays in the field and in the energies of both series.
void TestBodyExec::valuesThatMeanNothingAreRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, target);
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    Body &b = *m_body;
    QObject *widget = target.isEmpty() ? m_body : find(target);
    QVERIFY2(widget, qPrintable(target));
    auto *edit = qobject_cast<QLineEdit *>(widget);
    const QByteArray property = edit ? "text" : target.isEmpty() ? "windowTitle" : "currentIndex";
    const QString before = widget->property(property).toString();
    const QList<double> energies = energiesByNumber(b);
    b.batchCtrl->clearLog();
    b.statusBar()->clearMessage();
    const MessageCapture quiet;
    if (!line.isEmpty()) {
        QCOMPARE(exec(line).size(), 1);
    } else {
        QVERIFY(edit);
        edit->setText(typed);
        emit edit->editingFinished();
    }
    // An empty value in force is written as two quote marks, as the notices write an empty refused
    // value.
    const QString told = notice.arg(before.isEmpty() ? QStringLiteral("\"\"") : before);
    QCOMPARE(b.statusBar()->currentMessage(), told);
    // Only a command adds an Err line. A typed value shows the notice in the status bar alone.
    QCOMPARE(errLines(b), line.isEmpty() ? QStringList() : QStringList{"Err: " + told});
    QCOMPARE(widget->property(property).toString(), before);
    QCOMPARE(energiesByNumber(b), energies);
}

void TestBodyExec::stepCountBelowOneLeavesTheEnergies_data()
{
    QTest::addColumn<QString>("spacing"); // the word that sets how the energies are spaced
    QTest::addColumn<QString>("count");
    QTest::newRow("no step, even in angle") << "eng_calc_even_in_deg_i1 1" << "0";
    QTest::newRow("a step back, even in angle") << "eng_calc_even_in_deg_i1 1" << "-1";
    QTest::newRow("no step, even in energy") << "eng_calc_even_in_eng_i1 1" << "0";
}

// Energies by number from 8000 to 9000 eV: a count of steps below 1 gave
// every image 8000 eV, or energies running far past the range, in silence.
// Refused, the images of the next load get the energies of the count in force.
void TestBodyExec::stepCountBelowOneLeavesTheEnergies()
{
    QFETCH(QString, spacing);
    QFETCH(QString, count);
    Body &b = *m_body;
    b.clearI1Files();
    const MessageCapture quiet;
    for (const QString &set : {QStringLiteral("eng_by_calc_i1 1"), spacing, QStringLiteral("eng_calc_disp_unit_i1 0"),
                               QStringLiteral("eng_calc_base_i1 8000"), QStringLiteral("eng_calc_num_i1 4"),
                               QStringLiteral("eng_calc_end_i1 9000")})
        exec(set);
    const QStringList files = writeSeries(QStringLiteral("steps"), 5, 2, 2, [](int i, int, int) { return 100 + i; });
    // The energies of a new load; none when it did not end.
    const auto load = [&](QList<double> &energies) {
        energies.clear();
        QSignalSpy ended(&b, &Body::finishBatchExec);
        exec("load_I1_files NEW " + files.join(u' '));
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
        for (const TiffData *image : b.i1Images)
            energies << image->energy;
    };
    QList<double> before;
    load(before);
    QCOMPARE(before.size(), 5);
    // The first energy is exactly the start, and the last lies within 1e-6 eV of the end.
    QCOMPARE(before.first(), 8000.0);
    QVERIFY(qAbs(before.last() - 9000) < 1e-6);

    b.batchCtrl->clearLog();
    exec("eng_calc_num_i1 " + count);
    QCOMPARE(errLines(b),
             QStringList{"Err: I1 Data: Num " + count + " not taken: below 1; Num stays 4"});
    QList<double> after;
    load(after);
    QCOMPARE(after, before);
    b.clearI1Files();
    // Settings later tests expect are put back: 1000 steps, end 9000, even in angle, energies by
    // name.
    for (const QString &set : {QStringLiteral("eng_calc_num_i1 1000"), QStringLiteral("eng_calc_end_i1 9000"),
                               QStringLiteral("eng_calc_even_in_deg_i1 1"), QStringLiteral("eng_by_name_i1")})
        exec(set);
}

// Each row refuses a value and then takes another. goes tells whether the refusal's notice must
// have left the status bar after the second action. Same field with a new value: it goes. Another
// field, or the same value again: it stays.
void TestBodyExec::refusalGoesWhenAValueIsTaken_data()
{
    QTest::addColumn<QString>("refuse"); // a command, or "target=text" typed into a field
    QTest::addColumn<QString>("take");
    QTest::addColumn<QString>("notice"); // the refusal, as the status bar showed it
    QTest::addColumn<bool>("goes");      // whether the refusal leaves the status bar
    // Four images are loaded, so 300 frames per energy point are more than the images.
    QTest::newRow("E. Bins above the images, then a count")
        << "body:EBins=300" << "body:EBins=3"
        << "E. Bins: 300 frames per energy point are more than the 4 I1 images loaded; E. Bins stays 2" << true;
    QTest::newRow("E. Bins below 1, then a count")
        << "body:EBins=0" << "body:EBins=4" << "E. Bins 0 not taken: below 1; E. Bins stays 2" << true;
    // 2 is already the count in force, so taking it again does not remove the notice.
    QTest::newRow("E. Bins refused, the same count again")
        << "body:EBins=300" << "body:EBins=2"
        << "E. Bins: 300 frames per energy point are more than the 4 I1 images loaded; E. Bins stays 2" << false;
    QTest::newRow("steps by command, then typed")
        << "eng_calc_num_i1 0" << "i1eof:NumOfPoints=200" << "I1 Data: Num 0 not taken: below 1; Num stays 1000"
        << true;
    QTest::newRow("steps refused, another field taken")
        << "eng_calc_num_i1 0" << "i1:Skip=2" << "I1 Data: Num 0 not taken: below 1; Num stays 1000" << false;
    QTest::newRow("Skip typed, then by command")
        << "i1:Skip=0" << "skip_i1 3" << "I1 Data: Skip 0 not taken: below 1; Skip stays 1" << true;
    QTest::newRow("energy pattern") << "eng_by_name_reg_exp_i0 (" << "eng_by_name_reg_exp_i0 E(\\d+)"
                                    << "I0 Data: energy pattern not taken: " + energyPatternFault(QStringLiteral("("))
                                           + "; the pattern \\d+ stays in use"
                                    << true;
    QTest::newRow("element rows") << "analyzer_target_elements " + QStringLiteral("Fe,").repeated(101)
                                  << "analyzer_target_elements Zn-K"
                                  << "Element rows not made: 101 rows named, more than 100; the rows stay as they were"
                                  << true;
    QTest::newRow("base name") << "analyzer_2da_save_base_name a/b" << "analyzer_2da_save_base_name scan"
                               << "analyzer_2da_save_base_name : \"a/b\" refused, not a plain file name; left "
                                  "unchanged"
                               << true;
    QTest::newRow("edge energy") << "Suggesting_Edge_eV 0" << "Suggesting_Edge_eV 8979"
                                 << "Edge eV 0 not taken: an edge energy is above 0 eV; Edge eV stays 8333" << true;
    // Choices, positions and areas set by commands had no gate: their
    // refusals stayed after a value was taken in their place.
    const QString position =
        QStringLiteral("move_position: Position abc 5 not taken: argument 1 (abc) is not a number; Position stays (1, 1)");
    const QString calibType = QStringLiteral("calib_type: 7 is no choice: the choices are 0 to 1");
    QTest::newRow("choice, then another") << "calib_type 7" << "calib_type 0" << calibType << true;
    QTest::newRow("choice, then the one in force") << "calib_type 7" << "calib_type 1" << calibType << true;
    QTest::newRow("analysis mode, then another")
        << "analyzer_select_analysis_mode 9" << "analyzer_select_analysis_mode 1"
        << "analyzer_select_analysis_mode: 9 is no choice: the choices are 0 to 5" << true;
    QTest::newRow("choice refused, another command's taken")
        << "calib_type 7" << "analyzer_select_image_type 1" << calibType << false;
    QTest::newRow("image to show, then one")
        << "select_disp_image 9" << "select_disp_image 0"
        << "select_disp_image: no image to show has the number 9 (0 Data, 1 I0, 2 Eng. Shift, 3 Res. Analysis)"
        << true;
    QTest::newRow("position by command, then another") << "move_position abc 5" << "move_position 1 1"
                                                       << position << true;
    QTest::newRow("position typed too far, then by command")
        << "body:PosX=3e9" << "move_position 1 1" << "Position 3e9 1 not taken: too far from the image to put the cursor there; Position stays (1, 1)" << true;
    QTest::newRow("position by command, then typed") << "move_position abc 5" << "body:PosX=1"
                                                     << position << true;
    QTest::newRow("position refused, an area taken")
        << "move_position abc 5" << "select_region 0 0 1 1" << position << false;
    QTest::newRow("colour range, then another")
        << "cbar_set_range 5 5" << "cbar_set_range 0 10"
        << "cbar_set_range: range 5 to 5 not taken: a range of no width; the range stays 0 to 1" << true;
    const QString elemRow = QStringLiteral("analyzer_elems_set_use: no element row Zn-K among Fe-K");
    QTest::newRow("element row, then one")
        << "analyzer_elems_set_use Zn-K 1" << "analyzer_elems_set_use Fe-K 1" << elemRow << true;
    QTest::newRow("element row, then one by another command")
        << "analyzer_elems_set_use Zn-K 1" << "analyzer_elems_no_neg Fe-K 1" << elemRow << false;
    QTest::newRow("area too far, then another")
        << "select_region 0 0 3e9 1" << "select_region 0 0 1 1" << "select_region: Area 0 0 3e9 1 not taken: argument 3 (3e9) is too far from the image; Area stays "
           "(0, 0)-(1, 1)" << true;
}

// A refusal's notice says which value stays: once another value is taken
// there, by a command or typed, the notice goes; a value taken elsewhere, or
// the same value again, leaves it.
void TestBodyExec::refusalGoesWhenAValueIsTaken()
{
    QFETCH(QString, refuse);
    QFETCH(QString, take);
    QFETCH(QString, notice);
    QFETCH(bool, goes);
    Body &b = *m_body;
    b.clearI1Files();
    for (int i = 0; i < 4; ++i)
        b.i1Images.append(newRecord(2, 2, [](int, int) { return 1; }));
    const MessageCapture quiet;
    // Known values in force.
    for (const char *set : {"eng_calc_num_i1 1000", "skip_i1 1", "eng_by_name_reg_exp_i0 \\d+",
                            "analyzer_2da_save_base_name keep", "Suggesting_Edge_eV 8333",
                            "analyzer_target_elements Fe-K", "move_position 1 1", "cbar_set_range 0 1"})
        exec(QString::fromLatin1(set));
    // The position fields show the cursor.
    b.settleCursorWork();
    b.EBins->setText(QStringLiteral("2"));
    emit b.EBins->editingFinished();
    // Nothing said before is covered by the refusal.
    b.statusBar()->clearMessage();
    // Text with a blank, or without "=", is a command, for example "move_position 1 1". Otherwise
    // the text before "=" is a find() target and the text after it is typed.
    const auto act = [&](const QString &what) {
        const qsizetype eq = what.indexOf(u'=');
        if (eq < 0 || what.contains(u' ')) {
            exec(what);
            return;
        }
        auto *field = qobject_cast<QLineEdit *>(find(what.left(eq)));
        QVERIFY(field);
        field->setText(what.mid(eq + 1));
        emit field->editingFinished();
    };
    // noticeAfter runs both actions and reports the refusal's notice and what the status bar shows
    // after the second.
    const NoticeAfter n = noticeAfter(b, [&] { act(refuse); }, [&] { act(take); });
    QCOMPARE(n.notice, notice);
    QCOMPARE(n.shownAfter, goes ? QString() : notice);
    b.clearI1Files();
    // E. Bins goes back to 1 for later tests.
    b.EBins->setText(QStringLiteral("1"));
    emit b.EBins->editingFinished();
    b.batchCtrl->clearLog();
}

// Areas and positions with a word, nan, inf, a missing value, or a number too far out. In each
// notice the argument is counted from 1.
void TestBodyExec::positionOrAreaThatIsNoNumberIsRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("told"); // after "Err: "
    const QString area = QStringLiteral("select_region: Area %1 not taken: %2; Area stays (10, 20)-(30, 40)");
    const QString position = QStringLiteral("move_position: Position %1 not taken: %2; Position stays (5, 7)");
    QTest::newRow("area with nan and a word")
        << "select_region nan 0 abc 5" << area.arg("nan 0 abc 5", "argument 1 (nan) is not a finite number");
    QTest::newRow("area with a word") << "select_region 1 2 abc 5"
                                      << area.arg("1 2 abc 5", "argument 3 (abc) is not a number");
    QTest::newRow("area with inf") << "select_region 1 2 3 inf"
                                   << area.arg("1 2 3 inf", "argument 4 (inf) is not a finite number");
    QTest::newRow("area of three corners") << "select_region 1 2 3"
                                           << area.arg("1 2 3", "argument 4 (\"\") is not a number");
    QTest::newRow("position with a word") << "move_position abc 9"
                                          << position.arg("abc 9", "argument 1 (abc) is not a number");
    QTest::newRow("position with nan") << "move_position 9 nan"
                                       << position.arg("9 nan", "argument 2 (nan) is not a finite number");
    QTest::newRow("no position") << "move_position" << position.arg("\"\"", "argument 1 (\"\") is not a number");
    // Numbers too large for any pixel of the view were passed over in silence.
    QTest::newRow("position too far") << "move_position 1e308 -1e308"
                                      << position.arg("1e308 -1e308", "too far from the image to put the cursor there");
    // Past an int, or past the reach within which every pixel number is
    // exact, a position was held to another number in silence.
    QTest::newRow("position past an int")
        << "move_position 2147483648 5" << position.arg("2147483648 5", "too far from the image to put the cursor there");
    QTest::newRow("position just past the reach")
        << "move_position 5 -1000000001"
        << position.arg("5 -1000000001", "too far from the image to put the cursor there");
    QTest::newRow("area past an int") << "select_region 0 0 3e9 5"
                                      << area.arg("0 0 3e9 5", "argument 3 (3e9) is too far from the image");
    // -2147483649 is one below the smallest 32-bit int.
    QTest::newRow("area just past an int")
        << "select_region -2147483649 0 5 5"
        << area.arg("-2147483649 0 5 5", "argument 1 (-2147483649) is too far from the image");
}

// A position or an area that is no number was read as 0: the cursor jumped to
// the corner, or a one-window area was analysed and saved, in silence. It is
// refused where it is set, and what was in force stays.
void TestBodyExec::positionOrAreaThatIsNoNumberIsRefused()
{
    QFETCH(QString, line);
    QFETCH(QString, told);
    Body &b = *m_body;
    b.i1Images.append(newRecord(64, 48, [](int x, int y) { return x + 100 * y; }));
    b.imageW = 64;
    b.imageH = 48;
    QCOMPARE(exec(QStringLiteral("select_disp_image_i1")).size(), 1);
    exec(QStringLiteral("select_region 10 20 30 40"));
    exec(QStringLiteral("move_position 5 7"));
    // Queued cursor work runs here, so the values in force are settled before the refused line,
    // and checked only after it.
    QCoreApplication::processEvents();
    b.batchCtrl->clearLog();
    const MessageCapture quiet;
    QCOMPARE(exec(line).size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(errLines(b), QStringList{"Err: " + told});
    QCOMPARE(b.dispA->selectedArea(), QRectF(10, 20, 20, 20));
    QCOMPARE(b.dispA->cursorPos(), QPointF(5, 7));
    QCOMPARE(b.curX, 5);
    QCOMPARE(b.curY, 7);
    b.clearI1Files();
}

// An empty quoted argument was dropped and those after it moved up a place:
// the background switch "0" was taken for the file name.
void TestBodyExec::emptyQuotedArgumentKeepsItsPlace()
{
    Body &b = *m_body;
    LCFReference *row = b.analyzer->lcfRefs().first();
    // Checked first, so that unchecking it shows that "0" reached the switch.
    row->IsVictreen->setChecked(true);
    b.batchCtrl->clearLog();
    const MessageCapture quiet;
    QCOMPARE(exec(QStringLiteral("analyzer_set_LCF_std 0 1 0 \"\" 0")).size(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(row->XFS->Selected->text(), QString());
    QVERIFY(!row->IsVictreen->isChecked());
    QVERIFY(!b.statusBar()->currentMessage().contains(QStringLiteral("cannot read 0")));
    row->XFS->clear();
}

// Areas that hold no pixel of a 64 by 48 image. "-20 0 -1 48" ends one column short of column 0.
void TestBodyExec::darkAreaWithoutPixelsIsRefused_data()
{
    QTest::addColumn<QString>("area"); // select_region's corners; empty: none selected
    QTest::addColumn<QString>("why");
    QTest::newRow("none selected") << "" << "no area is selected";
    QTest::newRow("a line on the far border")
        << "64 0 64 48" << "the area (64, 0)-(64, 48) holds no pixel of the images";
    QTest::newRow("past the images") << "70 50 80 60" << "the area (70, 50)-(80, 60) holds no pixel of the images";
    QTest::newRow("left of and above the images")
        << "-20 -20 -5 -5" << "the area (-20, -20)-(-5, -5) holds no pixel of the images";
    QTest::newRow("left of the images, a column short")
        << "-20 0 -1 48" << "the area (-20, 0)-(-1, 48) holds no pixel of the images";
}

// A dark area of no pixel of the images was taken as one (a point at the
// corner, or a mean of nothing, 0): the spectra then took it for dark.
void TestBodyExec::darkAreaWithoutPixelsIsRefused()
{
    QFETCH(QString, area);
    QFETCH(QString, why);
    Body &b = *m_body;
    b.i1Images.append(newRecord(64, 48, [](int x, int y) { return x + 100 * y; }));
    b.imageW = 64;
    b.imageH = 48;
    QCOMPARE(exec(QStringLiteral("select_disp_image_i1")).size(), 1);
    exec(QStringLiteral("clear_i1_dark_area"));
    exec(QStringLiteral("clear_i0_dark_area"));
    // Right pressed: nothing selected.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(3, 3), QPointF(3, 3), Qt::RightButton,
                      type == QEvent::MouseButtonPress ? Qt::RightButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b.dispA, &e);
    }
    QVERIFY(!b.dispA->isAreaSelected());
    if (!area.isEmpty())
        exec("select_region " + area);
    b.batchCtrl->clearLog();
    const MessageCapture quiet;
    // I1 is tried first and then I0, and the log is cleared between them so that each check sees
    // its own single line.
    for (const QString series : {"I1", "I0"}) {
        QCOMPARE(exec("set_" + series.toLower() + "_dark_area").size(), 1);
        QCOMPARE(errLines(b), QStringList{"Err: " + series + " dark area not set: " + why
                                          + "; the dark area in use stays"});
        b.batchCtrl->clearLog();
    }
    QVERIFY(!b.useI1DarkArea);
    QVERIFY(!b.useI0DarkArea);
    QVERIFY(b.i1DarkAreaVals.isEmpty());
    b.clearI1Files();
}

// One element row, Cu-K, is made before each row, and setting runs more commands first where the
// notice names a value in force. The target is a line edit's text or a button's check.
void TestBodyExec::analysisNumbersAreJudgedWhereSet_data()
{
    QTest::addColumn<QStringList>("setting"); // commands before; one element row, Cu-K, is there
    QTest::addColumn<QString>("line");        // a command; empty: typed into the field
    QTest::addColumn<QString>("target");      // what keeps its value (a field's text, a button's check)
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice"); // %1: the value in force
    const auto command = [](const char *line, const char *target, const QString &notice,
                            const QStringList &setting = {}) {
        QTest::newRow(line) << setting << QString::fromLatin1(line) << QString::fromLatin1(target) << QString()
                            << notice;
    };
    const auto typed = [](const char *name, const char *target, const char *text, const QString &notice) {
        QTest::newRow(name) << QStringList() << QString() << QString::fromLatin1(target) << QString::fromLatin1(text)
                            << notice;
    };
    command("analyzer_set_ra_factor nan", "analyzer:RAFactor",
            "RA factor nan not taken: not a finite number; RA factor stays %1");
    command("analyzer_set_ra_energy abc", "analyzer:RAAtEV",
            "RA energy abc not taken: not a number; RA energy stays %1");
    command("analyzer_set_ra_energy -5", "analyzer:RAAtEV",
            "RA energy -5 not taken: an energy is above 0 eV; RA energy stays %1");
    command("analyzer_elems_thdmut Cu-K nan", "analyzer:ThDMut",
            "Cu-K: Th dmut nan not taken: not a finite number; Th dmut stays %1");
    command("analyzer_elems_bg_dMut 0 nan", "analyzer:BGVDMut",
            "BG dmut nan not taken: not a finite number; BG dmut stays %1");
    command("analyzer_elems_bg_NROI 0", "analyzer:BGVNROI", "BG NROI \"\" not taken: not a number; BG NROI stays %1");
    command("analyzer_elems_set_deVs 0", "analyzer:PrePostDE",
            "Cu-K: Pre/Post dE 0 not taken: windows of 0 eV on either side of the edge see no jump; "
            "Pre/Post dE stays %1");
    command("analyzer_elems_set_corr_th inf", "analyzer:CorTh",
            "Cor. Th. inf not taken: not a finite number; Cor. Th. stays %1");
    // Numbers set together are taken together or not at all.
    command("analyzer_elems_roi Cu-K 9000 x", "analyzer:ROIs",
            "Cu-K: ROI end x not taken: not a number; ROI end stays 7005", {"analyzer_elems_roi Cu-K 7000 7005"});
    command("analyzer_set_LCF_range 8900 abc", "analyzer:LCFRange1",
            "LCF range end abc not taken: not a number; LCF range end stays 9000",
            {"analyzer_set_LCF_range 8800 9000"});
    // The step's position field keeps 8990 when the second value is nan.
    command("analyzer_dEdge_comp_step_params 9000 nan 0.5", "analyzer:DEdgeCWStepAt",
            "Step SW nan not taken: not a finite number; Step SW stays 300",
            {"analyzer_dEdge_comp_step_params 8990 300 0.01"});
    command("analyzer_dEdge_comp_params x 1 0.1", "analyzer:DEdgeCWFullRangeEV",
            "Comp. Range x not taken: not a number; Comp. Range stays %1");
    // set_scale_max also sets the ratio maximum, so that field stays at 2.
    command("analyzer_set_scale_max inf", "analyzer:RatioScaleMax",
            "DMut Max. inf not taken: not a finite number; DMut Max. stays 2", {"analyzer_set_scale_max 2"});
    command("analyzer_set_ratio_scale_min low", "analyzer:RatioScaleMin",
            "Ratio Min. low not taken: not a number; Ratio Min. stays %1");
    // A word is no choice, not the first one.
    command("analyzer_select_analysis_mode abc", "analyzer:SelZZImgProc2_ProcMaps",
            "analyzer_select_analysis_mode: abc is no choice: the choices are 0 to 5",
            {"analyzer_select_analysis_mode 4"});
    command("analyzer_select_image_type x", "analyzer:SelDMut",
            "analyzer_select_image_type: x is no choice: the choices are 0 to 1", {"analyzer_select_image_type 1"});
    command("analyzer_dEdge_select_mode mid", "analyzer:DEdgeCompWith",
            "analyzer_dEdge_select_mode: mid is no choice: the choices are 0 to 1", {"analyzer_dEdge_select_mode 1"});
    command("analyzer_elems_select_disp_mode 9", "analyzer:ShowElemsCorrTh",
            "analyzer_elems_select_disp_mode: 9 is no choice: the choices are 0 to 8",
            {"analyzer_elems_select_disp_mode 3"});
    // Anything but 0 and 1 is no calibration type, not the mid point one.
    command("calib_type abc", "calib:CalibTypeInnerP", "calib_type: abc is no choice: the choices are 0 to 1",
            {"calib_type 1"});
    command("calib_type nan", "calib:CalibTypeInnerP", "calib_type: nan is no choice: the choices are 0 to 1",
            {"calib_type 1"});
    command("calib_type \"\"", "calib:CalibTypeInnerP", "calib_type: \"\" is no choice: the choices are 0 to 1",
            {"calib_type 1"});
    command("calib_type 7", "calib:CalibTypeInnerP", "calib_type: 7 is no choice: the choices are 0 to 1",
            {"calib_type 1"});
    command("calib_type 1.", "calib:CalibTypeInnerP", "calib_type: 1. is no choice: the choices are 0 to 1",
            {"calib_type 1"});
    command("analyzer_set_LCF_std first 1 5", "analyzer:DeltaE",
            "analyzer_set_LCF_std: no LCF reference row first: the rows are 0 to 3");
    typed("RA factor typed a word", "analyzer:RAFactor", "abc",
          "RA factor abc not taken: not a number; RA factor stays %1");
    typed("threshold typed empty", "analyzer:ThDMut", "",
          "Cu-K: Th dmut \"\" not taken: not a number; Th dmut stays %1");
    typed("edge energy of a row typed 0", "analyzer:Eng", "0",
          "Cu-K: Eng 0 not taken: an energy is above 0 eV; Eng stays %1");
    typed("background ROI typed inf", "analyzer:BGVROI", "inf",
          "BG ROI inf not taken: not a finite number; BG ROI stays %1");
    typed("correlation threshold typed nan", "analyzer:CorTh", "nan",
          "Cor. Th. nan not taken: not a finite number; Cor. Th. stays %1");
    typed("FV range typed a word", "analyzer:FVElimReg", "x",
          "FV Elim Reg x not taken: not a number; FV Elim Reg stays %1");
    typed("LCF range typed a word", "analyzer:LCFRange2", "end",
          "LCF range end end not taken: not a number; LCF range end stays %1");
    typed("FV kernel border typed a word", "fv:kernelBVal_", "small",
          "Border Val. small not taken: not a number; Border Val. stays %1");
}

// Every number of the analyses is judged where it is set, by a command (with
// an "Err:" line) or typed: a word, an empty text, nan or inf was read as 0
// or as no number and made whole maps of 0 in silence. The notice names the
// value and the one in force, which stays.
void TestBodyExec::analysisNumbersAreJudgedWhereSet()
{
    QFETCH(QStringList, setting);
    QFETCH(QString, line);
    QFETCH(QString, target);
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    Body &b = *m_body;
    const MessageCapture quiet;
    exec(QStringLiteral("analyzer_target_elements Cu"));
    for (const QString &set : setting)
        exec(set);
    QObject *widget = find(target);
    QVERIFY2(widget, qPrintable(target));
    auto *edit = qobject_cast<QLineEdit *>(widget);
    // Line edits are judged by their text and buttons by their checked state.
    const QByteArray property = edit ? "text" : "checked";
    const QVariant before = widget->property(property);
    b.batchCtrl->clearLog();
    b.statusBar()->clearMessage();
    if (!line.isEmpty()) {
        QCOMPARE(exec(line).size(), 1);
    } else {
        QVERIFY(edit);
        edit->setText(typed);
        emit edit->editingFinished();
    }
    const QString told = notice.contains(QStringLiteral("%1")) ? notice.arg(before.toString()) : notice;
    QCOMPARE(b.statusBar()->currentMessage(), told);
    QCOMPARE(errLines(b), line.isEmpty() ? QStringList() : QStringList{"Err: " + told});
    QCOMPARE(widget->property(property), before);
    // The element rows are emptied so the next row starts from Cu-K alone.
    b.analyzer->setTargetElements(QString());
}

QTEST_MAIN(TestBodyExec)
#include "tst_bodyexec.moc"
