#include "maintenance/ExchangeRecords.h"

#include <QDate>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include "platform/Win1252.h"

namespace exch {

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr qint64 kSecondsPerDay = 86400;

// Writes fields at fixed offsets into a zeroed record.
class Packer {
public:
    explicit Packer(int size) : m_bytes(size, '\0') {}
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
    void text(int at, int width, const QString& s) {
        const QByteArray b = win1252::encode(s).left(width);
        m_bytes[at] = char(quint8(b.size()));
        std::memcpy(ptr(at + 1), b.constData(), size_t(b.size()));
    }
    QByteArray bytes() const { return m_bytes; }

private:
    char* ptr(int at) { return m_bytes.data() + at; }
    QByteArray m_bytes;
};

// Reads fields back; the first malformed text is remembered.
class Unpacker {
public:
    explicit Unpacker(const QByteArray& b) : m_bytes(b) {}
    qint32 i32(int at) const { return qFromLittleEndian<qint32>(ptr(at)); }
    qint16 i16(int at) const { return qFromLittleEndian<qint16>(ptr(at)); }
    int i8(int at) const { return qint8(m_bytes[at]); }
    int u8(int at) const { return quint8(m_bytes[at]); }
    Money amount(int at) const { return Money::fromRaw(qFromLittleEndian<qint64>(ptr(at))); }
    QDateTime date(int at) const {
        const quint64 bits = qFromLittleEndian<quint64>(ptr(at));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return DateFromExchange(d);
    }
    QString text(int at, int width, const char* field) {
        const int len = quint8(m_bytes[at]);
        if (len > width) {
            if (m_error.isEmpty())
                m_error = QStringLiteral("la longueur du champ %1 (%2) dépasse sa taille (%3)")
                              .arg(QLatin1String(field))
                              .arg(len)
                              .arg(width);
            return QString();
        }
        return win1252::decode(m_bytes.mid(at + 1, len));
    }
    const QString& error() const { return m_error; }

private:
    const char* ptr(int at) const { return m_bytes.constData() + at; }
    const QByteArray& m_bytes;
    QString m_error;
};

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

QByteArray EncodeDocRec(const TExchangeDocRec& r) {
    Packer p(kDocRecordSize);
    p.text(0, 1, r.Kind);
    p.text(2, 6, r.NoFact);
    p.u8(12, r.RecType);
    if (r.RecType == 0) {
        p.i32(16, r.PartyId);
        p.text(20, 60, r.PartyName);
        p.date(88, r.DFact);
        p.i8(96, r.MP);
        p.text(97, 20, r.Bnq);
        p.text(118, 20, r.Chq);
        p.i8(139, r.Avoir);
        p.amount(144, r.MtVerse);
        p.amount(152, r.MtHt);
        p.amount(160, r.MtTva);
        p.amount(168, r.MtRemise);
        p.amount(176, r.MtTmb);
        p.amount(184, r.MtTh);
    } else {
        p.i32(16, r.IdArt);
        p.i32(20, r.Num);
        p.text(24, 20, r.CodeB);
        p.i8(45, r.Avoir);
        p.text(46, 200, r.Desig);
        p.text(247, 30, r.Ref);
        p.i32(280, r.IdFam);
        p.i32(284, r.IdDepot);
        p.text(288, 60, r.FamLibelle);
        p.i32(352, r.Cond);
        p.text(356, 20, r.Emballage);
        p.text(377, 20, r.Um);
        p.amount(400, r.Qte);
        p.amount(408, r.PrixAchat);
        p.amount(416, r.PrixVente);
        p.amount(424, r.Tva);
        p.amount(432, r.Remise);
        p.amount(440, r.TxHuile);
        p.text(456, 1, r.Ctl);
    }
    return p.bytes();
}

bool DecodeDocRec(const QByteArray& bytes, TExchangeDocRec& r, QString* error) {
    if (bytes.size() != kDocRecordSize) {
        if (error) *error = QStringLiteral("enregistrement incomplet");
        return false;
    }
    Unpacker u(bytes);
    r = TExchangeDocRec();
    r.RecType = u.u8(12);
    if (r.RecType != 0 && r.RecType != 1) {
        if (error) *error = QStringLiteral("type d'enregistrement inconnu (%1)").arg(r.RecType);
        return false;
    }
    r.Kind = u.text(0, 1, "Kind");
    r.NoFact = u.text(2, 6, "NoFact");
    if (r.RecType == 0) {
        r.PartyId = u.i32(16);
        r.PartyName = u.text(20, 60, "PartyName");
        r.DFact = u.date(88);
        r.MP = u.i8(96);
        r.Bnq = u.text(97, 20, "BNQ");
        r.Chq = u.text(118, 20, "CHQ");
        r.Avoir = u.i8(139);
        r.MtVerse = u.amount(144);
        r.MtHt = u.amount(152);
        r.MtTva = u.amount(160);
        r.MtRemise = u.amount(168);
        r.MtTmb = u.amount(176);
        r.MtTh = u.amount(184);
    } else {
        r.IdArt = u.i32(16);
        r.Num = u.i32(20);
        r.CodeB = u.text(24, 20, "CODE_B");
        r.Avoir = u.i8(45);
        r.Desig = u.text(46, 200, "DESIG");
        r.Ref = u.text(247, 30, "REF");
        r.IdFam = u.i32(280);
        r.IdDepot = u.i32(284);
        r.FamLibelle = u.text(288, 60, "FamLibelle");
        r.Cond = u.i32(352);
        r.Emballage = u.text(356, 20, "EMBALLAGE");
        r.Um = u.text(377, 20, "UM");
        r.Qte = u.amount(400);
        r.PrixAchat = u.amount(408);
        r.PrixVente = u.amount(416);
        r.Tva = u.amount(424);
        r.Remise = u.amount(432);
        r.TxHuile = u.amount(440);
        r.Ctl = u.text(456, 1, "CTL");
    }
    if (!u.error().isEmpty()) {
        if (error) *error = u.error();
        return false;
    }
    return true;
}

QByteArray EncodeArtRec(const TExchangeArtRec& r) {
    Packer p(kArtRecordSize);
    p.i32(0, r.IdArt);
    p.text(4, 20, r.CodeB);
    p.u8(25, r.IsPerissable);
    p.text(26, 60, r.Ref);
    p.i16(88, r.IdFam);
    p.text(90, 60, r.FamLibelle);
    p.i16(152, r.IdMark);
    p.text(154, 60, r.MarkLibelle);
    p.text(215, 200, r.Desig);
    p.text(416, 20, r.Rayon);
    p.amount(440, r.Cond);
    p.text(448, 20, r.Emballage);
    p.i16(470, r.IdEmballage);
    p.text(472, 60, r.EmbLibelle);
    p.i16(534, r.EmbNoOrd);
    p.text(536, 20, r.EmbDiminutif);
    p.amount(560, r.EmbPrix);
    p.text(568, 20, r.Um);
    p.amount(592, r.PVente);
    p.amount(600, r.StkAl);
    p.amount(608, r.QtSt);
    p.amount(616, r.PHa);
    p.amount(624, r.Tva);
    p.amount(632, r.Pv1);
    p.amount(640, r.Pv2);
    p.amount(648, r.Pv3);
    p.amount(656, r.Pv4);
    p.amount(664, r.Pv5);
    p.amount(672, r.TxHuile);
    p.text(680, 254, r.BarcodeList);
    return p.bytes();
}

bool DecodeArtRec(const QByteArray& bytes, TExchangeArtRec& r, QString* error) {
    if (bytes.size() != kArtRecordSize) {
        if (error) *error = QStringLiteral("enregistrement incomplet");
        return false;
    }
    Unpacker u(bytes);
    r = TExchangeArtRec();
    r.IdArt = u.i32(0);
    r.CodeB = u.text(4, 20, "CODE_B");
    r.IsPerissable = u.u8(25);
    r.Ref = u.text(26, 60, "REF");
    r.IdFam = u.i16(88);
    r.FamLibelle = u.text(90, 60, "FamLibelle");
    r.IdMark = u.i16(152);
    r.MarkLibelle = u.text(154, 60, "MarkLibelle");
    r.Desig = u.text(215, 200, "DESIG");
    r.Rayon = u.text(416, 20, "RAYON");
    r.Cond = u.amount(440);
    r.Emballage = u.text(448, 20, "EMBALLAGE");
    r.IdEmballage = u.i16(470);
    r.EmbLibelle = u.text(472, 60, "EmbLibelle");
    r.EmbNoOrd = u.i16(534);
    r.EmbDiminutif = u.text(536, 20, "EmbDiminutif");
    r.EmbPrix = u.amount(560);
    r.Um = u.text(568, 20, "UM");
    r.PVente = u.amount(592);
    r.StkAl = u.amount(600);
    r.QtSt = u.amount(608);
    r.PHa = u.amount(616);
    r.Tva = u.amount(624);
    r.Pv1 = u.amount(632);
    r.Pv2 = u.amount(640);
    r.Pv3 = u.amount(648);
    r.Pv4 = u.amount(656);
    r.Pv5 = u.amount(664);
    r.TxHuile = u.amount(672);
    r.BarcodeList = u.text(680, 254, "BarcodeList");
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

} // namespace exch
