#include "documents/LineWriter.h"
#include "documents/DocStamp.h"

#include <QHash>

#include "core/UDM.h"
#include "core/WorkingContext.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "documents/ClientLimits.h"
#include "documents/DocKinds.h"
#include "documents/LineChecks.h"
#include "documents/LineStore.h"
#include "ui/UMsgBox.h"

namespace doc {

namespace {

std::function<void(const QString&)>& hook() {
    static std::function<void(const QString&)> h;
    return h;
}

LineStepFollowUp& followUp() {
    static LineStepFollowUp f;
    return f;
}

void stage(const char* name) {
    if (hook()) hook()(QString::fromLatin1(name));
}

// Takes the document's header row for this step: a second workstation adding
// a line to the same document waits until this step ends, so the numbers read
// below stay free until the commit.
// Whether the table is a global temporary table (a work table of the
// schema), asked of the engine once per table.
bool isWorkTable(const QString& table) {
    static QHash<QString, bool> known;
    const auto found = known.constFind(table);
    if (found != known.constEnd()) return *found;
    fb::Query q(DM()->NARDEX, QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME=:T"));
    q.ParamByName(QStringLiteral("T")).AsString(table);
    q.Open();
    // 4 and 5: global temporary, rows kept per connection or per transaction.
    const int type = q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : int(q.FieldByIndex(0).AsInteger());
    q.Close();
    const bool work = type == 4 || type == 5;
    known.insert(table, work);
    return work;
}

void lockDocument(const LineTable& t, qint64 idFact) {
    // A work table's rows are this connection's alone: no other workstation
    // can write them, and the engine refuses to lock them.
    if (isWorkTable(t.header)) return;
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT ID_FACT FROM ") + t.header + QStringLiteral(" WHERE ID_FACT=:ID_FACT WITH LOCK"));
    for (int attempt = 0;; ++attempt) {
        try {
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
            q.Open();
            q.Close();
            return;
        } catch (const fb::Error& e) {
            // The other step has ended meanwhile: the lock is taken again on
            // the row as it now stands.
            if (!IsWriteConflict(e) || attempt >= 50) throw;
        }
    }
}

void bindValue(fb::Query& q, const QString& col, const LineWrite& w, int num) {
    fb::Param& p = q.ParamByName(col);
    static const std::pair<const char*, Money LineWrite::*> amounts[] = {
        {"QTE", &LineWrite::qte},       {"P_UNIT", &LineWrite::pUnit},     {"TVA", &LineWrite::tva},
        {"REMISE", &LineWrite::remise}, {"TX_HUILE", &LineWrite::txHuile}, {"P_HA", &LineWrite::pHa}};
    for (const auto& [name, member] : amounts)
        if (col == QLatin1String(name)) return p.AsDecimal(w.*member);
    if (col == QLatin1String("ID_FACT"))
        p.AsInteger(w.idFact);
    else if (col == QLatin1String("NUM"))
        p.AsInteger(num);
    else if (col == QLatin1String("ID_ART"))
        p.AsInteger(w.idArt);
    else if (col == QLatin1String("AVOIR"))
        p.AsInteger(w.avoir);
    else if (col == QLatin1String("CTL"))
        p.AsString(w.ctl);
    else if (col == QLatin1String("DESIG"))
        p.AsString(w.desig.trimmed());
    else if (col == QLatin1String("ID_DEPOT"))
        p.AsInteger(w.idDepot);
    else if (col == QLatin1String("DLC"))
        p.AsDate(w.dlc);
    else if (col == QLatin1String("TVA_FACT"))
        p.AsDecimal(w.tvaFact);
    else if (col == QLatin1String("PU_TTC")) {
        if (w.puTtc)
            p.AsDecimal(*w.puTtc);
        else
            p.SetNull();
    } else
        throw fb::Error(QStringLiteral("Colonne de ligne inconnue : ") + col);
}

// The quantity, price and rate of the line that receives an identical entry,
// read with its number when the receiving line is repriced.
struct ReceivingLine {
    Money qte, pUnit, tva;
};

// The line that receives the quantity of an identical entry; -1 for none.
// For the first line of the article, `read` gets its figures in the same
// statement.
int identicalLine(const LineTable& t, const LineWrite& w, const QStringList& columns,
                  std::optional<ReceivingLine>* read = nullptr) {
    QString sql =
        QStringLiteral("SELECT NUM FROM ") + t.name + QStringLiteral(" WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART");
    if (w.merge == LineWrite::Merge::FirstOfArticle) {
        const bool vat = t.has(QStringLiteral("TVA"));
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT FIRST 1 NUM, QTE, P_UNIT") + (vat ? QStringLiteral(", TVA") : QString()) +
                        QStringLiteral(" FROM ") + t.name +
                        QStringLiteral(" WHERE ID_FACT=:ID_FACT AND ID_ART=:ID_ART ORDER BY NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(w.idFact);
        q.ParamByName(QStringLiteral("ID_ART")).AsInteger(w.idArt);
        q.Open();
        if (q.Eof()) return -1;
        if (read)
            *read = ReceivingLine{q.FieldByIndex(1).AsDecimal(), q.FieldByIndex(2).AsDecimal(),
                                  vat ? q.FieldByIndex(3).AsDecimal() : Money()};
        return int(q.FieldByIndex(0).AsInteger());
    }
    const bool byPrice = w.merge == LineWrite::Merge::SamePriceAndVat && t.has(QStringLiteral("P_UNIT"));
    if (byPrice) {
        sql += QStringLiteral(" AND P_UNIT=:P_UNIT");
        if (t.has(QStringLiteral("TVA"))) sql += QStringLiteral(" AND TVA=:TVA");
    }
    if (t.has(QStringLiteral("CTL"))) sql += QStringLiteral(" AND CTL=:CTL");
    // A line of another depot moves another depot's stock: it is not the same line.
    const bool byDepot = columns.contains(QStringLiteral("ID_DEPOT"));
    if (byDepot) sql += QStringLiteral(" AND ID_DEPOT=:ID_DEPOT");
    sql += QStringLiteral(" ORDER BY NUM");
    fb::Query q(DM()->NARDEX, sql);
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(w.idFact);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(w.idArt);
    if (byPrice) {
        q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(w.pUnit);
        if (t.has(QStringLiteral("TVA"))) q.ParamByName(QStringLiteral("TVA")).AsDecimal(w.tva);
    }
    if (t.has(QStringLiteral("CTL"))) q.ParamByName(QStringLiteral("CTL")).AsString(ctlArticle);
    if (byDepot) q.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(w.idDepot);
    q.Open();
    return q.Eof() ? -1 : int(q.FieldByName(QStringLiteral("NUM")).AsInteger());
}

bool isArticleLine(const LineWrite& w) { return w.ctl == ctlArticle && w.idArt > 0; }

// The article's last purchase price a new line sets: the road's own (the line
// dialog's typed price), else a purchase's article line's unit price, at the
// decimals the line keeps, whatever road writes it (the barcode entry, the
// quick entry, the order imports and confirmations), while purchase prices
// may change during purchase entry.
std::optional<Money> lastPurchasePrice(const LineTable& t, const LineWrite& w) {
    if (w.purchasePrice) return w.purchasePrice;
    if (t.name != QLatin1String("FDET_H") || !isArticleLine(w) || !WC().EditPurchasePrice) return std::nullopt;
    return w.pUnit;
}

void setLastPurchasePrice(fb::Connection& c, qint64 idArt, Money price) {
    fb::Query q(c, QStringLiteral("UPDATE FART SET P_HA=:P_HA WHERE ID_ART=:ID_ART"));
    q.ParamByName(QStringLiteral("P_HA")).AsDecimal(price);
    q.ParamByName(QStringLiteral("ID_ART")).AsInteger(idArt);
    q.ExecSQL();
}

// The dossier's depots, read once by a road that writes several lines.
QList<int> depotIds(fb::Connection& c) {
    QList<int> ids;
    fb::Query q(c, QStringLiteral("SELECT ID_DEPOT FROM FDEPOT"));
    for (q.Open(); !q.Eof(); q.Next()) ids << int(q.FieldByIndex(0).AsInteger());
    return ids;
}

int lineDepotAmong(fb::Connection& c, const QList<int>& depots, int chosen) {
    if (depots.isEmpty()) return -1; // no depot to keep: the article's stock alone
    if (chosen > 0 && depots.contains(chosen)) return chosen;
    const int counter = CounterDepotOf(c);
    if (counter > 0 && depots.contains(counter)) return counter;
    throw fb::Error(NoLineDepotMessage());
}

} // namespace

int CounterDepotOf(fb::Connection& c) {
    fb::Query q(c, QStringLiteral("SELECT ID_DEPOT FROM V_COUNTER_DEPOT"));
    q.Open();
    return q.Eof() || q.FieldByIndex(0).IsNull() ? -1 : int(q.FieldByIndex(0).AsInteger());
}

QString NoLineDepotMessage() {
    return QStringLiteral(
        "Plusieurs dépôts existent et aucun n'est le dépôt par défaut : la ligne ne sait pas de quel dépôt "
        "sortir ou dans quel dépôt entrer le stock.\rChoisissez le dépôt par défaut (« Dépôt » de l'onglet "
        "« Facturation » des Paramètres), puis recommencez.");
}

int LineDepot(fb::Connection& c, int chosen) { return lineDepotAmong(c, depotIds(c), chosen); }

struct LineRows::Impl {
    fb::Connection& c;
    const LineTable& t;
    QStringList columns;
    std::optional<fb::Query> ins;
    std::optional<QList<int>> depots;
    QHash<int, int> resolved; // chosen depot -> depot written
};

LineRows::LineRows(fb::Connection& c, const QString& kind, const QString& table, QStringList columns) : d(nullptr) {
    const LineTable& t = CheckedLineTable(table); // before any statement
    if (columns.isEmpty()) columns = NewLineColumns(kind, t);
    columns.erase(std::remove_if(columns.begin(), columns.end(), [&](const QString& col) { return !t.has(col); }),
                  columns.end());
    for (const char* col : {"ID_FACT", "NUM", "ID_ART"})
        if (!columns.contains(QLatin1String(col))) columns.prepend(QLatin1String(col));
    d = new Impl{c, t, columns, std::nullopt, std::nullopt, {}};
}

LineRows::~LineRows() { delete d; }

int LineRows::depotOf(const LineWrite& w) {
    if (!isArticleLine(w) || !d->columns.contains(QStringLiteral("ID_DEPOT"))) return w.idDepot;
    const auto found = d->resolved.constFind(w.idDepot);
    if (found != d->resolved.constEnd()) return *found;
    if (!d->depots) d->depots = depotIds(d->c);
    const int depot = lineDepotAmong(d->c, *d->depots, w.idDepot);
    d->resolved.insert(w.idDepot, depot);
    return depot;
}

void LineRows::insert(const LineWrite& w, int num) {
    if (num < 1 || num > MaxLineNumber)
        throw fb::Error(QStringLiteral("Le document ne peut pas contenir plus de %1 lignes !").arg(MaxLineNumber));
    LineWrite line = w;
    line.idDepot = depotOf(w);
    if (!d->ins) {
        QStringList params;
        for (const QString& col : d->columns) params << QLatin1Char(':') + col;
        d->ins.emplace(d->c,
                       QStringLiteral("INSERT INTO ") + d->t.name + QStringLiteral(" (") +
                           d->columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                           params.join(QStringLiteral(", ")) + QLatin1Char(')'));
    }
    for (const QString& col : d->columns) bindValue(*d->ins, col, line, num);
    d->ins->ExecSQL();
    if (isArticleLine(w)) CountLineQuota(d->c, d->t.name, w.idFact, w.idArt, w.qte);
    if (const std::optional<Money> price = lastPurchasePrice(d->t, w)) setLastPurchasePrice(d->c, w.idArt, *price);
}

void SetLineWriteHook(std::function<void(const QString&)> h) { hook() = std::move(h); }

LineStepScope::LineStepScope(LineStepFollowUp f) : m_previous(std::move(followUp())) { followUp() = std::move(f); }

LineStepScope::~LineStepScope() { followUp() = std::move(m_previous); }

int NextLineNumber(const QString& table, qint64 idFact) {
    const LineTable& t = CheckedLineTable(table);
    fb::Query q(
        DM()->NARDEX,
        QStringLiteral("SELECT MAX(NUM) AS LAST_NUM FROM ") + t.name + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    if (q.Eof() || q.FieldByName(QStringLiteral("LAST_NUM")).IsNull()) return 1;
    const QString last = q.FieldByName(QStringLiteral("LAST_NUM")).AsString().trimmed();
    if (!IsNumber(last)) return 1;
    return int(q.FieldByName(QStringLiteral("LAST_NUM")).AsInteger()) + 1;
}

LineWriteResult WriteLine(const LineWrite& given) {
    const LineTable& t = CheckedLineTable(given.table); // before any statement
    LineWrite w = given; // its depot set in the step
    CheckLineRight(w.rightObject);
    QStringList columns =
        w.columns.isEmpty() ? (w.isNew ? NewLineColumns(w.kind, t) : EditLineColumns(w.kind, t)) : w.columns;
    columns.erase(std::remove_if(columns.begin(), columns.end(), [&](const QString& c) { return !t.has(c); }),
                  columns.end());
    if (w.isNew) {
        for (const char* c : {"ID_FACT", "NUM", "ID_ART"})
            if (!columns.contains(QLatin1String(c))) columns.prepend(QLatin1String(c));
    }

    LineWriteResult result;
    TDM* dm = DM();
    // Another workstation writing a line of the same document or of the same
    // article (its prices, its stock through the triggers) may hold a row this
    // step needs: the step is rolled back and run again from the start.
    const bool ok = dm->WriteStepRetried([&] {
        result = LineWriteResult{};
        lockDocument(t, w.idFact);
        if (columns.contains(QStringLiteral("ID_DEPOT")) && isArticleLine(given))
            w.idDepot = LineDepot(dm->NARDEX, given.idDepot);

        stage("prices");
        if (w.salePrice) {
            fb::Query q(dm->NARDEX, QStringLiteral("UPDATE FART SET P_VENTE=:P_VENTE WHERE ID_ART=:ID_ART"));
            q.ParamByName(QStringLiteral("P_VENTE")).AsDecimal(*w.salePrice);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(w.idArt);
            q.ExecSQL();
        }

        stage("depot");
        if (w.ensureDepotRow && w.idDepot > 0) dm->EnsureDepotStockRow(w.idArt, w.idDepot);

        stage("line");
        // A line never names an article deleted meanwhile.
        if (isArticleLine(w)) CheckArticleExists(dm->NARDEX, w.idArt);
        // What the line adds to the quantity the customer's quota counts.
        Money counted = w.isNew && isArticleLine(w) ? w.qte : Money();
        int mergeInto = -1;
        std::optional<ReceivingLine> receiving;
        if (w.isNew && w.merge != LineWrite::Merge::None) mergeInto = identicalLine(t, w, columns, &receiving);
        if (mergeInto >= 0) {
            // The receiving line's price at its new quantity, when the kind prices it so.
            std::optional<Money> price;
            if (w.mergedPrice && !receiving) {
                const bool vat = t.has(QStringLiteral("TVA"));
                fb::Query r(dm->NARDEX,
                            QStringLiteral("SELECT QTE, P_UNIT") + (vat ? QStringLiteral(", TVA") : QString()) +
                                QStringLiteral(" FROM ") + t.name +
                                QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
                r.ParamByName(QStringLiteral("ID_FACT")).AsInteger(w.idFact);
                r.ParamByName(QStringLiteral("NUM")).AsInteger(mergeInto);
                r.Open();
                receiving = ReceivingLine{r.FieldByIndex(0).AsDecimal(), r.FieldByIndex(1).AsDecimal(),
                                          vat ? r.FieldByIndex(2).AsDecimal() : Money()};
            }
            if (w.mergedPrice) price = w.mergedPrice(receiving->qte + w.qte, receiving->pUnit, receiving->tva);
            fb::Query q(dm->NARDEX,
                        QStringLiteral("UPDATE ") + t.name + QStringLiteral(" SET QTE=QTE + :QTE") +
                            (price ? QStringLiteral(", P_UNIT=:P_UNIT") : QString()) +
                            QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND ID_ART=:ID_ART"));
            q.ParamByName(QStringLiteral("QTE")).AsDecimal(w.qte);
            if (price) q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(*price);
            q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(w.idFact);
            q.ParamByName(QStringLiteral("NUM")).AsInteger(mergeInto);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(w.idArt);
            q.ExecSQL();
            result.num = mergeInto;
            result.merged = true;
        } else if (w.isNew) {
            QStringList params;
            for (const QString& c : columns) params << QLatin1Char(':') + c;
            fb::Query q(dm->NARDEX,
                        QStringLiteral("INSERT INTO ") + t.name + QStringLiteral(" (") +
                            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                            params.join(QStringLiteral(", ")) + QLatin1Char(')'));
            int num = NextLineNumber(t.name, w.idFact);
            LineWrite line = w;
            if (w.newLinePrice) line.pUnit = w.newLinePrice();
            stage("insert");
            for (int attempt = 0;; ++attempt) {
                for (const QString& c : columns) bindValue(q, c, line, num);
                try {
                    q.ExecSQL();
                    break;
                } catch (const fb::Error& e) {
                    // Another workstation took this number meanwhile: the
                    // failed insert alone is undone; the next number is tried.
                    if (!e.IsDuplicateKey() || attempt >= 100) throw;
                    num = std::max(num + 1, NextLineNumber(t.name, w.idFact));
                }
            }
            result.num = num;
        } else {
            if (columns.contains(QStringLiteral("QTE")) && isArticleLine(w) && CountsQuota(t.name)) {
                fb::Query old(dm->NARDEX,
                              QStringLiteral("SELECT QTE FROM ") + t.name +
                                  QStringLiteral(" WHERE ID_FACT=:ID_FACT AND NUM=:NUM AND ID_ART=:ID_ART"));
                old.ParamByName(QStringLiteral("ID_FACT")).AsInteger(w.idFact);
                old.ParamByName(QStringLiteral("NUM")).AsInteger(w.num);
                old.ParamByName(QStringLiteral("ID_ART")).AsInteger(w.idArt);
                old.Open();
                if (!old.Eof() && !old.FieldByIndex(0).IsNull()) counted = w.qte - old.FieldByIndex(0).AsDecimal();
            }
            QStringList sets;
            for (const QString& c : columns) sets << c + QStringLiteral("=:") + c;
            fb::Query q(dm->NARDEX,
                        QStringLiteral("UPDATE ") + t.name + QStringLiteral(" SET ") + sets.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE ID_FACT=:W_ID_FACT AND NUM=:W_NUM AND ID_ART=:W_ID_ART"));
            for (const QString& c : columns) bindValue(q, c, w, w.num);
            q.ParamByName(QStringLiteral("W_ID_FACT")).AsInteger(w.idFact);
            q.ParamByName(QStringLiteral("W_NUM")).AsInteger(w.num);
            q.ParamByName(QStringLiteral("W_ID_ART")).AsInteger(w.idArt);
            if (q.ExecSQL() == 0) throw fb::Error(QStringLiteral("La ligne modifiée n'existe plus dans le document."));
            result.num = w.num;
        }

        // The purchase price follows a new purchase line (not an addition to one).
        if (w.isNew && !result.merged)
            if (const std::optional<Money> price = lastPurchasePrice(t, w))
                setLastPurchasePrice(dm->NARDEX, w.idArt, *price);

        stage("quota");
        if (isArticleLine(w)) CountLineQuota(dm->NARDEX, t.name, w.idFact, w.idArt, counted);
        // What the road records with the line (a serial scanned for it).
        if (w.alsoWrite) w.alsoWrite(result.num);
        if (followUp()) {
            // A copy runs: what it writes may open a scope of its own meanwhile.
            const LineStepFollowUp f = followUp();
            f(result);
        }
        stage("commit");
    });
    result.ok = ok;
    return result;
}

} // namespace doc
