// The invoice editor's commands that fill or copy whole invoices: imports of
// delivery notes and pro-formas, duplication to another customer, copy into
// another dossier, and the customer's balance and turnover.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "core/UDM.h"
#include "documents/DocOpeners.h"
#include "core/UDossierList.h"
#include "core/UStartup.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Connection.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "documents/LineChecks.h"
#include "masterdata/UListClient.h"
#include "money/Figures.h"
#include "platform/Busy.h"
#include "platform/Format.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "documents/ImportDiscount.h"
#include "documents/DocModel.h"
#include "documents/DocTotals.h"
#include "sales/LineSerials.h"
#include "documents/LineStore.h"
#include "documents/LineWriter.h"
#include "documents/DocValues.h"
#include "sales/DossierCopy.h"
#include "sales/UFact.h"
#include "sales/UGetProf.h"
#include "sales/UQte_Fields.h"
#include "ui/Modal.h"
#include "ui/MsgBoxDefault.h"
#include "ui/PaymentFields.h"
#include "ui/UDBGrid.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

namespace {

bool clientCodeIsNumber(const QLineEdit* e) { return IsNumber(e->text().trimmed()) && !e->text().trimmed().isEmpty(); }

// A line to write by an import, planned before the writing step so that no
// question is asked while it runs.
struct ImportLine {
    bool merge = false; // add QTE to the invoice lines of the key
    int num = 0;
    qint64 idArt = -1;
    Money qte; // as stored (signed)
    Money pUnit, tva;
    Money remise; // the source line's discount, kept
    Money txHuile;
    QString desig; // written when not null
    QString ctl;
    qint64 fromDoc = 0; // separated: the note the line comes from (0: title, blank)
    bool intoNew = false; // merged: adds to a line this import writes
};

struct LineKey {
    qint64 idArt;
    int64_t pUnit, tva, remise;
    auto operator<=>(const LineKey&) const = default;
};

// The chosen documents that go in: one an invoice already took is kept only
// when the user says so to the question naming that invoice (No by default).
// What the invoices took is read at once for all of them; an invoice deleted
// since no longer counts.
QList<int> confirmAlreadyImported(fb::Connection& c, const QString& kind, const QString& headerTable,
                                  const QList<int>& ids) {
    if (ids.isEmpty()) return ids;
    const bool note = kind == QLatin1String("L");
    struct Taken {
        QString number; // the document's, as the user knows it
        QStringList invoices; // the numbers of the invoices that took it
    };
    std::map<qint64, Taken> taken;
    {
        QStringList marks;
        for (int i = 0; i < ids.size(); ++i) marks << QStringLiteral(":ID%1").arg(i);
        fb::Query q(c,
                    QStringLiteral("SELECT I.ID_DOC, H.NOFACT AS DOC_NO, F.NOFACT, F.NOFACT1 FROM T_FACT_IMPORT I "
                                   "JOIN FENT F ON F.ID_FACT=I.ID_FACT LEFT JOIN ") +
                        headerTable +
                        QStringLiteral(" H ON H.ID_FACT=I.ID_DOC WHERE I.DOC_KIND=:DOC_KIND AND I.ID_DOC IN (") +
                        marks.join(QStringLiteral(", ")) + QStringLiteral(") ORDER BY I.ID_DOC, F.NOFACT"));
        q.ParamByName(QStringLiteral("DOC_KIND")).AsString(kind);
        for (int i = 0; i < ids.size(); ++i) q.ParamByName(QStringLiteral("ID%1").arg(i)).AsInteger(ids.at(i));
        const bool daily = WC().DocNumberFormat == 1;
        for (q.Open(); !q.Eof(); q.Next()) {
            Taken& t = taken[q.FieldByIndex(0).AsInteger()];
            t.number = q.FieldByIndex(1).IsNull() ? QString() : q.FieldByIndex(1).AsString().trimmed();
            const QString daySecond = q.FieldByIndex(3).AsString().trimmed();
            t.invoices << (daily && !daySecond.isEmpty() ? daySecond : q.FieldByIndex(2).AsString().trimmed());
        }
    }
    QList<int> kept;
    for (const int id : ids) {
        const auto found = taken.find(id);
        if (found == taken.end()) {
            kept << id;
            continue;
        }
        const QStringList& invoices = found->second.invoices;
        const QString text = (note ? QStringLiteral("Le B.L n° %1 a déjà été importé dans ")
                                   : QStringLiteral("La proforma n° %1 a déjà été importée dans "))
                                 .arg(found->second.number) +
            (invoices.size() > 1 ? QStringLiteral("les factures n° ") : QStringLiteral("la facture n° ")) +
            invoices.join(QStringLiteral(", ")) + QStringLiteral(" !\rVoulez-vous l'importer de nouveau ?");
        if (MsgBoxDefault(text, mtConfirmation, mbYesNo, mbNo) == mrYes) kept << id;
    }
    return kept;
}

// One import of delivery notes or pro-formas into a saved invoice: the plan of
// the lines to write, made before anything is written (every question is asked
// while planning), then the writing of that plan in one line step.
struct SourceImport {
    TDM& d;
    qint64 idFact;
    QString kind; // "L" or "P"
    QString lineTable, headerTable;
    QList<int> ids; // the chosen documents, in the order they were chosen
    bool notes;
    bool separated;
    int sign;
    int action = WC().StockShortageAction;
    std::optional<BusyCursor> busy{std::in_place};
    QString idList; // the chosen ids as bound parameters
    std::vector<ImportLine> plan;
    bool skipped = false; // a source line was left out
    QStringList leftOut; // the articles left out without a question
    int next = 0; // the number the next planned line takes

    SourceImport(TDM& dm, qint64 invoice, const QString& docKind, const QString& lines, const QString& headers,
                 QList<int> chosen, bool separate, int documentSign)
        : d(dm),
          idFact(invoice),
          kind(docKind),
          lineTable(lines),
          headerTable(headers),
          ids(std::move(chosen)),
          notes(docKind == QLatin1String("L")),
          separated(separate),
          sign(documentSign) {
        QStringList marks;
        for (int i = 0; i < ids.size(); ++i) marks << QStringLiteral(":ID%1").arg(i);
        idList = marks.join(QStringLiteral(", "));
    }

    void bindIds(fb::Query& q) const {
        for (int i = 0; i < ids.size(); ++i) q.ParamByName(QStringLiteral("ID%1").arg(i)).AsInteger(ids.at(i));
    }

    // The stock the imported line takes from: with several depots, the one
    // the line writer gives it (the default depot), as every road checks it.
    Money stockOf(qint64 idArt, Money articleStock) {
        return WC().MultiDepot ? doc::SaleStockOf(d.NARDEX, idArt, -1) : articleStock;
    }

    // Goods come back on a credit note: no stock to check.
    bool stockAllows(Money stock, Money wanted, const QString& desig) {
        if (sign < 0 || action == 0 || !(stock < wanted)) return true;
        if (action == 1) {
            leftOut << desig.trimmed();
            return false;
        }
        busy.reset();
        const bool yes = MsgBox(desig.trimmed() +
                                    QStringLiteral("\r\rLa Quantité en stock est insuffisante !\r"
                                                   "Voulez-vous, tout de même, facturer ?"),
                                mtConfirmation, mbYesNo) == mrYes;
        busy.emplace();
        return yes;
    }

    void makePlan() {
        next = doc::LastLineNumber(d, QStringLiteral("FDET"), idFact) + 1;
        if (separated)
            planSeparated();
        else
            planMerged();
    }

    // Merged: the source article lines add to the invoice's line of the same
    // article, price and rate; lines of one key from several documents become
    // one line.
    void planMerged() {
        // The invoice's article lines by key, with the quantity they hold.
        std::map<LineKey, Money> held;
        std::set<LineKey> before; // the keys the invoice held before the import
        {
            fb::Query q(d.NARDEX,
                        QStringLiteral("SELECT ID_ART, P_UNIT, TVA, COALESCE(REMISE, 0) AS REMISE, QTE FROM FDET "
                                       "WHERE ID_FACT=:ID_FACT AND ID_ART > 0 AND CTL='1'"));
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
            for (q.Open(); !q.Eof(); q.Next()) {
                const LineKey k{q.FieldByName(QStringLiteral("ID_ART")).AsInteger(),
                                q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal().raw(),
                                q.FieldByName(QStringLiteral("TVA")).AsDecimal().raw(),
                                q.FieldByName(QStringLiteral("REMISE")).AsDecimal().raw()};
                if (!held.count(k)) held[k] = q.FieldByName(QStringLiteral("QTE")).AsDecimal() * Money(sign);
                before.insert(k);
            }
        }
        fb::Query src(d.NARDEX,
                      QStringLiteral("SELECT A.ID_ART, A.P_UNIT, A.TVA, A.QTE, B.DESIG, B.QT_ST, A.CTL, "
                                     "COALESCE(A.REMISE, 0) AS REMISE, COALESCE(A.TX_HUILE, 0) AS TX_HUILE FROM ") +
                          lineTable + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT IN (") +
                          idList +
                          QStringLiteral(") AND A.CTL='1' AND A.ID_ART > 0 ORDER BY A.ID_ART, "
                                         "A.P_UNIT, A.TVA, 8, A.ID_FACT, A.NUM"));
        bindIds(src);
        for (src.Open(); !src.Eof(); src.Next()) {
            ImportLine l;
            l.idArt = src.FieldByName(QStringLiteral("ID_ART")).AsInteger();
            l.pUnit = src.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
            l.tva = src.FieldByName(QStringLiteral("TVA")).AsDecimal();
            l.ctl = src.FieldByName(QStringLiteral("CTL")).AsString().trimmed();
            l.remise = src.FieldByName(QStringLiteral("REMISE")).AsDecimal();
            l.txHuile = src.FieldByName(QStringLiteral("TX_HUILE")).AsDecimal();
            const Money qte = src.FieldByName(QStringLiteral("QTE")).AsDecimal();
            const LineKey k{l.idArt, l.pUnit.raw(), l.tva.raw(), l.remise.raw()};
            const auto found = held.find(k);
            const Money already = found != held.end() ? found->second : Money(0);
            if (!stockAllows(stockOf(l.idArt, src.FieldByName(QStringLiteral("QT_ST")).AsDecimal()), qte - already,
                             src.FieldByName(QStringLiteral("DESIG")).AsString())) {
                skipped = true;
                continue; // left out, taking no number
            }
            l.qte = qte * Money(sign);
            if (found != held.end()) {
                l.merge = true;
                l.intoNew = !before.count(k);
                found->second += qte;
            } else {
                // Lines of one key from several documents become one line.
                l.num = next++;
                held[k] = qte;
            }
            plan.push_back(l);
        }
    }

    // Separated: each document's lines under a title line naming it, then a
    // blank line.
    void planSeparated() {
        QMap<qint64, std::pair<QString, QDate>> headers;
        {
            fb::Query h(d.NARDEX,
                        QStringLiteral("SELECT ID_FACT, NOFACT, DFACT FROM ") + headerTable +
                            QStringLiteral(" WHERE ID_FACT IN (") + idList + QLatin1Char(')'));
            bindIds(h);
            for (h.Open(); !h.Eof(); h.Next())
                headers.insert(h.FieldByName(QStringLiteral("ID_FACT")).AsInteger(),
                               {h.FieldByName(QStringLiteral("NOFACT")).AsString().trimmed(),
                                h.FieldByName(QStringLiteral("DFACT")).AsDate()});
        }
        // The notes' lines, read at once, in article-id order within each note.
        struct SourceLine {
            ImportLine line;
            Money qte, stock;
        };
        QMap<qint64, std::vector<SourceLine>> byDoc;
        {
            fb::Query src(
                d.NARDEX,
                QStringLiteral("SELECT A.ID_FACT, A.ID_ART, A.P_UNIT, A.TVA, A.QTE, A.CTL, B.QT_ST, CASE WHEN "
                               "A.CTL='1' THEN B.DESIG ELSE A.DESIG END AS DESIG, COALESCE(A.REMISE, 0), "
                               "COALESCE(A.TX_HUILE, 0) FROM ") +
                    lineTable + QStringLiteral(" A LEFT JOIN FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT IN (") +
                    idList + QStringLiteral(") ORDER BY A.ID_FACT, A.ID_ART, A.NUM"));
            bindIds(src);
            for (src.Open(); !src.Eof(); src.Next()) {
                SourceLine sl;
                ImportLine& l = sl.line;
                l.idArt = src.FieldByIndex(1).AsInteger();
                l.pUnit = src.FieldByIndex(2).AsDecimal();
                l.tva = src.FieldByIndex(3).AsDecimal();
                sl.qte = src.FieldByIndex(4).AsDecimal();
                l.ctl = src.FieldByIndex(5).AsString().trimmed();
                sl.stock = src.FieldByIndex(6).AsDecimal();
                l.desig = src.FieldByIndex(7).AsString().trimmed();
                l.remise = src.FieldByIndex(8).AsDecimal();
                l.txHuile = src.FieldByIndex(9).AsDecimal();
                byDoc[src.FieldByIndex(0).AsInteger()].push_back(std::move(sl));
            }
        }
        for (const int id : ids) {
            if (!headers.contains(id)) continue;
            const auto& h = headers.value(id);
            ImportLine title;
            title.num = next++;
            title.desig = (notes ? QStringLiteral("B.L n° ") : QStringLiteral("Proforma n° ")) + h.first +
                QStringLiteral(" du ") + FormatDate(h.second);
            title.ctl = doc::ctlText;
            plan.push_back(title);
            const auto found = byDoc.constFind(id);
            if (found != byDoc.constEnd())
                for (const SourceLine& sl : *found) {
                    ImportLine l = sl.line;
                    const bool article = l.ctl == doc::ctlArticle && l.idArt > 0;
                    if (article && !stockAllows(stockOf(l.idArt, sl.stock), sl.qte, l.desig)) {
                        skipped = true;
                        continue; // takes no number
                    }
                    l.qte = article ? sl.qte * Money(sign) : sl.qte;
                    l.num = next++;
                    l.fromDoc = id;
                    plan.push_back(l);
                }
            ImportLine blank;
            blank.num = next++;
            blank.ctl = doc::ctlText;
            plan.push_back(blank);
        }
    }

    // The customer's quotas and credit ceiling, against what the plan adds
    // (the ceiling tax included, on a sale on credit): false, the user told,
    // when it would take him past one of them.
    bool withinLimits(qint64 client, int mp, LinePrices prices) const {
        if (sign != 1) return true;
        std::map<qint64, Money> adds;
        Money growth;
        for (const ImportLine& l : plan) {
            if (l.ctl != doc::ctlArticle || l.idArt <= 0) continue;
            adds[l.idArt] += l.qte;
            growth += doc::LineTotal(l.pUnit, l.qte, l.remise, l.tva, l.txHuile, prices);
        }
        return doc::QuotasAllow(client, adds) && doc::CustomerCeilingAllows(d.NARDEX, client, mp, sign, growth);
    }

    // The plan written (the customer's quotas count the lines as they are
    // written) and the documents remembered with the invoice.
    void write() {
        writeLines();
        rememberImports();
    }

    // The plan's lines, each through the documents' line writer (its depot by
    // the dossier's rule, its discount kept); a line of a key the invoice
    // already holds adds its quantity to it.
    void writeLines() {
        std::optional<fb::Query> add;
        doc::LineRows rows(d.NARDEX, doc::KindSale, QStringLiteral("FDET"),
                           QStringList{QStringLiteral("QTE"), QStringLiteral("DESIG"), QStringLiteral("P_UNIT"),
                                       QStringLiteral("TVA"), QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
                                       QStringLiteral("CTL"), QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE")});
        for (const ImportLine& l : plan) {
            if (l.merge) {
                if (!add)
                    add.emplace(d.NARDEX,
                                QStringLiteral("UPDATE FDET SET QTE=QTE+:QTE WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART "
                                               "AND P_UNIT=:P_UNIT AND TVA=:TVA AND COALESCE(REMISE, 0)=:REMISE"));
                add->ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
                add->ParamByName(QStringLiteral("ID_ART")).AsInteger(l.idArt);
                add->ParamByName(QStringLiteral("QTE")).AsDecimal(l.qte);
                add->ParamByName(QStringLiteral("P_UNIT")).AsDecimal(l.pUnit);
                add->ParamByName(QStringLiteral("TVA")).AsDecimal(l.tva);
                add->ParamByName(QStringLiteral("REMISE")).AsDecimal(l.remise);
                if (add->ExecSQL() > 0) doc::CountLineQuota(d.NARDEX, QStringLiteral("FDET"), idFact, l.idArt, l.qte);
                continue;
            }
            doc::LineWrite w;
            w.idFact = idFact;
            w.idArt = l.idArt;
            w.qte = l.qte;
            w.pUnit = l.pUnit;
            w.tva = l.tva;
            w.remise = l.remise;
            w.txHuile = l.txHuile;
            w.desig = l.desig;
            w.ctl = l.ctl;
            rows.insert(w, l.num);
        }
    }

    // The documents are remembered with the invoice that took them, all in
    // one statement.
    void rememberImports() {
        fb::Query taken(d.NARDEX,
                        QStringLiteral("MERGE INTO T_FACT_IMPORT T USING (SELECT ID_FACT FROM ") + headerTable +
                            QStringLiteral(" WHERE ID_FACT IN (") + idList +
                            QStringLiteral(") ) S ON T.DOC_KIND=:DOC_KIND AND T.ID_DOC=S.ID_FACT AND "
                                           "T.ID_FACT=:ID_FACT WHEN MATCHED THEN UPDATE SET DATE_IMPORT=:DATE_IMPORT, "
                                           "USERID=:USERID WHEN NOT MATCHED THEN INSERT (DOC_KIND, ID_DOC, ID_FACT, "
                                           "DATE_IMPORT, USERID) VALUES (:DOC_KIND, S.ID_FACT, :ID_FACT, "
                                           ":DATE_IMPORT, :USERID)"));
        bindIds(taken);
        taken.ParamByName(QStringLiteral("DOC_KIND")).AsString(kind);
        taken.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        taken.ParamByName(QStringLiteral("DATE_IMPORT")).AsDateTime(SessionNow());
        taken.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName.left(20));
        taken.ExecSQL();
    }

    // The articles of the planned lines (imported lines carry no serials).
    QList<qint64> articles() const {
        QList<qint64> out;
        for (const ImportLine& l : plan)
            if (l.ctl == doc::ctlArticle && l.idArt > 0) out << l.idArt;
        return out;
    }
};

} // namespace

void TFrmFact::buildImportCommands() {
    auto add = [this](QMenu* menu, const char* name, const QString& caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    PopupMenu1->addSeparator();
    mnImporteBL = add(PopupMenu1, "mnImporteBL", QStringLiteral("Importer des B.L"));
    mnImporteProfs = add(PopupMenu1, "mnImporteProfs", QStringLiteral("Importer des Proformas"));
    mnDupliqueFact = add(PopupMenu1, "mnDupliqueFact", QStringLiteral("Dupliquer la facture"));
    mnTransFact = add(PopupMenu1, "mnTransFact", QStringLiteral("Transférer la facture vers un autre dossier"));
    mnClient = PopupMenu1->addMenu(QStringLiteral("Client"));
    mnClient->setObjectName(QStringLiteral("mnClient"));
    mnListVCR1 = add(mnClient, "mnListVCR1", QStringLiteral("Versement Client"));
    mnSitClient = add(mnClient, "mnSitClient", QStringLiteral("Situation Client"));
    mnClient->addSeparator();
    mnCAClt = add(mnClient, "mnCAClt", QStringLiteral("Chiffre d'Affaire du client"));
    mnSoldeClt = add(mnClient, "mnSoldeClt", QStringLiteral("Solde du Client"));
    // The customer's statement, through the window its subsystem registered.
    if (HasPartyOpener(kCustomerStatement)) {
        connect(mnSitClient, &QAction::triggered, this, [this] {
            RunAction([this] {
                if (!clientCodeIsNumber(edCdClient)) return;
                const qint64 id = edCdClient->text().trimmed().toLongLong();
                OpenPartyWindow(kCustomerStatement, this, id, dm().PartyName(false, id));
            });
        });
    } else {
        mnSitClient->setVisible(false);
    }
    // The party button's menu: the last prices, then the customer's figures
    // and windows, then the customer list.
    for (QAction* a : {mnCAClt, mnSoldeClt, mnListVCR1, mnSitClient}) PopupClient->insertAction(mnClients, a);
    connect(mnListVCR1, &QAction::triggered, this, [this] { RunAction([this] { mnListVCR1Click(); }); });
    connect(mnImporteBL, &QAction::triggered, this, [this] { RunAction([this] { mnImporteBLClick(); }); });
    connect(mnImporteProfs, &QAction::triggered, this, [this] { RunAction([this] { mnImporteProfsClick(); }); });
    connect(mnDupliqueFact, &QAction::triggered, this, [this] { RunAction([this] { mnDupliqueFactClick(); }); });
    connect(mnTransFact, &QAction::triggered, this, [this] { RunAction([this] { mnTransFactClick(); }); });
    connect(mnSoldeClt, &QAction::triggered, this, [this] { RunAction([this] { mnSoldeCltClick(); }); });
    connect(mnCAClt, &QAction::triggered, this, [this] { RunAction([this] { mnCACltClick(); }); });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { RunAction([this] { updateImportCommands(); }); });
}

void TFrmFact::updateImportCommands() {
    // Imports and duplication work on a saved invoice shown in browse state.
    const bool shown = hasDocument() && IdFact > 0 && EditState == QLatin1String("B");
    for (QAction* a : {mnImporteBL, mnImporteProfs, mnDupliqueFact}) a->setEnabled(shown);
    mnTransFact->setEnabled(true);
}

// ------------------------------------------------------------------ imports

void TFrmFact::mnImporteBLClick() { MergeSourceDocs(QStringLiteral("FDET_L"), QStringLiteral("L")); }

void TFrmFact::mnImporteProfsClick() { MergeSourceDocs(QStringLiteral("FDET_P"), QStringLiteral("P")); }

void TFrmFact::MergeSourceDocs(const QString& lineTable, const QString& kind) {
    // Table names are the program's own: only these two are imported.
    const bool notes = kind == QLatin1String("L");
    if (lineTable != (notes ? QLatin1String("FDET_L") : QLatin1String("FDET_P"))) return;
    const QString headerTable = notes ? QStringLiteral("FENT_L") : QStringLiteral("FENT_P");
    if (!MayWrite) DenyWrite();
    // The lines hang on a saved invoice: never under the id of one being entered.
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) {
        InfoBox(QStringLiteral("Veuillez d'abord enregistrer la facture !"));
        return;
    }
    if (!clientCodeIsNumber(edCdClient)) {
        InfoBox(QStringLiteral("Il faut choisir un Client !"));
        edCdClient->setFocus();
        return;
    }
    if (lineWriteDenied()) return;

    PickedDocIds.clear();
    {
        // The picker is built once per editor; it reads the customer's
        // documents again each time it shows.
        auto* picker = findChild<TfrmGetProf*>(QStringLiteral("frmGetProf"), Qt::FindDirectChildrenOnly);
        if (!picker) picker = new TfrmGetProf(this);
        picker->Kind = kind;
        picker->IdClient = edCdClient->text().trimmed().toLongLong();
        picker->lNomClient->setText(lClient->text());
        picker->ReadAgain();
        ShowModal(picker);
    }
    const QList<int> ids = confirmAlreadyImported(dm().NARDEX, kind, headerTable, PickedDocIds);
    if (ids.isEmpty()) return;
    // The pro-formas' own discount comes with them when they agree; else the
    // user hears which carried which before anything is written.
    std::optional<doc::ImportDiscount> discount;
    if (!notes) {
        const doc::ImportedDiscount r =
            doc::ImportedDiscountOf(doc::SourceDiscounts(dm().NARDEX, QStringLiteral("FENT_P"), ids),
                                    doc::ImportDiscount{Payment->discount(), ownDiscountAsAmount()}, LineCount > 0,
                                    LoadedNoFact, QStringLiteral("Proforma n° "), QStringLiteral("Facture n° "));
        if (!r.question.isEmpty() && MsgBoxDefault(r.question, mtConfirmation, mbYesNo, mbNo) != mrYes) return;
        discount = r.set;
    }

    const bool several = ids.size() > 1;
    const QString confirm = notes ? (several ? QStringLiteral("Etes-vous sûr de vouloir importer ces B.Ls ?")
                                             : QStringLiteral("Etes-vous sûr de vouloir importer ce B.L ?"))
                                  : (several ? QStringLiteral("Etes-vous sûr de vouloir importer ces proformas ?")
                                             : QStringLiteral("Etes-vous sûr de vouloir importer cette proforma ?"));
    if (MsgBox(confirm, mtConfirmation, mbYesNo) != mrYes) return;
    bool separated = true;
    if (several || LineCount > 0)
        separated = MsgBox(notes ? QStringLiteral("Voulez-vous séparer les BLs ?")
                                 : QStringLiteral("Voulez-vous séparer les Proformas ?"),
                           mtConfirmation, mbYesNo) != mrNo;

    SourceImport run(dm(), IdFact, kind, lineTable, headerTable, ids, separated, doc::NormalizedSign(documentSign()));
    run.makePlan();
    // The lines the stock refused are named, whether the others are written
    // or not: the invoice never comes out shorter without a word.
    const auto tellLeftOut = [&run] {
        if (run.leftOut.isEmpty()) return;
        run.busy.reset();
        InfoBox(QStringLiteral("La Quantité en stock est insuffisante !\rCes articles n'ont pas été importés :\r") +
                run.leftOut.join(QStringLiteral("\r")));
    };
    if (run.plan.empty()) {
        tellLeftOut();
        return;
    }
    if (run.next - 1 > doc::MaxLineNumber)
        throw fb::Error(QStringLiteral("Le document ne peut pas contenir plus de %1 lignes !").arg(doc::MaxLineNumber));
    if (!run.withinLimits(partyId(), paymentModeForLines(), linePrices())) return;

    // The window does not follow the lines while they are written: it shows
    // the invoice once, imported, totals and all.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const auto showAgain = qScopeGuard([this, updates] { setUpdatesEnabled(updates); });
    const QVariantMap header = m_row;
    bool written = false;
    try {
        written = RunLineStep([&] {
            if (discount) {
                fb::Query q(
                    dm().NARDEX,
                    QStringLiteral("UPDATE FENT SET REMISE=:REMISE, TYPE_REM=:TYPE_REM WHERE ID_FACT=:ID_FACT"));
                q.ParamByName(QStringLiteral("REMISE")).AsDecimal(discount->value);
                q.ParamByName(QStringLiteral("TYPE_REM")).AsString(DiscountKindOf(discount->amount));
                q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
                q.ExecSQL();
                // The totals written with the lines take it.
                m_row[QStringLiteral("REMISE")] = QVariant::fromValue(discount->value);
                m_row[QStringLiteral("TYPE_REM")] = DiscountKindOf(discount->amount);
                Payment->load(m_row);
            }
            run.write();
            // Lines left out for want of stock may leave an amount discount
            // above what was imported: the import is refused as the field
            // refuses such a discount, so that the invoice never turns over.
            if (discount && discount->amount) {
                ReloadLines();
                ComputeTotals();
                const Money limit = AmountDiscountLimit(Totals, discount->value, run.sign);
                if (discount->value > limit) throw fb::Error(PaymentFields::DiscountAboveLinesMessage(limit));
            }
        });
    } catch (...) {
        m_row = header;
        Payment->load(m_row);
        ComputeTotals();
        throw;
    }
    if (!written && discount) {
        m_row = header;
        Payment->load(m_row);
        ComputeTotals();
    }
    setUpdatesEnabled(updates);
    run.busy.reset();
    if (written) tellLeftOut();
    // The imported lines carry no serials: the user is reminded when some of
    // their articles are followed by serial number.
    if (written && WC().UseSerialNumbers) {
        if (!doc::ArticlesWithSerials(dm(), IdFact, run.articles()).isEmpty()) InfoBox(doc::SerialReminder());
    }
}

// ------------------------------------------------------------------ duplication

void TFrmFact::mnDupliqueFactClick() {
    if (!MayWrite) DenyWrite();
    if (!hasDocument() || IdFact <= 0 || EditState != QLatin1String("B")) return;
    if (MsgBox(QStringLiteral("Confirmer la duplication de la facture ?"), mtConfirmation, mbYesNo) != mrYes) return;
    const qint64 client = pickDuplicateClient();
    if (client < 0) return;
    ComputeTotals();
    // The copy is a new sale to that customer: his quotas and his credit
    // ceiling hold before anything is written.
    if (doc::NormalizedSign(documentSign()) == 1 &&
        !(doc::QuotasAllow(client, doc::DocumentQuotaQuantities(dm().NARDEX, QStringLiteral("FDET"), IdFact)) &&
          doc::CustomerCeilingAllows(dm().NARDEX, client, cmbMP->currentIndex(), 1, TotalToPay)))
        return;
    const int sign = doc::NormalizedSign(documentSign());
    std::vector<doc::LineWrite> lines;
    QList<qint64> articles; // the copied article lines' articles
    if (!planDuplicateLines(sign, lines, articles)) return;
    std::optional<BusyCursor> busy(std::in_place);
    ComputeTotals();
    const qint64 newId = writeDuplicate(duplicateHeader(client, sign), lines);
    if (newId < 0) return;
    Modified = true;
    busy.reset();
    // Serials are sold once: the copy takes none of the invoice's, and the
    // user is reminded when its articles are followed by serial number.
    if (WC().UseSerialNumbers && !doc::ArticlesWithSerials(dm(), newId, articles).isEmpty())
        InfoBox(doc::SerialReminder());
}

qint64 TFrmFact::pickDuplicateClient() {
    TfrmListClient picker(this);
    picker.PickMode = true;
    const QString code = edCdClient->text().trimmed();
    picker.IdClient = clientCodeIsNumber(edCdClient) ? code.toInt() : -1;
    // Closed without a customer: nothing is written.
    if (ShowModal(&picker) != QDialog::Accepted || picker.IdClient < 0) return -1;
    if (picker.ClientName.trimmed().toUpper() == QLatin1String("VENTE AU COMPTOIR") ||
        DM()->PartyName(false, picker.IdClient).trimmed().toUpper() == QLatin1String("VENTE AU COMPTOIR")) {
        InfoBox(QStringLiteral("Vous n'avez pas le droit d'utiliser ce client !\rLa duplication est annulée."));
        return -1;
    }
    return picker.IdClient;
}

// The copy's lines, planned before anything is written: an article line
// passes the stock check a typed line passes (a credit note's lines give goods
// back: none), one the stock refuses is left out, and the lines kept are
// numbered from 1. False (the user told) when the stock refuses them all.
bool TFrmFact::planDuplicateLines(int sign, std::vector<doc::LineWrite>& lines, QList<qint64>& articles) {
    TDM& d = dm();
    fb::Query src(d.NARDEX,
                  QStringLiteral("SELECT A.NUM, A.ID_ART, A.QTE, A.ID_DEPOT, A.TX_HUILE, A.DESIG, A.P_UNIT, "
                                 "A.TVA, A.REMISE, A.CTL, B.QT_ST, B.DESIG AS DESIG_ART FROM FDET A LEFT JOIN "
                                 "FART B ON B.ID_ART=A.ID_ART WHERE A.ID_FACT=:ID_FACT ORDER BY A.NUM"));
    src.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
    std::map<std::pair<qint64, int>, Money> taken; // per article and depot: what the copy takes
    int articleLines = 0, leftOut = 0;
    const bool byDepot = WC().MultiDepot;
    for (src.Open(); !src.Eof(); src.Next()) {
        auto field = [&](const char* c) -> fb::Field& { return src.FieldByName(QLatin1String(c)); };
        doc::LineWrite w;
        w.idArt = field("ID_ART").IsNull() ? -1 : field("ID_ART").AsInteger();
        w.qte = field("QTE").AsDecimal();
        w.idDepot = field("ID_DEPOT").IsNull() ? -1 : int(field("ID_DEPOT").AsInteger());
        w.txHuile = field("TX_HUILE").AsDecimal();
        w.desig = field("DESIG").AsString();
        w.pUnit = field("P_UNIT").AsDecimal();
        w.tva = field("TVA").AsDecimal();
        w.remise = field("REMISE").AsDecimal();
        w.ctl = field("CTL").AsString().trimmed();
        const bool article = w.ctl == doc::ctlArticle;
        w.avoir = article ? 1 : sign;
        if (article && w.idArt > 0 && sign == 1 && !field("QT_ST").IsNull()) {
            ++articleLines;
            // The depot the copy's line leaves, as the line writer gives it.
            const int depot = byDepot ? doc::LineDepot(d.NARDEX, w.idDepot) : -1;
            Money& held = taken[{w.idArt, depot}];
            QString title = w.desig.trimmed();
            if (title.isEmpty()) title = field("DESIG_ART").AsString().trimmed();
            if (!qtefields::SaleStockAllows(1, w.idArt, depot, w.qte, -held, title, nullptr, -2,
                                            field("QT_ST").AsDecimal())) {
                ++leftOut;
                continue;
            }
            held += w.qte;
        }
        if (article) articles << w.idArt;
        lines.push_back(w);
    }
    if (articleLines > 0 && leftOut == articleLines) {
        InfoBox(QStringLiteral("La Quantité en stock est insuffisante !\rLa duplication est annulée."));
        return false;
    }
    return true;
}

// The copy's header: dated today, for `client`, with the shown document's
// discount, payment and totals.
QVariantMap TFrmFact::duplicateHeader(qint64 client, int sign) {
    const QDate today = SessionToday();
    const QDate due = ReadTypedDate(edDateEch->text());
    const QVariant driver = cmbChauf->currentIndex() >= 0 ? cmbChauf->currentData() : QVariant();
    QVariantMap v;
    v[QStringLiteral("DFACT")] = today;
    v[QStringLiteral("HFACT")] = WholeSeconds(SessionNow().time());
    v[QStringLiteral("REMISE")] = QVariant::fromValue(NumericAmount(edRemise));
    v[QStringLiteral("TYPE_REM")] = ownDiscountKind(); // the copy's totals are the shown document's
    v[QStringLiteral("ID_CLIENT")] = client;
    v[QStringLiteral("ID_CHAUF")] = driver.isValid() && driver.toLongLong() != -1 ? driver.toLongLong() : -1;
    v[QStringLiteral("MP")] = cmbMP->currentIndex();
    v[QStringLiteral("BNQ")] = edBnq->text();
    v[QStringLiteral("CHQ")] = edChq->text();
    v[QStringLiteral("NB")] = edNB->text();
    v[QStringLiteral("AVOIR")] = sign;
    // The copied lines keep their prices, and the copy says which they are.
    v[QStringLiteral("PRIX_TTC")] = linePrices() == LinePrices::TaxInclusive ? 1 : 0;
    v[QStringLiteral("MTHT")] = QVariant::fromValue(Totals.amountHT);
    v[QStringLiteral("MTTVA")] = QVariant::fromValue(Totals.amountTVA);
    v[QStringLiteral("MTREMISE")] = QVariant::fromValue(Totals.discount);
    v[QStringLiteral("MTTMB")] = QVariant::fromValue(Totals.stampDuty);
    // A new invoice: nobody paid anything on account of it yet (a cash copy
    // gets its own payment row from its totals, as a new cash invoice does).
    v[QStringLiteral("MT_VERSE")] = QVariant::fromValue(Money(0));
    v[QStringLiteral("MT_TH")] = QVariant::fromValue(Totals.oilTax);
    v[QStringLiteral("DATE_ECH")] = due.isValid() ? QVariant(due) : QVariant();
    v[QStringLiteral("DATEM")] = today;
    v[QStringLiteral("USERID")] = WC().CurrentUserName;
    return v;
}

// Header, lines and the copy's payment row land together or not at all; the
// copy is then shown. Gives its id, or -1 (the shown document shown again).
qint64 TFrmFact::writeDuplicate(const QVariantMap& v, const std::vector<doc::LineWrite>& lines) {
    TDM& d = dm();
    const qint64 shown = IdFact;
    const NumberingRule rule{QStringLiteral("FENT"), QStringLiteral("GEN_ID_FENT"), 6, true, QStringLiteral("facture")};
    QString refusal;
    qint64 newId = -1;
    bool ok = false;
    try {
        ok = d.WriteStep([&] {
            const auto h = InsertNumberedDocHeader(d, rule, v, v.value(QStringLiteral("DFACT")).toDate(), &refusal);
            if (!h) throw SilentAbort();
            newId = h->id;
            doc::LineRows rows(
                d.NARDEX, doc::KindSale, QStringLiteral("FDET"),
                QStringList{QStringLiteral("QTE"), QStringLiteral("ID_DEPOT"), QStringLiteral("TX_HUILE"),
                            QStringLiteral("DESIG"), QStringLiteral("P_UNIT"), QStringLiteral("TVA"),
                            QStringLiteral("REMISE"), QStringLiteral("AVOIR"), QStringLiteral("CTL")});
            int num = 0;
            for (doc::LineWrite w : lines) {
                w.idFact = newId;
                rows.insert(w, ++num);
            }
            OpenDocument(newId);
            WriteTotalsAndPaymentRow();
        });
    } catch (...) {
        OpenDocument(shown);
        if (!refusal.isEmpty()) {
            InfoBox(refusal);
            return -1;
        }
        throw;
    }
    if (!ok) {
        OpenDocument(shown);
        return -1;
    }
    return newId;
}

// ------------------------------------------------------------------ copy to another dossier

void TFrmFact::mnTransFactClick() { CopyToDossier(IdFact); }

bool TFrmFact::CopyToDossier(qint64 id) {
    if (!MayWrite) DenyWrite();
    if (id <= 0 || !hasDocument()) return false;
    const QString current = WC().DossierCode.trimmed();
    QString code;
    {
        TfrmSelectDossier picker(this);
        picker.OfferOnlyDossiersWithTheYear();
        if (ShowModal(&picker) != QDialog::Accepted) return false;
        code = picker.DossierCode.trimmed();
    }
    if (code.compare(current, Qt::CaseInsensitive) == 0) {
        InfoBox(QStringLiteral("Vous avez choisi le même dossier !"));
        return false;
    }
    if (!IsValidDossierCode(code) || TDM::DossierDatabasePath(code).isEmpty()) {
        InfoBox(UnusableDossierCodeMessage(code));
        return false;
    }
    if (DossierLacksTheYear(code)) {
        InfoBox(DossierWithoutTheYearMessage(code));
        return false;
    }
    if (MsgBox(QStringLiteral("Confirmer le transfert de cette facture.\r\rDu dossier : ") + current +
                   QStringLiteral("   vers le dossier  : ") + code,
               mtConfirmation, mbYesNo) != mrYes)
        return false;

    // The target's own connection and transaction: dropped without a commit
    // (nothing left there) whatever fails before the commit.
    fb::Connection target;
    try {
        target.Open(AttachName(TDM::DossierDatabasePath(code)), WC().DbUser, WC().DbPassword);
    } catch (const std::exception& e) {
        // Why, in the engine's reason said in French (its own words are logged).
        const auto* fe = dynamic_cast<const fb::Error*>(&e);
        InfoBox(QStringLiteral("Impossible de se connecter à ce dossier !") +
                (fe ? QStringLiteral("\r") + fe->message() : QString()) + QStringLiteral("\rRien n'a été transféré."));
        return false;
    }
    std::optional<BusyCursor> busy(std::in_place);
    const doccopy::TargetUser user = doccopy::TargetUserRights(target, WC().CurrentUserName, WC().IsSupervisor);
    if (!user.mayWrite) {
        busy.reset();
        InfoBox(QStringLiteral("Alerte de sécurité : Ecriture non autorisée dans le dossier ") + code +
                QStringLiteral(" !"));
        return false;
    }
    doccopy::CopyInput in;
    in.idFact = id;
    in.remise = NumericAmount(edRemise);
    in.targetUserId = user.found ? user.id : WC().CurrentUserId;
    in.today = SessionToday();
    bool ok = false;
    QString error;
    try {
        doccopy::CopyInvoice(dm().NARDEX, target, in);
        target.Commit();
        ok = true;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    try {
        target.Close();
    } catch (const std::exception&) {}
    busy.reset();
    if (ok)
        InfoBox(QStringLiteral("La facture a été transférée avec succès."));
    else
        InfoBox(QStringLiteral("Un problème est survenu lors du transfert !") +
                (error.isEmpty() ? QString() : QStringLiteral("\r\r") + error));
    return ok;
}

// ------------------------------------------------------------------ the customer's figures

void TFrmFact::mnListVCR1Click() {
    if (!clientCodeIsNumber(edCdClient)) return;
    const qint64 id = edCdClient->text().trimmed().toLongLong();
    OpenPartyWindow(QStringLiteral("FVCR"), this, id, dm().PartyName(false, id));
}

void TFrmFact::mnSoldeCltClick() {
    if (!DM()->CanWrite(QStringLiteral("mnListClient"), WC().CurrentUserId)) DenyWrite();
    if (!clientCodeIsNumber(edCdClient)) return;
    Money balance;
    {
        BusyCursor busy;
        const QDate day = headerValue(QStringLiteral("DFACT")).toDate();
        balance = PartyBalanceAt(dm().NARDEX, PartySide::Customer, edCdClient->text().trimmed().toLongLong(),
                                 day.isValid() ? day : SessionToday(), QTime(23, 59, 59, 999), WC().ExerciseYear);
    }
    StatusPanels[4]->setText(FormatCurrency(balance).trimmed());
    InfoBox(QStringLiteral("Le Solde du client, au ") + edDFact->text() + QStringLiteral(", est de : ****  ") +
            FormatCurrency(balance).trimmed());
}

void TFrmFact::mnCACltClick() {
    if (!DM()->CanWrite(QStringLiteral("mnListClient"), WC().CurrentUserId)) DenyWrite();
    if (!clientCodeIsNumber(edCdClient)) return;
    Money turnover;
    {
        BusyCursor busy;
        const QDate day = ReadTypedDate(edDFact->text());
        turnover = PartyTurnoverTo(dm().NARDEX, PartySide::Customer, edCdClient->text().trimmed().toLongLong(),
                                   day.isValid() ? day : SessionToday());
    }
    StatusPanels[4]->setText(FormatCurrency(turnover).trimmed());
    InfoBox(QStringLiteral("Le chiffre d'affaire du client, au ") + edDFact->text() + QStringLiteral(", est de : ") +
            FormatCurrency(turnover).trimmed());
}
