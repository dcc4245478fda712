#include "energyrule.h"

#include "core/textfile.h"
#include "core/textitems.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

double EnergyRule::energyOfFile(const QString &name, int i, int n) const
{
    double e = 0;
    switch (method) {
    case ByName:
        e = energyByName(name, i);
        break;
    case ByNumber:
        e = energyByNumber(i);
        break;
    case ByRefFile:
        e = energyFromRef(i, n);
        break;
    }
    // A stray angle of 0 or a range without steps must not hand a non-finite
    // energy to the spectra.
    return std::isfinite(e) ? e : 0;
}

namespace {

// A file name has at most 255 characters: where the engine must bound each
// place of a name on its own, each gets this share of the bound.
constexpr int placesOfAName = 256;

// How far the items the pattern sets at its very start reach; they must stay
// first.
qsizetype startItemsEnd(const QString &pattern)
{
    static const QRegularExpression startItems(
        QStringLiteral("^(?:\\(\\*(?!(?:ACCEPT|COMMIT|F|FAIL|PRUNE|SKIP|THEN)\\))[A-Z_]+(?:=\\d+)?\\))*"));
    return startItems.match(pattern).capturedLength();
}

// Verbs that act on the place where the engine starts a match, and calls of
// the whole pattern: both mean something else once the places are walked
// within the expression.
bool needsOwnPlaces(const QString &body)
{
    static const QRegularExpression startBound(
        QStringLiteral("\\(\\*(?:PRUNE|SKIP|THEN)[:)]|\\(\\?(?:R|[+-]?0)\\)|\\\\g(?:<\\+?0>|'\\+?0')"));
    return startBound.match(body).hasMatch();
}

// The engine bounds its steps afresh at each place of a name where a match
// may start, so a pattern that spends just under the bound at every place
// would cost the bound times the length of the name. The places are walked
// within the expression instead (the shortest lead first, as the engine
// walks them, and \K keeps the lead out of the match), so that one bound
// holds for the whole name. "\E(?x)\n" ends a \Q quote or a comment of the
// pattern before the closing parenthesis, and is nothing otherwise. Whichever
// of several limits the engine takes (the last or the lowest), the one put
// after those the pattern sets itself holds.
QString boundedExpression(const QString &pattern)
{
    const qsizetype at = startItemsEnd(pattern);
    const QString body = pattern.mid(at);
    if (needsOwnPlaces(body))
        return pattern.left(at) + QStringLiteral("(*LIMIT_MATCH=%1)").arg(nameMatchLimit / placesOfAName) + body;
    return pattern.left(at) + QStringLiteral("(*LIMIT_MATCH=%1)\\A(?s:.*?)\\K(?:").arg(nameMatchLimit) + body
        + QStringLiteral("\\E(?x)\n)");
}

} // namespace

NamePattern::NamePattern(const QString &text)
    : m_text(text)
    , m_expression(text)
{
    // The bounded form may compile where the pattern alone does not (a
    // parenthesis too many): such a pattern matches nothing.
    if (!m_expression.isValid())
        return;
    m_expression.setPattern(boundedExpression(text));
    // Compiled here, once, rather than by the first image of a load.
    m_expression.optimize();
}

QRegularExpressionMatch NamePattern::match(const QString &name) const
{
    if (!m_expression.isValid())
        return {};
    return m_expression.match(name);
}

namespace {

// The pattern meets the file's name only: the folders above it (a run folder
// named by its date, say) would give every image of the series one energy.
QString fileNameOf(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

std::optional<double> EnergyRule::numberInName(const QString &path) const
{
    const QRegularExpressionMatch m = pattern.match(fileNameOf(path));
    if (!m.hasMatch())
        return std::nullopt;
    static const QRegularExpression notNumber(QStringLiteral("[^\\d\\.]"));
    QString t = m.captured(0).toUpper();
    t.replace(QLatin1Char('_'), QLatin1Char('.'));
    t.remove(QStringLiteral("KEV"));
    t.remove(QStringLiteral("EV"));
    t.remove(notNumber);
    bool ok = false;
    const double value = t.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

double EnergyRule::energyByName(const QString &name, int i) const
{
    return numberInName(name).value_or(i) * (factor > 0 ? factor : 1);
}

bool EnergyRule::placeIsEnergy(const QString &name) const
{
    if (method != ByName)
        return false;
    return !numberInName(name).has_value();
}

double EnergyRule::energyByNumber(int i) const
{
    const double linear = start + delta * i;
    const auto evenInAngle = [&](double s, double e) {
        const double as = braggAngle(s, d);
        const double ae = braggAngle(e, d);
        const double step = steps != 0 ? (ae - as) / steps : 0;
        return braggEnergy(i * step + as, d);
    };
    switch (unit) {
    case Deg:
        return braggEnergy(linear, d);
    case KeV:
        return evenInEnergy ? linear * 1000 : evenInAngle(start * 1000, end * 1000);
    case EV:
        return evenInEnergy ? linear : evenInAngle(start, end);
    default:
        return linear;
    }
}

double EnergyRule::energyFromRef(int i, int n) const
{
    const qsizetype c = refEnergies.size();
    if (c == 0)
        return i + 8000;
    // From the end, the last image of the series meets the last entry.
    const qsizetype k = correspondFromEnd ? i + (c - n) : i;
    if (k < 0)
        return refEnergies.first();
    if (k >= c)
        return refEnergies.last();
    return refEnergies.at(k);
}

bool EnergyRule::deltaOfRange(double *result) const
{
    if (steps == 0)
        return false;
    *result = (end - start) / steps;
    return true;
}

const QStringList &presetEnergyPatterns()
{
    static const QStringList patterns = {
        QStringLiteral("(\\d|)\\d\\d\\d\\d_\\d\\d\\d\\d"),
        QStringLiteral("\\d\\d\\d\\d_\\d\\d\\d\\d"),
        QStringLiteral("\\d\\d\\d\\d_\\d\\d"),
        QStringLiteral("\\d\\d\\d\\d_\\d\\deV"),
        QStringLiteral("\\d\\d\\d\\d\\.\\d\\d\\d\\d"),
        QStringLiteral("\\d\\d\\d\\d\\.\\d\\d"),
        QStringLiteral("\\d\\d\\d\\d\\.\\d\\deV"),
        QStringLiteral("\\d\\d\\d\\d\\.\\d"),
        QStringLiteral("\\d\\d_\\d\\d\\d\\d\\d\\dKeV"),
        QStringLiteral("\\d_\\d\\d\\d\\d\\d\\dKeV"),
    };
    return patterns;
}

double patternFactor(const QString &pattern)
{
    return pattern.toUpper().contains(QStringLiteral("KEV")) ? 1000 : 1;
}

QString energyPatternFault(const QString &pattern)
{
    if (pattern.size() > maxEnergyPatternLength)
        return QCoreApplication::translate("EnergyRule", "a pattern of %1 characters, more than %2")
            .arg(pattern.size())
            .arg(maxEnergyPatternLength);
    const QRegularExpression re(pattern);
    if (!re.isValid())
        return QCoreApplication::translate("EnergyRule", "%1 is no valid pattern: %2 at character %3")
            .arg(lineHead(pattern), re.errorString())
            .arg(re.patternErrorOffset());
    return {};
}

namespace {

QStringList itemsOf(const QString &line)
{
    return line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

enum class AngleRow { NoAngle, Taken, NoEnergy };

// Appends the energy of the angle in the given column of a data line, if it
// has one that gives a finite energy. An angle of 0 (or "inf", "nan") is
// refused as a word is: an image would take its energy, and every spectrum a
// point there.
AngleRow takeAngle(const QString &line, int column, double d, QList<double> *energies)
{
    if (line.startsWith(QLatin1Char('#')))
        return AngleRow::NoAngle;
    const QStringList items = itemsOf(line);
    if (items.size() <= column)
        return AngleRow::NoAngle;
    bool ok = false;
    const double angle = items.at(column).toDouble(&ok);
    if (!ok)
        return AngleRow::NoAngle;
    const double e = braggEnergy(angle, d);
    if (!std::isfinite(e))
        return AngleRow::NoEnergy;
    energies->append(e);
    return AngleRow::Taken;
}

} // namespace

bool readRefAngleFile(const QString &fname, double d, QList<double> *energies, FileYield *yield, qsizetype *noEnergy)
{
    FileYield found;
    qsizetype refused = 0;
    const auto report = [&](bool opened) {
        if (yield)
            *yield = found;
        if (noEnergy)
            *noEnergy = refused;
        return opened;
    };
    const auto take = [&](const QString &row, int column) {
        switch (takeAngle(row, column, d, energies)) {
        case AngleRow::Taken:
            ++found.entries;
            break;
        case AngleRow::NoEnergy:
            ++refused;
            break;
        case AngleRow::NoAngle:
            break;
        }
    };
    QFile f(fname);
    if (!openRegularFile(f)) {
        qDebug() << "Can't open ref file" << lineHead(fname);
        return report(false);
    }
    found.state = textStateOf(f);
    // A file that is no text gives nothing: it is not read past the look at
    // its first bytes.
    const bool text = found.state == FileYield::State::Read;
    LineReader in(f, fname);
    QString firstLine;
    if (text)
        in.readLine(firstLine);
    const QStringList first = itemsOf(firstLine);
    const bool angleFormat = !first.isEmpty() && first.first() == QLatin1String("9809");

    qDebug() << "reading simple";
    energies->clear();
    if (!text)
        return report(true);
    QString line;
    if (angleFormat) {
        while (in.readLine(line)) {
            if (line.simplified().startsWith(QLatin1String("Offset")))
                break;
        }
    } else {
        // A list without a header starts with its first angle.
        take(firstLine, 0);
    }
    const int column = angleFormat ? 1 : 0;
    while (in.readLine(line))
        take(line, column);
    found.longLine = in.longLine();
    return report(true);
}
