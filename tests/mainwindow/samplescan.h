#pragma once

#include "core/paramstore.h"
#include "mainwindow/body.h"
#include "support/messagecapture.h"
#include "widgets/selectdatafiles.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Writes the sample scan with the make-sample tool into `folder`, and loads it
// into the window as a user loads it: the dark image, then both series
// through their panels and the real loader threads, with the energy read
// from the names. The configuration's bad-pixel list must be set before the
// window is made. Returns false (after a failed check) when anything fails.
inline bool makeSampleScan(const QString &folder)
{
    QProcess tool;
    tool.start(QStringLiteral(MAKE_SAMPLE), {folder});
    [&] {
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);
    }();
    return !QTest::currentTestFailed();
}

// Makes `dir` the working folder, writes the sample scan into its folder
// "sample" and configures the scan's bad-pixel list, as start-up does from a
// configuration file: after the window's fixture is made (it clears the
// configuration) and before the window. Returns the sample folder; empty
// (after a failed check) when anything fails.
inline QString prepareSampleScan(const QTemporaryDir &dir)
{
    [&] {
        QVERIFY(dir.isValid());
        QVERIFY(QDir::setCurrent(dir.path()));
    }();
    const QString sample = dir.filePath(QStringLiteral("sample"));
    if (QTest::currentTestFailed() || !makeSampleScan(sample))
        return {};
    const QString badPixels = QDir(sample).filePath(QStringLiteral("badpixels.txt"));
    cfg.addParam(QStringLiteral("ErrPoints"), badPixels, badPixels, QString());
    return sample;
}

inline bool loadSampleScan(Body &body, const QString &folder)
{
    const QDir dir(folder);
    QStringList i1Files, i0Files;
    for (const QString &f : dir.entryList({QStringLiteral("x_*.tif")}, QDir::Files, QDir::Name))
        i1Files << dir.filePath(f);
    for (const QString &f : dir.entryList({QStringLiteral("i0_*.tif")}, QDir::Files, QDir::Name))
        i0Files << dir.filePath(f);
    // The energy is in the names: the preset pattern for them.
    const QString pattern = QStringLiteral("\\d\\d\\d\\d_\\d\\deV");
    for (SelectDataFiles *panel : {body.SelectI1Files, body.SelectI0Files}) {
        panel->setEngByName(true);
        panel->setEngByNameRegExp(pattern);
    }
    const MessageCapture quiet; // the loaders' progress lines
    emit body.darkDialog.fileSelected(dir.filePath(QStringLiteral("dark.tif")));
    QSignalSpy done(&body, &Body::finishBatchExec);
    emit body.SelectI1Files->filesSelected(i1Files, true);
    emit body.SelectI0Files->filesSelected(i0Files, true);
    [&] {
        QCOMPARE(i1Files.size(), 120);
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 240000);
    }();
    return !QTest::currentTestFailed();
}
