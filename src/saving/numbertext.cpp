#include "numbertext.h"

#include <charconv>
#include <cmath>

void appendG6(std::string &out, double v)
{
    if (!std::isfinite(v)) {
        out += '0';
        return;
    }
    // Zero of either sign is "0", as every other writer of the program writes
    // it: a view that starts at -0 starts at 0.
    if (v == 0) {
        out += '0';
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
}

void appendInt(std::string &out, long long v)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}
