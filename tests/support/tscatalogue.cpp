/*
 * Reads a .ts file as an XML stream, remembering the last context name and source text seen. Each
 * translation element then files its text under that pair, so a source repeated in one context
 * keeps the last finished text.
 */
#include "tscatalogue.h"

#include <QFile>
#include <QXmlStreamReader>

bool readTsCatalogue(const QString &path, TsCatalogue &out)
{
    QFile ts(path);
    // A file that cannot be opened returns before anything is added to out.
    if (!ts.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader xml(&ts);
    QString context, source;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            // Unfinished and obsolete entries carry a type.
            const bool finished = xml.attributes().value("type").isEmpty();
            const QString text = xml.readElementText();
            if (finished && !text.isEmpty())
                out[context].insert(source, text);
        }
    }
    return !xml.hasError();
}
