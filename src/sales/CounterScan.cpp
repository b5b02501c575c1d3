// The counter sale's lines: a scanned article added (a rescan adds to the
// article's line), a line's quantity changed, a line deleted.
#include "sales/CounterState.h"

#include "core/UDM.h"
#include "documents/LinePrice.h"
#include "documents/LineStore.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "sales/LineSerials.h"

QString CounterSaleState::DepotRefusal() {
    // A sale read before its depot went (several depots, no default one)
    // takes no line that would leave no depot.
    if (m_saleDepot != -1) return QString();
    m_saleDepot = CounterDepot(DM()->NARDEX);
    return CounterDepotRefusal(DM()->NARDEX);
}

Money CounterSaleState::ScanPrice(const ScannedArticle& art) {
    return doc::ProposeSalePrice(DM()->NARDEX, CounterPriceQuery(client, art.idArt, Money(1))).price;
}

bool CounterSaleState::Scan(const ScannedArticle& art, Money price) {
    fb::Connection& c = DM()->NARDEX;
    return LineStep([&] {
        // A rescan adds to the first line of the article, and only to it, at
        // the bracket price of its new quantity.
        doc::LineWrite w = LineWrite();
        w.idArt = art.idArt;
        w.qte = Money(1);
        // A rescan reprices the receiving line: the new line's price is only
        // looked up for a new line.
        w.newLinePrice = [price] { return price; };
        w.tva = art.tva;
        w.pHa = art.pHa;
        w.desig = art.desig; // whole: the line keeps what the article holds
        w.idDepot = m_saleDepot;
        w.ensureDepotRow = true;
        w.columns = QStringList{QStringLiteral("ID_FACT"), QStringLiteral("NUM"),    QStringLiteral("ID_ART"),
                                QStringLiteral("QTE"),     QStringLiteral("DESIG"),  QStringLiteral("P_UNIT"),
                                QStringLiteral("TVA"),     QStringLiteral("REMISE"), QStringLiteral("AVOIR"),
                                QStringLiteral("CTL"),     QStringLiteral("P_HA"),   QStringLiteral("ID_DEPOT"),
                                QStringLiteral("TX_HUILE")};
        w.merge = doc::LineWrite::Merge::FirstOfArticle;
        // The receiving line's price follows its new quantity (a bracket)
        // while it is the price the rule gave; a price chosen stays.
        w.mergedPrice = [&c, this, idArt = art.idArt](Money qte, Money pUnit, Money) {
            return doc::PriceForQuantity(c, CounterPriceQuery(client, idArt, qte), qte - Money(1), pUnit);
        };
        // A unit scanned by its serial: the serial is recorded with the line,
        // as the line's serial window records it.
        if (!art.serial.isEmpty())
            w.alsoWrite = [this, &c, &art](int) {
                serials::Record(c, false, idFact, serials::kSold, art.idArt, art.serial);
            };
        lastNum = doc::WriteLine(w).num;
        NoteChangedLines(lastNum, lastNum);
    });
}

std::optional<CounterLine> CounterSaleState::Line(int num) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT A.ID_ART, A.QTE, A.P_UNIT, A.ID_DEPOT, B.DESIG FROM FDET A LEFT JOIN "
                               "FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT AND A.NUM=:NUM"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
    q.Open();
    if (q.Eof()) return std::nullopt;
    CounterLine l;
    l.num = num;
    l.idArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
    l.qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
    l.pUnit = q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal();
    l.depot = q.FieldByName(QStringLiteral("ID_DEPOT")).IsNull()
        ? -1
        : int(q.FieldByName(QStringLiteral("ID_DEPOT")).AsInteger());
    l.desig = q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
    l.title = QString::number(l.idArt) + QStringLiteral(" - ") + l.desig;
    return l;
}

Money CounterSaleState::PriceAt(const CounterLine& line, Money qte) {
    // The price follows the quantity, both ways, while it is the rule's.
    return doc::PriceForQuantity(DM()->NARDEX, CounterPriceQuery(client, line.idArt, qte), line.qte, line.pUnit);
}

bool CounterSaleState::SetQuantity(const CounterLine& line, Money qte, Money price) {
    lastNum = line.num;
    return LineStep([&] {
        doc::LineWrite w = LineWrite();
        w.isNew = false;
        w.num = line.num;
        w.idArt = line.idArt;
        w.qte = qte;
        w.pUnit = price;
        w.columns = QStringList{QStringLiteral("QTE"), QStringLiteral("P_UNIT")};
        doc::WriteLine(w);
        NoteChangedLines(line.num, line.num);
    });
}

bool CounterSaleState::DeleteLine(int num) {
    lastNum = num;
    // The numbers stay 1..n: the lines below move up.
    return LineStep([&] {
        // The line's serials go with it, unless another line of the sale
        // still carries the article.
        fb::Query serialRows(DM()->NARDEX,
                             QStringLiteral("DELETE FROM T_NO_SERIE S WHERE S.ID_FACT=:ID_FACT AND S.TYPE_ID IN "
                                            "(1, 3) AND S.ID_ART=(SELECT ID_ART FROM FDET WHERE ID_FACT=:ID_FACT "
                                            "AND NUM=:NUM) AND NOT EXISTS (SELECT 1 FROM FDET D WHERE "
                                            "D.ID_FACT=:ID_FACT AND D.ID_ART=S.ID_ART AND D.NUM<>:NUM)"));
        serialRows.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        serialRows.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        serialRows.ExecSQL();
        doc::DeleteLineClosingGap(*DM(), QStringLiteral("FDET"), idFact, num);
        NoteChangedLines(num, -1);
    });
}

std::vector<CounterLine> CounterSaleState::SerialLinesAfter(int before) {
    std::vector<CounterLine> lines;
    {
        fb::Query q(DM()->NARDEX,
                    QStringLiteral("SELECT D.NUM, D.ID_ART, A.DESIG, D.QTE FROM FDET D JOIN FART A ON "
                                   "A.ID_ART=D.ID_ART WHERE D.ID_FACT=:ID_FACT AND D.NUM>:NUM AND D.ID_ART>0 "
                                   "ORDER BY D.NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(before);
        for (q.Open(); !q.Eof(); q.Next()) {
            CounterLine l;
            l.num = int(q.FieldByIndex(0).AsInteger());
            l.idArt = q.FieldByIndex(1).AsInteger();
            l.desig = q.FieldByIndex(2).AsString().trimmed();
            l.qte = q.FieldByIndex(3).AsDecimal();
            lines.push_back(l);
        }
    }
    std::erase_if(lines, [](const CounterLine& l) { return !doc::ArticleHasSerials(*DM(), l.idArt); });
    return lines;
}

int CounterSaleState::LastLineNumber() { return doc::LastLineNumber(*DM(), QStringLiteral("FDET"), idFact); }
