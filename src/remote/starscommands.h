#pragma once

#include <QList>
#include <QString>

// One command a STARS node answers by itself.
struct CmdDef
{
    int id = 0;
    QString name;        // as written on the line; compared in exact case
    QString description; // what "Help <name>" answers
};

// The commands a node answers by itself, in the order they were added; no two
// share an id or a name.
class StarsCommands
{
public:
    // The id idOf gives for a name that is not in the table.
    static constexpr int notFound = 4;

    // Appends the row unless its id or name is taken (a debug line then).
    void addCommand(int id, const QString &name, const QString &description);
    int idOf(const QString &name) const;
    // The names for "Help": in table order, separated by single blanks,
    // without empty names and names beginning with "@" or "_".
    QString helpList() const;
    QString descriptionOf(const QString &name) const;
    QString descriptionOfId(int id) const;
    const QList<CmdDef> &rows() const { return m_rows; }

private:
    QList<CmdDef> m_rows;
};
