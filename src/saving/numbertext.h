#pragma once

#include <string>

// Numbers as the saved text files write them, appended to a byte buffer.

// Six significant digits, fixed or scientific notation whichever is shorter,
// exactly as printf's %g writes them (0, 12.5, 1024, 1.23457e+06), except that
// a negative zero is written as 0. NaN and infinities are written as 0.
void appendG6(std::string &out, double v);
void appendInt(std::string &out, long long v);
