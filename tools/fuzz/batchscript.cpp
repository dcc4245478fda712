/*
 * Runs one fuzz input through the batch path and aborts on any broken rule. The bytes are read
 * through a QBuffer as a file would be. Every line of the text is looked up both as an ex command
 * and as a batch command. The lines, closed by ':end', are then stepped through a
 * BatchInterpreter.
 */
#include "batchscript.h"

#include "batch/batchfile.h"
#include "batch/batchinterpreter.h"
#include "batch/cmdtables.h"

#include <QBuffer>
#include <QStringList>

#include <cstdlib>

void fuzzBatchScript(QByteArrayView bytes)
{
    initCmdTables();
    // Read as the batch window loads a file.
    QByteArray file = bytes.toByteArray();
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    const BatchFileText read = readBatchFile(buffer, QStringLiteral("fuzz input"));
    // The text must be empty exactly when the read yields nothing or stops at too many lines.
    if ((read.yield.givesNothing() || read.tooManyLines) != read.text.isEmpty())
        std::abort();

    QStringList lines = read.text.split(u'\n');
    for (const QString &line : std::as_const(lines)) {
        const CmdLine remote(line.simplified());
        exCmdId(remote);
        batchCmdId(remote);
    }
    lines << QStringLiteral(":end");

    BatchInterpreter interpreter(QStringLiteral("/data"));
    interpreter.start(lines);
    constexpr int maxSteps = 5000;
    for (int i = 0; i < maxSteps; ++i) {
        const BatchStep step = interpreter.step();
        if (step.kind == BatchStep::End)
            break;
        for (const QString &arg : step.cmd.args) {
            if (arg.size() > BatchInterpreter::maxArgLength)
                std::abort();
        }
    }
}
