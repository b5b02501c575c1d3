/*
 * Turns a Paradox table into rows of QVariant and back, through a pxlib document that lives as
 * long as one read or write. Both directions walk a flat record buffer field by field, each field
 * starting where the lengths before it end. A null value corresponds to a field of zero bytes.
 * Names and texts go through the codec that codecName picks from the table's code page, and
 * pxlib's messages reach the caller's error text through the document's error record.
 */
#include "platform/ParadoxTable.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
// pxlib is a C library whose header declares no C linkage.
extern "C" {
#include <paradox.h>
}

namespace {

// Days of a Paradox date are counted from 1 January of year 1; pxlib's
// conversions count from the start of the Julian period.
constexpr long kSdnOffset = 1721425;

struct PxError {
    QString text;
};

// Keeps the first message only: later ones are often consequences of it, and the first is what the
// caller shows.
void onError(pxdoc_t*, int, const char* msg, void* data) {
    auto* e = static_cast<PxError*>(data);
    if (e && e->text.isEmpty()) e->text = QString::fromLocal8Bit(msg);
}

// Owns one pxlib document and closes it on every way out of a function. pxlib holds the address of
// err, and the destructor deletes doc, so a Doc must be neither copied nor moved.
struct Doc {
    pxdoc_t* doc = nullptr;
    PxError err;
    Doc() {
        // PX_boot has to run before the first document is made; the static initialiser runs it
        // once per process.
        static const bool booted = [] {
            PX_boot();
            return true;
        }();
        (void)booted;
        doc = PX_new3(onError, nullptr, nullptr, nullptr, &err);
    }
    ~Doc() {
        if (doc) {
            PX_close(doc);
            PX_delete(doc);
        }
    }
};

// Page 850 gives "IBM850" and 1250 gives "windows-1250"; a page of 0 or less counts as 1252. The
// converter may not know the name, so callers test isValid and fall back to Latin-1.
QByteArray codecName(int codePage) {
    if (codePage == 1252 || codePage <= 0) return QByteArrayLiteral("windows-1252");
    if (codePage >= 1250 && codePage <= 1258) return "windows-" + QByteArray::number(codePage);
    return "IBM" + QByteArray::number(codePage);
}

} // namespace

int ParadoxTable::fieldIndex(const QString& name) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0) return dir.filePath(entry);
    return QString();
}

// The table is emptied first, so nothing of its former contents survives a failure. When a record
// cannot be read, the fields and the rows before it remain in the table, and the caller has to go
// by the result.
bool ReadParadoxTable(const QString& path, ParadoxTable& table, QString* error) {
    table = ParadoxTable{};
    Doc d;
    if (!d.doc || PX_open_file(d.doc, QFile::encodeName(path).constData()) < 0) {
        if (error) *error = QStringLiteral("Impossible de lire la table %1 : %2").arg(path, d.err.text);
        return false;
    }
    table.codePage = d.doc->px_head->px_doscodepage;
    table.primaryKeyFields = d.doc->px_head->px_primarykeyfields;
    // The code page comes from the header just read, hence the decoder is made here, before the
    // first field name is decoded.
    QStringDecoder decode(codecName(table.codePage).constData());
    if (!decode.isValid()) decode = QStringDecoder(QStringDecoder::Latin1);
    const int nf = PX_get_num_fields(d.doc);
    pxfield_t* pf = PX_get_fields(d.doc);
    for (int i = 0; i < nf; ++i)
        table.fields.push_back({QString(decode(QByteArray(pf[i].px_fname))), pf[i].px_ftype, pf[i].px_flen});
    const int nr = PX_get_num_records(d.doc);
    std::vector<char> data(size_t(PX_get_recordsize(d.doc)) + 1);
    for (int r = 0; r < nr; ++r) {
        if (!PX_get_record(d.doc, r, data.data())) {
            if (error) *error = QStringLiteral("Enregistrement illisible dans %1").arg(path);
            return false;
        }
        QVariantList row;
        char* p = data.data();
        for (int i = 0; i < nf; ++i) {
            const int len = pf[i].px_flen;
            QVariant v;
            // A field of zero bytes is empty, whatever its kind.
            const bool empty = std::all_of(p, p + len, [](char c) { return c == 0; });
            // An empty field is sent to the default branch as kind 0, which leaves v null instead
            // of a zero or a false.
            switch (empty ? 0 : pf[i].px_ftype) {
            case pxfAlpha: {
                char* s = nullptr;
                // An empty text is an empty field (the format has no other).
                if (PX_get_data_alpha(d.doc, p, len, &s) > 0 && s) {
                    // A text that fills its field may have no terminating zero within len, so the
                    // search for one is bounded.
                    const QByteArray raw(s, int(strnlen(s, size_t(len))));
                    if (!raw.isEmpty()) v = QString(decode(raw));
                    // pxlib allocated s with the document's allocator, so it goes back through the
                    // same document, also when the text proved empty.
                    d.doc->free(d.doc, s);
                }
                break;
            }
            case pxfDate: {
                long days = 0;
                if (PX_get_data_long(d.doc, p, len, &days) > 0) {
                    int y = 0, m = 0, dd = 0;
                    // Day 1 becomes 1721426, the serial number of 1 January of year 1.
                    // WriteParadoxTable subtracts the same offset.
                    PX_SdnToGregorian(days + kSdnOffset, &y, &m, &dd);
                    v = QDate(y, m, dd);
                }
                break;
            }
            case pxfCurrency:
            case pxfNumber: {
                double x = 0;
                if (PX_get_data_double(d.doc, p, len, &x) > 0) v = x;
                break;
            }
            case pxfLogical: {
                char b = 0;
                if (PX_get_data_byte(d.doc, p, len, &b) > 0) v = b != 0;
                break;
            }
            case pxfShort: {
                short s = 0;
                if (PX_get_data_short(d.doc, p, len, &s) > 0) v = int(s);
                break;
            }
            case pxfLong:
            case pxfAutoInc: {
                long l = 0;
                // QVariant has no constructor for long, and the call would be ambiguous without
                // the cast.
                if (PX_get_data_long(d.doc, p, len, &l) > 0) v = qint64(l);
                break;
            }
            default: break; // other kinds are not used by the vouchers' tables
            }
            row << v;
            // Advances for empty and unhandled fields as well; otherwise all the fields after them
            // would be read from the wrong bytes.
            p += len;
        }
        table.rows.push_back(row);
    }
    return true;
}

// Whatever stood at path is removed before anything is written and does not come back on failure,
// and a failed record leaves the new file incomplete. This is why callers give a path beside the
// table they mean to replace.
bool WriteParadoxTable(const QString& path, const ParadoxTable& table, QString* error) {
    QFile::remove(path);
    Doc d;
    std::vector<pxfield_t> fields(table.fields.size());
    std::vector<QByteArray> names;
    QStringEncoder encode(codecName(table.codePage).constData());
    if (!encode.isValid()) encode = QStringEncoder(QStringEncoder::Latin1);
    for (const ParadoxField& f : table.fields) names.push_back(QByteArray(encode(f.name)));
    for (size_t i = 0; i < fields.size(); ++i) {
        // The names are allocated by the document because it will free them with its own function.
        // The extra byte copies the zero that QByteArray keeps after its data.
        fields[i].px_fname = static_cast<char*>(d.doc->malloc(d.doc, size_t(names[i].size()) + 1, "field name"));
        std::memcpy(fields[i].px_fname, names[i].constData(), size_t(names[i].size()) + 1);
        fields[i].px_ftype = table.fields[i].type;
        fields[i].px_flen = table.fields[i].length;
        fields[i].px_fdc = 0;
    }
    // The fields array belongs to the document once created.
    auto* owned = static_cast<pxfield_t*>(d.doc->malloc(d.doc, sizeof(pxfield_t) * fields.size(), "fields"));
    std::memcpy(owned, fields.data(), sizeof(pxfield_t) * fields.size());
    const QByteArray file = QFile::encodeName(path);
    if (PX_create_file(d.doc, owned, int(fields.size()), file.constData(), pxfFileTypNonIndexDB) < 0) {
        // A file that could not be created leaves the fields with us: the
        // document frees them only once it holds a header.
        if (!d.doc->px_head) {
            // fields and owned hold the same name pointers, so each name is freed once, through
            // fields, and then the array itself.
            for (pxfield_t& f : fields) d.doc->free(d.doc, f.px_fname);
            d.doc->free(d.doc, owned);
        }
        if (error) *error = QStringLiteral("Impossible de créer la table %1 : %2").arg(path, d.err.text);
        return false;
    }
    // Set only now because the header does not exist before the file is created. The field names
    // were already encoded in this page.
    d.doc->px_head->px_doscodepage = table.codePage;
    int recordSize = 0;
    for (const ParadoxField& f : table.fields) recordSize += f.length;
    std::vector<char> data(static_cast<size_t>(recordSize));
    for (const QVariantList& row : table.rows) {
        // Cleared for each row, so a field that is skipped below reads back as empty and not as
        // the previous row's value.
        std::fill(data.begin(), data.end(), 0);
        char* p = data.data();
        for (size_t i = 0; i < table.fields.size(); ++i) {
            const ParadoxField& f = table.fields[i];
            // A row shorter than the field list is completed with empty fields.
            const QVariant v = i < size_t(row.size()) ? row[int(i)] : QVariant();
            if (!v.isNull()) {
                switch (f.type) {
                case pxfAlpha: {
                    // Cut after encoding, since the length counts bytes in the record: 12 bytes
                    // for a field of 10 keep the first 10. The zero is added after the cut to end
                    // the string.
                    QByteArray s = QByteArray(encode(v.toString())).left(f.length);
                    s.append('\0');
                    PX_put_data_alpha(d.doc, p, f.length, s.data());
                    break;
                }
                case pxfDate: {
                    const QDate day = v.toDate();
                    // An invalid date writes nothing, and the field stays empty.
                    if (day.isValid())
                        PX_put_data_long(d.doc, p, f.length,
                                         int(PX_GregorianToSdn(day.year(), day.month(), day.day()) - kSdnOffset));
                    break;
                }
                case pxfCurrency:
                case pxfNumber: PX_put_data_double(d.doc, p, f.length, v.toDouble()); break;
                case pxfLogical: PX_put_data_byte(d.doc, p, f.length, v.toBool() ? 1 : 0); break;
                case pxfShort: PX_put_data_short(d.doc, p, f.length, short(v.toInt())); break;
                case pxfLong:
                case pxfAutoInc: PX_put_data_long(d.doc, p, f.length, int(v.toLongLong())); break;
                default: break;
                }
            }
            p += f.length;
        }
        if (PX_put_record(d.doc, data.data()) < 0) {
            if (error) *error = QStringLiteral("Impossible d'écrire dans la table %1 : %2").arg(path, d.err.text);
            return false;
        }
    }
    return true;
}
