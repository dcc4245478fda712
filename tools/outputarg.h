#pragma once

// The arguments of a helper program that writes to one name: an option is
// never taken for that name, so that "--help" writes no file called so.

#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

struct OutputArgument
{
    // Set: end the program with this, nothing written.
    std::optional<int> exit;
    // The name to write to; null when none was given.
    const char *name = nullptr;
    // The one of `options` given, if any.
    std::optional<std::string_view> option;
};

// "--help" and "-h" print `usage` to standard output and end well. A word
// starting with "-" that is not one of `options`, a second name or a second
// option prints `usage` to standard error and ends with 2. A name starting
// with "-" is given after "--".
inline OutputArgument outputArgument(int argc, char *argv[], const char *usage,
                                     std::initializer_list<std::string_view> options = {})
{
    OutputArgument result;
    const auto refuse = [&](const char *why, const char *arg) {
        std::fprintf(stderr, "%s: %s\n", why, arg);
        std::fputs(usage, stderr);
        result.exit = 2;
        return result;
    };
    bool words = false; // after "--"
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!words && arg == "--") {
            words = true;
            continue;
        }
        if (!words && (arg == "--help" || arg == "-h")) {
            std::fputs(usage, stdout);
            result.exit = 0;
            return result;
        }
        if (!words && arg.size() > 1 && arg.front() == '-') {
            bool known = false;
            for (const std::string_view o : options)
                known = known || o == arg;
            if (!known)
                return refuse("unknown option", argv[i]);
            if (result.option)
                return refuse("one option only", argv[i]);
            result.option = arg;
            continue;
        }
        if (result.name)
            return refuse("one name only", argv[i]);
        result.name = argv[i];
    }
    return result;
}
