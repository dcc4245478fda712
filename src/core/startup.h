#pragma once

#include <QString>

class Cfg;

// The decisions start-up takes from the command line and the configuration,
// kept apart from main() so that they can be checked without a window.

// A write that cannot be done (a file grown past the process's file-size
// limit, a pipe or socket whose reader has gone) fails with an error its
// writer handles, instead of ending the program with the signal's default
// action: SIGXFSZ and SIGPIPE are ignored, for the whole process. Called
// first thing in main(), before any thread starts. Qt's sockets send
// without SIGPIPE and ignore it themselves, but only from their first
// write on; the debug stream on a closed pipe and every file have no such
// guard.
void ignoreWriteSignals();

// The configuration file: "config.cfg" in the application folder (empty when it
// does not exist), replaced by "-c", then by "-config".
QString startupConfigFileName(const Cfg &c, const QString &appDir);

// Reads the configuration file into `c` and `net`, the network store, in one
// reading, after the debug line "cfg file".
void readStartupConfig(Cfg &c, Cfg &net, const QString &fileName);

// Sets dataRoot, batchRoot and showAnalyzer2Button from exact-case keys and
// their overriding options, and writes the start-up debug lines. The data
// folder is made absolute against the working folder.
void applyStartupSettings(const Cfg &c);

struct StartupFlags {
    bool english = false;  // "-e": no translation catalogue
    bool execute = false;  // "-x": run the batch window's editor
    QString batchFile;     // "-b": batch file for the batch window
};
StartupFlags startupFlags(const Cfg &c);
