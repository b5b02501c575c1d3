#pragma once
// The exchange files other installations read and write: documents (.ndx,
// 464-byte records) and articles (.art, 936-byte records). Every field is
// packed at its own offset, little-endian, so the files are the same byte for
// byte whatever the machine: texts carry their length byte and are WIN1252
// cut to the field, dates are doubles of days since 30/12/1899 (exact to the
// second), amounts 64-bit integers of ten-thousandths (exactly a Money),
// bytes that belong to no field are written as zeros.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>
#include "maintenance/ImportTotals.h"
#include "platform/Money.h"

namespace exch {

inline constexpr int kDocRecordSize = 464;
inline constexpr int kArtRecordSize = 936;

// One record of a document file: a header (RecType 0) or a line (RecType 1).
// Header fields and line fields share the struct; each record writes its own.
struct TExchangeDocRec {
    QString Kind; // "V", "P", "L", "H", "C"
    QString NoFact;
    int RecType = 0; // 0 header, 1 line

    // header
    qint32 PartyId = 0;
    QString PartyName;
    QDateTime DFact;
    int MP = 0;
    QString Bnq, Chq;
    int Avoir = 0; // the header's AVOIR, or the line's
    Money MtVerse, MtHt, MtTva, MtRemise, MtTmb, MtTh;

    // line
    qint32 IdArt = -1;
    qint32 Num = 0;
    QString CodeB;
    QString Desig;
    QString Ref;
    qint32 IdFam = -1;
    qint32 IdDepot = 0;
    QString FamLibelle;
    qint32 Cond = 1;
    QString Emballage, Um;
    Money Qte, PrixAchat, PrixVente, Tva, Remise, TxHuile;
    QString Ctl;

    bool operator==(const TExchangeDocRec&) const = default;
};

// One record of an article file.
struct TExchangeArtRec {
    qint32 IdArt = 0;
    QString CodeB;
    int IsPerissable = 0;
    QString Ref;
    qint16 IdFam = -1;
    QString FamLibelle;
    qint16 IdMark = -1;
    QString MarkLibelle;
    QString Desig;
    QString Rayon;
    Money Cond;
    QString Emballage;
    qint16 IdEmballage = -1;
    QString EmbLibelle;
    qint16 EmbNoOrd = 0;
    QString EmbDiminutif;
    Money EmbPrix;
    QString Um;
    Money PVente, StkAl, QtSt, PHa, Tva, Pv1, Pv2, Pv3, Pv4, Pv5, TxHuile;
    QString BarcodeList;

    bool operator==(const TExchangeArtRec&) const = default;
};

// Dates as the files keep them.
double DateToExchange(const QDateTime& dt); // invalid: 0
QDateTime DateFromExchange(double days); // to the nearest second

// A text longer than its field is cut to it (the format keeps no more); each
// one cut is told in *cut, when given: its field, its length and what was kept.
QByteArray EncodeDocRec(const TExchangeDocRec& r, QStringList* cut = nullptr);
QByteArray EncodeArtRec(const TExchangeArtRec& r, QStringList* cut = nullptr);
// Decoding one record of the right size. False with a French *error when a
// length byte runs beyond its field or the record type is unknown.
bool DecodeDocRec(const QByteArray& bytes, TExchangeDocRec& r, QString* error);
bool DecodeArtRec(const QByteArray& bytes, TExchangeArtRec& r, QString* error);

// A whole file's content. Refused, with a French message naming the record,
// when its size is not a whole number of records, a record is malformed, or
// (documents) a line comes before any header. An empty content is no records.
bool ReadDocFile(const QByteArray& content, std::vector<TExchangeDocRec>& out, QString* error);
bool ReadArtFile(const QByteArray& content, std::vector<TExchangeArtRec>& out, QString* error);

struct ExchangeKind;

// Every value of a file's records checked as typing it would be (the typed
// numbers' rule, ReadTypedNumber): amounts, quantities, prices and rates within
// their columns' range and decimals, ids within theirs, dates within the years
// the program accepts, the kind one of the documents' kinds (each line of its
// document's kind), the line kind CTL one of "1", "2", "5" or empty, the
// payment mode one of the modes (or -1), the
// credit-note sign -1, 0 or 1, each line's quantity × price within a line's
// amount (that of the sender's price, and of the price `target` writes when
// given), a document's total within an amount's range, its header's
// totals those of its lines by the documents' rule, and its stamp duty of
// the document's sign, within its total (none on a delivery note). False with a French
// message naming the record and the field; the import then writes nothing.
bool CheckDocRecords(const std::vector<TExchangeDocRec>& records, QString* error, const ExchangeKind* target = nullptr);

// A document of a file refused by the checks of CheckDocRecords.
struct RefusedDocument {
    size_t head = 0; // the index of its header record
    QString number; // its number in the file
    QString why; // the record and the field refused, in French
};
// The same checks, document by document: each document refused goes into
// `refused` (in the file's order) and the others may still be imported.
// False, with `error`, only for what names no document (a record of an
// unknown type, a line before any header refused): the whole file is refused.
bool CheckDocRecordsEach(const std::vector<TExchangeDocRec>& records, QString* error, const ExchangeKind* target,
                         std::vector<RefusedDocument>& refused);
// The records of the file without those of the refused documents.
std::vector<TExchangeDocRec> WithoutRefused(const std::vector<TExchangeDocRec>& records,
                                            const std::vector<RefusedDocument>& refused);
// "Fichier d'échange refusé, rien n'a été importé." followed by `why`.
QString FileRefusedText(const QString& why);

// The document discount of the document whose header is records[header], as
// its stated totals give it beyond its lines' own discounts by the sender's
// rule (see imported::StatedDocumentDiscount); unset when none agrees.
std::optional<imported::StatedDiscount> RecordDocumentDiscount(const std::vector<TExchangeDocRec>& records,
                                                               size_t header, bool amountAllowed = true);
bool CheckArtRecords(const std::vector<TExchangeArtRec>& records, QString* error);

} // namespace exch
