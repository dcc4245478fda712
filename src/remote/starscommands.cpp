/*
 * Keeps the node's own commands as rows of id, name and description in the order added, refusing
 * any row whose id or name is already present. Lookups by name or id therefore match at most one
 * row, each found by a linear scan.
 */
#include "starscommands.h"

#include <QDebug>
#include <QStringList>

void StarsCommands::addCommand(int id, const QString &name, const QString &description)
{
    // Each row is checked for the id before the name, so a row that clashes on both is reported as
    // a duplicated id.
    for (const CmdDef &row : std::as_const(m_rows)) {
        if (row.id == id) {
            qDebug() << "Duplicated id" << id << name;
            return;
        }
        if (row.name == name) {
            qDebug() << "Duplicated msg" << id << name;
            return;
        }
    }
    m_rows.append({id, name, description});
}

int StarsCommands::idOf(const QString &name) const
{
    for (const CmdDef &row : m_rows) {
        if (row.name == name)
            return row.id;
    }
    return notFound;
}

QString StarsCommands::helpList() const
{
    QStringList names;
    for (const CmdDef &row : m_rows) {
        // For example, rows named "Help", "@x", "_y" and "" give just "Help".
        if (!row.name.isEmpty() && !row.name.startsWith(u'@') && !row.name.startsWith(u'_'))
            names << row.name;
    }
    return names.join(u' ');
}

QString StarsCommands::descriptionOf(const QString &name) const
{
    for (const CmdDef &row : m_rows) {
        if (row.name == name)
            return row.description;
    }
    return QString();
}

QString StarsCommands::descriptionOfId(int id) const
{
    for (const CmdDef &row : m_rows) {
        if (row.id == id)
            return row.description;
    }
    return QString();
}
