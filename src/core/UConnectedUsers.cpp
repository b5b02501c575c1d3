/*
 * Shows in a dialog who is logged on today and lets a user with the write right end another
 * person's session. Each showing runs FormShow, which checks the connection, reads the right,
 * starts the event listener and fills the list; hiding the window drops the listener. The list
 * items are the shared state: RefreshList stores the program letter and id on them and writes the
 * id into the caption, and btnDisconnectClick reads these back. A disconnection updates T_LOGGING
 * and files a log-off request in one write step, then the list is rebuilt.
 */
#include "core/UConnectedUsers.h"
#include "core/RightsObjects.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <stdexcept>

#include "core/UDM.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/EventListener.h"
#include "fb/Query.h"

namespace {

const QString kEvent = QStringLiteral("T_LOGGING UPDATED");
const QString kRight = kObjConnectedUsers;

// A user of this program: a blue head; a till operator: a green till.
QIcon personIcon(bool tillOperator) {
    // Painted on first use and kept for later refreshes. A QPixmap needs the running application
    // object, so the icons cannot be built as namespace constants.
    static QIcon icons[2];
    QIcon& icon = icons[tillOperator ? 1 : 0];
    if (icon.isNull()) {
        QPixmap pm(24, 24);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        if (tillOperator) {
            p.setBrush(QColor(0, 128, 0));
            p.drawRoundedRect(QRectF(3, 9, 18, 12), 2, 2);
            p.drawRect(QRectF(7, 4, 10, 4));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(6, 12, 12, 3));
        } else {
            p.setBrush(QColor(0, 0, 160));
            p.drawEllipse(QRectF(8, 2, 8, 8));
            p.drawRoundedRect(QRectF(4, 12, 16, 10), 5, 5);
        }
        icon = QIcon(pm);
    }
    return icon;
}

} // namespace

// Only builds and wires the widgets; the database is first read when the window is shown.
TfrmConnectedUsers::TfrmConnectedUsers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmConnectedUsers"));
    setWindowTitle(QStringLiteral("Utilisateurs connectés"));
    resize(420, 420);

    auto* lay = new QVBoxLayout(this);
    lvUsers = new QListWidget(this);
    lvUsers->setObjectName(QStringLiteral("lvUsers"));
    lvUsers->setIconSize(QSize(24, 24));
    lay->addWidget(lvUsers, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnDisconnect = new QPushButton(QStringLiteral("Déconnecter"), this);
    btnDisconnect->setObjectName(QStringLiteral("btnDisconnect"));
    buttons->addWidget(btnDisconnect);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnClose);
    lay->addLayout(buttons);

    StatusBar1 = FormStatusBar(this);
    lay->addWidget(StatusBar1);

    connect(btnDisconnect, &QPushButton::clicked, this, [this] { btnDisconnectClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here because the header only forward-declares fb::EventListener, and unique_ptr needs
// the complete type to delete it.
TfrmConnectedUsers::~TfrmConnectedUsers() = default;

void TfrmConnectedUsers::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs once until the next hide event; a further show event in between does not set
    // up the listener again.
    if (!m_shown) {
        m_shown = true;
        RunAction([this] { FormShow(); });
    }
}

void TfrmConnectedUsers::hideEvent(QHideEvent* e) {
    // Listens only while the window is open.
    m_listener.reset();
    m_shown = false;
    QDialog::hideEvent(e);
}

void TfrmConnectedUsers::FormShow() {
    // m_shown is already true when this throws, so FormShow is not tried again until the window
    // has been hidden.
    if (!DM() || !DM()->NARDEX.IsOpen()) throw std::runtime_error("Aucune base de données n'est connectée.");
    m_canWrite = DM()->CanWrite(kRight, WC().CurrentUserId);
    StatusBar1->showMessage(WC().CurrentUserName);
    // Listening is set up before the first fill: the other order would leave a gap in which a
    // change was neither read nor announced.
    m_listener = std::make_unique<fb::EventListener>(DM()->NARDEX, QStringList{kEvent});
    connect(m_listener.get(), &fb::EventListener::EventReceived, this, [this](const QString& name, int) {
        if (name == kEvent) RunAction([this] { RefreshList(); });
    });
    RefreshList();
}

// Users and till operators are numbered separately, so id 3 can exist in both tables for two
// different people; hence two maps. Clearing them first drops the names of people deleted since
// the last reading.
void TfrmConnectedUsers::ReadNames() {
    m_userNames.clear();
    m_vendorNames.clear();
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_USER, NOM, PRENOM FROM T_USERS"));
        for (q.Open(); !q.Eof(); q.Next())
            m_userNames.insert(int(q.FieldByName(QStringLiteral("ID_USER")).AsInteger()),
                               q.FieldByName(QStringLiteral("NOM")).AsString() + QLatin1Char(' ') +
                                   q.FieldByName(QStringLiteral("PRENOM")).AsString());
    }
    {
        fb::Query q(DM()->NARDEX, QStringLiteral("SELECT ID_VENDOR, NOM, PRENOM FROM T_VENDORS"));
        for (q.Open(); !q.Eof(); q.Next())
            m_vendorNames.insert(int(q.FieldByName(QStringLiteral("ID_VENDOR")).AsInteger()),
                                 q.FieldByName(QStringLiteral("NOM")).AsString() + QLatin1Char(' ') +
                                     q.FieldByName(QStringLiteral("PRENOM")).AsString());
    }
}

void TfrmConnectedUsers::RefreshList() {
    ++m_refreshCount;
    // The names are read again each time: a user created meanwhile gets his.
    ReadNames();
    const QDate today = DM()->ServerDateTime().date();
    // clear() deletes the items, so the selection is remembered by program and id. With nothing
    // selected, keepPgm stays empty and matches no row, as rows carry "C" or "F".
    QString keepPgm;
    int keepId = -1;
    if (QListWidgetItem* cur = lvUsers->currentItem()) {
        keepPgm = cur->data(PgmRole).toString();
        keepId = cur->data(IdRole).toInt();
    }
    lvUsers->clear();
    bool viewerListed = false;
    // A log-on left open since yesterday is not listed. Someone with two open rows today gets two
    // lines.
    fb::Query q(DM()->NARDEX,
                QStringLiteral("SELECT * FROM T_LOGGING WHERE DATE_LOG_ON=:DATE_LOG_ON AND "
                               "      DATE_LOG_OFF IS NULL ORDER BY DATE_LOG_ON, TIME_LOG_ON "));
    q.ParamByName(QStringLiteral("DATE_LOG_ON")).AsDate(today);
    for (q.Open(); !q.Eof(); q.Next()) {
        const int id = int(q.FieldByName(QStringLiteral("ID_USER")).AsInteger());
        const bool till = q.FieldByName(QStringLiteral("PGM")).AsString() == QLatin1String("C");
        const auto& names = till ? m_vendorNames : m_userNames;
        const QString name = names.value(id, QStringLiteral("??"));
        // Passing lvUsers appends the item and gives the list its ownership. btnDisconnectClick
        // takes the id and name out of this caption, so a change of its format must be made there
        // too.
        auto* item = new QListWidgetItem(
            personIcon(till), QStringLiteral("[") + QString::number(id) + QStringLiteral("] - ") + name, lvUsers);
        item->setData(PgmRole, till ? QStringLiteral("C") : QStringLiteral("F"));
        item->setData(IdRole, id);
        if (id == keepId && item->data(PgmRole).toString() == keepPgm) lvUsers->setCurrentItem(item);
        // A till operator with the same number is someone else, so only rows of this program can
        // stand for the viewer.
        if (!till && id == WC().CurrentUserId && id >= 0) viewerListed = true;
    }
    // The person looking at the list is connected too, even when no log-on row
    // was written for him (the supervisor, an administrator).
    if (!viewerListed) {
        const WorkingContext& wc = WC();
        QString name = (wc.CurrentUserLastName + QLatin1Char(' ') + wc.CurrentUserFirstName).trimmed();
        if (name.isEmpty()) name = wc.CurrentUserName;
        // A viewer with a negative id gets his user name between the brackets instead of a number.
        const QString id = wc.CurrentUserId >= 0 ? QString::number(wc.CurrentUserId) : wc.CurrentUserName;
        auto* item = new QListWidgetItem(
            personIcon(false), QStringLiteral("[") + id + QStringLiteral("] - ") + name + QStringLiteral(" (vous)"),
            lvUsers);
        item->setData(PgmRole, QStringLiteral("F"));
        item->setData(IdRole, wc.CurrentUserId);
        // Rows read from the table never get this mark, and a missing value reads as false in
        // btnDisconnectClick.
        item->setData(SelfRole, true);
    }
    StatusBar1->showMessage(WC().CurrentUserName + QStringLiteral(" - ") + QString::number(lvUsers->count()) +
                            QStringLiteral(" connecté(s)"));
}

void TfrmConnectedUsers::btnDisconnectClick() {
    RunAction([this] {
        if (!m_canWrite) DenyWrite();
        QListWidgetItem* item = lvUsers->currentItem();
        if (!item) return;
        if (item->data(SelfRole).toBool()) {
            InfoBox(QStringLiteral("On ne peut pas se déconnecter soi-même !"));
            return;
        }
        const QString pgm =
            item->data(PgmRole).toString() == QLatin1String("C") ? QStringLiteral("C") : QStringLiteral("F");
        const QString caption = item->text();
        // Cuts at the first hyphen, the separator: "[12] - A-B C" gives "A-B C", so a hyphenated
        // name stays whole.
        const QString name = caption.mid(caption.indexOf(QLatin1Char('-')) + 1).trimmed();
        if (MsgBox(QStringLiteral("Déconnecter ") + name + QStringLiteral(" ?"), mtConfirmation, mbYesNo) != mrYes)
            return;
        const int open = caption.indexOf(QLatin1Char('['));
        const int close = caption.indexOf(QLatin1Char(']'));
        // For "[12] - A", open is 0 and close is 3, so mid(1, 2) gives "12".
        const QString idText =
            open >= 0 && close > open ? caption.mid(open + 1, close - open - 1).trimmed() : QString();
        const int id = IsNumber(idText) ? idText.toInt() : -1;
        // Catches the viewer's own row when it came from T_LOGGING and so has no SelfRole mark.
        // The test on "F" keeps a till operator with the same number disconnectable.
        if (pgm == QLatin1String("F") && id == WC().CurrentUserId) {
            InfoBox(QStringLiteral("On ne peut pas se déconnecter soi-même !"));
            return;
        }
        if (id < 0) return;
        // The person's open log-ons are closed and the request is left for his
        // workstation; his earlier log-ons stay as they are.
        const QDateTime now = DM()->ServerDateTime();
        const bool ok = DM()->WriteStep([&] {
            // No date in the condition: rows still open from earlier days, which the list does not
            // show, are closed as well.
            fb::Query off(DM()->NARDEX,
                          QStringLiteral("UPDATE T_LOGGING SET DATE_LOG_OFF=:DATE_LOG_OFF, "
                                         "TIME_LOG_OFF=:TIME_LOG_OFF WHERE ID_USER=:ID_USER AND "
                                         "PGM=:PGM AND DATE_LOG_OFF IS NULL"));
            off.ParamByName(QStringLiteral("DATE_LOG_OFF")).AsDate(now.date());
            off.ParamByName(QStringLiteral("TIME_LOG_OFF")).AsTime(WholeSeconds(now.time()));
            off.ParamByName(QStringLiteral("ID_USER")).AsInteger(id);
            off.ParamByName(QStringLiteral("PGM")).AsString(pgm);
            off.ExecSQL();
            // Closing the rows does not by itself end the other session: in this program,
            // TDM::handleForcedLogOff acts on a request found in T_LOG_OFF, not on T_LOGGING.
            DM()->RequestLogOff(id, pgm, now);
        });
        // Refreshes at once rather than waiting for the event; after a failed step the list stays
        // as it was.
        if (ok) RefreshList();
    });
}
