/*
 * Checks WildcardFilter against QRegularExpression::fromWildcard, case ignored: for each filter,
 * both must agree on whether it is valid, and on every name of a fixed list whether it matches.
 * Hand-picked groups of filters, then every filter of up to three characters from a set of
 * symbols, pass through compareWithExpression. Filters with many stars are checked against known
 * answers instead, since the expressions gave wrong ones there.
 */
#include "batch/wildcard.h"

#include <QRegularExpression>
#include <QtTest>

// File-name filters of pattern loads: they take the names, and refuse the
// filters, that the wildcard expressions of QRegularExpression took and
// refused, and match a name in one pass however many stars they hold.
class TestWildcard : public QObject
{
    Q_OBJECT

private slots:
    void matchesAsExpressionsDid_data();
    void matchesAsExpressionsDid();
    void everyShortFilterAsExpressionsDid();
    void manyStarsGiveTheRightAnswer_data();
    void manyStarsGiveTheRightAnswer();
};

namespace {

// What a filter matched when it was turned into an expression, as file
// listings match name filters.
QRegularExpression expressionOf(const QString &filter)
{
    // fromWildcard turns the filter into an expression tied to both ends of the name, so a filter
    // must match the whole name, not a part.
    return QRegularExpression::fromWildcard(filter, Qt::CaseInsensitive);
}

// Names with letters of both cases, digits, the characters that mean
// something in filters or expressions, and letters beyond ASCII (some whose
// codes lie 64 apart, as "α" and "ϱ" do).
const QStringList &names()
{
    // The lambda runs once; every call after it gets the same list.
    static const QStringList list = [] {
        // The empty name is in the list, so filters that match nothing at all, such as "" or "*",
        // are checked too.
        QStringList l{"",        "a",         "A",       "b",       "ab",      "Ab",       "ba",
                      "abc",     "aXc",       "a.c",     "a_1.tif", "A_1.TIF", "x_0001.tif", "x_12.his",
                      "-",       "]",         "[",       "[x]",     "!",       "^",        "\\",
                      "a\\b",    "a-b",       "a]b",     "$^.+",    "(a)",     "{a}",      "a|b",
                      "#",       " ",         "a b",     "\t",      "é",       "É",        "éa",
                      "ÉA",      "α",         "Α",       "σς",      "日本",    "z",        "Z9",
                      "9",       "_",         ":",       "=",       ".",       "a.",       ".a",
                      "k",       "K",         "s",       "S",       "aaa",     "aaab",     "baaa",
                      "%-",      "ϱ",         "αϱα"};
        // Letters beyond the BMP, as surrogate pairs.
        l << QString::fromUcs4(U"\U0001D400") << QString::fromUcs4(U"a\U0001F600b");
        return l;
    }();
    return list;
}

void compareWithExpression(const QString &filter)
{
    const QRegularExpression before = expressionOf(filter);
    WildcardFilter now(filter);
    // The message gives both error texts, so a mismatch shows what each side made of the filter.
    QVERIFY2(now.isValid() == before.isValid(), qPrintable(QStringLiteral("validity of %1: %2 / %3")
                                                               .arg(filter, before.errorString(), now.error())));
    for (const QString &name : names()) {
        // An invalid filter matches nothing.
        QVERIFY2(now.matches(name) == (before.isValid() && before.match(name).hasMatch()),
                 qPrintable(QStringLiteral("%1 against %2").arg(filter, name)));
    }
}

} // namespace

void TestWildcard::matchesAsExpressionsDid_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("plain") << QStringList{"", "a", "ab", "AB", "x_0001.tif", "a b", "#", "日本"};
    QTest::newRow("stars") << QStringList{"*", "**", "a*", "*a", "*a*", "a*b*c", "*.tif", "x_*.tif", "*.TIF", "***b"};
    QTest::newRow("question marks") << QStringList{"?", "??", "a?", "?b", "a?c", "x_????.tif", "*?", "?*?"};
    // These place ']' and '-' first, last and after a '!' or '^', where they stand for themselves
    // or mark a range.
    QTest::newRow("sets") << QStringList{"[ab]", "[a-c]", "[A-C]", "x_[0-9]*", "[!a]", "[^a]", "[!a-z]*", "[]]",
                                         "[]a]", "[!]]", "[^]]", "a[]]b", "[[]", "[a]]", "[-]", "[a-]", "[-a]",
                                         "[--]", "[%--]", "[]-a]", "[!-a]", "[a-b-c]", "[!!]", "[!^]", "[^!a]"};
    // With case ignored, each range must also take the letters of the other case.
    QTest::newRow("set ranges beyond ASCII") << QStringList{"[à-ÿ]", "[À-Ö]", "[α-ω]", "[Α-Ω]*", "[!é]"};
    QTest::newRow("backslashes") << QStringList{"\\", "a\\b", "a\\*", "*\\", "[\\]", "[\\]]", "[a\\]", "[\\-a]",
                                                "\\d", "[\\d]"};
    QTest::newRow("characters of expressions")
        << QStringList{"$^.+", "(a)", "a)b", "a(b", "{a}", "a|b", "x]y", "a.c", "^", "$", "."};
    QTest::newRow("named classes") << QStringList{"[[:alpha:]]",  "[[:digit:]]*",   "[[:^digit:]]", "[[:upper:]]",
                                                  "[[:lower:]]",  "[[:alnum:]]",    "[[:space:]]",  "[[:punct:]]",
                                                  "[[:word:]]",   "[[:xdigit:]]",   "[[:ascii:]]",  "[[:blank:]]",
                                                  "[[:cntrl:]]",  "[[:graph:]]",    "[[:print:]]",  "[x[:digit:]]",
                                                  "[[:alpha:][:digit:]]", "[[:digit:]a-]", "[[:digit:]-]", "[[:a]",
                                                  "[[.]", "[[=]", "[[:]", "[[:]]", "[ab[:x]", "[:a]", "[:]",
                                                  // Beyond 255, the last class of a set decides.
                                                  "[[:^alpha:][:digit:]]", "[[:digit:][:^alpha:]]",
                                                  "[![:^alpha:][:digit:]]", "[[:^alpha:]a-z]"};
    QTest::newRow("case beyond ASCII") << QStringList{"é*", "É", "α", "Α", "Σ*", "ς", "k", "K", "s"};
    QTest::newRow("surrogate pairs") << QStringList{QString::fromUcs4(U"\U0001D400"), QString::fromUcs4(U"a?b"),
                                                    QString::fromUcs4(U"[\U0001F600]*")};
    // Unclosed sets, empty sets, ranges running backwards, unknown classes and ranges ending at a
    // class must all be refused.
    QTest::newRow("invalid") << QStringList{"[",           "a[b",           "[]",           "[!",        "[!]",
                                            "[^]",         "[a",            "[z-a]",        "[a/b]",     "[a-\\]",
                                            "[[:foo:]]",   "[[=a=]]",       "[[.a.]]",      "[:a:]",     "[.a.]",
                                            "[=a=]",       "[:::]",         "[a-[:digit:]]", "[[:digit:]-z]",
                                            "[[:digit:]",  "[[:a:]"};
}

void TestWildcard::matchesAsExpressionsDid()
{
    QFETCH(QStringList, filters);
    for (const QString &filter : filters)
        compareWithExpression(filter);
}

// Every filter of up to three characters from those that mean something in
// filters, and letters of both cases.
void TestWildcard::everyShortFilterAsExpressionsDid()
{
    // Eleven symbols give 1 + 11 + 121 + 1331 = 1464 filters with the empty one.
    const QString symbols = QStringLiteral("aA*?[]!^-\\:");
    QStringList filters{QString()};
    for (int length = 1; length <= 3; ++length) {
        QStringList longer;
        for (const QString &f : std::as_const(filters)) {
            // Only the filters one shorter are grown, so each length is made once, from the last.
            if (f.size() == length - 1) {
                for (const QChar c : symbols)
                    longer << f + c;
            }
        }
        filters << longer;
    }
    for (const QString &filter : std::as_const(filters)) {
        compareWithExpression(filter);
        // Checking stops at the first failure, so one wrong filter does not fill the log with its
        // neighbours.
        if (QTest::currentTestFailed())
            return;
    }
}

void TestWildcard::manyStarsGiveTheRightAnswer_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    const QString a200 = QString(200, u'a');
    // Ten stars each followed by an 'a', twenty characters.
    const QString tenAs = QStringLiteral("*a").repeated(10);
    // An expression gave up on these, deep in its backtracking, and said no.
    QTest::newRow("the fit lies far left") << tenAs + QString(50, u'?') + u'b' << a200 + u'b' << true;
    // 59 a's and a 'b' make 60 characters, one fewer than the filter needs.
    QTest::newRow("the fit lies far left, one too few") << tenAs + QString(50, u'?') + u'b' << QString(59, u'a') + u'b'
                                                         << false;
    // The name ends in 'x', so no placing of the eleven stars fits, and every one must be tried
    // before saying no.
    QTest::newRow("eleven stars, no fit") << tenAs + QStringLiteral("*b") << QStringLiteral("ab").repeated(102) + u'x'
                                          << false;
    QTest::newRow("eleven stars, a fit") << tenAs + QStringLiteral("*b") << a200 + QStringLiteral("xb") << true;
    // The name holds no 'c', so the thirty sets and stars must fail however they are placed.
    QTest::newRow("stars and sets") << QStringLiteral("*[ab]").repeated(30) + QStringLiteral("*c")
                                    << QStringLiteral("ab").repeated(100) + u'd' << false;
    // 300 question marks need exactly 300 characters, and the name has 200.
    QTest::newRow("a filter longer than the name") << QString(300, u'?') << a200 << false;
}

void TestWildcard::manyStarsGiveTheRightAnswer()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    WildcardFilter f(filter);
    // Every filter here is valid, so a no from matches cannot come from a refused filter.
    QVERIFY(f.isValid());
    QCOMPARE(f.matches(name), matches);
}

QTEST_GUILESS_MAIN(TestWildcard)
#include "tst_wildcard.moc"
