#pragma once
// A small Excel 97-2003 workbook (.xls) written by the tests themselves: one
// worksheet in a compound file, text cells in a shared string table and
// number cells as doubles; just what a reader needs, nothing from any other
// program.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <cstring>
#include <vector>

namespace xlsfixture {

inline void put16(QByteArray& b, quint32 v) {
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
inline void put32(QByteArray& b, quint32 v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
inline void record(QByteArray& out, quint16 type, const QByteArray& data) {
    put16(out, type);
    put16(out, quint16(data.size()));
    out.append(data);
}
inline QByteArray bof(quint16 kind) {
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x0006);
    return b;
}

// The Workbook stream: the globals, then the one sheet whose cells are `rows`
// (QString: text, double or int: number, invalid or empty text: empty).
inline QByteArray workbookStream(const QString& sheetName, const std::vector<QVariantList>& rows) {
    QStringList strings;
    int cols = 0;
    for (const QVariantList& r : rows) {
        cols = std::max(cols, int(r.size()));
        for (const QVariant& v : r)
            if (v.typeId() == QMetaType::QString && !v.toString().isEmpty() && !strings.contains(v.toString()))
                strings << v.toString();
    }
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 0x04B0); // UTF-16
    record(globals, 0x0042, cp);
    QByteArray dm;
    put16(dm, 0);
    record(globals, 0x0022, dm);
    for (int i = 0; i < 16; ++i) { // cell formats, all "General"
        QByteArray xf(20, '\0');
        xf[4] = char(i == 15 ? 0x01 : 0xF5); // the last one a cell format, the others styles
        record(globals, 0x00E0, xf);
    }
    QByteArray sst;
    put32(sst, quint32(strings.size()));
    put32(sst, quint32(strings.size()));
    for (const QString& s : strings) {
        put16(sst, quint16(s.size()));
        sst.append(char(0x01)); // two bytes a character
        for (QChar ch : s) put16(sst, ch.unicode());
    }
    // A filler keeping the stream above the compound file's small-stream size.
    QByteArray filler(4096, ' ');
    const QByteArray name = sheetName.toLatin1();
    // BOUNDSHEET is written with a placeholder offset, set once the globals' size is known.
    QByteArray sheetRec;
    put32(sheetRec, 0);
    sheetRec.append(char(0));
    sheetRec.append(char(0));
    sheetRec.append(char(name.size()));
    sheetRec.append(char(0));
    sheetRec.append(name);
    const int boundsheetAt = globals.size() + 4;
    record(globals, 0x0085, sheetRec);
    record(globals, 0x00FC, sst);
    for (int i = 0; i < 2; ++i) record(globals, 0x005C, filler.left(2048 + i));
    record(globals, 0x000A, {});
    const quint32 sheetAt = quint32(globals.size());
    for (int i = 0; i < 4; ++i) globals[boundsheetAt + i] = char((sheetAt >> (8 * i)) & 0xff);

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(rows.size()));
    put16(dim, 0);
    put16(dim, quint16(cols));
    put16(dim, 0);
    record(sheet, 0x0200, dim);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c) {
            const QVariant& v = rows[r][c];
            if (!v.isValid() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                continue; // an empty cell is not written, as a spreadsheet leaves it out
            QByteArray cell;
            put16(cell, quint16(r));
            put16(cell, quint16(c));
            put16(cell, 15);
            if (v.typeId() == QMetaType::QString) {
                put32(cell, quint32(strings.indexOf(v.toString())));
                record(sheet, 0x00FD, cell);
            } else {
                const double d = v.toDouble();
                char raw[8];
                std::memcpy(raw, &d, 8);
                cell.append(raw, 8);
                record(sheet, 0x0203, cell);
            }
        }
    record(sheet, 0x000A, {});
    return globals + sheet;
}

// The compound file holding `stream` as "Workbook": a FAT sector, the stream's
// sectors, then the directory.
inline QByteArray compoundFile(const QByteArray& stream) {
    const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;
    const quint32 sectors = quint32((stream.size() + 511) / 512);
    const quint32 dirSector = 1 + sectors;
    QByteArray head;
    head.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    head.append(QByteArray(16, '\0'));
    put16(head, 0x003E);
    put16(head, 0x0003);
    put16(head, 0xFFFE);
    put16(head, 0x0009);
    put16(head, 0x0006);
    head.append(QByteArray(6, '\0'));
    put32(head, 0); // directory sectors (none counted in version 3)
    put32(head, 1); // FAT sectors
    put32(head, dirSector);
    put32(head, 0);
    put32(head, 0x1000);
    put32(head, kEnd); // no mini FAT
    put32(head, 0);
    put32(head, kEnd); // no DIFAT sector
    put32(head, 0);
    put32(head, 0); // the FAT in sector 0
    for (int i = 1; i < 109; ++i) put32(head, kFree);

    QByteArray fat;
    put32(fat, kFatSect);
    for (quint32 s = 1; s <= sectors; ++s) put32(fat, s == sectors ? kEnd : s + 1);
    put32(fat, kEnd); // the directory
    while (fat.size() < 512) put32(fat, kFree);

    QByteArray body = stream;
    body.append(QByteArray(int(sectors * 512) - stream.size(), '\0'));

    auto entry = [&](const QString& name, char type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar ch : name) put16(e, ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(type);
        e.append(char(1)); // black
        put32(e, kFree);
        put32(e, kFree);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
        entry(QStringLiteral("Workbook"), 2, kFree, 1, quint32(stream.size())) + entry(QString(), 0, kFree, 0, 0) +
        entry(QString(), 0, kFree, 0, 0);
    return head + fat + body + dir;
}

// Writes the workbook; false when the file cannot be written.
inline bool writeXls(const QString& path, const QString& sheetName, const std::vector<QVariantList>& rows) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(compoundFile(workbookStream(sheetName, rows))) > 0;
}

} // namespace xlsfixture
