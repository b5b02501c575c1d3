/*
 * Reads a workbook's first sheet by streaming three XML members of the zip in turn. The shared
 * strings and the style tables come first, because a cell in the sheet only holds indexes into
 * them. The last pass resolves those indexes and fills the cells, styles and column widths of the
 * result. Lists therefore keep the order of the file, and a skipped entry would shift every later
 * one.
 */
#include "support/XlsxSheet.h"

#include <QList>
#include <QStringList>
#include <QXmlStreamReader>
#include "support/PdfFiles.h"

SheetRead ReadSheet(const QString& file) {
    SheetRead out;
    QStringList shared;
    {
        QXmlStreamReader x(ZipMember(file, "xl/sharedStrings.xml"));
        QString cur;
        bool inSi = false;
        // atEnd() also turns true on an XML error, so an empty or broken member ends the loop with
        // what was read so far.
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("si")) {
                inSi = true;
                cur.clear();
            } else if (x.isStartElement() && x.name() == QLatin1String("t") && inSi) {
                // A string with mixed formatting is split into several runs, each with its own t:
                // "Total " and "TTC" are joined into "Total TTC".
                cur += x.readElementText();
            } else if (x.isEndElement() && x.name() == QLatin1String("si")) {
                // Added even when empty, to keep the following indexes right.
                shared << cur;
                inSi = false;
            }
        }
    }
    struct Font {
        bool b = false, i = false;
        double sz = 11;
    };
    QList<Font> fonts;
    QList<QStringList> borders; // left, right, top, bottom
    struct Xf {
        int font = 0, border = 0;
        QString align;
        int numFmt = 0;
    };
    // Predefined formats, which a workbook may use by id without declaring them. A numFmt element
    // with the same id replaces the entry.
    std::map<int, QString> numFmts{{49, QStringLiteral("@")},
                                   {2, QStringLiteral("0.00")},
                                   {4, QStringLiteral("#,##0.00")},
                                   {3, QStringLiteral("#,##0")},
                                   {1, QStringLiteral("0")}};
    QList<Xf> xfs;
    {
        QXmlStreamReader x(ZipMember(file, "xl/styles.xml"));
        // The enclosing list decides what an element means: xf occurs in both cellStyleXfs and
        // cellXfs, and cells index only the second.
        QString section, side;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == QLatin1String("fonts") || n == QLatin1String("borders") || n == QLatin1String("cellXfs") ||
                    n == QLatin1String("cellStyleXfs") || n == QLatin1String("numFmts"))
                    section = n.toString();
                else if (section == QLatin1String("numFmts") && n == QLatin1String("numFmt"))
                    numFmts[a.value(QLatin1String("numFmtId")).toInt()] =
                        a.value(QLatin1String("formatCode")).toString();
                else if (section == QLatin1String("fonts") && n == QLatin1String("font"))
                    fonts << Font{};
                else if (section == QLatin1String("fonts") && n == QLatin1String("b"))
                    fonts.last().b = true;
                else if (section == QLatin1String("fonts") && n == QLatin1String("i"))
                    fonts.last().i = true;
                else if (section == QLatin1String("fonts") && n == QLatin1String("sz"))
                    fonts.last().sz = a.value(QLatin1String("val")).toDouble();
                else if (section == QLatin1String("borders") && n == QLatin1String("border"))
                    borders << QStringList{QString(), QString(), QString(), QString()};
                else if (section == QLatin1String("borders") && !borders.isEmpty()) {
                    // The position matches the order of the borders list: "top" gives 2. Other
                    // children of a border, such as color or diagonal, give -1 and are ignored.
                    const int k = QStringList{"left", "right", "top", "bottom"}.indexOf(n.toString());
                    if (k >= 0) borders.last()[k] = a.value(QLatin1String("style")).toString();
                } else if (section == QLatin1String("cellXfs") && n == QLatin1String("xf"))
                    xfs << Xf{a.value(QLatin1String("fontId")).toInt(),
                              a.value(QLatin1String("borderId")).toInt(),
                              {},
                              a.value(QLatin1String("numFmtId")).toInt()};
                else if (section == QLatin1String("cellXfs") && n == QLatin1String("alignment"))
                    xfs.last().align = a.value(QLatin1String("horizontal")).toString();
            }
        }
    }
    QXmlStreamReader x(ZipMember(file, "xl/worksheets/sheet1.xml"));
    // Carried from one element to the next: a v or t start tag belongs to the last c seen.
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        const auto a = x.attributes();
        if (x.name() == QLatin1String("col")) {
            // One col element may cover a range: min 2, max 4 and width 12 set columns 2, 3 and 4
            // to 12.
            for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                out.widths[c] = a.value(QLatin1String("width")).toDouble();
        } else if (x.name() == QLatin1String("c")) {
            ref = a.value(QLatin1String("r")).toString();
            type = a.value(QLatin1String("t")).toString();
            // A cell without s reads as 0, the first entry of cellXfs.
            style = a.value(QLatin1String("s")).toInt();
            CellStyle cs;
            // An index past the end of a table leaves the CellStyle defaults in place, here and
            // for fonts and borders below.
            if (style < xfs.size()) {
                const Xf& xf = xfs[style];
                if (xf.font < fonts.size()) {
                    cs.bold = fonts[xf.font].b;
                    cs.italic = fonts[xf.font].i;
                    cs.size = fonts[xf.font].sz;
                }
                if (xf.border < borders.size()) {
                    cs.left = borders[xf.border][0];
                    cs.right = borders[xf.border][1];
                    cs.top = borders[xf.border][2];
                    cs.bottom = borders[xf.border][3];
                }
                cs.align = xf.align;
                // Id 0 is General and leaves the code empty, as does an id found in no table.
                if (xf.numFmt != 0 && numFmts.count(xf.numFmt)) cs.numFmt = numFmts[xf.numFmt];
            }
            // Stored before any value is met, so a blank cell with borders has a style but no
            // entry in cells.
            out.styles[ref] = cs;
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // For type "s" the value is an index from 0: 3 picks the fourth shared string, and one
            // out of range gives an empty text.
            out.cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : v;
            // A missing t means a number, so dates stored as serial numbers count as numbers too.
            if (type.isEmpty() || type == QLatin1String("n")) out.styles[ref].number = true;
        } else if (x.name() == QLatin1String("t") && type == QLatin1String("inlineStr")) {
            // Appended, since an inline text may also be split into runs.
            out.cells[ref] += x.readElementText(); // a text written in its cell (<is><t>)
        }
    }
    return out;
}
