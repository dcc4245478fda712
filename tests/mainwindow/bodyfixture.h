#pragma once

#include "core/globals.h"
#include "core/paramstore.h"
#include "core/victoreen.h"
#include "image/errpoints.h"
#include "mainwindow/body.h"
#include "panels/batchctrl.h"
#include "render/colorscale.h"
#include "support/privateconfig.h"
#include "support/remotefakes.h"
#include "support/trybounds.h"
#include "widgets/selectdatafiles.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// The edge energy of element z at an edge index as the suggested-element field
// shows it: the table's keV in eV, six significant digits.
inline QString tableEdgeEV(int z, int edge)
{
    return QString::number(edgeEnergyKeV(z, edge) * 1000, 'g', 6);
}

// The bytes of a file the window wrote; empty when it is missing.
inline QByteArray contents(const QString &name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits for the start-up script's end in the batch log, then empties the
// log, so that a test reads only the lines of its own commands. False when
// the script did not end.
inline bool startupScriptEnded(Body &body)
{
    const bool ended = QTest::qWaitFor(
        [&body] { return body.batchCtrl->BatchLogs->toPlainText().contains(QStringLiteral("end")); }, 30000);
    body.batchCtrl->clearLog();
    return ended;
}

// The "Err:" lines of the batch log.
inline QStringList errLines(const Body &body)
{
    return body.batchCtrl->BatchLogs->toPlainText().split(u'\n').filter(QRegularExpression(QStringLiteral("^Err: ")));
}

// Lets both loaders handle all that was sent to them so far and the window
// take what they handed on: a stray image or completion shows by then.
inline void settleLoaders(Body &body)
{
    for (QObject *loader : {static_cast<QObject *>(body.i1Loader), static_cast<QObject *>(body.i0Loader)})
        QMetaObject::invokeMethod(loader, [] {}, Qt::BlockingQueuedConnection);
    QCoreApplication::processEvents();
}

// The texts a status bar showed while `shown`, a spy on its messageChanged,
// watched; its clearings left out.
inline QStringList shownTexts(const QSignalSpy &shown)
{
    QStringList texts;
    for (const QList<QVariant> &args : shown) {
        if (!args.at(0).toString().isEmpty())
            texts << args.at(0).toString();
    }
    return texts;
}

// The notices of those texts, one by one: the status bar shows what one
// action tells as one text, its notices separated by " | ".
inline QStringList shownNotices(const QSignalSpy &shown)
{
    QStringList notices;
    for (const QString &text : shownTexts(shown))
        notices << text.split(QStringLiteral(" | "));
    return notices;
}

// What the status bar shows around two steps: the notice `refuse` leaves
// there, kept shown while `then` runs (without the bar's timeout, so however
// long the steps take), the texts `then` shows, and what stays at its end.
struct NoticeAfter
{
    QString notice;
    QStringList shownMeanwhile;
    QString shownAfter;
};

inline NoticeAfter noticeAfter(Body &body, const std::function<void()> &refuse, const std::function<void()> &then)
{
    NoticeAfter n;
    refuse();
    n.notice = body.statusBar()->currentMessage();
    body.statusBar()->showMessage(n.notice);
    QSignalSpy shown(body.statusBar(), &QStatusBar::messageChanged);
    then();
    n.shownMeanwhile = shownTexts(shown);
    n.shownAfter = body.statusBar()->currentMessage();
    return n;
}

// Energies by file number: 9000, 9001, ...
inline void energiesByFileNumber(SelectDataFiles *panel)
{
    panel->setEngByCalc(true);
    panel->setEvenInEng(true);
    panel->setEngCalcStart(9000);
    panel->setEngCalcDelta(1);
}

// A main window over the recording network fakes, built from a clean
// configuration, as start-up builds it after reading the configuration file.
struct BodyFixture
{
    BodyFixture()
    {
        cfg = Cfg();
        netCfg = Cfg();
        globalErrPoints = ErrPoints();
        showAnalyzer2Button = false;
    }

    // Builds the window; the configuration must be in place by then.
    Body &make()
    {
        body = std::make_unique<Body>(remote.take());
        return *body;
    }

    FakeRemote remote;
    std::unique_ptr<Body> body;
};

// A main window over a fresh temporary folder that it works in, where files
// written under fixed names land. The window goes before the folder.
struct BodyInFolder
{
    // Makes the folder the working one; false when it could not be made.
    bool enter() const { return dir.isValid() && QDir::setCurrent(dir.path()); }

    // Enters the folder and builds the window, both series taking their
    // energies by file number; null when the folder could not be entered.
    Body *makeForStacks()
    {
        if (!enter())
            return nullptr;
        Body &body = fixture.make();
        energiesByFileNumber(body.SelectI1Files);
        energiesByFileNumber(body.SelectI0Files);
        return &body;
    }

    QTemporaryDir dir;
    BodyFixture fixture;
};
