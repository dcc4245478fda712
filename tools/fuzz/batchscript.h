#pragma once

#include <QByteArrayView>

// Fuzz entry for batch script text: the bytes are read as a batch file is read
// (UTF-8, else Latin-1), split into the lines the batch window would dispatch,
// every line parsed as the TCP link parses a line, and the script run by the
// interpreter with every ex command taken as completed at once. A bounded
// number of steps keeps scripts that loop for ever finite.
void fuzzBatchScript(QByteArrayView bytes);
