#pragma once

#include <QByteArrayView>

// Fuzz entry for what a controlling program sends to the TCP line server: the
// bytes arrive in pieces (the first byte sets their size and the budget of a
// turn), are read turn by turn as the server reads them, cut into whole lines
// under a small length cap, and read as requests. No turn may take more than
// its budget, and the lines taken must be those sent. An accepted request
// must hand on two lines, the peer's line being one command without a
// trailing backslash whose word is the request's and whose paths and tag pass
// the checks it was accepted by. Reading a line writes at most a few short
// debug lines, however long the line.
void fuzzLinkLines(QByteArrayView bytes);

// Fuzz entry for what a STARS server sends: the bytes arrive in pieces (the
// first byte sets their size) at a client with a key file, which logs in and
// answers, one turn per piece and further turns for the lines left. What
// follows a NUL byte is the key file; without one, a fixed key file is used.
// No turn may take more lines than its bound nor write more than a few short
// debug lines for each, every line the client writes must be one line, and
// no progress line may hold a fixed key.
void fuzzStarsInput(QByteArrayView bytes);
