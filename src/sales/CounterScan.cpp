// The counter's scanning: a code looked up and its article added (a rescan
// adds to the article's line), the keypad's + and - on the current line and
// the typed quantity.
#include "sales/UFact_V_Comptoir.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/UDM.h"
#include "core/global.h"
#include "documents/SerialRules.h"
#include "fb/Query.h"
#include "documents/LinePrice.h"
#include "platform/Format.h"
#include "sales/CounterParts.h"
#include "sales/UQte_Fields.h"
#include "ui/UEditHelpers.h"
#include "ui/UMsgBox.h"

void TfrmFact_V_Comptoir::LookupCode() {
    RunAction([this] {
        if (State != QLatin1String("B")) return;
        const QString code = edCode_B->text().trimmed();
        edCode_B->setText(code);
        if (code.isEmpty()) return;
        // A scan writes: the same refusals as the line buttons, those of the
        // shown sale only when the scan goes to it (a paid sale is closed).
        if (Paid) {
            if (!CanWriteRight) DenyWrite();
        } else {
            checkLineRights();
        }
        ScannedArticle art;
        bool absentFromExtra = false;
        QString serialRefusal;
        const bool found = FindScannedArticle(DM()->NARDEX, code, &art, &absentFromExtra) ||
            FindScannedSerial(DM()->NARDEX, code, &art, &serialRefusal);
        if (!serialRefusal.isEmpty()) {
            InfoBox(serialRefusal);
            edCode_B->setFocus();
            edCode_B->selectAll();
            return;
        }
        if (!found) {
            InfoBox(QStringLiteral("Code à barre (ou Référence) inconnu !"));
            if (absentFromExtra) {
                edCode_B->setFocus();
                edCode_B->selectAll();
            }
            return;
        }
        // No sale shown, or the shown one paid: the scan starts the next sale
        // first, as F7 does, so no line is ever written without its header nor
        // added to a sale already paid.
        if (!SaleShown() || Paid) {
            NewSale();
            if (!SaleShown() || Paid) return;
        } else if (!IsCurrentSale() && !TakeUpShownSale()) {
            // Not taken up: cancelled or put aside, the scan starts the next
            // sale; still shown (a paid sale reopened), it takes nothing.
            if (SaleShown()) return;
            NewSale();
            if (!SaleShown() || Paid) return;
        }
        AddScannedArticle(art);
    });
}

void TfrmFact_V_Comptoir::AddScannedArticle(const ScannedArticle& art) {
    RunAction([&] {
        if (State != QLatin1String("B") || !SaleShown() || Paid) return;
        checkLineRights();
        // A sale shown before its depot went (several depots, no default one)
        // takes no line that would leave no depot.
        if (m_saleDepot == -1) {
            m_saleDepot = CounterDepot(DM()->NARDEX);
            const QString noDepot = CounterDepotRefusal(DM()->NARDEX);
            if (!noDepot.isEmpty()) {
                InfoBox(noDepot);
                return;
            }
        }
        lDesig->setText(art.desig.left(40));
        pnlDesig->show();
        // Hidden 50 ms after the scan, whatever its end; a scan following
        // within those 50 ms keeps it shown.
        struct Hide {
            QTimer* t;
            ~Hide() { t->start(); }
        } hide{m_hideDesig};
        fb::Connection& c = DM()->NARDEX;
        const Money price = doc::ProposeSalePrice(c, CounterPriceQuery(Client, art.idArt, Money(1))).price;
        if (price.isZero() &&
            MsgBox(QStringLiteral("Le prix de vente est égal à zéro !\rVoulez-vous continuer ?"), mtConfirmation,
                   mbYesNo) != mrYes)
            return;
        // One more unit leaves the sale's depot.
        if (!qtefields::SaleStockAllows(1, art.idArt, m_saleDepot, Money(1), Money(),
                                        QString::number(art.idArt) + QStringLiteral(" - ") + art.desig, edCode_B))
            return;
        lineStep([&] {
            // A rescan adds to the first line of the article, and only to it,
            // at the bracket price of its new quantity.
            doc::LineWrite w = counterLineWrite();
            w.idArt = art.idArt;
            w.qte = Money(1);
            // A rescan reprices the receiving line: the new line's price is
            // only looked up for a new line.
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
                return doc::PriceForQuantity(c, CounterPriceQuery(Client, idArt, qte), qte - Money(1), pUnit);
            };
            // A unit scanned by its serial: the serial is recorded with the
            // line, as the line's serial window records it.
            if (!art.serial.isEmpty())
                w.alsoWrite = [this, &c, &art](int) {
                    serials::Record(c, false, IdFact, serials::kSold, art.idArt, art.serial);
                };
            m_lastNum = doc::WriteLine(w).num;
            noteChangedLines(m_lastNum, m_lastNum);
        });
        edCode_B->clear();
        edCode_B->setFocus();
        edCode_B->selectAll();
    });
}

void TfrmFact_V_Comptoir::StepLineQuantity(int step) {
    RunAction([this, step] {
        if (!btn_Plus->isEnabled() || LineCount == 0) return;
        checkLineRights();
        const int num = CurrentNum();
        if (num < 0) return;
        fb::Connection& c = DM()->NARDEX;
        fb::Query q(c, QStringLiteral("SELECT ID_ART, QTE, P_UNIT, TVA FROM FDET WHERE ID_FACT=:ID_FACT AND NUM=:NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        q.Open();
        if (q.Eof()) return;
        const Money qte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
        q.Close();
        // A line is never stepped down to nothing: 1 stays 1, 1.5 goes to 0.5.
        if (step < 0 && qte <= Money(1)) return;
        SetLineQuantity(qte + Money(step));
    });
}

bool TfrmFact_V_Comptoir::SetLineQuantity(Money qte) {
    bool set = false;
    RunAction([this, qte, &set] {
        if (!btn_Plus->isEnabled() || LineCount == 0 || qte <= Money(0)) return;
        checkLineRights();
        const int num = CurrentNum();
        if (num < 0) return;
        fb::Connection& c = DM()->NARDEX;
        fb::Query q(c,
                    QStringLiteral("SELECT A.ID_ART, A.QTE, A.P_UNIT, A.ID_DEPOT, B.DESIG FROM FDET A LEFT JOIN "
                                   "FART B ON A.ID_ART=B.ID_ART WHERE A.ID_FACT=:ID_FACT AND A.NUM=:NUM"));
        q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(IdFact);
        q.ParamByName(QStringLiteral("NUM")).AsInteger(num);
        q.Open();
        if (q.Eof()) return;
        const qint64 idArt = q.FieldByName(QStringLiteral("ID_ART")).AsInteger();
        const Money oldQte = q.FieldByName(QStringLiteral("QTE")).AsDecimal();
        // The price follows the quantity, both ways, while it is the rule's.
        const Money price = doc::PriceForQuantity(c, CounterPriceQuery(Client, idArt, qte), oldQte,
                                                  q.FieldByName(QStringLiteral("P_UNIT")).AsDecimal());
        const int depot = q.FieldByName(QStringLiteral("ID_DEPOT")).IsNull()
            ? -1
            : int(q.FieldByName(QStringLiteral("ID_DEPOT")).AsInteger());
        const QString title = QString::number(idArt) + QStringLiteral(" - ") +
            q.FieldByName(QStringLiteral("DESIG")).AsString().trimmed();
        q.Close();
        // The quantity dialog's limits and refusals: the line's amount, the
        // stock and the customer's quota.
        if (!qtefields::LineAmountAllowed(qte, price, edQte->isVisible() ? edQte : nullptr)) return;
        if (!qtefields::SaleStockAllows(1, idArt, depot, qte, oldQte, title, edQte)) return;
        if (!qtefields::SaleQuotaAllows(1, Client.id, idArt, qte, oldQte, title, edQte)) return;
        m_lastNum = num;
        set = lineStep([&] {
            doc::LineWrite w = counterLineWrite();
            w.isNew = false;
            w.num = num;
            w.idArt = idArt;
            w.qte = qte;
            w.pUnit = price;
            w.columns = QStringList{QStringLiteral("QTE"), QStringLiteral("P_UNIT")};
            doc::WriteLine(w);
            noteChangedLines(num, num);
        });
    });
    return set;
}

void TfrmFact_V_Comptoir::ShowQuantityEntry() {
    RunAction([this] {
        if (!btn_Plus->isEnabled() || LineCount == 0) return;
        checkLineRights();
        const int r = CurrentRow();
        const Money qte = r >= 0 ? CounterMoneyOf(qDet->fieldValue(r, QStringLiteral("QTE"))) : Money(1);
        edQte->setText(qte.toString());
        edQte->show();
        edQte->setFocus();
        edQte->selectAll();
    });
}

void TfrmFact_V_Comptoir::QuantityEntered() {
    NumericFormat format = QuantityFormat(4);
    format.negative = true; // told below as a quantity not above 0
    const TypedNumber typed = ReadTypedNumber(edQte->text(), format);
    if (!typed.value || *typed.value <= Money(0)) {
        InfoBox(typed.refused() ? typed.refusal : QStringLiteral("La quantité doit être supérieure à 0 !"));
        edQte->setFocus();
        return;
    }
    const Money qte = *typed.value;
    // A quantity refused stays in its box, to be corrected.
    if (!SetLineQuantity(qte)) {
        if (edQte->isVisible()) {
            edQte->setFocus();
            edQte->selectAll();
        }
        return;
    }
    edQte->hide();
    edCode_B->setFocus();
    edCode_B->selectAll();
}
