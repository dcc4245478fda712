#pragma once

// What the main window's calibration tests set up: a standard read from a
// file, a map as a run leaves it, edge stacks, commands as the interpreter
// sends them and map files loaded the three ways a user or script loads them.

#include "bodyfixture.h"

#include "calibration/calibfixtures.h"
#include "panels/analyzer.h"
#include "panels/calibctrl.h"
#include "panels/eshiftmapdialog.h"
#include "support/messagecapture.h"
#include "widgets/imgdispa.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

namespace calibbody {

// Runs a line as the interpreter sends it.
inline void exec(Body &body, const QString &line)
{
    CmdLine cmd(line);
    cmd.token = 1;
    body.execCmdSlot(cmd, false);
}

// The panel's standard: the synthetic edge, moved by `shift` eV, written to
// the file `name` and read from it.
inline void loadStandard(Body &body, const QString &name, double shift = 0)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const QPointF &p : calibfixtures::edgeSpectrum(shift).points)
        f.write(QByteArray::number(p.x(), 'g', 17) + ' ' + QByteArray::number(p.y(), 'g', 17) + '\n');
    f.close();
    body.calibCtrl->loadStd(name);
    QVERIFY(!body.stdSpectrum.points.isEmpty());
}

// A 6 x 4 energy-shift map as a run over that grid leaves it.
inline void fillShiftMap(Body &body)
{
    AnalyzeCond c;
    c.setArea(6, 4, 0, 0, QRectF(0, 0, 6, 4), -1, -1);
    body.calibCond = c;
    body.eShiftMap.setAnalyzeCond(c);
    do {
        body.eShiftMap.setData(c.cx, c.cy, 0, 0, 0.5 * c.cx - 1.25 * c.cy + 0.3);
    } while (c.next());
    body.eShiftMap.genImg();
    // The offsets in force, as a run or a load sets them and the panel shows them.
    body.mapXOffset = 12;
    body.mapYOffset = -7;
    body.calibCtrl->XOffset->setText(QStringLiteral("12"));
    body.calibCtrl->YOffset->setText(QStringLiteral("-7"));
    // As a run started now records it.
    body.shiftMapStd = body.currentStandard();
}

// Edge stacks of w x h whose right half has its edge 2 eV above the left
// half's, shown in the view with all of the image selected, and analysis
// windows of 3 x 3 pixels: the default ones are centred past such small
// images, and areas of those are refused.
inline void fillStacks(Body &body, int w, int h)
{
    QVERIFY(calibfixtures::fillEdgeStacks(body.i1Images, body.i0Images, w, h,
                                          [w](int x, int) { return x < w / 2 ? 0.0 : 2.0; }));
    body.imageW = w;
    body.imageH = h;
    body.showData(0);
    body.dispA->setSelectedArea(0, 0, w, h);
    body.aHWidth_->setText(QStringLiteral("1"));
    body.aVWidth_->setText(QStringLiteral("1"));
}

// Loads a map file as `how` says: "command" ("calib_load_map"), "panel" (the
// calibration panel's Load) or "map1" (the analysis panel's map 1); the texts
// the status bar showed meanwhile.
inline QStringList loadMapAs(Body &body, const QString &how, const QString &name)
{
    const MessageCapture quiet;
    QSignalSpy shown(body.statusBar(), &QStatusBar::messageChanged);
    if (how == u"command")
        exec(body, "calib_load_map " + name);
    else if (how == u"panel")
        emit body.calibCtrl->loadDialog()->fileSelected(name);
    else
        emit body.analyzer->map1Dialog()->fileSelected(name);
    return shownTexts(shown);
}

} // namespace calibbody
