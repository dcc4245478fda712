#pragma once

// QtTest's QTRY_ checks without a bound of their own give up after 5 s: too
// little on a machine busy with builds, where a thread of a sanitizer build
// may wait that long for a core. Here they wait up to half a minute for what
// they need; a check that holds returns as soon as it does. Include after
// or instead of <QtTest>.

#include <QtTest/qtestcase.h>

namespace vktest {
// Milliseconds a QTRY_ check without a bound of its own waits.
inline constexpr int tryTimeoutMs = 30000;
} // namespace vktest

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, vktest::tryTimeoutMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, vktest::tryTimeoutMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, vktest::tryTimeoutMs)
