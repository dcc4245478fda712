// libFuzzer harness for energy-shift map files (see empfuzz.h).

#include "empfuzz.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

static void dropMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Installed once before any input runs, so that Qt's log output from the map reader stays out
    // of the fuzzer's own output for every input.
    qInstallMessageHandler(dropMessages);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzzEmpFile(QByteArrayView(data, qsizetype(size)));
    return 0;
}
