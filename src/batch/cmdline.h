#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// STAND-IN until the batch language exists: the record of one parsed command
// line with the fields the command executor reads, so that it can already
// travel from the interpreter's thread to the main window. Nothing parses
// lines yet; the real record replaces this one whole.
class CmdLine
{
public:
    bool valid = false;
    QString line;        // the line as given
    QString cleanedLine; // the line without its comment
    bool isControl = false;
    QString command;
    QStringList args;
};

Q_DECLARE_METATYPE(CmdLine)
