#include "elemctrl.h"

#include "analysis/analyzed2dres.h"
#include "core/textutil.h"
#include "core/victoreen.h"
#include "widgets/fieldtext.h"
#include "widgets/fieldwidth.h"
#include "widgets/valuegate.h"

#include <algorithm>

namespace {
// The map names; "%1 " and the row's name go before each once it has one.
const char *const mapNames[ElemCtrl::MapKinds] = {"Elem Ctrl 0",  "Elem Ctrl N",   "Elem Ctrl MP",  "Elem Ctrl MM",
                                                  "Elem Ctrl DE", "Elem Ctrl ROI", "Elem Ctrl NROI"};
// Width of the ROI and NROI fields in characters.
constexpr int roiWidth = 5;
}

ElemCtrl::ElemCtrl(QWidget *parent)
    : QFrame(parent)
{
    setupUi(this);
    // Room for the longest names, edge energies and results; the row is
    // designed wider than most screens and its fields would shrink to nothing.
    keepRoomFor(Name, QStringLiteral("Mm-L3"));
    keepRoomFor(No, QStringLiteral("100"));
    for (QLineEdit *energy : {Eng, ROIs, ROIe})
        keepRoomFor(energy, QStringLiteral("99999.9"));
    for (QLineEdit *result : {DMuT, Ratio, DE})
        keepRoomFor(result);
    for (QLineEdit *cut : {ROI, NROI})
        keepRoomFor(cut, QString(roiWidth, u'0'));
    for (const char *name : mapNames)
        resMaps << new Analyzed2DRes(QString::fromLatin1(name));
    // Each number of the row is one finite number, named with the row.
    const auto where = [this] { return Name->text(); };
    gateNumberField(Eng, tr("Eng"), energyRefusal, where);
    // Windows of 0 eV are the same energy on both sides: they see no jump.
    gateNumberField(
        PrePostDE, tr("Pre/Post dE"),
        [](double dE) { return dE != 0 ? QString() : tr("windows of 0 eV on either side of the edge see no jump"); },
        where);
    gateNumberField(ROIs, tr("ROI start"), {}, where);
    gateNumberField(ROIe, tr("ROI end"), {}, where);
    gateNumberField(ThDMut, tr("Th dmut"), {}, where);
    gateNumberField(StdRatio, tr("Std. Ratio"), {}, where);
    connect(StdRatio, &QLineEdit::editingFinished, this, &ElemCtrl::newStdRatio);
}

ElemCtrl::~ElemCtrl()
{
    qDeleteAll(resMaps);
}

void ElemCtrl::setElement(int z_, int edge_, const QString &name)
{
    z = z_;
    edge = edge_;
    setName(name);
    No->setText(QString::number(z));
    putFieldNumber(Eng, edgeEnergyKeV(z, edge) * 1000);
}

void ElemCtrl::setName(const QString &name)
{
    Name->setText(name);
    for (int k = 0; k < MapKinds; ++k)
        resMaps[k]->setName(QStringLiteral("%1 %2").arg(name, QString::fromLatin1(mapNames[k])));
}

double ElemCtrl::eng() const
{
    return fieldNumber(Eng);
}

double ElemCtrl::prePostDE() const
{
    return fieldNumber(PrePostDE);
}

double ElemCtrl::roiS() const
{
    return fieldNumber(ROIs);
}

double ElemCtrl::roiE() const
{
    return fieldNumber(ROIe);
}

double ElemCtrl::thDMut() const
{
    return fieldNumber(ThDMut);
}

ElemRowConds ElemCtrl::conds() const
{
    ElemRowConds c;
    c.eng = eng();
    c.prePostDE = prePostDE();
    // A region typed from its upper end covers the same energies.
    c.roiS = std::min(roiS(), roiE());
    c.roiE = std::max(roiS(), roiE());
    c.thDMut = thDMut();
    c.noNeg = NoNeg->isChecked();
    return c;
}

void ElemCtrl::setDMut(double v)
{
    DMuT->setText(fieldText(v));
}

void ElemCtrl::setRatio(double v)
{
    ratio = v;
    Ratio->setText(fieldText(v));
}

void ElemCtrl::setDE(double v)
{
    DE->setText(fieldText(v));
}

void ElemCtrl::setROI(double v)
{
    ROI->setText(numberInWidth(v, roiWidth));
}

void ElemCtrl::setNROI(double v)
{
    NROI->setText(numberInWidth(v, roiWidth));
}

void ElemCtrl::newStdRatio()
{
    setStdRatio(fieldNumber(StdRatio));
}

void ElemCtrl::setStdRatio(double v)
{
    putFieldNumber(StdRatio, v);
    stdRatio = v;
}

void ElemCtrl::setPrePostDE(double v)
{
    putFieldNumber(PrePostDE, v);
}

void ElemCtrl::setROIs(double v)
{
    putFieldNumber(ROIs, v);
}

void ElemCtrl::setROIe(double v)
{
    putFieldNumber(ROIe, v);
}

void ElemCtrl::setThDMut(double v)
{
    putFieldNumber(ThDMut, v);
}
