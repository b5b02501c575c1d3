#include "printing/RptLayout.h"
#include <QFile>
#include <QPrinter>
#include <QTextStream>
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "fb/Query.h"
#include "printing/UPreview.h"
#include "report/Outputs.h"

TRptLayout::TRptLayout(QObject* owner) : QObject(owner) {
    m_report.clock = [] { return SessionNow(); }; // the session's date, not the clock's
}
TRptLayout::~TRptLayout() = default;

void TRptLayout::Preview(QWidget* owner) { PreviewReport(m_report, owner); }

bool TRptLayout::Print(const QString& printerName, int copies) {
    QPrinter printer(QPrinter::HighResolution);
    report::SelectPrinter(printer, printerName);
    return report::PrintReport(m_report, printer, 0, 0, copies);
}

bool TRptLayout::WritePdf(const QString& fileName) { return report::WritePdf(m_report.generate(), fileName); }

bool TRptLayout::SetField(const QString&, const QString&) { return false; }

namespace {
std::map<QString, LayoutFactory>& registry() {
    static std::map<QString, LayoutFactory> r;
    return r;
}
} // namespace

void RegisterPrintingLayouts(); // the layouts of this folder (PrintingLayouts.cpp)
static void registerBuiltIns() { RegisterPrintingLayouts(); }

void RegisterLayout(const QString& className, LayoutFactory factory) { registry()[className] = std::move(factory); }

std::unique_ptr<TRptLayout> CreateLayout(const QString& className) {
    registerBuiltIns();
    auto it = registry().find(className);
    if (it == registry().end()) return nullptr;
    return it->second();
}

QStringList RegisteredLayouts() {
    registerBuiltIns();
    QStringList l;
    for (const auto& [name, f] : registry()) l << name;
    return l;
}

int RunPdfCommand(const QStringList& args, QString* message) {
    QString msg;
    auto fail = [&](const QString& m) {
        msg = m;
        if (message) *message = m;
        QTextStream(stderr) << m << Qt::endl;
        return 1;
    };
    if (args.size() < 3)
        return fail(QStringLiteral("Usage : nardex --pdf <état> <id> <fichier.pdf> [champ=valeur ...]"));
    const QString layoutName = args[0];
    bool ok = false;
    const qint64 id = args[1].toLongLong(&ok);
    const QString file = args[2];
    if (!ok) return fail(QStringLiteral("Identifiant incorrect : %1").arg(args[1]));
    if (!DM() || !DM()->NARDEX.IsOpen())
        return fail(QStringLiteral("Aucun dossier n'est ouvert : l'état ne peut pas être imprimé."));
    std::unique_ptr<TRptLayout> layout;
    try {
        layout = CreateLayout(layoutName);
    } catch (const std::exception& e) {
        return fail(QStringLiteral("Erreur : %1").arg(QString::fromUtf8(e.what())));
    }
    if (!layout) return fail(QStringLiteral("État inconnu : %1").arg(layoutName));
    layout->Unattended = true;
    if (!layout->SetField(QStringLiteral("IdFact"), QString::number(id)) &&
        !layout->SetField(QStringLiteral("Id"), QString::number(id)))
        return fail(QStringLiteral("L'état %1 ne prend pas d'identifiant.").arg(layoutName));
    for (int i = 3; i < args.size(); ++i) {
        const int eq = args[i].indexOf(QLatin1Char('='));
        if (eq <= 0) return fail(QStringLiteral("Argument incorrect : %1 (champ=valeur attendu)").arg(args[i]));
        if (!layout->SetField(args[i].left(eq), args[i].mid(eq + 1)))
            return fail(QStringLiteral("Champ inconnu pour %1 : %2").arg(layoutName, args[i].left(eq)));
    }
    try {
        if (!layout->DocumentExists())
            return fail(QStringLiteral("Document introuvable : %1 n° %2").arg(layoutName).arg(id));
        if (!layout->WritePdf(file)) {
            QFile::remove(file);
            return fail(QStringLiteral("Impossible d'écrire le fichier %1").arg(file));
        }
    } catch (const std::exception& e) {
        QFile::remove(file);
        return fail(QStringLiteral("Erreur : %1").arg(QString::fromUtf8(e.what())));
    }
    if (message) *message = QString();
    return 0;
}

bool DocumentHeaderExists(const QString& headerTable, qint64 idFact) {
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT COUNT(*) FROM ") + headerTable + QStringLiteral(" WHERE ID_FACT=:ID_FACT"));
    q.ParamByName(QStringLiteral("ID_FACT")).AsInteger(idFact);
    q.Open();
    return q.FieldByIndex(0).AsInteger() > 0;
}
