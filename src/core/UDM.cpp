#include "core/UDM.h"

#include <QAbstractItemView>
#include <QTableView>

#include "fb/EventListener.h"
#include "core/WorkingContext.h"

QString CopyGeneratorList[30];
QString CopyIdFieldList[30];
QString CopyTriggerList[30];

namespace {
TDM* g_dm = nullptr;
}

TDM* DM() { return g_dm; }
void SetDM(TDM* dm) { g_dm = dm; }

TDM::TDM(QObject* parent, bool connectNow) : QObject(parent)
{
    if (connectNow)
        OpenDatabase();
}

TDM::~TDM()
{
    CloseDatabase();
    if (g_dm == this)
        g_dm = nullptr;
}

bool TDM::OpenDatabase() { return WC().DbConnected; }
void TDM::CreateDatabase(const QString&) {}
void TDM::CopyMasterData(const QString&, const QString&) {}
void TDM::CloseDatabase()
{
    m_events.reset();
    if (NARDEX.IsOpen())
        NARDEX.Close();
    WC().DbConnected = false;
}
void TDM::UpgradeSchema() {}
void TDM::SetupConnection() {}

bool TDM::Commit() { return true; }
bool TDM::WriteStep(const std::function<void()>& step) { step(); return Commit(); }
qint64 TDM::GenId(const QString&) { return 0; }
qint64 TDM::NextDocNumber(const QString&) { return 1; }
QString TDM::ServerNow() { return QString(); }
QDateTime TDM::ServerDateTime() { return QDateTime(); }
bool TDM::CanRead(const QString&, int) { return true; }
bool TDM::CanWrite(const QString&, int) { return true; }
bool TDM::HasDocRight(const QString&, int) { return true; }
bool TDM::MenuExists(const QString&) { return true; }
void TDM::LogOn(int) {}
void TDM::LogOff(int) {}
bool TDM::IsLoggedOn(int) { return false; }
QString TDM::PartyName(bool, qint64) { return QString(); }
QString TDM::DriverName(qint64) { return QString(); }
QString TDM::FamilyName(qint64) { return QString(); }
QString TDM::ArticleName(qint64) { return QString(); }
QString TDM::NewBarcode(qint64) { return QString(); }
bool TDM::ArticleIsUsed(qint64) { return true; }
void TDM::EnsureDepotStockRow(qint64, qint64) {}
void TDM::RenumberLines(fb::Query&, const QString&, qint64) {}
QString TDM::BuildInsertSQL(const QStringList&, const QString&, const QString&) { return QString(); }
QString TDM::ExportGridToExcel(QAbstractItemView*, const QString&) { return QString(); }

qint64 TDM::FirstLastDocId(const QString&, const QString&, bool) { return 0; }
qint64 TDM::PriorNextDocId(const QString&, const QString&, const QString&) { return 0; }
Money TDM::SubTotalAbove(const QString&, qint64, int) { return Money(); }

void TDM::onEvent(const QString&, int) {}
