#include "batch/wildcard.h"

#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <optional>

// The filter is turned into a regular expression as QRegularExpression has
// always done it, and the few forms that turning can give are read here the
// way the expression engine reads them: plain and escaped characters, sets in
// brackets with their ranges and classes, and '*' after any of them. The
// matching itself keeps, for each character of the name, the set of places in
// the filter it can have reached, as bits.

namespace {

// Filters that need more characters than this never meet a name that long, so
// the table that speeds up ASCII names is not made for them.
constexpr qsizetype longestNameForTable = 4096;

char32_t nextCodePoint(QStringView text, qsizetype &i)
{
    const QChar c = text[i++];
    if (c.isHighSurrogate() && i < text.size() && text[i].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[i++]);
    return c.unicode();
}

bool isAsciiAlnum(char32_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The characters that fold to the same character as others do, by what they
// fold to: the case partners no single mapping names (the Kelvin sign of 'k').
const QHash<char32_t, QList<char32_t>> &foldGroups()
{
    static const QHash<char32_t, QList<char32_t>> groups = [] {
        QHash<char32_t, QList<char32_t>> g;
        // Every character with a case lies below this.
        for (char32_t c = 0; c < 0x20000; ++c) {
            const char32_t f = QChar::toCaseFolded(c);
            if (f != c)
                g[f] << c;
        }
        return g;
    }();
    return groups;
}

// c and the characters that are c but for case.
QList<char32_t> caseVariants(char32_t c)
{
    QList<char32_t> v{c};
    const auto add = [&v](char32_t x) {
        if (!v.contains(x))
            v << x;
    };
    add(QChar::toLower(c));
    add(QChar::toUpper(c));
    add(QChar::toTitleCase(c));
    const char32_t folded = QChar::toCaseFolded(c);
    add(folded);
    for (const char32_t x : foldGroups().value(folded))
        add(x);
    return v;
}

struct AsciiBits {
    quint64 low = 0, high = 0;
    void add(int from, int to)
    {
        for (int c = from; c <= to; ++c)
            (c < 64 ? low : high) |= quint64(1) << (c % 64);
    }
    AsciiBits operator|(const AsciiBits &o) const { return {low | o.low, high | o.high}; }
};

AsciiBits range(int from, int to)
{
    AsciiBits b;
    b.add(from, to);
    return b;
}

// The named classes, over ASCII only as the engine reads them without Unicode
// properties. Case is ignored, so "lower" and "upper" take every letter.
std::optional<AsciiBits> namedClass(QStringView name)
{
    const AsciiBits digit = range('0', '9');
    const AsciiBits alpha = range('A', 'Z') | range('a', 'z');
    const AsciiBits graph = range(33, 126);
    if (name == u"alpha" || name == u"lower" || name == u"upper")
        return alpha;
    if (name == u"digit")
        return digit;
    if (name == u"alnum")
        return alpha | digit;
    if (name == u"word")
        return alpha | digit | range('_', '_');
    if (name == u"xdigit")
        return digit | range('A', 'F') | range('a', 'f');
    if (name == u"space")
        return range(9, 13) | range(' ', ' ');
    if (name == u"blank")
        return range('\t', '\t') | range(' ', ' ');
    if (name == u"cntrl")
        return range(0, 31) | range(127, 127);
    if (name == u"graph")
        return graph;
    if (name == u"print")
        return range(32, 126);
    if (name == u"punct")
        return AsciiBits{graph.low & ~(alpha | digit).low, graph.high & ~(alpha | digit).high};
    if (name == u"ascii")
        return range(0, 127);
    return std::nullopt;
}

// A class name in brackets starting at `from` (the character after '['):
// the terminator (':', '.' or '=') and later the same terminator right before
// a ']', with no ']' or '[' plus terminator in between. `end` is put on the
// closing terminator.
bool namedClassSyntax(QStringView text, qsizetype from, qsizetype &end)
{
    const QChar terminator = text[from];
    for (qsizetype p = from + 1; text.size() - p >= 2; ++p) {
        if (text[p] == u'\\' && (text[p + 1] == u']' || text[p + 1] == u'\\')) {
            ++p;
        } else if ((text[p] == u'[' && text[p + 1] == terminator) || text[p] == u']') {
            return false;
        } else if (text[p] == terminator && text[p + 1] == u']') {
            end = p;
            return true;
        }
    }
    return false;
}

bool startsNamedClass(QStringView text, qsizetype bracket, qsizetype &end)
{
    const qsizetype from = bracket + 1;
    return text.size() - from >= 3
           && (text[from] == u':' || text[from] == u'.' || text[from] == u'=') && namedClassSyntax(text, from, end);
}

} // namespace

bool WildcardFilter::CharSet::contains(char32_t c, const QList<char32_t> &variants) const
{
    bool in = false;
    if (c < 256) {
        in = std::any_of(classes.cbegin(), classes.cend(), [c](const AsciiClass &k) {
            const bool listed = c < 128 && ((c < 64 ? k.low : k.high) >> (c % 64) & 1);
            return listed != k.negated;
        });
    } else {
        in = !classes.isEmpty() && wideInClasses;
    }
    for (qsizetype i = 0; !in && i < variants.size(); ++i) {
        const char32_t v = variants[i];
        in = chars.contains(v) || std::any_of(ranges.cbegin(), ranges.cend(), [v](const auto &r) {
                 return v >= r.first && v <= r.second;
             });
    }
    return in != negated;
}

WildcardFilter::WildcardFilter(const QString &filter)
{
    const QString expression =
        QRegularExpression::wildcardToRegularExpression(filter, QRegularExpression::UnanchoredWildcardConversion);
    valid_ = parse(expression);
    if (valid_)
        build();
    else
        places_.clear();
}

bool WildcardFilter::fail(const QString &why)
{
    error_ = why;
    return false;
}

bool WildcardFilter::parse(QStringView expression)
{
    const qsizetype n = expression.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        Place place;
        const QChar c = expression[i];
        if (c == u'[') {
            if (!parseSet(expression, i, place.set))
                return false;
        } else if (c == u'\\') {
            ++i;
            if (i >= n)
                return fail(QStringLiteral("\\ at the end"));
            const char32_t e = nextCodePoint(expression, i);
            // Escapes of letters and digits stand for classes and more, which
            // no wildcard gives.
            if (isAsciiAlnum(e))
                return fail(QStringLiteral("escape \\%1").arg(QChar(char16_t(e))));
            place.set.chars << e;
        } else if (QStringView(u"*()|+?{.^$").contains(c)) {
            return fail(QStringLiteral("%1 where a character belongs").arg(c));
        } else {
            place.set.chars << nextCodePoint(expression, i);
        }
        if (i < n && expression[i] == u'*') {
            place.repeated = true;
            ++i;
        }
        place.text = expression.sliced(start, i - start).toString();
        // A set taken any number of times, twice in a row, is taken so once.
        if (place.repeated && !places_.isEmpty() && places_.last().repeated && places_.last().text == place.text)
            continue;
        places_ << place;
    }
    return true;
}

bool WildcardFilter::parseSet(QStringView expression, qsizetype &i, CharSet &set)
{
    const qsizetype n = expression.size();
    qsizetype end = 0;
    // The other library's word boundaries, and class names outside a set.
    if (expression.sliced(i + 1).startsWith(u"[:<:]]") || expression.sliced(i + 1).startsWith(u"[:>:]]"))
        return fail(QStringLiteral("word boundary"));
    if (startsNamedClass(expression, i, end))
        return fail(QStringLiteral("class name outside a set"));
    ++i;
    if (i < n && expression[i] == u'^') {
        set.negated = true;
        ++i;
    }
    enum class Range { No, CanStart, Started };
    Range range = Range::No;
    char32_t from = 0;
    for (bool first = true;; first = false) {
        if (i >= n)
            return fail(QStringLiteral("set without its ]"));
        if (expression[i] == u']' && !first) {
            ++i;
            break;
        }
        if (expression[i] == u'[' && startsNamedClass(expression, i, end)) {
            if (expression[i + 1] != u':')
                return fail(QStringLiteral("collating element"));
            if (range == Range::Started)
                return fail(QStringLiteral("range to a class"));
            qsizetype nameAt = i + 2;
            bool negated = false;
            if (expression[nameAt] == u'^') {
                negated = true;
                ++nameAt;
            }
            const std::optional<AsciiBits> bits = namedClass(expression.sliced(nameAt, end - nameAt));
            if (!bits)
                return fail(QStringLiteral("unknown class name"));
            set.classes << CharSet::AsciiClass{bits->low, bits->high, negated};
            set.wideInClasses = negated;
            i = end + 2;
            // A class cannot start a range.
            if (i + 1 < n && expression[i] == u'-' && expression[i + 1] != u']')
                return fail(QStringLiteral("range from a class"));
            range = Range::No;
            continue;
        }
        char32_t v = 0;
        if (expression[i] == u'\\') {
            ++i;
            if (i >= n)
                return fail(QStringLiteral("\\ at the end"));
            v = nextCodePoint(expression, i);
            if (isAsciiAlnum(v))
                return fail(QStringLiteral("escape \\%1").arg(QChar(char16_t(v))));
        } else {
            v = nextCodePoint(expression, i);
            if (v == u'-' && range == Range::CanStart) {
                range = Range::Started;
                continue;
            }
        }
        if (range == Range::Started) {
            if (from > v)
                return fail(QStringLiteral("range out of order"));
            set.ranges << std::pair{from, v};
            range = Range::No;
        } else {
            set.chars << v;
            from = v;
            range = Range::CanStart;
        }
    }
    // A '-' before the ']' is itself.
    if (range == Range::Started)
        set.chars << char32_t(u'-');
    return true;
}

void WildcardFilter::build()
{
    const qsizetype places = places_.size();
    words_ = (places + 1 + 63) / 64;
    repeated_ = QList<quint64>(words_, 0);
    needed_ = 0;
    int run = 0;
    for (qsizetype j = 0; j < places; ++j) {
        if (places_[j].repeated) {
            repeated_[j / 64] |= quint64(1) << (j % 64);
            closureRounds_ = std::max(closureRounds_, ++run);
        } else {
            ++needed_;
            run = 0;
        }
    }
    if (needed_ > longestNameForTable)
        return;
    asciiMasks_ = QList<quint64>(128 * words_, 0);
    for (char32_t c = 0; c < 128; ++c)
        maskOf(c, asciiMasks_.data() + c * words_);
}

void WildcardFilter::maskOf(char32_t c, quint64 *mask) const
{
    const QList<char32_t> variants = caseVariants(c);
    std::fill(mask, mask + words_, 0);
    for (qsizetype j = 0; j < places_.size(); ++j) {
        if (places_[j].set.contains(c, variants))
            mask[j / 64] |= quint64(1) << (j % 64);
    }
}

bool WildcardFilter::matches(QStringView name) const
{
    // A name has no more characters than UTF-16 units.
    if (!valid_ || name.size() < needed_)
        return false;
    QVarLengthArray<quint64, 4> at(words_);
    QVarLengthArray<quint64, 4> scratch(words_);
    std::fill(at.begin(), at.end(), 0);
    const quint64 *repeated = repeated_.constData();
    // The places reached without taking a character: past those taken any
    // number of times.
    const auto close = [&] {
        for (int round = 0; round < closureRounds_; ++round) {
            quint64 carry = 0;
            bool grew = false;
            for (qsizetype w = 0; w < words_; ++w) {
                const quint64 skip = at[w] & repeated[w];
                const quint64 now = at[w] | skip << 1 | carry;
                carry = skip >> 63;
                grew = grew || now != at[w];
                at[w] = now;
            }
            if (!grew)
                break;
        }
    };
    at[0] = 1;
    close();
    for (qsizetype i = 0; i < name.size();) {
        const char32_t c = nextCodePoint(name, i);
        const quint64 *takes = nullptr;
        if (c < 128 && !asciiMasks_.isEmpty()) {
            takes = asciiMasks_.constData() + c * words_;
        } else {
            maskOf(c, scratch.data());
            takes = scratch.constData();
        }
        quint64 carry = 0;
        quint64 any = 0;
        for (qsizetype w = 0; w < words_; ++w) {
            const quint64 taken = at[w] & takes[w];
            const quint64 onward = taken & ~repeated[w];
            const quint64 now = (taken & repeated[w]) | onward << 1 | carry;
            carry = onward >> 63;
            at[w] = now;
            any |= now;
        }
        if (any == 0)
            return false;
        close();
    }
    const qsizetype last = places_.size();
    return (at[last / 64] >> (last % 64) & 1) != 0;
}
