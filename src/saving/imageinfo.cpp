/*
 * Builds the image-information text, a title and the view window's four edges, and writes it whole
 * under the given name.
 */
#include "imageinfo.h"

#include "core/savefile.h"
#include "saving/numbertext.h"

#include <string>

QByteArray imageInfoText(const QRectF &view)
{
    std::string out = "###Vendrakola::ImgInfo\n";
    const auto line = [&out](const char *label, double v) {
        out += label;
        out += '\t';
        // Edges are written with six significant digits, NaN and infinities as 0.
        appendG6(out, v);
        out += '\n';
    };
    line("VIEWING Xs          : ", view.x());
    line("VIEWING Ys          : ", view.y());
    // Right and bottom edges are origin plus size, not the stored sizes.
    line("VIEWING Xe          : ", view.x() + view.width());
    line("VIEWING Ye          : ", view.y() + view.height());
    return QByteArray(out.data(), qsizetype(out.size()));
}

bool writeImageInfo(const QString &name, const QRectF &view)
{
    return writeWhole(name, imageInfoText(view), QIODevice::Text);
}
