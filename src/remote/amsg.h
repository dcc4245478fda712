#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// One STARS message line taken apart: "from>to command params". The
// command's first character marks its kind: "@" an answer, "_" an event,
// anything else a request; the mark is not part of the command's name.
// Addresses are a node name, optionally followed by "." and a sub-address.
class AMsg
{
public:
    enum Type { Answer = 0, Event = 1, Request = 2, Unparsed = 3 };

    // Fills the record afresh from a received line; gives ok. Line feeds and
    // carriage returns anywhere in the line are dropped first.
    bool parse(const QString &line);

    bool ok = false;
    QString raw;        // the line without line feeds and carriage returns
    QString header;     // the first item: from ">" to
    QString rest;       // the text after the header (begins with the blank)
    QString from;
    QString to;
    QString fromNode;   // from before its first "."
    QString fromSub;    // from after its first "."; empty without one
    QString fromFull;   // fromNode, and "." and fromSub when there is one
    QString toNode;
    QString toSub;
    QString toFull;
    QString command;    // without its "@" or "_" mark
    QString firstParam; // empty without parameters
    QStringList params;
    QString paramText;  // the text after the command, unsplit
    int type = Unparsed;
};

Q_DECLARE_METATYPE(AMsg)
