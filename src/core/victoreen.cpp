/*
 * Loads the X-ray edge table from a whitespace-separated text into the global victoreenTable and
 * answers lookups on it by atomic number and edge name. loadVictoreenTable registers the static
 * library's resources before reading. Each non-comment line fills the next record in file order,
 * so a record's index follows line order, not its Z column.
 */
#include "victoreen.h"

#include "elements.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

VictoreenEntry victoreenTable[victoreenTableSize];
int victoreenCount = 0;

static void initCoreResources()
{
    // The core library is static; its resources must be registered by hand.
    Q_INIT_RESOURCE(core);
}

void loadVictoreenTable()
{
    initCoreResources();
    loadVictoreenTableFrom(QStringLiteral(":Victoreen1.txt"));
}

void loadVictoreenTableFrom(const QString &fileName)
{
    // The count is reset first, so a failed open leaves victoreenCount at 0.
    victoreenCount = 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "Cannot open [Victoreen1.txt]\n";
        return;
    }
    QTextStream in(&file);
    QString line;
    while (victoreenCount < victoreenTableSize && in.readLineInto(&line)) {
        // simplified collapses blank runs so split gives one item per column; "#" lines take no
        // record.
        const QStringList items = line.simplified().split(u' ');
        if (!items.isEmpty() && items[0].startsWith(u'#'))
            continue;
        auto number = [&items](int i) { return i < items.size() ? items[i].toDouble() : 0.0; };
        VictoreenEntry &e = victoreenTable[victoreenCount];
        e.z = items.size() > 1 ? items[1].toInt() : 0;
        for (int k = 0; k < 4; ++k) {
            // Columns 2 to 17 are four groups of energy, wavelength, C and D; columns 18 to 20
            // fill the fifth slot.
            const int base = 2 + 4 * k; // energy, wavelength (not read), C, D
            // Only the K energy keeps a negative value; every other value is clamped to at least
            // 0.
            e.edges[k] = k == 0 ? number(base) : clampNonNegative(number(base));
            e.c[k] = clampNonNegative(number(base + 2));
            e.d[k] = clampNonNegative(number(base + 3));
        }
        e.edges[4] = clampNonNegative(number(18));
        e.c[4] = clampNonNegative(number(19));
        e.d[4] = clampNonNegative(number(20));
        ++victoreenCount;
    }
}

int elementZ(const QString &symbol)
{
    for (const ElementInfo &row : elementTable) {
        if (row.symbol == symbol)
            return row.Z;
    }
    return -1;
}

std::optional<int> knownEdgeIndex(const QString &edgeName)
{
    // Upper-casing makes "l2", "Lii" and "LII" all match.
    const QString up = edgeName.toUpper();
    if (up == QLatin1String("K"))
        return 0;
    if (up == QLatin1String("L1") || up == QLatin1String("LI"))
        return 1;
    if (up == QLatin1String("L2") || up == QLatin1String("LII"))
        return 2;
    if (up == QLatin1String("L3") || up == QLatin1String("LIII"))
        return 3;
    return std::nullopt;
}

int edgeIndex(const QString &edgeName)
{
    return knownEdgeIndex(edgeName).value_or(0);
}

const VictoreenEntry *victoreenEntry(int z)
{
    // The bound is the array size, not victoreenCount, so a z past the loaded lines returns a
    // record that may hold zeros.
    if (z < 0 || z >= victoreenTableSize)
        return nullptr;
    return &victoreenTable[z];
}

double edgeEnergyKeV(int z, int edge)
{
    const VictoreenEntry *e = victoreenEntry(z);
    if (!e || edge < 0 || edge > 4)
        return 0;
    return e->edges[edge];
}
