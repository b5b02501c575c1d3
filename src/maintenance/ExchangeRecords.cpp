#include "maintenance/ExchangeRecords.h"

#include <set>

#include <QDate>
#include <QSet>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include "core/UConnect.h"
#include "documents/LineChecks.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ImportTotals.h"
#include "platform/Format.h"
#include "platform/Win1252.h"
#include "ui/UEditHelpers.h"

namespace exch {

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr qint64 kSecondsPerDay = 86400;

// A text field's name as the user reads it.
QString fieldCaption(const char* field) {
    static const struct {
        const char* field;
        const char* caption;
    } captions[] = {
        {"Kind", "Type de pièce"},
        {"NoFact", "N° de pièce"},
        {"PartyName", "Nom du tiers"},
        {"BNQ", "Banque"},
        {"CHQ", "N° de chèque"},
        {"CODE_B", "Code-barres"},
        {"DESIG", "Désignation"},
        {"REF", "Référence"},
        {"FamLibelle", "Famille"},
        {"EMBALLAGE", "Emballage"},
        {"UM", "Unité"},
        {"MarkLibelle", "Marque"},
        {"RAYON", "Rayon"},
        {"EmbLibelle", "Emballage consigné"},
        {"EmbDiminutif", "Abrégé de l'emballage consigné"},
        {"BarcodeList", "Codes-barres secondaires"},
    };
    for (const auto& c : captions)
        if (std::strcmp(c.field, field) == 0) return QString::fromUtf8(c.caption);
    return QString::fromLatin1(field);
}

// Writes fields at fixed offsets into a zeroed record; a text longer than its
// field is cut to it, as the format wants, and told in `cut`.
class Packer {
public:
    Packer(int size, QStringList* cut) : m_bytes(size, '\0'), m_cut(cut) {}
    void i32(int at, qint32 v) { qToLittleEndian<qint32>(v, ptr(at)); }
    void i16(int at, qint16 v) { qToLittleEndian<qint16>(v, ptr(at)); }
    void i8(int at, int v) { m_bytes[at] = char(qint8(v)); }
    void u8(int at, int v) { m_bytes[at] = char(quint8(v)); }
    void amount(int at, const Money& m) { qToLittleEndian<qint64>(m.raw(), ptr(at)); }
    void date(int at, const QDateTime& dt) {
        const double d = DateToExchange(dt);
        quint64 bits;
        std::memcpy(&bits, &d, sizeof bits);
        qToLittleEndian<quint64>(bits, ptr(at));
    }
    // Length byte, then the text in WIN1252 cut to `width` characters.
    void text(int at, int width, const QString& s, const char* field) {
        const QByteArray whole = win1252::encode(s);
        if (whole.size() > width && m_cut)
            *m_cut << QStringLiteral("%1 (%2 caractères, %3 gardés)").arg(fieldCaption(field)).arg(s.size()).arg(width);
        const QByteArray b = whole.left(width);
        m_bytes[at] = char(quint8(b.size()));
        std::memcpy(ptr(at + 1), b.constData(), size_t(b.size()));
    }
    QByteArray bytes() const { return m_bytes; }

private:
    char* ptr(int at) { return m_bytes.data() + at; }
    QByteArray m_bytes;
    QStringList* m_cut;
};

// Reads fields back into the record; the first malformed text is remembered.
class Unpacker {
public:
    explicit Unpacker(const QByteArray& b) : m_bytes(b) {}
    void i32(int at, qint32& v) const { v = qFromLittleEndian<qint32>(ptr(at)); }
    void i16(int at, qint16& v) const { v = qFromLittleEndian<qint16>(ptr(at)); }
    void i8(int at, int& v) const { v = qint8(m_bytes[at]); }
    void u8(int at, int& v) const { v = quint8(m_bytes[at]); }
    void amount(int at, Money& v) const { v = Money::fromRaw(qFromLittleEndian<qint64>(ptr(at))); }
    void date(int at, QDateTime& v) const {
        const quint64 bits = qFromLittleEndian<quint64>(ptr(at));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v = DateFromExchange(d);
    }
    void text(int at, int width, QString& v, const char* field) {
        const int len = quint8(m_bytes[at]);
        if (len > width) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("la longueur du champ %1 (%2) dépasse sa taille (%3)")
                              .arg(QLatin1String(field))
                              .arg(len)
                              .arg(width);
            v.clear();
            return;
        }
        v = win1252::decode(m_bytes.mid(at + 1, len));
    }
    const QString& error() const { return m_error; }

private:
    const char* ptr(int at) const { return m_bytes.constData() + at; }
    const QByteArray& m_bytes;
    QString m_error;
};

// The layout of a document record, walked by the writer (a const record) and
// by the reader: each field's offset and width are stated once. The record
// type at offset 12 is handled by the callers, the reader checking it first.
template <class IO, class Rec>
void docFields(IO& io, Rec& r) {
    io.text(0, 1, r.Kind, "Kind");
    io.text(2, 6, r.NoFact, "NoFact");
    if (r.RecType == 0) {
        io.i32(16, r.PartyId);
        io.text(20, 60, r.PartyName, "PartyName");
        io.date(88, r.DFact);
        io.i8(96, r.MP);
        io.text(97, 20, r.Bnq, "BNQ");
        io.text(118, 20, r.Chq, "CHQ");
        io.i8(139, r.Avoir);
        io.amount(144, r.MtVerse);
        io.amount(152, r.MtHt);
        io.amount(160, r.MtTva);
        io.amount(168, r.MtRemise);
        io.amount(176, r.MtTmb);
        io.amount(184, r.MtTh);
    } else {
        io.i32(16, r.IdArt);
        io.i32(20, r.Num);
        io.text(24, 20, r.CodeB, "CODE_B");
        io.i8(45, r.Avoir);
        io.text(46, 200, r.Desig, "DESIG");
        io.text(247, 30, r.Ref, "REF");
        io.i32(280, r.IdFam);
        io.i32(284, r.IdDepot);
        io.text(288, 60, r.FamLibelle, "FamLibelle");
        io.i32(352, r.Cond);
        io.text(356, 20, r.Emballage, "EMBALLAGE");
        io.text(377, 20, r.Um, "UM");
        io.amount(400, r.Qte);
        io.amount(408, r.PrixAchat);
        io.amount(416, r.PrixVente);
        io.amount(424, r.Tva);
        io.amount(432, r.Remise);
        io.amount(440, r.TxHuile);
        io.text(456, 1, r.Ctl, "CTL");
    }
}

// The layout of an article record, likewise.
template <class IO, class Rec>
void artFields(IO& io, Rec& r) {
    io.i32(0, r.IdArt);
    io.text(4, 20, r.CodeB, "CODE_B");
    io.u8(25, r.IsPerissable);
    io.text(26, 60, r.Ref, "REF");
    io.i16(88, r.IdFam);
    io.text(90, 60, r.FamLibelle, "FamLibelle");
    io.i16(152, r.IdMark);
    io.text(154, 60, r.MarkLibelle, "MarkLibelle");
    io.text(215, 200, r.Desig, "DESIG");
    io.text(416, 20, r.Rayon, "RAYON");
    io.amount(440, r.Cond);
    io.text(448, 20, r.Emballage, "EMBALLAGE");
    io.i16(470, r.IdEmballage);
    io.text(472, 60, r.EmbLibelle, "EmbLibelle");
    io.i16(534, r.EmbNoOrd);
    io.text(536, 20, r.EmbDiminutif, "EmbDiminutif");
    io.amount(560, r.EmbPrix);
    io.text(568, 20, r.Um, "UM");
    io.amount(592, r.PVente);
    io.amount(600, r.StkAl);
    io.amount(608, r.QtSt);
    io.amount(616, r.PHa);
    io.amount(624, r.Tva);
    io.amount(632, r.Pv1);
    io.amount(640, r.Pv2);
    io.amount(648, r.Pv3);
    io.amount(656, r.Pv4);
    io.amount(664, r.Pv5);
    io.amount(672, r.TxHuile);
    io.text(680, 254, r.BarcodeList, "BarcodeList");
}

QString recordError(qint64 index, const QString& what) {
    return QStringLiteral("Fichier d'échange invalide : enregistrement n° %1 : %2.").arg(index + 1).arg(what);
}

bool checkSize(const QByteArray& content, int recordSize, QString* error) {
    if (content.size() % recordSize == 0) return true;
    if (error)
        *error = QStringLiteral(
                     "Fichier d'échange invalide : sa taille (%1 octets) n'est pas un multiple de %2 "
                     "octets ; l'enregistrement n° %3 est incomplet.")
                     .arg(content.size())
                     .arg(recordSize)
                     .arg(content.size() / recordSize + 1);
    return false;
}

} // namespace

double DateToExchange(const QDateTime& dt) {
    if (!dt.isValid()) return 0.0;
    const qint64 day = kDayZero.daysTo(dt.date());
    const double fraction = double(QTime(0, 0).secsTo(dt.time())) / double(kSecondsPerDay);
    // Before the day zero the integer part counts the days back and the
    // fraction still adds the time of day, both with the minus sign.
    return day < 0 ? double(day) - fraction : double(day) + fraction;
}

QDateTime DateFromExchange(double days) {
    if (!std::isfinite(days)) return QDateTime(kDayZero, QTime(0, 0));
    double whole = std::trunc(days);
    qint64 secs = std::llround(std::fabs(days - whole) * double(kSecondsPerDay));
    qint64 day = qint64(whole);
    if (secs >= kSecondsPerDay) { // rounded up to midnight: the next day (or the day before, going back)
        secs -= kSecondsPerDay;
        day += days < 0 ? -1 : 1;
    }
    return QDateTime(kDayZero.addDays(day), QTime(0, 0).addSecs(int(secs)));
}

QByteArray EncodeDocRec(const TExchangeDocRec& r, QStringList* cut) {
    Packer p(kDocRecordSize, cut);
    p.u8(12, r.RecType);
    docFields(p, r);
    return p.bytes();
}

bool DecodeDocRec(const QByteArray& bytes, TExchangeDocRec& r, QString* error) {
    if (bytes.size() != kDocRecordSize) {
        if (error) *error = QStringLiteral("enregistrement incomplet");
        return false;
    }
    Unpacker u(bytes);
    r = TExchangeDocRec();
    u.u8(12, r.RecType);
    if (r.RecType != 0 && r.RecType != 1) {
        if (error) *error = QStringLiteral("type d'enregistrement inconnu (%1)").arg(r.RecType);
        return false;
    }
    docFields(u, r);
    if (!u.error().isEmpty()) {
        if (error) *error = u.error();
        return false;
    }
    return true;
}

QByteArray EncodeArtRec(const TExchangeArtRec& r, QStringList* cut) {
    Packer p(kArtRecordSize, cut);
    artFields(p, r);
    return p.bytes();
}

bool DecodeArtRec(const QByteArray& bytes, TExchangeArtRec& r, QString* error) {
    if (bytes.size() != kArtRecordSize) {
        if (error) *error = QStringLiteral("enregistrement incomplet");
        return false;
    }
    Unpacker u(bytes);
    r = TExchangeArtRec();
    artFields(u, r);
    if (!u.error().isEmpty()) {
        if (error) *error = u.error();
        return false;
    }
    return true;
}

bool ReadDocFile(const QByteArray& content, std::vector<TExchangeDocRec>& out, QString* error) {
    out.clear();
    if (!checkSize(content, kDocRecordSize, error)) return false;
    const qint64 count = content.size() / kDocRecordSize;
    out.reserve(size_t(count));
    bool headerSeen = false;
    for (qint64 i = 0; i < count; ++i) {
        TExchangeDocRec r;
        QString why;
        if (!DecodeDocRec(content.mid(i * kDocRecordSize, kDocRecordSize), r, &why)) {
            if (error) *error = recordError(i, why);
            out.clear();
            return false;
        }
        if (r.RecType == 1 && !headerSeen) {
            if (error) *error = recordError(i, QStringLiteral("une ligne précède tout en-tête de pièce"));
            out.clear();
            return false;
        }
        headerSeen = headerSeen || r.RecType == 0;
        out.push_back(std::move(r));
    }
    return true;
}

bool ReadArtFile(const QByteArray& content, std::vector<TExchangeArtRec>& out, QString* error) {
    out.clear();
    if (!checkSize(content, kArtRecordSize, error)) return false;
    const qint64 count = content.size() / kArtRecordSize;
    out.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        TExchangeArtRec r;
        QString why;
        if (!DecodeArtRec(content.mid(i * kArtRecordSize, kArtRecordSize), r, &why)) {
            if (error) *error = recordError(i, why);
            out.clear();
            return false;
        }
        out.push_back(std::move(r));
    }
    return true;
}

namespace {

// The formats the values of a file are read with: those of the fields where
// they are typed, bounded by their columns.
NumericFormat amountFormat(const QString& caption) {
    NumericFormat f = PriceFormat(caption, 2);
    f.negative = true; // credit notes carry negative amounts
    return f;
}
NumericFormat priceFormat(const QString& caption) { return PriceFormat(caption, 2); }
// A purchase price keeps four decimals, as the purchase lines and the
// article's last purchase price keep it.
NumericFormat purchasePriceFormat(const QString& caption) { return PriceFormat(caption, 4); }
NumericFormat quantityFormat(const QString& caption) {
    NumericFormat f = QuantityFormat(4, caption);
    f.negative = true; // as stored documents may hold them (credit notes, migrated years)
    return f;
}

// A format of a file's values and the values it already accepted: a file
// repeats its prices, quantities and rates, each read as typed once.
struct FileFormat {
    explicit FileFormat(NumericFormat f) : format(std::move(f)) {}
    NumericFormat format;
    QSet<qint64> accepted; // raw values
};

// The values of one record, checked in their order; the first refusal is kept.
// The record is named only when refused.
class ValueCheck {
public:
    void number(Money v, const NumericFormat& f) {
        if (!m_refusal.isEmpty()) return;
        const TypedNumber t = ReadTypedNumber(v.toString(), f);
        if (t.refused()) m_refusal = t.refusal;
    }
    void number(Money v, FileFormat& f) {
        if (!m_refusal.isEmpty() || f.accepted.contains(v.raw())) return;
        number(v, f.format);
        if (m_refusal.isEmpty()) f.accepted.insert(v.raw());
    }
    void whole(qint64 v, qint64 least, qint64 most, const QString& caption) {
        if (!m_refusal.isEmpty() || (v >= least && v <= most)) return;
        m_refusal = QStringLiteral("%1 : %2 est hors des valeurs permises (%3 à %4) !")
                        .arg(caption)
                        .arg(v)
                        .arg(least)
                        .arg(most);
    }
    void oneOf(qint64 v, std::initializer_list<qint64> allowed, const QString& caption) {
        if (!m_refusal.isEmpty()) return;
        for (const qint64 a : allowed)
            if (a == v) return;
        QStringList texts;
        for (const qint64 a : allowed) texts << QString::number(a);
        m_refusal = QStringLiteral("%1 : %2 n'est pas une valeur permise (%3) !")
                        .arg(caption)
                        .arg(v)
                        .arg(texts.join(QStringLiteral(", ")));
    }
    // A date, or none (what an empty date is written as: the day zero). Told
    // by its day and time, both of local time: no look at the time zone.
    void date(const QDateTime& d, const QString& caption) {
        if (!m_refusal.isEmpty() || !d.isValid() || (d.date() == kDayZero && d.time() == QTime(0, 0))) return;
        if (IsAcceptedYear(d.date().year())) return;
        m_refusal = QStringLiteral("%1 : la date %2 est hors des années permises (%3 à %4) !")
                        .arg(caption, FormatDate(d.date()))
                        .arg(FirstAcceptedYear)
                        .arg(LastAcceptedYear());
    }
    // A line's amount, quantity × price, within what a typed line may carry.
    void lineAmount(Money quantity, Money price) {
        if (!m_refusal.isEmpty() || doc::LineAmountWithinLimit(quantity, price)) return;
        m_refusal = QStringLiteral("Montant de la ligne : ") + doc::LineAmountLimitMessage();
    }
    // A total made of the record's amounts: beyond an amount's range, refused
    // as the amounts themselves are.
    void total(const std::function<Money()>& sum, FileFormat& ff) {
        if (!m_refusal.isEmpty()) return;
        const NumericFormat& f = ff.format;
        try {
            number(sum(), ff);
        } catch (const std::overflow_error&) {
            m_refusal =
                QStringLiteral("%1 : la valeur ne peut dépasser %2 !").arg(f.caption, LimitText(f.limit, f.decimals));
        }
    }
    // A refusal of the caller's own (the first one is kept).
    void refuse(const QString& why) {
        if (m_refusal.isEmpty()) m_refusal = why;
    }
    template <class Record>
    bool report(QString* error, const Record& record) const {
        if (m_refusal.isEmpty()) return true;
        if (error) *error = FileRefusedText(why(record));
        return false;
    }
    // The record named with the field refused (empty: nothing refused).
    template <class Record>
    QString why(const Record& record) const {
        return m_refusal.isEmpty() ? QString() : QStringLiteral("%1, champ %2").arg(record(), m_refusal);
    }

private:
    QString m_refusal;
};

constexpr qint64 kSmallIdMost = 32767;
constexpr int kBarcodeLength = 20; // CODE_B.CODE_B // the SMALLINT ids (parties, families, depots, line numbers)

// The kinds a document file carries (the articles' kind has a file of its own).
bool isDocumentKind(const ExchangeKind* k) { return k && QLatin1String(k->kind) != QLatin1String("A"); }

// A line's kind: "1" article, "2" free text, "5" sub-total, empty a blank line.
bool isLineKind(const QString& ctl) {
    return ctl.isEmpty() || ctl == QLatin1String("1") || ctl == QLatin1String("2") || ctl == QLatin1String("5");
}

// The stamp duty a header states, held to its lines' total (the header's
// totals are theirs, checked before): a duty has the sign of the document
// and never passes its total; a delivery note carries none. Its formula is
// the sender's, so its amount is not computed again here. Empty when it
// holds.
QString stampDutyRefusal(const TExchangeDocRec& h, const ExchangeKind* kind) {
    if (h.MtTmb.isZero()) return QString();
    const Money total = h.MtHt + h.MtTva + h.MtTh - h.MtRemise;
    auto amount = [](Money m) { return FormatAmount(1, m, 2); };
    if (kind && QLatin1String(kind->kind) == QLatin1String("L"))
        return QStringLiteral("Timbre : un B.L ne porte pas de timbre, l'en-tête indique %1 !").arg(amount(h.MtTmb));
    if (total.isZero() || (h.MtTmb < Money()) != (total < Money()) || h.MtTmb.abs() > total.abs())
        return QStringLiteral("Timbre : %1 ne peut être le timbre d'une pièce dont les lignes donnent %2 !")
            .arg(amount(h.MtTmb), amount(total));
    return QString();
}

// The rules by which the sender counted a document of that kind: its line
// table's, and a counter sale's for sales invoices.
std::vector<TotalsStrategy> senderRules(const ExchangeKind* kind) {
    const QString lineTable = kind ? Str(kind->lineTable) : QStringLiteral("FDET");
    std::vector<TotalsStrategy> rules{LineTableTotals(lineTable)};
    if (lineTable == QLatin1String("FDET")) rules.push_back(TaxInclusiveSalesTotals()); // a counter sale
    return rules;
}

} // namespace

std::optional<imported::StatedDiscount> RecordDocumentDiscount(const std::vector<TExchangeDocRec>& records,
                                                               size_t header, bool amountAllowed) {
    const TExchangeDocRec& h = records[header];
    const ExchangeKind* kind = ExchangeKindOf(h.Kind);
    const bool supplierPrices = kind && kind->supplier;
    std::vector<TotalsLine> lines;
    for (size_t i = header + 1; i < records.size() && records[i].RecType == 1; ++i) {
        const TExchangeDocRec& r = records[i];
        lines.push_back(TotalsLine{r.Qte, supplierPrices ? r.PrixAchat : r.PrixVente, r.Remise, r.Tva, r.TxHuile});
    }
    return imported::StatedDocumentDiscount(lines, senderRules(kind),
                                            imported::StatedTotals{h.MtHt, h.MtTva, h.MtRemise, h.MtTh, {}}, Money(),
                                            amountAllowed);
}

QString FileRefusedText(const QString& why) {
    return QStringLiteral("Fichier d'échange refusé, rien n'a été importé.\r") + why;
}

bool CheckDocRecordsEach(const std::vector<TExchangeDocRec>& records, QString* error, const ExchangeKind* target,
                         std::vector<RefusedDocument>& refused) {
    refused.clear();
    // The formats, made once for the file.
    FileFormat mtHt{amountFormat(QStringLiteral("Montant HT"))}, mtTva{amountFormat(QStringLiteral("Montant TVA"))},
        mtRemise{amountFormat(QStringLiteral("Montant remise"))}, mtTmb{amountFormat(QStringLiteral("Timbre"))},
        mtTh{amountFormat(QStringLiteral("Taxe huile"))}, mtVerse{amountFormat(QStringLiteral("Montant versé"))},
        qte{quantityFormat(QStringLiteral("Quantité"))}, prixAchat{purchasePriceFormat(QStringLiteral("Prix d'achat"))},
        prixVente{priceFormat(QStringLiteral("Prix de vente"))}, tva{RateFormat(QStringLiteral("TVA %"))},
        remise{RateFormat(QStringLiteral("Remise %"))}, txHuile{priceFormat(QStringLiteral("Taxe huile"))};
    FileFormat mtTotal{amountFormat(QStringLiteral("Total TTC"))};
    auto documentName = [&records](size_t header) {
        return records[header].RecType == 0 ? records[header].NoFact.trimmed() : QString();
    };
    for (size_t i = 0; i < records.size();) {
        // One document: its header, then its lines.
        const size_t header = i;
        const TExchangeDocRec& h = records[header];
        const ExchangeKind* kind = ExchangeKindOf(h.Kind);
        const bool supplierPrices = kind && kind->supplier;
        const bool hasHeader = h.RecType == 0;
        if (!hasHeader && h.RecType != 1) {
            if (error)
                *error = recordError(qint64(i), QStringLiteral("type d'enregistrement inconnu (%1)").arg(h.RecType));
            return false;
        }
        // The first refusal of the document; the file's lines before any
        // header name no document: a refusal there refuses the file.
        QString why;
        auto refuseDocument = [&](const QString& text) {
            if (!hasHeader) {
                if (error) *error = FileRefusedText(text);
                return false;
            }
            refused.push_back(RefusedDocument{header, h.NoFact.trimmed(), text});
            // Its other records are not read: the next document follows.
            for (++i; i < records.size() && records[i].RecType == 1; ++i) {}
            return true;
        };
        if (hasHeader) {
            ValueCheck c;
            if (!isDocumentKind(kind))
                c.refuse(QStringLiteral("Type de pièce : « %1 » n'est pas un type de pièce permis (V, P, L, H, C) !")
                             .arg(h.Kind));
            c.whole(h.PartyId, 1, kSmallIdMost, QStringLiteral("Code du tiers"));
            c.date(h.DFact, QStringLiteral("Date de la pièce"));
            c.oneOf(h.Avoir, {-1, 0, 1}, QStringLiteral("Avoir"));
            // "Espèce" .. "Versement", or -1: none (delivery notes and orders).
            c.oneOf(h.MP, {-1, 0, 1, 2, 3, 4}, QStringLiteral("Mode de paiement"));
            c.number(h.MtHt, mtHt);
            c.number(h.MtTva, mtTva);
            c.number(h.MtRemise, mtRemise);
            c.number(h.MtTmb, mtTmb);
            c.number(h.MtTh, mtTh);
            c.number(h.MtVerse, mtVerse);
            c.total([&h] { return h.MtHt + h.MtTva + h.MtTmb - h.MtRemise; }, mtTotal);
            why = c.why([&] {
                return QStringLiteral("Enregistrement n° %1 (pièce N° %2)").arg(i + 1).arg(h.NoFact.trimmed());
            });
            if (!why.isEmpty()) {
                refuseDocument(why);
                continue;
            }
            ++i;
        }
        std::vector<TotalsLine> lines;
        for (; i < records.size() && records[i].RecType == 1; ++i) {
            const TExchangeDocRec& r = records[i];
            ValueCheck c;
            if (hasHeader && r.Kind != h.Kind)
                c.refuse(QStringLiteral("Type de pièce : la ligne est du type « %1 », sa pièce du type « %2 » !")
                             .arg(r.Kind, h.Kind));
            if (!isLineKind(r.Ctl))
                c.refuse(
                    QStringLiteral("CTL : « %1 » n'est pas un type de ligne permis (1, 2, 5 ou vide) !").arg(r.Ctl));
            c.whole(r.Num, 0, kSmallIdMost, QStringLiteral("N° de ligne"));
            c.oneOf(r.Avoir, {-1, 0, 1}, QStringLiteral("Avoir"));
            c.whole(r.IdDepot, -1, kSmallIdMost, QStringLiteral("Dépôt"));
            c.whole(r.IdFam, -1, kSmallIdMost, QStringLiteral("Famille"));
            c.whole(r.Cond, 0, 999999999, QStringLiteral("Conditionnement"));
            c.number(r.Qte, qte);
            c.number(r.PrixAchat, prixAchat);
            c.number(r.PrixVente, prixVente);
            c.number(r.Tva, tva);
            c.number(r.Remise, remise);
            c.number(r.TxHuile, txHuile);
            // The line's amount as its editor holds a typed line to it: the
            // sender's price, and the price the target writes.
            c.lineAmount(r.Qte, supplierPrices ? r.PrixAchat : r.PrixVente);
            if (target && target->supplier != supplierPrices)
                c.lineAmount(r.Qte, target->supplier ? r.PrixAchat : r.PrixVente);
            why = c.why([&] {
                // A line before any header names no document.
                return QStringLiteral("Enregistrement n° %1 (ligne %2 de la pièce N° %3)")
                    .arg(i + 1)
                    .arg(r.Num)
                    .arg(documentName(header));
            });
            if (!why.isEmpty()) break;
            lines.push_back(TotalsLine{r.Qte, supplierPrices ? r.PrixAchat : r.PrixVente, r.Remise, r.Tva, r.TxHuile});
        }
        if (!why.isEmpty()) {
            if (!refuseDocument(why)) return false;
            continue;
        }
        if (!hasHeader) continue;
        // The header's totals are those of its lines, by the sender's rule.
        const std::vector<TotalsStrategy> rules = senderRules(kind);
        const imported::StatedTotals stated{h.MtHt, h.MtTva, h.MtRemise, h.MtTh, {}};
        why = imported::TotalsDisagreement(lines, rules, stated);
        if (why.isEmpty()) {
            // An amount of discount beyond what the lines give would turn the
            // document over: held to the editors' bound.
            const auto discount = imported::StatedDocumentDiscount(lines, rules, stated);
            if (discount && discount->asAmount) {
                const int sign = discount->lines.ttc() < Money() ? -1 : 1;
                const Money limit = AmountDiscountLimit(discount->lines, Money(), sign);
                if (discount->value.abs() > limit)
                    why = QStringLiteral("Montant remise : la remise de %1 dépasse le total des lignes (%2) !")
                              .arg(FormatAmount(1, discount->value.abs(), 2), FormatAmount(1, limit, 2));
            }
        }
        if (why.isEmpty()) why = stampDutyRefusal(h, kind);
        if (!why.isEmpty())
            refused.push_back(RefusedDocument{header, h.NoFact.trimmed(),
                                              QStringLiteral("Enregistrement n° %1 (pièce N° %2), champ %3")
                                                  .arg(header + 1)
                                                  .arg(h.NoFact.trimmed(), why)});
    }
    return true;
}

bool CheckDocRecords(const std::vector<TExchangeDocRec>& records, QString* error, const ExchangeKind* target) {
    std::vector<RefusedDocument> refused;
    if (!CheckDocRecordsEach(records, error, target, refused)) return false;
    if (refused.empty()) return true;
    if (error) *error = FileRefusedText(refused.front().why);
    return false;
}

std::vector<TExchangeDocRec> WithoutRefused(const std::vector<TExchangeDocRec>& records,
                                            const std::vector<RefusedDocument>& refused) {
    std::set<size_t> heads;
    for (const RefusedDocument& r : refused) heads.insert(r.head);
    std::vector<TExchangeDocRec> kept;
    bool skipping = false;
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].RecType == 0) skipping = heads.count(i) > 0;
        if (!skipping) kept.push_back(records[i]);
    }
    return kept;
}

bool CheckArtRecords(const std::vector<TExchangeArtRec>& records, QString* error) {
    for (size_t i = 0; i < records.size(); ++i) {
        const TExchangeArtRec& r = records[i];
        ValueCheck c;
        c.oneOf(r.IsPerissable, {0, 1}, QStringLiteral("Périssable"));
        for (const auto& [id, caption] :
             {std::pair{r.IdFam, "Famille"}, std::pair{r.IdMark, "Marque"}, std::pair{r.IdEmballage, "Emballage"}})
            c.whole(id, -1, kSmallIdMost, QString::fromUtf8(caption));
        c.number(r.Cond, priceFormat(QStringLiteral("Conditionnement")));
        c.number(r.StkAl, priceFormat(QStringLiteral("Alerte")));
        c.number(r.PHa, purchasePriceFormat(QStringLiteral("Prix d'achat")));
        c.number(r.PVente, priceFormat(QStringLiteral("Prix de vente")));
        const Money* prices[] = {&r.Pv1, &r.Pv2, &r.Pv3, &r.Pv4};
        for (int p = 0; p < 4; ++p) c.number(*prices[p], priceFormat(QStringLiteral("Prix %1").arg(p + 1)));
        c.number(r.Tva, RateFormat(QStringLiteral("TVA %")));
        c.number(r.TxHuile, priceFormat(QStringLiteral("Taxe huile")));
        // The secondary barcodes, each ended by ";", go into CODE_B one by one:
        // a code longer than the column is refused, never cut.
        const QStringList codes = r.BarcodeList.trimmed().split(QLatin1Char(';'));
        for (qsizetype p = 0; p + 1 < codes.size(); ++p)
            if (codes[p].size() > kBarcodeLength)
                c.refuse(QStringLiteral("%1 : le code-barres « %2 » a %3 caractères, la colonne de la base en garde %4 "
                                        "au plus !")
                             .arg(fieldCaption("BarcodeList"), codes[p])
                             .arg(codes[p].size())
                             .arg(kBarcodeLength));
        if (!c.report(error, [&] {
                return QStringLiteral("Enregistrement n° %1 (article « %2 »)").arg(i + 1).arg(r.Desig.trimmed());
            }))
            return false;
    }
    return true;
}

} // namespace exch
