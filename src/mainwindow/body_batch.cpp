// Batch commands: the start-up script and the command executor. Every word
// writes the widget a user would change or calls the slot a user's click
// reaches, so that a script and the GUI cannot drift apart.
#include "body.h"

#include "analysis/analyzecond.h"
#include "batch/cmdtables.h"
#include "batch/patternfiles.h"
#include "core/countlimits.h"
#include "core/paramstore.h"
#include "core/textitems.h"
#include "core/textutil.h"
#include "panels/aelemsconds.h"
#include "panels/analyzer.h"
#include "panels/batchctrl.h"
#include "panels/calibctrl.h"
#include "panels/elemctrl.h"
#include "panels/savedatacfg.h"
#include "panels/stats.h"
#include "panels/twodasaveconds.h"
#include "remote/linkrequest.h"
#include "saving/savenames.h"
#include "widgets/colorbar.h"
#include "widgets/fieldtext.h"
#include "widgets/imgdispa.h"
#include "widgets/selectdatafiles.h"
#include "widgets/valuegate.h"

#include <QDebug>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The four readings of an argument, the same for every command.
bool switchArg(const CmdLine &cmd, qsizetype i = 0)
{
    return isIntegerOne(cmd.arg(i));
}

int intArg(const CmdLine &cmd, qsizetype i = 0)
{
    return fieldInt(cmd.arg(i));
}

double numArg(const CmdLine &cmd, qsizetype i = 0)
{
    return fieldDouble(cmd.arg(i));
}

QString numText(const CmdLine &cmd, qsizetype i = 0)
{
    return fieldText(numArg(cmd, i));
}

// Why a name that becomes part of result file names is refused: it must be
// one plain file-name component, and `longest`, the longest file name it
// makes, must fit the system's limit. Empty when it is taken; an empty name
// always is: it leaves the part out.
QString nameRefusal(const QString &name, const QString &longest)
{
    if (name.isEmpty())
        return {};
    if (!fitsNameComponent(longest))
        return QStringLiteral("the file name %1 would be longer than %2 bytes")
            .arg(lineHead(longest))
            .arg(maxNameComponentBytes);
    if (!holdsNameWord(name))
        return QStringLiteral("no word, only blanks or dots");
    if (!isPlainNameComponent(name))
        return QStringLiteral("not a plain file name");
    return {};
}

// The first `count` arguments as numbers, each judged whole: a word, an empty
// argument or one that is not finite refuses the command (`label` and `kept`
// name what stays in force), never reads as 0.
std::optional<QList<double>> numberArgs(Body &b, const CmdLine &cmd, qsizetype count, const QString &label,
                                        const QString &kept, ValueGate *gate)
{
    QList<double> values;
    for (qsizetype i = 0; i < count; ++i) {
        const QString arg = cmd.arg(i);
        if (const QString why = numberRefusal(arg); !why.isEmpty()) {
            const QString shown = arg.trimmed().isEmpty() ? QStringLiteral("\"\"") : lineHead(arg.trimmed());
            b.refuseCommand(cmd,
                            valueNotTaken(QString(), label, cmd.args.mid(0, count).join(u' '),
                                          Body::tr("argument %1 (%2) is %3").arg(i + 1).arg(shown, why), kept),
                            gate);
            return std::nullopt;
        }
        values << fieldDouble(arg);
    }
    return values;
}

// A finite image coordinate as the whole pixel it lies in; none when no int
// holds that pixel number.
std::optional<int> pixelOf(double v)
{
    const double pixel = std::trunc(v);
    if (pixel < double(std::numeric_limits<int>::min()) || pixel > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(pixel);
}

// A refused name is told with an "Err:" line naming what happens instead;
// one for a field goes through the field's gate, which the name it takes next
// ends.
bool acceptName(Body &b, const CmdLine &cmd, const QString &name, const QString &why, const QString &instead,
                QLineEdit *field = nullptr)
{
    if (why.isEmpty())
        return true;
    qDebug().noquote() << QStringLiteral("Err: %1 : %2:").arg(cmd.command, why) << lineHead(name);
    const QString told = QStringLiteral("%1 : \"%2\" refused, %3; %4").arg(cmd.command, lineHead(name), why, instead);
    if (ValueGate *gate = ValueGate::of(field))
        gate->refuse(told);
    else
        b.batchCtrl->logErr(told);
    return false;
}

// The base name and the tag of automatic saves, as their fields hold them.
QString autoSaveBaseName(Body &b)
{
    return b.analyzer->twoDASaveConds->BaseName->text();
}
QString autoSaveTag(Body &b)
{
    return b.analyzer->twoDASaveConds->AdditionalTag->text();
}

// The gate of what a command sets where no field's gate judges it (a choice,
// a row, a range): the value it takes next takes back the refusal it told,
// and no other command's.
ValueGate *commandGate(Body &b, const CmdLine &cmd)
{
    const QString name = QStringLiteral("command:") + cmd.command.toLower();
    if (auto *gate = b.findChild<ValueGate *>(name, Qt::FindDirectChildrenOnly))
        return gate;
    auto *gate = new ValueGate(&b);
    gate->setObjectName(name);
    return gate;
}

// A command's choice by number, 0 to `last`: a word or a number that no
// choice has changes nothing, and says which there are.
std::optional<int> choiceArg(Body &b, const CmdLine &cmd, int last)
{
    ValueGate *gate = commandGate(b, cmd);
    if (judgeCount(cmd.arg(0), 0, last) == CountText::Taken) {
        gate->take(cmd.arg(0).trimmed());
        return intArg(cmd);
    }
    const QString asked = cmd.arg(0).trimmed();
    b.refuseCommand(cmd,
                    Body::tr("%1 is no choice: the choices are 0 to %2")
                        .arg(asked.isEmpty() ? QStringLiteral("\"\"") : lineHead(asked))
                        .arg(last),
                    gate);
    return std::nullopt;
}

// The commands that write files under the name given as their first
// argument.
bool writesFilesNamed(EX_CMD_ID id)
{
    switch (id) {
    case SAVE_IMAGE:
    case SAVE_IMAGE_W_NUM:
    case SAVE_ALL_IMAGES:
    case SAVE_DATA:
    case SAVE_DATA_AS_TIFF:
    case SAVE_SPECTRA:
    case CALIB_SAVE_MAP:
        return true;
    default:
        return false;
    }
}

// How a command completes: inside the executor, or later by the work it
// started (a load, a run), which completes it exactly once.
enum class Completion { Now, Later, Error };

// A command naming an element row that none of the rows is: it changed
// nothing, and says which rows there are.
void elemRowRefused(Body &b, const CmdLine &cmd, bool found)
{
    if (found) {
        commandGate(b, cmd)->take(cmd.args.join(u' '));
        return;
    }
    QStringList rows;
    for (const ElemCtrl *row : b.analyzer->elems())
        rows << row->Name->text();
    const QString named = lineHead(cmd.firstArg());
    b.refuseCommand(cmd,
                    rows.isEmpty() ? Body::tr("no element row %1: there are none").arg(named)
                                   : Body::tr("no element row %1 among %2")
                                         .arg(named, itemsHead(rows).join(QStringLiteral(", "))),
                    commandGate(b, cmd));
}

// Ids 0 to 40: the image series (and "Use_I0"). The words come in pairs, one
// per series. Numbers go to the panels as given: their gates judge the text,
// so that a word is refused as what it is, not as the 0 it reads as.
Completion execSeriesCmd(Body &b, EX_CMD_ID id, const CmdLine &cmd)
{
    const auto panel = [&](EX_CMD_ID i1Id) { return id == i1Id ? b.SelectI1Files : b.SelectI0Files; };
    switch (id) {
    case CLEAR_I1_FILES:
        b.clearI1Files();
        break;
    case CLEAR_I0_FILES:
        b.clearI0Files();
        break;
    case SET_I1_ENERGY_PATTERN:
    case SET_I0_ENERGY_PATTERN:
        panel(SET_I1_ENERGY_PATTERN)->setEngByNameRegExp(cmd.firstArg());
        break;
    case LOAD_I1_FILES:
    case LOAD_I0_FILES:
    case LOAD_I1_FILES_OF_PATTERN:
    case LOAD_I0_FILES_OF_PATTERN: {
        const bool i1 = id == LOAD_I1_FILES || id == LOAD_I1_FILES_OF_PATTERN;
        const EX_CMD_ID loadId = i1 ? LOAD_I1_FILES : LOAD_I0_FILES;
        const bool isNew = cmd.firstArg().toUpper() == QStringLiteral("NEW");
        const bool ofPattern = id == LOAD_I1_FILES_OF_PATTERN || id == LOAD_I0_FILES_OF_PATTERN;
        // Refusals are told in the batch log as well, as every refusal of a
        // command. The loader lists a pattern's folder, away from this thread
        // however large the folder; files named one by one and added are
        // named when their load ends, each with why it gave no image.
        if (ofPattern) {
            // A filter given again matches nothing more; the loader refuses an
            // invalid one before it matches any name.
            b.readPatternFor(loadId, cmd.arg(1), distinctFilters(cmd.args.mid(2)), isNew, cmd.token);
            return Completion::Later;
        }
        // The mode word is always there, never a file.
        const QStringList files = cmd.args.mid(1);
        if (files.isEmpty()) {
            // Without a file nothing loads; a new series without one is refused.
            if (isNew)
                b.refuseLoad(loadId, cmd.token, Body::tr("no file given"));
            else
                emit b.finishBatchExec(loadId, cmd.token);
            return Completion::Later;
        }
        if (i1)
            b.readI1FilesFor(files, isNew, cmd.token);
        else
            b.readI0FilesFor(files, isNew, cmd.token);
        return Completion::Later;
    }
    case USE_I0:
        b.UseI0->setChecked(switchArg(cmd));
        break;
    case CUT_F_I1:
    case CUT_F_I0:
        panel(CUT_F_I1)->setCutF(cmd.arg(0));
        break;
    case CUT_L_I1:
    case CUT_L_I0:
        panel(CUT_L_I1)->setCutL(cmd.arg(0));
        break;
    case SKIP_I1:
    case SKIP_I0:
        panel(SKIP_I1)->setSkip(cmd.arg(0));
        break;
    case SHOW_LATEST_I1:
    case SHOW_LATEST_I0:
        panel(SHOW_LATEST_I1)->setShowLatest(switchArg(cmd));
        break;
    case ENG_BY_NAME_I1:
    case ENG_BY_NAME_I0:
        panel(ENG_BY_NAME_I1)->setEngByName(true);
        break;
    case ENG_BY_NAME_REG_EXP_I1:
    case ENG_BY_NAME_REG_EXP_I0:
        panel(ENG_BY_NAME_REG_EXP_I1)->setEngByNameRegExp(cmd.firstArg());
        break;
    case ENG_BY_NAME_FACTOR_I1:
    case ENG_BY_NAME_FACTOR_I0:
        panel(ENG_BY_NAME_FACTOR_I1)->setEngByNameFactor(cmd.arg(0));
        break;
    case ENG_BY_CALC_I1:
    case ENG_BY_CALC_I0:
        panel(ENG_BY_CALC_I1)->setEngByCalc(switchArg(cmd));
        break;
    case ENG_CALC_BASE_I1:
    case ENG_CALC_BASE_I0:
        panel(ENG_CALC_BASE_I1)->setEngCalcStart(cmd.arg(0));
        break;
    case ENG_CALC_DELTA_I1:
    case ENG_CALC_DELTA_I0:
        panel(ENG_CALC_DELTA_I1)->setEngCalcDelta(cmd.arg(0));
        break;
    case ENG_CALC_END_I1:
    case ENG_CALC_END_I0:
        panel(ENG_CALC_END_I1)->setEngCalcEnd(cmd.arg(0));
        break;
    case ENG_CALC_NUM_I1:
    case ENG_CALC_NUM_I0:
        panel(ENG_CALC_NUM_I1)->setEngCalcNum(cmd.arg(0));
        break;
    case ENG_CALC_EVEN_IN_ENG_I1:
    case ENG_CALC_EVEN_IN_ENG_I0:
        panel(ENG_CALC_EVEN_IN_ENG_I1)->setEvenInEng(switchArg(cmd));
        break;
    case ENG_CALC_EVEN_IN_DEG_I1:
    case ENG_CALC_EVEN_IN_DEG_I0:
        panel(ENG_CALC_EVEN_IN_DEG_I1)->setEvenInDeg(switchArg(cmd));
        break;
    case ENG_CALC_DISP_UNIT_I1:
    case ENG_CALC_DISP_UNIT_I0:
        panel(ENG_CALC_DISP_UNIT_I1)->setDispUnit(cmd.arg(0));
        break;
    case ENG_BY_REF_I1:
    case ENG_BY_REF_I0:
        panel(ENG_BY_REF_I1)->setEngByRef(cmd.firstArg());
        break;
    default:
        return Completion::Error;
    }
    return Completion::Now;
}

// Ids 41 to 79: the main window's settings, display and saving.
Completion execMainCmd(Body &b, EX_CMD_ID id, const CmdLine &cmd)
{
    // Half sizes go to their fields' gates, which refuse what is no whole
    // number; a pair takes both or neither.
    const auto setHalf = [&](QLineEdit *field, QLineEdit *also = nullptr) {
        if (offerCount(field, cmd.arg(0)) && also)
            offerCount(also, cmd.arg(0));
    };
    switch (id) {
    case SET_FLUO_TYPE:
        b.FluoType->setChecked(switchArg(cmd));
        break;
    case SUGGEST_ELM:
        b.UseSuggestElm->setChecked(switchArg(cmd));
        b.newElmSuggested();
        break;
    case SUGGESTING_ELM:
        b.SuggestingElm->setText(cmd.firstArg());
        b.newElmSuggested();
        break;
    case SUGGESTING_EDGE: {
        // An edge the box does not have changes nothing, and says so.
        const std::optional<int> edge = intNumberOf(cmd.arg(0));
        if (edge && *edge >= 0 && *edge < b.SuggestingEdge->count()) {
            b.SuggestingEdge->setCurrentIndex(*edge);
            b.newEdgeSuggested(*edge);
        } else {
            QStringList edges;
            for (int k = 0; k < b.SuggestingEdge->count(); ++k)
                edges << QStringLiteral("%1 %2").arg(k).arg(b.SuggestingEdge->itemText(k));
            ValueGate::of(b.SuggestingEdge)
                ->refuse(valueNotTaken(QString(), Body::tr("Edge"), cmd.arg(0),
                                       Body::tr("no edge has that number (%1)").arg(edges.join(QStringLiteral(", "))),
                                       QString::number(b.SuggestingEdge->currentIndex())));
        }
        break;
    }
    // Texts as typed: their gates refuse what is no finite number (and an
    // edge energy of 0 eV or below).
    case SUGGESTING_EDGE_EV:
        ValueGate::of(b.SuggestingEeV)->offer(cmd.firstArg());
        break;
    case SUGGESTING_PRE_END_EV:
        ValueGate::of(b.DPreE)->offer(cmd.firstArg());
        break;
    case SUGGESTING_POST_START_EV:
        ValueGate::of(b.DPostS)->offer(cmd.firstArg());
        break;
    case SET_I0_DARK_AREA:
        b.setI0DarkArea();
        break;
    case SET_I1_DARK_AREA:
        b.setI1DarkArea();
        break;
    case CLEAR_I0_DARK_AREA:
        b.clearI0DarkArea();
        break;
    case CLEAR_I1_DARK_AREA:
        b.clearI1DarkArea();
        break;
    case SET_BAND_W:
        setHalf(b.vHWidth_, b.aHWidth_);
        break;
    case SET_BAND_H:
        setHalf(b.vVWidth_, b.aVWidth_);
        break;
    case SET_VIEW_W:
        setHalf(b.vHWidth_);
        break;
    case SET_VIEW_H:
        setHalf(b.vVWidth_);
        break;
    case SET_ANALYZE_W:
        setHalf(b.aHWidth_);
        break;
    case SET_ANALYZE_H:
        setHalf(b.aVWidth_);
        break;
    case SELECT_DISP_IMAGE:
    case SELECT_DISP_IMAGE_I1:
    case SELECT_DISP_IMAGE_I0:
    case SELECT_DISP_IMAGE_ESHIFT:
    case SELECT_DISP_IMAGE_ANALYZED: {
        // A word, or a number no button has, changes nothing and says so.
        const std::optional<int> k =
            id != SELECT_DISP_IMAGE ? std::optional<int>(int(id) - int(SELECT_DISP_IMAGE_I1)) : intNumberOf(cmd.arg(0));
        if (QAbstractButton *radio = k ? b.dispGroup.button(*k) : nullptr) {
            radio->setChecked(true);
            commandGate(b, cmd)->take(QString::number(*k));
        } else {
            QStringList kinds;
            for (QAbstractButton *button : b.dispGroup.buttons())
                kinds << QStringLiteral("%1 %2").arg(b.dispGroup.id(button)).arg(button->text());
            b.refuseCommand(cmd,
                            Body::tr("no image to show has the number %1 (%2)")
                                .arg(lineHead(cmd.arg(0).trimmed()), kinds.join(QStringLiteral(", "))),
                            commandGate(b, cmd));
        }
        break;
    }
    case SEEK_IMAGE:
        // Through the field's gate: a word or a number past the images is refused.
        if (offerCount(b.ImgNo, cmd.arg(0)))
            b.seekImage(intArg(cmd));
        break;
    case SAVE_IMAGE:
        b.saveImage(cmd.firstArg());
        break;
    case SAVE_IMAGE_W_NUM:
        b.saveImageWNum(cmd.arg(0), cmd.arg(1));
        break;
    case SAVE_ALL_IMAGES:
        b.saveAllImages(cmd.firstArg());
        break;
    case SAVE_DATA:
        b.saveData(cmd.firstArg());
        break;
    case SAVE_DATA_AS_TIFF:
        b.saveDataAsTiff(cmd.firstArg(), b.analyzer->shownRefNo());
        break;
    case MOVE_POSITION: {
        // A position that is no number, or one too far off to be put on the
        // view, leaves the cursor where it is, and says so. The cursor's
        // gate is that of the fields that show it.
        ValueGate *gate = b.positionGate();
        const QString kept = QStringLiteral("(%1, %2)").arg(b.curX).arg(b.curY);
        const auto at = numberArgs(b, cmd, 2, Body::tr("Position"), kept, gate);
        if (!at)
            break;
        if (!b.dispA->setRealMousePos(at->at(0), at->at(1))) {
            b.refuseCommand(cmd, b.positionTooFar(cmd.args.mid(0, 2).join(u' ')), gate);
            break;
        }
        gate->take(QStringLiteral("%1 %2").arg(b.curX).arg(b.curY));
        break;
    }
    case SAVE_SPECTRA:
        b.settleCursorWork();
        b.spektrane->saveData(cmd.firstArg());
        break;
    case CBAR_SET_RANGE: {
        // Ends that are no numbers, or a range of no width, colour nothing.
        QString why = numberRefusal(cmd.arg(0));
        if (why.isEmpty())
            why = numberRefusal(cmd.arg(1));
        if (why.isEmpty() && numArg(cmd, 0) == numArg(cmd, 1))
            why = Body::tr("a range of no width");
        if (!why.isEmpty()) {
            b.refuseCommand(cmd,
                            Body::tr("range %1 to %2 not taken: %3; the range stays %4 to %5")
                                .arg(lineHead(cmd.arg(0).trimmed()), lineHead(cmd.arg(1).trimmed()), why,
                                     fieldText(b.CBar->displayMin()), fieldText(b.CBar->displayMax())),
                            commandGate(b, cmd));
            break;
        }
        b.CBar->setDisplayRange(numArg(cmd, 0), numArg(cmd, 1));
        b.CBar->paintCBar();
        commandGate(b, cmd)->take(QStringLiteral("%1 %2").arg(numText(cmd, 0), numText(cmd, 1)));
        break;
    }
    case CBAR_SET_ALL:
        b.cBarUpdated();
        break;
    case SELECT_REGION: {
        // An area that is no number leaves the selection in force.
        const QString kept =
            b.dispA->isAreaSelected() ? areaCornersText(b.dispA->selectedArea()) : Body::tr("none selected");
        ValueGate *gate = ValueGate::on(b.dispA);
        const auto c = numberArgs(b, cmd, 4, Body::tr("Area"), kept, gate);
        if (!c)
            break;
        // An area past the image is held to it and told so; a corner no
        // pixel number stands for is not read as another, and an area wholly
        // beside the images is none of theirs: the area in force stays.
        int corner[4];
        for (qsizetype i = 0; i < 4; ++i) {
            if (const std::optional<int> pixel = pixelOf(c->at(i))) {
                corner[i] = *pixel;
                continue;
            }
            b.refuseCommand(cmd,
                            valueNotTaken(QString(), Body::tr("Area"), cmd.args.mid(0, 4).join(u' '),
                                          Body::tr("argument %1 (%2) is %3")
                                              .arg(i + 1)
                                              .arg(lineHead(cmd.arg(i).trimmed()), Body::tr("too far from the image")),
                                          kept),
                            gate);
            return Completion::Now;
        }
        if (!b.dispA->setSelectedArea(corner[0], corner[1], corner[2], corner[3])) {
            b.refuseCommand(cmd,
                            valueNotTaken(QString(), Body::tr("Area"), cmd.args.mid(0, 4).join(u' '),
                                          Body::tr("no pixel of it lies on the images"), kept),
                            gate);
            break;
        }
        gate->take(areaCornersText(b.dispA->selectedArea()));
        break;
    }
    case SCALE_RESET:
        b.dispA->resetImageViewWindow();
        break;
    case ZOOM_IN:
        b.dispA->setViewWAsSelectedArea();
        break;
    case SELECT_QS_FITTED_ESHIFT:
        b.QuadSurfFittedEShift->setChecked(switchArg(cmd));
        break;
    case SPEKTRANE_NORMALIZE:
        b.spektrane->setNormalize(switchArg(cmd));
        break;
    case SPEKTRANE_ENERUGY_CORRECTION:
        b.spektrane->setEnergyCorrection(switchArg(cmd));
        break;
    default:
        return Completion::Error;
    }
    return Completion::Now;
}

// Ids 80 to 145: the analysis panel.
Completion execAnalyzerCmd(Body &b, EX_CMD_ID id, const CmdLine &cmd)
{
    Analyzer &a = *b.analyzer;
    switch (id) {
    case ANALYZER_SHOW_WINDOW:
        a.show();
        break;
    // Choices by number: the modes 0 to 5, the main modes 0 and 1.
    case ANALYZER_SELECT_ANALYSIS_MODE:
        if (const std::optional<int> mode = choiceArg(b, cmd, 5))
            a.selectAnalysisMode(*mode);
        break;
    case ANALYZER_MAIN_MODE:
        if (const std::optional<int> mode = choiceArg(b, cmd, 1))
            a.setMainMode(*mode);
        break;
    case ANALYZER_SUB_MODE:
        if (const std::optional<int> mode = choiceArg(b, cmd, 1)) {
            for (qsizetype k = 0; k + 1 < cmd.args.size(); ++k)
                a.setSubMode(*mode, int(k), switchArg(cmd, k + 1));
        }
        break;
    case ANALYZER_SELECT_MAIN_MODE_2DA:
        a.setMainMode(0);
        break;
    case ANALYZER_SELECT_SUB_MODE_DEDGE:
    case ANALYZER_SELECT_SUB_MODE_LCF:
    case ANALYZER_SELECT_SUB_MODE_ELEMS:
    case ANALYZER_SELECT_SUB_MODE_RA:
        a.setSubMode(0, int(id) - int(ANALYZER_SELECT_SUB_MODE_DEDGE), switchArg(cmd));
        break;
    case ANALYZER_SELECT_MAIN_MODE_PROCMAPS:
        a.setMainMode(1);
        break;
    case ANALYZER_VIEW_NORMALIZE:
        a.setNormalize(switchArg(cmd));
        break;
    case ANALYZER_VIEW_ENERUGY_CORRECTION:
        a.setEnergyCorrection(switchArg(cmd));
        break;
    case ANALYZER_SELECT_IMAGE:
        // The LCF rows from 0, the maps 4 to 10 (rows added later share their numbers).
        if (const std::optional<int> image = choiceArg(b, cmd, std::max(10, int(a.lcfRefs().size()) - 1)))
            a.selectImage(*image);
        break;
    case ANALYZER_SET_FIXED_SCALE:
        a.setFixedScale(switchArg(cmd));
        break;
    // Numbers go to their fields' gates as given: a word, nan or inf is
    // refused there, and what is in force stays.
    case ANALYZER_SET_SCALE_MAX:
        if (offerFieldNumbers({{a.DMutScaleMax, cmd.arg(0)}, {a.RatioScaleMax, cmd.arg(0)}}))
            a.colorScaleChanged();
        break;
    case ANALYZER_SET_SCALE_MIN:
        if (offerFieldNumbers({{a.DMutScaleMin, cmd.arg(0)}, {a.RatioScaleMin, cmd.arg(0)}}))
            a.colorScaleChanged();
        break;
    case ANALYZER_SET_DMUT_SCALE_MAX:
    case ANALYZER_SET_DMUT_SCALE_MIN:
    case ANALYZER_SET_RATIO_SCALE_MAX:
    case ANALYZER_SET_RATIO_SCALE_MIN: {
        QLineEdit *const scales[] = {a.DMutScaleMax, a.DMutScaleMin, a.RatioScaleMax, a.RatioScaleMin};
        if (offerNumber(scales[int(id) - int(ANALYZER_SET_DMUT_SCALE_MAX)], cmd.arg(0)))
            a.colorScaleChanged();
        break;
    }
    case ANALYZER_DEDGE_SELECT_MODE:
        if (const std::optional<int> mode = choiceArg(b, cmd, 1))
            a.setDEdgeSelectMode(*mode);
        break;
    case ANALYZER_DEDGE_SELECT_MODE_MIDP:
        a.setDEdgeSelectMode(0);
        break;
    case ANALYZER_DEDGE_SELECT_MODE_COMP:
        a.setDEdgeSelectMode(1);
        break;
    case ANALYZER_DEDGE_MID_POINT_RATIO:
        ValueGate::of(a.DEdgeMidRatio)->offer(cmd.arg(0), numText(cmd));
        break;
    case ANALYZER_DEDGE_COMP_TARGET:
        if (const std::optional<int> target = choiceArg(b, cmd, 1))
            a.setDEdgeCompTarget(*target);
        break;
    case ANALZYER_DEDGE_COMP_W_FILE:
        a.setDEdgeCompTarget(0);
        break;
    case ANALYZER_DEDGE_COMP_FILE_NAME:
        a.DEdgeCWFileSelect->load(cmd.firstArg());
        break;
    case ANALYZER_DEDGE_COMP_W_STEP:
        a.setDEdgeCompTarget(1);
        break;
    case ANALYZER_DEDGE_COMP_STEP_PARAMS:
        offerFieldNumbers(
            {{a.DEdgeCWStepAt, cmd.arg(0)}, {a.DEdgeCWStepWeV, cmd.arg(1)}, {a.DEdgeCWStepDEeV, cmd.arg(2)}});
        break;
    case ANALYZER_DEDGE_COMP_PARAMS:
        offerFieldNumbers(
            {{a.DEdgeCWFullRangeEV, cmd.arg(0)}, {a.DEdgeCWInitDEeV, cmd.arg(1)}, {a.DEdgeCWMinDEeV, cmd.arg(2)}});
        break;
    case ANALYZER_SET_LCF_STD:
        // A row the panel does not have changes nothing, and says so.
        // A word names no row: it is not row 0.
        if (judgeCount(cmd.arg(0), 0, a.lcfRefs().size() - 1) != CountText::Taken
            || !a.setLCFStd(intArg(cmd, 0), switchArg(cmd, 1), cmd.arg(2), cmd.arg(3), cmd.arg(4)))
            b.refuseCommand(cmd, Body::tr("no LCF reference row %1: the rows are 0 to %2")
                                     .arg(lineHead(cmd.arg(0)))
                                     .arg(a.lcfRefs().size() - 1));
        break;
    case ANALYZER_SET_LCF_MODE:
    case ANALYZER_SET_MLCF:
        a.MLCF->setChecked(switchArg(cmd));
        break;
    case ANALYZER_SET_LCF_AS_OLD:
        a.setLCFAsOld(switchArg(cmd));
        break;
    case ANALYZER_SELECT_IMAGE_TYPE:
        if (const std::optional<int> type = choiceArg(b, cmd, 1))
            a.setImageType(*type);
        break;
    case ANALYZER_SET_LCF_RANGE:
        offerFieldNumbers({{a.LCFRange1, cmd.arg(0)}, {a.LCFRange2, cmd.arg(1)}});
        break;
    case ANALYZER_TARGET_ELEMENTS:
        a.setTargetElements(cmd.firstArg());
        break;
    case ANALYZER_ELEMS_SELECT_TARGET:
        elemRowRefused(b, cmd, a.elemsSelectTarget(cmd.firstArg()));
        b.dispImgSelected(true);
        break;
    case ANALYZER_ELEMS_SORT_BY_AN:
        a.setSortByAN(switchArg(cmd));
        break;
    case ANALYZER_ELEMS_SELECT_SHOW:
        elemRowRefused(b, cmd, a.elemsSelectShow(cmd.firstArg()));
        b.dispImgSelected(true);
        break;
    case ANALYZER_ELEMS_SET_DEVS:
        a.elemsSetDEVs(cmd.arg(0));
        break;
    case ANALYZER_ELEMS_SET_CORR_TH:
        if (offerNumber(a.CorTh, cmd.arg(0)))
            a.newCorTh();
        break;
    case ANALYZER_ELEMS_SELECT_DISP_MODE:
        if (const std::optional<int> mode = choiceArg(b, cmd, 8))
            a.elemsSelectDispMode(*mode);
        break;
    case ANALYZER_ELEMS_SET_USE:
        elemRowRefused(b, cmd, a.elemsSetUse(cmd.arg(0), switchArg(cmd, 1)));
        break;
    case ANALYZER_ELEMS_ROI:
        elemRowRefused(b, cmd, a.elemsSetROI(cmd.arg(0), cmd.arg(1), cmd.arg(2)));
        break;
    case ANALYZER_ELEMS_THDMUT:
        elemRowRefused(b, cmd, a.elemsSetThDMut(cmd.arg(0), cmd.arg(1)));
        break;
    case ANALYZER_ELEMS_NO_NEG:
        elemRowRefused(b, cmd, a.elemsSetNoNeg(cmd.arg(0), switchArg(cmd, 1)));
        break;
    // The background values are read from the second argument.
    case ANALYZER_ELEMS_BG_DMUT:
        offerNumber(a.AElemsCds->BGVDMut, cmd.arg(1));
        break;
    case ANALYZER_ELEMS_BG_DMUTR:
        offerNumber(a.AElemsCds->BGVDMutR, cmd.arg(1));
        break;
    case ANALYZER_ELEMS_BG_DE:
        offerNumber(a.AElemsCds->BGVDE, cmd.arg(1));
        break;
    case ANALYZER_ELEMS_BG_ROI:
        offerNumber(a.AElemsCds->BGVROI, cmd.arg(1));
        break;
    case ANALYZER_ELEMS_BG_NROI:
        offerNumber(a.AElemsCds->BGVNROI, cmd.arg(1));
        break;
    case ANALYZER_SET_RA_ENERGY:
        offerNumber(a.RAAtEV, cmd.arg(0));
        break;
    case ANALYZER_SET_RA_FACTOR:
        offerNumber(a.RAFactor, cmd.arg(0));
        break;
    case ANALYZER_2DA_AUTO_SAVE:
        a.twoDASaveConds->setAutoSaveAfterAnalysis(switchArg(cmd));
        break;
    case ANALYZER_2DA_SAVE_BASE_FOLDER:
        // A folder name the system cannot take would fail every save.
        if (acceptName(b, cmd, cmd.firstArg(),
                       fitsNameComponents(cmd.firstArg())
                           ? QString()
                           : QStringLiteral("a folder name in it is longer than %1 bytes").arg(maxNameComponentBytes),
                       QStringLiteral("left unchanged"), a.twoDASaveConds->BaseFolder))
            a.twoDASaveConds->setBaseFolder(cmd.firstArg());
        break;
    case ANALYZER_2DA_SAVE_BASE_NAME: {
        const QString name = cmd.firstArg();
        if (acceptName(b, cmd, name, nameRefusal(name, SaveNames::autoSaveLongestName(name, autoSaveTag(b))),
                       QStringLiteral("left unchanged"), a.twoDASaveConds->BaseName))
            a.twoDASaveConds->setBaseName(name);
        break;
    }
    case ANALYZER_2DA_SAVE_ADDITIONAL_TAG: {
        const QString tag = cmd.firstArg();
        if (acceptName(b, cmd, tag, nameRefusal(tag, SaveNames::autoSaveLongestName(autoSaveBaseName(b), tag)),
                       QStringLiteral("left unchanged"), a.twoDASaveConds->AdditionalTag))
            a.twoDASaveConds->setAdditionalTag(tag);
        break;
    }
    case ANALYZER_2DA_SAVE_AS_TIFF:
        a.twoDASaveConds->setAsTiff(switchArg(cmd));
        break;
    case ANALYZER_2DA_SAVE_AS_PNG:
        a.twoDASaveConds->setAsPng(switchArg(cmd));
        break;
    case ANALYZER_2DA_SAVE_AS_TEXT:
        a.twoDASaveConds->setAsText(switchArg(cmd));
        break;
    default:
        return Completion::Error;
    }
    return Completion::Now;
}

// Ids 146 to 168: the calibration, statistics and save-data settings panels.
Completion execPanelCmd(Body &b, EX_CMD_ID id, const CmdLine &cmd)
{
    CalibCtrl &calib = *b.calibCtrl;
    SaveDataCfg &save = *b.saveDataCfg;
    switch (id) {
    case CALIB_SHOW_WINDOW:
        calib.show();
        break;
    case CALIB_LOAD_STD:
        calib.loadStd(cmd.firstArg());
        break;
    case CALIB_SET_EDGE_EV:
        calib.setEdgeEV(cmd.firstArg());
        break;
    case CALIB_EXEC:
        b.execCalibrationFor(id, cmd.token);
        return Completion::Later;
    case CALIB_LOAD_MAP: {
        EMPHeader header;
        b.loadMap(cmd.firstArg(), b.eShiftMap, header);
        break;
    }
    case CALIB_CLEAR_MAP:
        b.clearShiftMap();
        break;
    case CALIB_SAVE_MAP:
        b.saveEMap(cmd.firstArg());
        break;
    case CALIB_TYPE:
        // 0 for the mid point, 1 for the inner product; anything else changes nothing.
        if (const std::optional<int> type = choiceArg(b, cmd, 1))
            (*type == 1 ? calib.CalibTypeInnerP : calib.CalibTypeDMidX)->setChecked(true);
        break;
    case STATS_SHOW_WINDOW:
        b.stats.setVisible(cmd.firstArg().isEmpty() || switchArg(cmd));
        break;
    case STATS_BINS:
        // As typed: a count beyond 32 bits is too many, not the 0 its reading gives.
        b.stats.setBins(cmd.firstArg());
        break;
    case STATS_OVER_IMAGE:
        b.stats.setOverImage(switchArg(cmd));
        break;
    case STATS_IN_SELECTED_REGION:
        b.stats.setCalcInSelectedRegion(switchArg(cmd));
        break;
    case SAVEDATACFG_SHOW_WINDOW:
        save.show();
        break;
    case SAVEDATACFG_SAVE_AS_TIFF:
        qDebug() << "setting save as tiff";
        save.setSaveAsTiff();
        break;
    case SAVEDATACFG_SAVE_AS_TEXT:
        qDebug() << "setting save as text";
        save.setSaveAsText();
        break;
    case SAVEDATACFG_TIFF_FIX_SCALE:
        save.setSaveTiffScaleFixed(switchArg(cmd));
        break;
    case SAVEDATACFG_TIFF_SCALE_MIN:
        save.setSaveTiffScaleMin(cmd.arg(0));
        break;
    case SAVEDATACFG_TIFF_SCALE_MAX:
        save.setSaveTiffScaleMax(cmd.arg(0));
        break;
    case SAVEDATACFG_TIFF_AS_ANALYZED:
        save.setSaveTiffAsAnalyzed(switchArg(cmd));
        break;
    case SAVEDATACFG_TEXT_AS_CSV:
        save.setSaveTextAsCSV();
        break;
    case SAVEDATACFG_TEXT_AS_SSV:
        save.setSaveTextAsSSV();
        break;
    case SAVEDATACFG_TEXT_AS_XYZ:
        save.setSaveTextAsXYVal();
        break;
    case SAVEDATACFG_TEXT_AS_VALS:
        save.setSaveTextAsValValVal();
        break;
    default:
        return Completion::Error;
    }
    return Completion::Now;
}

// The four run words start the same run and complete with the same id.
void execRunCmd(Body &b, const CmdLine &cmd)
{
    QString tag = cmd.firstArg();
    if (!acceptName(b, cmd, tag, nameRefusal(tag, SaveNames::autoSaveLongestName(autoSaveBaseName(b), tag)),
                    QStringLiteral("running without it")))
        tag.clear();
    b.exec2DAnalysisFor(ANALYZER_EXEC_LCF, cmd.token, tag);
}

} // namespace

void Body::runStartupScript()
{
    // Sent also without entries: the interpreter then ends at once.
    QStringList script = cfg.allArgs(QStringLiteral("batch"));
    script << QStringLiteral(":end");
    batchCtrl->dispatchCmds(script);
}

void Body::refuseCommand(const CmdLine &cmd, const QString &why, ValueGate *gate)
{
    qDebug().noquote() << QStringLiteral("Err: %1 :").arg(cmd.command) << lineHead(why);
    const QString told = QStringLiteral("%1: %2").arg(cmd.command, why);
    if (gate)
        gate->refuse(told);
    else
        tellAbout(Told::Other, told);
}

void Body::execCmdSlot(const CmdLine &cmd, bool inRem)
{
    if (inRem) {
        emit finishBatchExec(NOT_EX_CMD, cmd.token);
        return;
    }
    // All a command tells is shown together.
    const NoticeGroup told(*this);
    // What fails or is refused on the way goes to the batch log too.
    const QScopedValueRollback<bool> reportToLog(forCommand, true);
    const EX_CMD_ID id = exCmdId(cmd);
    if (writesFilesNamed(id) && !SaveNames::hasFileBase(cmd.arg(0))) {
        // Every name the saves build from it would lack its base.
        refuseCommand(cmd, tr("no file name in \"%1\": nothing saved").arg(lineHead(cmd.arg(0))));
        emit finishBatchExec(id, cmd.token);
        return;
    }
    // The number goes into the file's name: a "/" or ".." in it would name
    // another folder than the one given.
    if (id == SAVE_IMAGE_W_NUM && !cmd.arg(1).isEmpty() && !SaveNames::isPlainComponent(cmd.arg(1))) {
        refuseCommand(cmd, tr("the number \"%1\" is not a plain file name: nothing saved").arg(lineHead(cmd.arg(1))));
        emit finishBatchExec(id, cmd.token);
        return;
    }
    Completion done = Completion::Error;
    switch (id) {
    case ANALYZER_EXEC_2DA:
    case ANALYZER_EXEC_LCF:
    case ANALYZER_EXEC_ELEMS:
    case ANALYZER_EXEC_RA:
        execRunCmd(*this, cmd);
        return;
    case QUIT:
        // Completed before the windows close, so that no peer waits on it.
        emit finishBatchExec(id, cmd.token);
        emit finishing();
        return;
    default:
        if (id <= ENG_BY_REF_I1)
            done = execSeriesCmd(*this, id, cmd);
        else if (id <= SPEKTRANE_ENERUGY_CORRECTION)
            done = execMainCmd(*this, id, cmd);
        else if (id <= ANALYZER_2DA_SAVE_AS_TEXT)
            done = execAnalyzerCmd(*this, id, cmd);
        else if (id < QUIT)
            done = execPanelCmd(*this, id, cmd);
    }
    if (done == Completion::Now) {
        emit finishBatchExec(id, cmd.token);
    } else if (done == Completion::Error) {
        // A word with a number but no effect.
        if (!isBatchCmd(CmdLine(cmd.command)))
            batchCtrl->showCmdErr(cmd);
        emit finishBatchExec(NOT_EX_CMD, cmd.token);
    }
}
