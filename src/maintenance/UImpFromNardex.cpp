#include "maintenance/UImpFromNardex.h"

#include <QDebug>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <stdexcept>
#include "core/NumberedHeaderWriter.h"
#include "core/USchemaUpgrade.h"
#include "core/UDM.h"
#include "core/UInfos.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/PaymentRowWriter.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "maintenance/ExchangeKinds.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace exch {

namespace {

std::function<void(int)>& importDocumentHook() {
    static std::function<void(int)> hook;
    return hook;
}

// Names as a CHAR column compares them: trailing blanks do not count.
QString charKey(const QString& s) {
    int n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    return s.left(n);
}

// LIBELLE -> id of a code table (FFAM, FMARK, FEMB): the first row of a name.
QHash<QString, qint64> namesOf(fb::Connection& c, const QString& sql) {
    QHash<QString, qint64> map;
    fb::Query q(c, sql);
    for (q.Open(); !q.Eof(); q.Next()) {
        const QString name = charKey(q.FieldByIndex(1).AsString());
        if (!map.contains(name)) map.insert(name, q.FieldByIndex(0).AsInteger());
    }
    return map;
}

// The articles as the import finds them: by barcode, then by designation.
struct ArticleIndex {
    QHash<QString, qint64> byCode, byDesig;
    void load(fb::Connection& c) {
        fb::Query q(c, QStringLiteral("SELECT ID_ART, CODE_B, DESIG FROM FART"));
        for (q.Open(); !q.Eof(); q.Next()) {
            const qint64 id = q.FieldByIndex(0).AsInteger();
            const QString code = charKey(q.FieldByIndex(1).AsString());
            const QString desig = charKey(q.FieldByIndex(2).AsString());
            if (!code.isEmpty() && !byCode.contains(code)) byCode.insert(code, id);
            if (!byDesig.contains(desig)) byDesig.insert(desig, id);
        }
    }
    qint64 find(const QString& code, const QString& desig) const {
        if (!charKey(code).isEmpty()) {
            const auto it = byCode.constFind(charKey(code));
            if (it != byCode.constEnd()) return *it;
        }
        const auto it = byDesig.constFind(charKey(desig));
        return it != byDesig.constEnd() ? *it : -1;
    }
    // An article record: by its barcode when it has one, else by designation.
    bool exists(const QString& code, const QString& desig) const {
        if (!charKey(code).isEmpty()) return byCode.contains(charKey(code));
        return byDesig.contains(charKey(desig));
    }
};

// A family, brand or packaging found by name, or created (the table's insert
// trigger gives the id, read back from the insert).
qint64 findOrCreateNamed(fb::Connection& c, QHash<QString, qint64>& names, const QString& name,
                         const QString& insertReturning, const std::function<void(fb::Query&)>& bindMore = {}) {
    const QString key = charKey(name);
    const auto it = names.constFind(key);
    if (it != names.constEnd()) return *it;
    fb::Query q(c, insertReturning);
    q.ParamByName(QStringLiteral("LIBELLE")).AsString(name);
    if (bindMore) bindMore(q);
    q.ExecSQL();
    const qint64 id = q.FieldByIndex(0).AsInteger();
    names.insert(key, id);
    return id;
}

const QString kInsertFamily =
    QStringLiteral("INSERT INTO FFAM (ID_FAM, LIBELLE) VALUES (0, :LIBELLE) RETURNING ID_FAM");
const QString kInsertBrand =
    QStringLiteral("INSERT INTO FMARK (ID_MARK, LIBELLE) VALUES (0, :LIBELLE) RETURNING ID_MARK");
const QString kInsertPackaging = QStringLiteral(
    "INSERT INTO FEMB (ID_EMB, NO_ORD, DIMINUTIF, LIBELLE, PRIX) VALUES "
    "(0, 10, :DIMINUTIF, :LIBELLE, 0) RETURNING ID_EMB");

// The customer payment row of an imported sales invoice: amount and text by
// the mode the sender gave.
PaymentRowValue importedPaymentRow(const TExchangeDocRec& h) {
    PaymentRowValue r;
    if (h.MP == 2) {
        r.amount = h.MtVerse;
        r.text = QStringLiteral("Espèces");
        return r;
    }
    r.amount = h.MtHt + h.MtTva + h.MtTmb - h.MtRemise;
    switch (h.MP) {
    case 0: r.text = QStringLiteral("Paiement du ") + FormatDate(h.DFact.date()); break;
    case 1:
        r.text = (QStringLiteral("Chq ") + h.Bnq).left(24);
        r.text = (r.text + QStringLiteral(" N° ")).left(28);
        r.text = (r.text + h.Chq).left(48);
        r.chq = 1;
        break;
    case 3:
        r.text = (QStringLiteral("Vir. ") + h.Bnq).left(25);
        r.text = (r.text + QStringLiteral(" N° ")).left(29);
        r.text = (r.text + h.Chq).left(49);
        break;
    default: break;
    }
    return r;
}

QString kindOfTarget(const ExchangeKind& k) { return Str(k.kind); }

} // namespace

void SetImportDocumentHook(std::function<void(int)> hook) { importDocumentHook() = std::move(hook); }

void ImportDocuments(TDM& dm, const ExchangeKind& target, const std::vector<TExchangeDocRec>& records,
                     ImportOutcome& outcome, const std::function<void()>& progress) {
    // Every value is checked before anything is written.
    QString refusal;
    if (!CheckDocRecords(records, &refusal)) throw std::runtime_error(refusal.toStdString());
    fb::Connection& c = dm.NARDEX;
    const QString kind = kindOfTarget(target);
    const QString headerTable = Str(target.headerTable);
    const QString lineTable = Str(target.lineTable);
    const bool supplier = target.supplier;
    const bool invoice = kind == QLatin1String("V") || kind == QLatin1String("H");
    const QString user = WC().CurrentUserName.left(20);
    const int year = WC().ExerciseYear;

    // What the database holds, looked up in memory; each document's additions
    // join it once its step is committed.
    QSet<qint64> parties;
    {
        fb::Query q(c,
                    supplier ? QStringLiteral("SELECT ID_FOUR FROM FFR") : QStringLiteral("SELECT ID_CLIENT FROM FCL"));
        for (q.Open(); !q.Eof(); q.Next()) parties.insert(q.FieldByIndex(0).AsInteger());
    }
    ArticleIndex articles;
    articles.load(c);
    QHash<QString, qint64> families = namesOf(c, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM"));
    c.Commit();

    const QString partyInsert = supplier ? QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM) VALUES (:ID, :NOM)")
                                         : QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (:ID, :NOM)");
    QStringList lineCols{QStringLiteral("ID_FACT"), QStringLiteral("NUM"),      QStringLiteral("ID_ART"),
                         QStringLiteral("QTE"),     QStringLiteral("TX_HUILE"), QStringLiteral("DESIG"),
                         QStringLiteral("P_UNIT"),  QStringLiteral("TVA"),      QStringLiteral("REMISE"),
                         QStringLiteral("AVOIR"),   QStringLiteral("CTL")};
    if (invoice) lineCols << QStringLiteral("ID_DEPOT");
    QStringList lineParams;
    for (const QString& col : lineCols) lineParams << QLatin1Char(':') + col;
    const QString lineInsert = QStringLiteral("INSERT INTO ") + lineTable + QStringLiteral(" (") +
        lineCols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + lineParams.join(QStringLiteral(", ")) +
        QLatin1Char(')');
    const QString articleInsert = QStringLiteral(
        "INSERT INTO FART (ID_ART, CODE_B, REF, DESIG, UM, RAYON, ID_FAM, P_HA, P_VENTE, COND, EMBALLAGE, TVA, "
        "PV1, PV2, PV3, PV4, TX_HUILE, IS_PERISSABLE, POIDS, NOT_FIDEL, FAVORIS, QT_ST, STK_AL, COLOR_TEXT, "
        "ID_EMBALLAGE, VISIBLE, COLOR_FOND, ID_USER, DATEC, DATEM) VALUES (:ID_ART, :CODE_B, :REF, :DESIG, :UM, '', "
        ":ID_FAM, :P_HA, :P_VENTE, :COND, :EMBALLAGE, :TVA, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 1, 16777215, "
        ":ID_USER, :DATEC, :DATEM)");

    // Prepared once for every document.
    fb::Query line(c, lineInsert);
    fb::Query nextId(c, QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(Str(target.generator)));
    NumberedHeaderWriter headers(dm, headerTable, target.numberWidth);
    PaymentRowWriter payments(dm, false);
    // The table's latest date, read once: each document imported is of that
    // date or later, so the latest after it is known without reading again.
    QDate latest;
    {
        fb::Query q(c, QStringLiteral("SELECT MAX(DFACT) FROM ") + headerTable);
        q.Open();
        latest = q.FieldByIndex(0).AsDate();
    }
    c.Commit();
    size_t i = 0;
    int document = 0;
    while (i < records.size()) {
        const TExchangeDocRec& h = records[i];
        size_t end = i + 1;
        while (end < records.size() && records[end].RecType == 1) ++end;

        qint64 idFact = -1;
        bool partyAdded = false;
        struct NewArticle {
            QString code, desig;
            qint64 id;
        };
        std::vector<NewArticle> newArticles;
        QHash<QString, qint64> familiesAfter = families;
        QDate documentDate;
        QString documentNumber;
        const bool ok = dm.WriteStep([&] {
            newArticles.clear();
            familiesAfter = families;
            partyAdded = false;
            const QDate today = SessionToday();
            const QTime now = SessionNow().time();
            // The later of today and the table's latest date.
            QDate date = today;
            if (latest.isValid() && latest > date) date = latest;
            documentDate = date;
            if (date.year() != year)
                throw std::runtime_error(QStringLiteral("La date des pièces importées serait le %1, hors de "
                                                        "l'exercice %2 ouvert : importation refusée.")
                                             .arg(FormatDate(date))
                                             .arg(year)
                                             .toStdString());
            if (!parties.contains(h.PartyId)) {
                fb::Query q(c, partyInsert);
                q.ParamByName(QStringLiteral("ID")).AsInteger(h.PartyId);
                q.ParamByName(QStringLiteral("NOM")).AsString(h.PartyName);
                q.ExecSQL();
                partyAdded = true;
            }
            nextId.Open();
            idFact = nextId.FieldByIndex(0).AsInteger();
            nextId.Close();
            // A cross-kind import into invoices: the pro-formas, delivery notes and
            // orders carry AVOIR 0, an invoice is 1.
            const int avoir = (invoice && h.Avoir == 0) ? 1 : h.Avoir;
            QVariantMap v;
            v[QStringLiteral("ID_FACT")] = idFact;
            v[QStringLiteral("DFACT")] = date;
            v[QStringLiteral("HFACT")] = WholeSeconds(now);
            v[supplier ? QStringLiteral("ID_FOUR") : QStringLiteral("ID_CLIENT")] = h.PartyId;
            v[QStringLiteral("NB")] = QString();
            v[QStringLiteral("MTHT")] = QVariant::fromValue(h.MtHt);
            v[QStringLiteral("MTTVA")] = QVariant::fromValue(h.MtTva);
            v[QStringLiteral("DATEM")] = today;
            v[QStringLiteral("USERID")] = user;
            if (kind == QLatin1String("L")) {
                v[QStringLiteral("MT_TH")] = QVariant::fromValue(h.MtTh);
            } else if (kind == QLatin1String("C")) {
                v[QStringLiteral("MTREMISE")] = QVariant::fromValue(h.MtRemise);
                v[QStringLiteral("ID_CHAUF")] = -1; // the order's driver: required, none given
            } else {
                v[QStringLiteral("MTREMISE")] = QVariant::fromValue(h.MtRemise);
                v[QStringLiteral("MTTMB")] = QVariant::fromValue(h.MtTmb);
                v[QStringLiteral("MT_TH")] = QVariant::fromValue(h.MtTh);
                v[QStringLiteral("BNQ")] = h.Bnq;
                v[QStringLiteral("CHQ")] = h.Chq;
                v[QStringLiteral("MP")] = (h.MP == -1 && kind != QLatin1String("H")) ? 2 : h.MP;
                if (kind == QLatin1String("P"))
                    v[QStringLiteral("AVOIR")] = QVariant();
                else
                    v[QStringLiteral("AVOIR")] = avoir;
                if (kind == QLatin1String("V")) v[QStringLiteral("MT_VERSE")] = QVariant::fromValue(h.MtVerse);
            }
            const QString number = headers.insert(v);
            if (number.isEmpty()) throw fb::Error(QStringLiteral("Le numéro de la pièce n'a pas pu être donné."));
            documentNumber = number;

            if (kind == QLatin1String("V")) {
                PaymentRowWrite w;
                w.prefix = QStringLiteral("F");
                w.number = number;
                w.partyId = h.PartyId;
                w.docDate = date;
                w.time = PaymentRowTime(now);
                w.userName = user;
                w.today = today;
                w.row = importedPaymentRow(h);
                payments.replace(w);
            }

            for (size_t j = i + 1; j < end; ++j) {
                const TExchangeDocRec& l = records[j];
                // The family of the line's article, by name.
                qint64 idFam = -1;
                if (!charKey(l.FamLibelle).isEmpty())
                    idFam = findOrCreateNamed(c, familiesAfter, l.FamLibelle, kInsertFamily);
                qint64 idArt = articles.find(l.CodeB, l.Desig);
                if (idArt < 0)
                    for (const NewArticle& a : newArticles)
                        if ((!charKey(l.CodeB).isEmpty() && charKey(a.code) == charKey(l.CodeB)) ||
                            charKey(a.desig) == charKey(l.Desig)) {
                            idArt = a.id;
                            break;
                        }
                if (idArt < 0) {
                    idArt = dm.GenId(QStringLiteral("GEN_ID_ART"));
                    const QString code = dm.NewBarcode(idArt);
                    const QString desig = l.Desig.trimmed().left(59);
                    fb::Query a(c, articleInsert);
                    a.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
                    a.ParamByName(QStringLiteral("CODE_B")).AsString(code);
                    a.ParamByName(QStringLiteral("REF")).AsString(l.Ref.left(40));
                    a.ParamByName(QStringLiteral("DESIG")).AsString(desig);
                    a.ParamByName(QStringLiteral("UM")).AsString(l.Um.left(10));
                    a.ParamByName(QStringLiteral("ID_FAM")).AsInteger(idFam);
                    a.ParamByName(QStringLiteral("P_HA")).AsDecimal(l.PrixAchat);
                    a.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(l.PrixVente);
                    a.ParamByName(QStringLiteral("COND")).AsInteger(l.Cond);
                    a.ParamByName(QStringLiteral("EMBALLAGE")).AsString(l.Emballage);
                    a.ParamByName(QStringLiteral("TVA")).AsDecimal(l.Tva);
                    a.ParamByName(QStringLiteral("ID_USER")).AsString(user);
                    a.ParamByName(QStringLiteral("DATEC")).AsDate(today);
                    a.ParamByName(QStringLiteral("DATEM")).AsDate(today);
                    a.ExecSQL();
                    // Found again by its new barcode and its shortened designation.
                    newArticles.push_back({code, desig, idArt});
                }
                line.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
                line.ParamByName(QStringLiteral("NUM")).AsInteger(l.Num);
                line.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
                line.ParamByName(QStringLiteral("QTE")).AsDecimal(l.Qte);
                line.ParamByName(QStringLiteral("TX_HUILE")).AsDecimal(l.TxHuile);
                line.ParamByName(QStringLiteral("DESIG")).AsString(l.Desig);
                line.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(supplier ? l.PrixAchat : l.PrixVente);
                line.ParamByName(QStringLiteral("TVA")).AsDecimal(l.Tva);
                line.ParamByName(QStringLiteral("REMISE")).AsDecimal(l.Remise);
                line.ParamByName(QStringLiteral("AVOIR")).AsInteger((invoice && l.Avoir == 0) ? 1 : l.Avoir);
                line.ParamByName(QStringLiteral("CTL")).AsString(l.Ctl);
                if (invoice) line.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(l.IdDepot);
                line.ExecSQL();
            }
            // The file does not tell a counter sale's tax-inclusive lines: they
            // are told as the upgrade tells them in an earlier dossier, by the
            // counter customer and the stored totals.
            if (kind == QLatin1String("V")) {
                fb::Query prices(c,
                                 QStringLiteral("UPDATE FENT SET PRIX_TTC = %1 WHERE ID_FACT = :ID_FACT")
                                     .arg(CounterPricesOfStoredSale()));
                prices.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
                prices.ExecSQL();
            }
            if (importDocumentHook()) importDocumentHook()(document);
        });
        if (!ok) throw SilentAbort(); // the commit failed and the user was told
        if (partyAdded) parties.insert(h.PartyId);
        if (!latest.isValid() || documentDate > latest) latest = documentDate;
        families = familiesAfter;
        for (const NewArticle& a : newArticles) {
            if (!articles.byCode.contains(charKey(a.code))) articles.byCode.insert(charKey(a.code), a.id);
            if (!articles.byDesig.contains(charKey(a.desig))) articles.byDesig.insert(charKey(a.desig), a.id);
        }
        ++outcome.count;
        outcome.lastId = idFact;
        if (outcome.firstNumber.isEmpty()) outcome.firstNumber = documentNumber;
        outcome.lastNumber = documentNumber;
        outcome.lastDate = documentDate;
        if (partyAdded) ++outcome.partiesCreated;
        outcome.articlesCreated += int(newArticles.size());
        ++document;
        for (size_t j = i; j < end; ++j)
            if (progress) progress();
        i = end;
    }
}

void ImportArticles(TDM& dm, const std::vector<TExchangeArtRec>& records, ImportOutcome& outcome,
                    const std::function<void()>& progress) {
    QString refusal;
    if (!CheckArtRecords(records, &refusal)) throw std::runtime_error(refusal.toStdString());
    fb::Connection& c = dm.NARDEX;
    const QString user = WC().CurrentUserName.left(20);
    // The table as it was before the import: an article twice in the file is
    // created twice.
    ArticleIndex before;
    before.load(c);
    QHash<QString, qint64> families = namesOf(c, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM"));
    QHash<QString, qint64> brands = namesOf(c, QStringLiteral("SELECT ID_MARK, LIBELLE FROM FMARK"));
    QHash<QString, qint64> packagings = namesOf(c, QStringLiteral("SELECT ID_EMB, LIBELLE FROM FEMB"));
    c.Commit();

    ImportOutcome result;
    const bool ok = dm.WriteStep([&] {
        result = ImportOutcome();
        const QDate today = SessionToday();
        qint64 nextCodeB = 1;
        {
            fb::Query q(c, QStringLiteral("SELECT MAX(ID_CODE_B) FROM CODE_B"));
            q.Open();
            if (!q.FieldByIndex(0).IsNull()) nextCodeB = q.FieldByIndex(0).AsInteger() + 1;
        }
        fb::Query codeB(c,
                        QStringLiteral("INSERT INTO CODE_B (ID_CODE_B, ID_ART, CODE_B) VALUES (:ID_CODE_B, "
                                       ":ID_ART, :CODE_B)"));
        fb::Query art(
            c,
            QStringLiteral("INSERT INTO FART (ID_ART, CODE_B, DESIG, ID_FAM, REF, ID_MARK, RAYON, COND, "
                           "EMBALLAGE, ID_EMBALLAGE, UM, QT_ST, STK_AL, P_HA, P_VENTE, IS_PERISSABLE, TVA, PV1, "
                           "PV2, PV3, PV4, TX_HUILE, ID_USER, DATEC, DATEM) VALUES (:ID_ART, :CODE_B, :DESIG, "
                           ":ID_FAM, :REF, :ID_MARK, :RAYON, :COND, :EMBALLAGE, :ID_EMBALLAGE, :UM, 0, :STK_AL, "
                           ":P_HA, :P_VENTE, :IS_PERISSABLE, :TVA, :PV1, :PV2, :PV3, :PV4, :TX_HUILE, :ID_USER, "
                           ":DATEC, :DATEM)"));
        QHash<QString, qint64> fam = families, mark = brands, emb = packagings;
        for (const TExchangeArtRec& r : records) {
            if (progress) progress();
            if (before.exists(r.CodeB, r.Desig)) continue;
            const qint64 id = dm.GenId(QStringLiteral("GEN_ID_ART"));
            const QString list = r.BarcodeList.trimmed();
            if (!list.isEmpty()) {
                // Every code ended by ";"; what follows the last one is left out.
                const QStringList parts = list.split(QLatin1Char(';'));
                for (int p = 0; p + 1 < parts.size(); ++p) {
                    codeB.ParamByName(QStringLiteral("ID_CODE_B")).AsInteger(nextCodeB++);
                    codeB.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
                    codeB.ParamByName(QStringLiteral("CODE_B")).AsString(parts[p]);
                    codeB.ExecSQL();
                }
            }
            auto named = [&](qint16 senderId, const QString& name, QHash<QString, qint64>& names, const QString& sql,
                             const std::function<void(fb::Query&)>& more = {}) -> qint64 {
                if (senderId < 0) return senderId;
                if (charKey(name).isEmpty()) return -1;
                return findOrCreateNamed(c, names, name, sql, more);
            };
            const qint64 idFam = named(r.IdFam, r.FamLibelle, fam, kInsertFamily);
            const qint64 idMark = named(r.IdMark, r.MarkLibelle, mark, kInsertBrand);
            const qint64 idEmb = named(r.IdEmballage, r.EmbLibelle, emb, kInsertPackaging, [&r](fb::Query& q) {
                q.ParamByName(QStringLiteral("DIMINUTIF")).AsString(r.EmbLibelle.left(8));
            });
            art.ParamByName(QStringLiteral("ID_ART")).AsInteger(id);
            art.ParamByName(QStringLiteral("CODE_B")).AsString(r.CodeB);
            art.ParamByName(QStringLiteral("DESIG")).AsString(r.Desig);
            art.ParamByName(QStringLiteral("ID_FAM")).AsInteger(idFam);
            art.ParamByName(QStringLiteral("REF")).AsString(r.Ref);
            art.ParamByName(QStringLiteral("ID_MARK")).AsInteger(idMark);
            art.ParamByName(QStringLiteral("RAYON")).AsString(r.Rayon);
            art.ParamByName(QStringLiteral("COND")).AsDecimal(r.Cond);
            art.ParamByName(QStringLiteral("EMBALLAGE")).AsString(r.Emballage);
            art.ParamByName(QStringLiteral("ID_EMBALLAGE")).AsInteger(idEmb);
            art.ParamByName(QStringLiteral("UM")).AsString(r.Um);
            art.ParamByName(QStringLiteral("STK_AL")).AsDecimal(r.StkAl);
            art.ParamByName(QStringLiteral("P_HA")).AsDecimal(r.PHa);
            art.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(r.PVente);
            art.ParamByName(QStringLiteral("IS_PERISSABLE")).AsInteger(r.IsPerissable);
            art.ParamByName(QStringLiteral("TVA")).AsDecimal(r.Tva);
            art.ParamByName(QStringLiteral("PV1")).AsDecimal(r.Pv1);
            art.ParamByName(QStringLiteral("PV2")).AsDecimal(r.Pv2);
            art.ParamByName(QStringLiteral("PV3")).AsDecimal(r.Pv3);
            art.ParamByName(QStringLiteral("PV4")).AsDecimal(r.Pv4);
            art.ParamByName(QStringLiteral("TX_HUILE")).AsDecimal(r.TxHuile);
            art.ParamByName(QStringLiteral("ID_USER")).AsString(user);
            art.ParamByName(QStringLiteral("DATEC")).AsDate(today);
            art.ParamByName(QStringLiteral("DATEM")).AsDate(today);
            art.ExecSQL();
            ++result.count;
            result.lastId = id;
        }
    });
    if (!ok) throw SilentAbort();
    outcome = result;
}

} // namespace exch

// ---------------------------------------------------------------- the window

TfrmImpFromNardex::TfrmImpFromNardex(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmImpFromNardex"));
    resize(680, 460);
    auto* lay = new QVBoxLayout(this);
    myTV = new QTreeWidget(this);
    myTV->setObjectName(QStringLiteral("myTV"));
    myTV->setHeaderHidden(true);
    grdArt = new QTableWidget(0, 4, this);
    grdArt->setObjectName(QStringLiteral("grdArt"));
    grdArt->setHorizontalHeaderLabels(
        {QStringLiteral("No"), QStringLiteral("Code"), QStringLiteral("Désignation"), QStringLiteral("Px de vente")});
    grdArt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdArt->verticalHeader()->hide();
    grdArt->setAlternatingRowColors(true);
    lRule = new QLabel(this);
    lRule->setObjectName(QStringLiteral("lRule"));
    lRule->setWordWrap(true);
    lRule->setFrameShape(QFrame::StyledPanel);
    lRule->setMargin(6);
    lay->addWidget(lRule);
    lay->addWidget(myTV);
    lay->addWidget(grdArt);
    auto* buttons = new QHBoxLayout;
    btnImport = new QPushButton(QStringLiteral("Importer"), this);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnApply = new QPushButton(QStringLiteral("Appliquer"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setEnabled(false);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnImport);
    buttons->addWidget(btnApply);
    buttons->addStretch();
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        auto* p = new QLabel(stBar);
        p->setObjectName(QStringLiteral("stPanel%1").arg(i));
        stBar->addWidget(p, i == 3 ? 1 : 0);
    }
    lay->addWidget(stBar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* mnClose = new QAction(QStringLiteral("Fermer"), this);
    mnClose->setObjectName(QStringLiteral("mnClose"));
    addAction(mnClose);
    connect(mnClose, &QAction::triggered, this, &QDialog::reject);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnImport, &QPushButton::clicked, this, [this] { RunAction([this] { btnImportClick(); }); });
    connect(btnApply, &QPushButton::clicked, this, [this] { RunAction([this] { btnApplyClick(); }); });
}

QLabel* TfrmImpFromNardex::panel(int i) const { return stBar->findChild<QLabel*>(QStringLiteral("stPanel%1").arg(i)); }

void TfrmImpFromNardex::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    FormShow();
}

void TfrmImpFromNardex::FormShow() {
    ImportedId = -1;
    const exch::ExchangeKind* k = exch::ExchangeKindOf(DocKind);
    setWindowTitle(k ? exch::Str(k->importCaption) : QString());
    const bool articles = DocKind == QLatin1String("A");
    myTV->setVisible(!articles);
    grdArt->setVisible(articles);
    if (articles)
        lRule->setText(QStringLiteral(
            "A l'importation, seuls les articles absents de ce dossier (reconnus par leur code-barres, sinon "
            "par leur désignation) sont créés ; les articles déjà présents ne sont pas modifiés."));
    else if (k)
        lRule->setText(QStringLiteral("A l'importation, chaque pièce du fichier devient une nouvelle pièce des ") +
                       exch::Str(k->label) +
                       QStringLiteral(" de ce dossier : elle reçoit le numéro suivant du dossier et la date du jour "
                                      "(ou celle de la dernière pièce du dossier, si elle est plus récente). Les "
                                      "numéros et dates du fichier, affichés ci-dessous, ne sont pas repris. Les ") +
                       (k->supplier ? QStringLiteral("fournisseurs") : QStringLiteral("clients")) +
                       QStringLiteral(" et articles absents du dossier sont créés."));
    panel(0)->setText(WC().CurrentUserName);
    panel(1)->setText(QString::number(WC().ExerciseYear));
}

void TfrmImpFromNardex::btnImportClick() {
    const bool articles = DocKind == QLatin1String("A");
    myTV->setVisible(!articles);
    grdArt->setVisible(articles);
    QFileDialog dlg(this);
    dlg.setObjectName(QStringLiteral("OpenDialog1"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDirectory(WC().DossierSettingsDir);
    dlg.setNameFilter(articles ? QStringLiteral("Fichiers d'articles Nardex (*.art)")
                               : QStringLiteral("Fichiers d'échange Nardex (*.ndx)"));
    if (ShowModal(&dlg) != QDialog::Accepted) return;
    const QString file = dlg.selectedFiles().value(0);
    if (file.isEmpty()) return;
    btnApply->setEnabled(false);
    FileName.clear();
    if (!QFile::exists(file)) {
        InfoBox(QStringLiteral("Le fichier import est introuvable à l'endroit indiqué !"));
        return;
    }
    FileName = file;
    const bool ok = articles ? LoadArtFile() : LoadDocFile();
    if (!ok) FileName.clear();
}

namespace {
QByteArray readWhole(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossible de lire le fichier %1 : %2")
                                     .arg(QFileInfo(path).fileName(), f.errorString())
                                     .toStdString());
    return f.readAll();
}
QString money(Money m) { return FormatAmount(1, m, 2); }
} // namespace

bool TfrmImpFromNardex::LoadArtFile() {
    grdArt->setRowCount(0);
    std::vector<exch::TExchangeArtRec> recs;
    QString error;
    if (!exch::ReadArtFile(readWhole(FileName), recs, &error) || !exch::CheckArtRecords(recs, &error)) {
        ErrorBox(error);
        return false;
    }
    if (recs.empty()) {
        InfoBox(
            QStringLiteral("Le fichier %1 est vide : aucun article à importer.").arg(QFileInfo(FileName).fileName()));
        return false;
    }
    QFont bold = grdArt->font();
    bold.setBold(true);
    for (const auto& r : recs) {
        const int row = grdArt->rowCount();
        grdArt->insertRow(row);
        grdArt->setItem(row, 0, new QTableWidgetItem(QString::number(row + 1)));
        grdArt->setItem(row, 1, new QTableWidgetItem(QString::number(r.IdArt)));
        grdArt->setItem(row, 2, new QTableWidgetItem(r.Desig));
        auto* price = new QTableWidgetItem(money(r.PVente));
        price->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        price->setFont(bold);
        grdArt->setItem(row, 3, price);
    }
    btnApply->setEnabled(grdArt->rowCount() > 0);
    return true;
}

bool TfrmImpFromNardex::LoadDocFile() {
    BusyCursor busy;
    myTV->clear();
    std::vector<exch::TExchangeDocRec> recs;
    QString error;
    if (!exch::ReadDocFile(readWhole(FileName), recs, &error) || !exch::CheckDocRecords(recs, &error)) {
        panel(3)->clear();
        ErrorBox(error);
        return false;
    }
    if (recs.empty()) {
        panel(3)->clear();
        InfoBox(
            QStringLiteral("Le fichier %1 est vide : aucune pièce à importer.").arg(QFileInfo(FileName).fileName()));
        return false;
    }
    QFont headerFont(QStringLiteral("Arial"), 9);
    headerFont.setBold(true);
    const QFont lineFont(QStringLiteral("Courier New"), 8);
    QTreeWidgetItem* header = nullptr;
    int docs = 0, nodes = 0;
    for (const auto& r : recs) {
        if (r.RecType == 0) {
            header = new QTreeWidgetItem(myTV);
            header->setText(0,
                            r.NoFact + QStringLiteral("  -  ") + FormatDate(r.DFact.date()) + QStringLiteral("   ") +
                                PadLeft(money(r.MtHt), QStringLiteral(" "), 15) + QStringLiteral(" -  ") + r.PartyName);
            header->setFont(0, headerFont);
            header->setBackground(0, QColor(0xE0, 0xE0, 0xE0));
            ++docs;
        } else {
            auto* line = new QTreeWidgetItem(header);
            line->setText(0,
                          PadLeft(QString::number(r.Num), QStringLiteral(" "), 3) + QStringLiteral(" - ") +
                              PadRight(r.Desig.left(30).trimmed(), QStringLiteral("."), 30) + QStringLiteral(" -  ") +
                              PadLeft(money(r.Qte), QStringLiteral(" "), 9) + QStringLiteral(" - ") +
                              PadLeft(money(r.PrixVente), QStringLiteral(" "), 10));
            line->setFont(0, lineFont);
        }
        ++nodes;
    }
    myTV->expandAll();
    panel(3)->setText(QString::number(docs) + QStringLiteral(" Pièces"));
    btnApply->setEnabled(nodes > 1);
    return true;
}

void TfrmImpFromNardex::btnApplyClick() {
    const exch::ExchangeKind* k = exch::ExchangeKindOf(DocKind);
    const bool articles = DocKind == QLatin1String("A");
    // Only the kind's own tables and generator are written.
    if (!k || HeaderTable != exch::Str(k->headerTable) || GenName != exch::Str(k->generator) ||
        (!articles && DetailTable != exch::Str(k->lineTable))) {
        ErrorBox(QStringLiteral("Importation refusée : les tables demandées ne correspondent pas au type de pièce."));
        return;
    }
    if (FileName.isEmpty()) return;
    TDM& dm = *DM();
    if (!dm.CanWrite(exch::Str(k->rightObject), WC().CurrentUserId)) DenyWrite();

    if (articles) {
        if (MsgBox(QStringLiteral("Transférer ces articles dans la base de données ?"), mtConfirmation, mbYesNo) !=
            mrYes)
            return;
        std::vector<exch::TExchangeArtRec> recs;
        QString error;
        if (!exch::ReadArtFile(readWhole(FileName), recs, &error)) {
            ErrorBox(error);
            return;
        }
        BusyCursor busy;
        TfrmInfos infos(this);
        infos.lInfos->setText(QStringLiteral("Transfert en cours ... Patientez "));
        infos.pBar->setMaximum(std::max<int>(1, int(recs.size())));
        infos.pBar->setVisible(true);
        infos.show();
        exch::ImportOutcome outcome;
        btnApply->setEnabled(false); // the file is imported once; "Importer" previews it again
        try {
            exch::ImportArticles(dm, recs, outcome, [&infos] {
                infos.pBar->setValue(infos.pBar->value() + 1);
                ProcessMessages(UserInput::Held);
            });
        } catch (...) {
            infos.hide();
            InfoBox(QStringLiteral("0 article(s) importé(s)"));
            throw;
        }
        infos.hide();
        if (outcome.lastId > 0) ImportedId = outcome.lastId;
        const int present = int(recs.size()) - outcome.count;
        InfoBox(QString::number(outcome.count) + QStringLiteral(" article(s) importé(s)") +
                (present > 0 ? QStringLiteral(" ; ") + QString::number(present) +
                         QStringLiteral(" déjà présent(s) dans le dossier, laissé(s) tel(s) quel(s).")
                             : QStringLiteral(".")));
        return;
    }

    if (MsgBox(QStringLiteral("Transférer ces bons dans la base de données ?"), mtConfirmation, mbYesNo) != mrYes)
        return;
    std::vector<exch::TExchangeDocRec> recs;
    QString error;
    if (!exch::ReadDocFile(readWhole(FileName), recs, &error)) {
        ErrorBox(error);
        return;
    }
    if (recs.empty()) {
        InfoBox(
            QStringLiteral("Le fichier %1 est vide : aucune pièce à importer.").arg(QFileInfo(FileName).fileName()));
        return;
    }
    const exch::ExchangeKind* fileKind = exch::ExchangeKindOf(recs.front().Kind);
    if (fileKind != k) {
        const QString fileLabel = fileKind ? exch::Str(fileKind->label) : recs.front().Kind;
        const QString targetLabel = exch::Str(k->label);
        if (MsgBox(QStringLiteral("Vous êtes sur le point d'importer des ") + fileLabel + QStringLiteral(" vers des ") +
                       targetLabel + QStringLiteral(" !\rContinuer ?"),
                   mtWarning, mbYesNo) != mrYes ||
            MsgBox(QStringLiteral("Confirmez l'importation des ") + fileLabel + QStringLiteral(" vers les ") +
                       targetLabel + QStringLiteral(" ?"),
                   mtConfirmation, mbYesNo) != mrYes) {
            InfoBox(QStringLiteral("Importation abandonnée !"));
            return;
        }
    }
    BusyCursor busy;
    TfrmInfos infos(this);
    infos.lInfos->setText(QStringLiteral("Transfert en cours ... Patientez "));
    infos.pBar->setMaximum(std::max<int>(1, int(recs.size())));
    infos.pBar->setVisible(true);
    infos.show();
    exch::ImportOutcome outcome;
    btnApply->setEnabled(false); // the file is imported once; "Importer" previews it again
    auto imported = [&outcome] { return QStringLiteral("%1 pièce(s) importée(s)").arg(outcome.count); };
    auto report = [k, &outcome] { return ImportedDocumentsText(*k, outcome); };
    try {
        exch::ImportDocuments(dm, *k, recs, outcome, [&infos] {
            infos.pBar->setValue(infos.pBar->value() + 1);
            ProcessMessages(UserInput::Held);
        });
    } catch (const SilentAbort&) {
        if (outcome.lastId > 0) ImportedId = outcome.lastId;
        infos.hide();
        InfoBox(report());
        throw;
    } catch (const std::exception& e) {
        if (outcome.lastId > 0) ImportedId = outcome.lastId;
        infos.hide();
        // The documents before the failing one stay; the failing one left
        // nothing. The engine's own text goes to the log.
        QString why = QString::fromUtf8(e.what());
        if (const auto* fe = dynamic_cast<const fb::Error*>(&e)) {
            qWarning().noquote() << "Importation d'un fichier d'échange : erreur du moteur" << fe->sqlCode() << ":"
                                 << fe->engineMessage();
            why = QStringLiteral("La base de données a refusé une des valeurs de la pièce n° %1 du fichier.")
                      .arg(outcome.count + 1);
        }
        ErrorBox(why + QStringLiteral("\r") +
                 (outcome.count == 0 ? QStringLiteral("Aucune pièce n'a été importée.")
                                     : imported() +
                          QStringLiteral(" ; l'importation s'est arrêtée à la suivante, "
                                         "qui n'a rien laissé.\r") +
                          report()));
        return;
    }
    if (outcome.lastId > 0) ImportedId = outcome.lastId;
    infos.hide();
    InfoBox(report());
}

QString ImportedDocumentsText(const exch::ExchangeKind& kind, const exch::ImportOutcome& outcome) {
    QString text = QStringLiteral("%1 pièce(s) importée(s)").arg(outcome.count);
    if (outcome.count == 0) return text + QStringLiteral(".");
    text += QStringLiteral(" dans les ") + exch::Str(kind.label) +
        (outcome.firstNumber == outcome.lastNumber
             ? QStringLiteral(" : n° ") + outcome.firstNumber
             : QStringLiteral(" : n° ") + outcome.firstNumber + QStringLiteral(" à ") + outcome.lastNumber);
    if (outcome.lastDate.isValid()) text += QStringLiteral(", datée(s) du ") + FormatDate(outcome.lastDate);
    text += QLatin1Char('.');
    QStringList created;
    if (outcome.partiesCreated > 0)
        created << QString::number(outcome.partiesCreated) +
                (kind.supplier ? QStringLiteral(" fournisseur(s)") : QStringLiteral(" client(s)"));
    if (outcome.articlesCreated > 0)
        created << QString::number(outcome.articlesCreated) + QStringLiteral(" article(s)");
    if (!created.isEmpty())
        text += QStringLiteral("\rCréé(s) dans le dossier : ") + created.join(QStringLiteral(", ")) + QLatin1Char('.');
    return text;
}
