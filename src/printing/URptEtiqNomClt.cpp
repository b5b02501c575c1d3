/*
 * Prints one customer name in the middle of a label. The name comes from the caller or, when an id
 * is given, from a query that also decides whether the document exists. ReportStart then takes the
 * stock size from the settings, so the sizes in the constructor hold only until the run starts.
 */
#include "printing/URptEtiqNomClt.h"
#include "core/UDM.h"
#include "core/WorkingContext.h"

using namespace report;

namespace {
constexpr double NameHeight = 42;
}

TfrmRptEtiqNomClt::TfrmRptEtiqNomClt(QObject* owner) : TRptLabel(owner) {
    bind(QStringLiteral("ClientName"), &ClientName);
    // the command line's id: the customer, whose name prints
    bind(QStringLiteral("Id"), [this](const QString& v) {
        // An unknown customer clears the name and m_found, and DocumentExists then answers false;
        // the binding itself still returns true.
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT=:ID_CLIENT"));
        q.ParamByName(QStringLiteral("ID_CLIENT")).AsInteger(v.trimmed().toLongLong());
        q.Open();
        m_found = !q.Eof();
        ClientName = m_found ? q.FieldByIndex(0).AsString() : QString();
        return true;
    });

    m_report.title = QStringLiteral("Etiquette code barre");
    useLabelStock(50.01, 28);
    bdDetail = m_report.addBand(BandKind::Detail, MmToUnits(28 - 2.5), QStringLiteral("bdDetail"));
    Element* name = bdDetail->addText(QStringLiteral("lNom"), {6, 0, 100, NameHeight}, QString(),
                                      ReportFont(QStringLiteral("Arial"), 10, Bold), Qt::AlignHCenter | Qt::AlignTop);
    name->wrap = true;
    printCopies(bdDetail, [] { return 1; }); // always one label
}

QString TfrmRptEtiqNomClt::CheckBeforePrint() { return LabelStockSizeError(WC().LabelWidth, WC().LabelHeight); }

void TfrmRptEtiqNomClt::ReportStart() {
    useLabelStock(WC().LabelWidth, WC().LabelHeight);
    bdDetail->height = MmToUnits(WC().LabelHeight - 2.5);
    Element& name = (*bdDetail)[QStringLiteral("lNom")];
    // The block is centred by its full height, so a one-line name prints in its upper part.
    name.rect = QRectF(6, std::floor((std::floor(bdDetail->height) - NameHeight) / 2),
                       std::floor(m_report.bandWidth()) - 10, NameHeight);
    name.text = ClientName;
}
