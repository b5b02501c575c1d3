#include "finance/PaymentViews.h"

#include "ui/DateField.h"
#include <QLabel>

#include "money/TillFigures.h"
#include "platform/Busy.h"
#include "platform/Colors.h"
#include "platform/Format.h"
#include "ui/UMsgBox.h"
#include "ui/UEditHelpers.h"

TListFrame::Config PaymentListConfig(const PaymentSide& side, bool global) {
    TListFrame::Config cfg;
    // The party's name is read for the rows fetched only: a sort on another
    // column orders the payments alone, not each one joined to its party
    // first. (The supplier table has no key: its first row of the id.)
    // A financial credit note's row shows as the note, not as the label of a
    // payment.
    // Its amount stands in a column of its own, so that the amounts column
    // adds up to the payments' total.
    const PartySide party = side.customer ? PartySide::Customer : PartySide::Supplier;
    const QString caption = till::PaymentCaptionSql(party, QStringLiteral("A"));
    const QString amounts = till::PaymentAmountSql(party, QStringLiteral("A")) + QStringLiteral(" AS MONTANT, ") +
        till::NoteAmountSql(party, QStringLiteral("A")) + QStringLiteral(" AS AVOIR");
    if (global)
        cfg.select =
            QStringLiteral(
                "SELECT A.%1, A.%2, A.%3, %6 AS LIBELLE, %7, A.ID, A.CHQ, (SELECT FIRST 1 B.NOM "
                "FROM %5 B WHERE B.%2 = A.%2) AS NOM FROM %4 A")
                .arg(side.idField, side.partyField, side.dateField, side.table, side.partyTable, caption, amounts);
    else
        cfg.select = QStringLiteral("SELECT A.%1, A.%2, A.%3, %5 AS LIBELLE, %6, A.ID, A.CHQ FROM %4 A")
                         .arg(side.idField, side.partyField, side.dateField, side.table, caption, amounts);
    // sorted by the row's stored amount, a note's among the payments
    cfg.sortKeys.insert(QStringLiteral("MONTANT"), QStringLiteral("A.MONTANT"));
    cfg.sortKeys.insert(QStringLiteral("AVOIR"), QStringLiteral("6"));
    cfg.orderBy = side.dateField + QStringLiteral(" DESC");
    cfg.keyField = side.idField;
    cfg.columns.push_back({side.dateField, QStringLiteral("Date")});
    if (global) cfg.columns.push_back({QStringLiteral("NOM"), QStringLiteral("Nom")});
    cfg.columns.push_back({QStringLiteral("LIBELLE"), QStringLiteral("Libellé")});
    cfg.columns.push_back({QStringLiteral("MONTANT"), QStringLiteral("Montant")});
    cfg.columns.push_back({QStringLiteral("AVOIR"), QStringLiteral("Avoir fin.")});
    cfg.alternateRowColor.reset();
    cfg.gridName = QStringLiteral("grdVrs");
    // Names and labels whole, as far as the window's width allows.
    if (global) cfg.fitFields = {QStringLiteral("NOM"), QStringLiteral("LIBELLE")};
    // The one-party lists keep their date order: a click on a title does nothing.
    if (!global)
        for (const auto& c : cfg.columns) cfg.calculatedFields << c.field;
    return cfg;
}

std::vector<TListFrame::FilterTerm> PaymentPeriodFilter(const PaymentSide& side, std::optional<qint64> idParty,
                                                        const QDate& from, const QDate& to) {
    std::vector<TListFrame::FilterTerm> terms;
    if (idParty)
        terms.push_back({side.partyField + QStringLiteral("=:ID_PARTY"), {{QStringLiteral("ID_PARTY"), *idParty}}});
    terms.push_back({side.dateField + QStringLiteral(" BETWEEN :DATE_D AND :DATE_F"),
                     {{QStringLiteral("DATE_D"), from}, {QStringLiteral("DATE_F"), to}}});
    return terms;
}

void SetPaymentRowColours(TListFrame* list) {
    list->rowColor = [list](int row) -> std::optional<QColor> {
        if (list->value(row, QStringLiteral("CHQ")).toInt() == 1) return ColorFromWin(14876405);
        return std::nullopt;
    };
    list->rowTextColor = [list](int row) -> std::optional<QColor> {
        if (!list->value(row, QStringLiteral("ID")).toString().trimmed().isEmpty()) return ColorFromWin(8421504);
        return std::nullopt;
    };
}

DateField* PeriodEdit(QWidget* parent, const char* name, const QDate& date) { return DateEdit(parent, name, date); }

QString PaymentCountText(qint64 count) { return QString::number(count) + QStringLiteral(" Versements"); }

QString PaymentTotalText(const Money& total) { return QStringLiteral("Total : ") + FormatCurrency(total).trimmed(); }

void ShowPaymentFigures(TListFrame* list, QLabel* total, const PaymentFigures& figures) {
    list->statusPanel(QStringLiteral("pnlCount"))->setText(PaymentCountText(figures.count));
    if (QLabel* f = list->statusPanel(QStringLiteral("pnlFilter"))) f->hide();
    total->setText(PaymentTotalText(figures.total));
}

bool DeleteListedPayment(TListFrame* list, const PaymentSide& side, bool canWrite, bool rightOld) {
    if (!canWrite) DenyWrite();
    if (!rightOld) {
        InfoBox(side.listRightDelete);
        return false;
    }
    if (!list->currentValue(QStringLiteral("ID")).toString().trimmed().isEmpty()) {
        InfoBox(side.generatedDelete);
        return false;
    }
    if (MsgBox(kConfirmDelete, mtConfirmation, mbYesNo) != mrYes) return false;
    const qint64 id = list->currentKey().toLongLong();
    BusyCursor busy;
    return DeletePaymentRow(side, id);
}
