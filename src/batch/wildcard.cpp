#include "batch/wildcard.h"

#include <QHash>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <algorithm>
#include <bit>
#include <optional>

// The filter is turned into a regular expression as QRegularExpression has
// always done it, and the few forms that turning can give are read here the
// way the expression engine reads them: plain and escaped characters, sets in
// brackets with their ranges and classes, and '*' after any of them. The
// matching itself keeps, for each character of the name, the set of places in
// the filter it can have reached, as bits.
//
// The places that take a character (its mask) are found through an index of
// the characters the sets list, so that a filter of hundreds of places, or a
// set of hundreds of characters, costs a few look-ups a character and not a
// test of every place.

namespace {

// Filters that need more characters than this never meet a name that long, so
// the table of masks is not made for them.
constexpr qsizetype longestNameForTable = 4096;
// The characters whose masks the table holds: ASCII and the accented
// letters of Latin-1.
constexpr char32_t tableEnd = 256;

// Masks of characters beyond the table kept by a filter, each in the slot its
// code gives: a name of the same few letters again and again (accents, a
// script's syllables) finds them there.
constexpr qsizetype cachedSlots = 64;
constexpr char32_t noChar = 0xFFFFFFFF;

// What matching costs, in words of a pass (the units were measured, each
// about as long as the others): taking a character besides the words of its
// pass (the step, counted three times in a filter of several words, whose
// table outgrows the nearest caches, and the round to the places past a
// star), finding the mask of a character in the cache,
// and finding the case variants of a character (a few case mappings and a
// hash look-up).
constexpr qint64 characterWork = 2;
constexpr qint64 cachedWork = 2;
constexpr qint64 variantsWork = 24;

// Steps of a binary search through n entries.
qint64 searchWork(qsizetype n)
{
    return std::bit_width(quint64(n)) + 1;
}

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

using Variants = QVarLengthArray<char32_t, 8>;

// c and the characters that are c but for case.
Variants caseVariants(char32_t c)
{
    Variants v{c};
    const auto add = [&v](char32_t x) {
        if (!v.contains(x))
            v << x;
    };
    add(QChar::toLower(c));
    add(QChar::toUpper(c));
    add(QChar::toTitleCase(c));
    const char32_t folded = QChar::toCaseFolded(c);
    add(folded);
    const auto &groups = foldGroups();
    if (const auto group = groups.constFind(folded); group != groups.cend()) {
        for (const char32_t x : *group)
            add(x);
    }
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

bool WildcardFilter::CharSet::contains(char32_t c, std::span<const char32_t> variants) const
{
    bool in = false;
    if (hasClasses) {
        if (c < 128)
            in = ((c < 64 ? classLow : classHigh) >> (c % 64) & 1) != 0;
        else
            in = c < 256 ? classesTakeLatin1 : classesTakeWide;
    }
    for (qsizetype i = 0; !in && i < qsizetype(variants.size()); ++i) {
        const char32_t v = variants[i];
        in = std::binary_search(chars.cbegin(), chars.cend(), v);
        if (!in && !ranges.isEmpty()) {
            // The last range starting at or below v.
            const auto after = std::upper_bound(ranges.cbegin(), ranges.cend(), v,
                                                [](char32_t x, const auto &r) { return x < r.first; });
            in = after != ranges.cbegin() && v <= std::prev(after)->second;
        }
    }
    return in != negated;
}

void WildcardFilter::CharSet::sort()
{
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    std::sort(ranges.begin(), ranges.end());
    QList<std::pair<char32_t, char32_t>> joined;
    for (const auto &r : std::as_const(ranges)) {
        if (!joined.isEmpty() && r.first <= joined.last().second + 1)
            joined.last().second = std::max(joined.last().second, r.second);
        else
            joined << r;
    }
    ranges = joined;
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
    QStringView lastText; // of the last place, as written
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
        const QStringView text = expression.sliced(start, i - start);
        // A set taken any number of times, twice in a row, is taken so once.
        if (place.repeated && !places_.empty() && places_.back().repeated && lastText == text)
            continue;
        lastText = text;
        places_.push_back(std::move(place));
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
            set.hasClasses = true;
            set.classLow |= negated ? ~bits->low : bits->low;
            set.classHigh |= negated ? ~bits->high : bits->high;
            set.classesTakeLatin1 = set.classesTakeLatin1 || negated;
            set.classesTakeWide = negated;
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
    const qsizetype places = qsizetype(places_.size());
    words_ = (places + 1 + 63) / 64;
    repeated_ = QList<quint64>(words_, 0);
    negatedPlain_ = QList<quint64>(words_, 0);
    needed_ = 0;
    int run = 0;
    for (qsizetype j = 0; j < places; ++j) {
        CharSet &set = places_[j].set;
        set.sort();
        if (set.plain()) {
            for (const char32_t c : std::as_const(set.chars))
                listed_ << Listed{c, j};
            if (set.negated)
                negatedPlain_[j / 64] |= quint64(1) << (j % 64);
        } else {
            unlisted_ << j;
        }
        if (places_[j].repeated) {
            repeated_[j / 64] |= quint64(1) << (j % 64);
            closureRounds_ = std::max(closureRounds_, ++run);
        } else {
            ++needed_;
            run = 0;
        }
    }
    std::sort(listed_.begin(), listed_.end(), [](const Listed &a, const Listed &b) { return a.c < b.c; });
    if (needed_ > longestNameForTable)
        return;
    tableMasks_ = QList<quint64>(tableEnd * words_, 0);
    for (char32_t c = 0; c < tableEnd; ++c)
        maskOf(c, tableMasks_.data() + c * words_);
}

qint64 WildcardFilter::maskOf(char32_t c, quint64 *mask) const
{
    const Variants variants = caseVariants(c);
    std::fill(mask, mask + words_, 0);
    qint64 work = variantsWork + 2 * words_;
    // Plain sets: those that list a variant of c, the negated ones those
    // that do not.
    for (const char32_t v : variants) {
        auto at = std::lower_bound(listed_.cbegin(), listed_.cend(), v,
                                   [](const Listed &l, char32_t x) { return l.c < x; });
        work += searchWork(listed_.size());
        for (; at != listed_.cend() && at->c == v; ++at, ++work)
            mask[at->place / 64] |= quint64(1) << (at->place % 64);
    }
    for (qsizetype w = 0; w < words_; ++w)
        mask[w] ^= negatedPlain_[w];
    for (const qsizetype j : unlisted_) {
        const CharSet &set = places_[j].set;
        work += 1 + variants.size() * (searchWork(set.chars.size()) + searchWork(set.ranges.size()));
        if (set.contains(c, variants))
            mask[j / 64] |= quint64(1) << (j % 64);
    }
    return work;
}

const quint64 *WildcardFilter::cachedMaskOf(char32_t c, qint64 &work)
{
    if (cachedChars_.isEmpty()) {
        cachedChars_ = QList<char32_t>(cachedSlots, noChar);
        cachedMasks_ = QList<quint64>(cachedSlots * words_, 0);
    }
    const qsizetype slot = c % cachedSlots;
    quint64 *mask = cachedMasks_.data() + slot * words_;
    work += cachedWork;
    if (cachedChars_[slot] != c) {
        work += maskOf(c, mask);
        cachedChars_[slot] = c;
    }
    return mask;
}

bool WildcardFilter::matches(QStringView name, qint64 *work)
{
    qint64 spent = 1;
    // A name has no more characters than UTF-16 units.
    bool matched = false;
    if (valid_ && name.size() >= needed_) {
        matched = words_ == 1 && closureRounds_ <= 1 ? passInOneWord(name, spent) : pass(name, spent);
    }
    if (work)
        *work += spent;
    return matched;
}

const quint64 *WildcardFilter::takes(QStringView name, qsizetype &i, const quint64 *table, qint64 &work)
{
    const char16_t u = name[i].unicode();
    if (u < tableEnd && table) {
        ++i;
        return table + u * words_;
    }
    return cachedMaskOf(nextCodePoint(name, i), work);
}

// The pass of most filters: fewer than 64 places, and no two in a row taken
// any number of times (as every filter a wildcard gives), so that one round
// reaches every place past a star. The work is counted once the pass ends,
// by the UTF-16 units taken.
bool WildcardFilter::passInOneWord(QStringView name, qint64 &work)
{
    const quint64 *table = tableMasks_.isEmpty() ? nullptr : tableMasks_.constData();
    const quint64 repeated = repeated_[0];
    const qsizetype n = name.size();
    quint64 at = 1;
    at |= (at & repeated) << 1;
    qsizetype i = 0;
    while (i < n) {
        const quint64 taken = at & *takes(name, i, table, work);
        at = (taken & repeated) | (taken & ~repeated) << 1;
        if (at == 0)
            break;
        at |= (at & repeated) << 1;
    }
    work += i * (characterWork + 1);
    return (at >> qsizetype(places_.size()) & 1) != 0;
}

bool WildcardFilter::pass(QStringView name, qint64 &work)
{
    const quint64 *table = tableMasks_.isEmpty() ? nullptr : tableMasks_.constData();
    QVarLengthArray<quint64, 8> at(words_);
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
            work += words_;
            if (!grew)
                break;
        }
    };
    at[0] = 1;
    close();
    for (qsizetype i = 0; i < name.size();) {
        const quint64 *mask = takes(name, i, table, work);
        quint64 carry = 0;
        quint64 any = 0;
        for (qsizetype w = 0; w < words_; ++w) {
            const quint64 taken = at[w] & mask[w];
            const quint64 onward = taken & ~repeated[w];
            const quint64 now = (taken & repeated[w]) | onward << 1 | carry;
            carry = onward >> 63;
            at[w] = now;
            any |= now;
        }
        work += characterWork + 3 * words_;
        if (any == 0)
            return false;
        close();
    }
    const qsizetype last = qsizetype(places_.size());
    return (at[last / 64] >> (last % 64) & 1) != 0;
}
