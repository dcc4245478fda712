// One libFuzzer harness: the program's name "fuzz-<target>" picks the entry
// point of fuzztargets.h that the fuzzer's inputs go to.

#include "fuzztargets.h"

#include <QFileInfo>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {
const fuzztargets::Target *target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    const QString program = *argc > 0 ? QFileInfo(QString::fromLocal8Bit((*argv)[0])).fileName() : QString();
    const QString prefix = QStringLiteral("fuzz-");
    if (program.startsWith(prefix))
        target = fuzztargets::find(QStringView(program).mid(prefix.size()));
    if (!target) {
        std::fprintf(stderr, "%s: no fuzz target of that name (see tools/fuzz/README.md)\n", qPrintable(program));
        std::exit(2);
    }
    fuzztargets::silence();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    target->run(QByteArrayView(data, qsizetype(size)));
    return 0;
}
