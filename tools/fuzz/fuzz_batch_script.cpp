// libFuzzer harness for batch script text (see batchscript.h).

#include "batchscript.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

static void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Installed once before any input runs, so that Qt's log output from the batch code stays out
    // of the fuzzer's own output for every input.
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzBatchScript(QByteArrayView(data, qsizetype(size)));
    return 0;
}
