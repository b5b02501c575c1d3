// The login's status bar at the width of a small screen: the whole version, and
// a long database path shortened in its middle with the whole path in a tooltip.
#include <QApplication>
#include <QLabel>
#include <QStatusBar>
#include <gtest/gtest.h>
#include "LoginTestUtil.h"
#include "core/UPassWord.h"

using namespace logintest;

namespace {
class LoginFooter : public SessionTest {};
} // namespace

TEST_F(LoginFooter, ShowsTheWholeVersionAndALongPathElidedInTheMiddle) {
    // A dossier with a user: no first-run question before the login.
    exec(
        QStringLiteral("INSERT INTO T_USERS (ID_USER, USER_ID, PW, ACCESS, IS_BLOQUED, NOM, PRENOM, TYPE_USER) "
                       "VALUES (4, 'ALI', '', 0, 0, 'ALI', 'ALI', 1)"));
    const QString savedName = WC().DatabaseName;
    const QString longName =
        QStringLiteral("/srv/nardex/donnees-de-la-societe-principale/archives/comptabilite/D01/D01_NARDEX_2026.FDB");
    WC().AppVersion = QStringLiteral("6.12.345.6789");
    WC().DatabaseName = longName;
    QString version, shown, tip;
    int versionWidth = 0, versionText = 0;
    {
        TfrmPassWord dlg;
        ModalScript modal({[&](QDialog* d) {
            d->resize(d->minimumWidth(), d->height());
            QApplication::processEvents();
            auto* v = d->findChild<QLabel*>(QStringLiteral("pnlVersion"));
            auto* db = d->findChild<QLabel*>(QStringLiteral("pnlDatabase"));
            version = v->text();
            versionWidth = v->contentsRect().width();
            versionText = v->fontMetrics().horizontalAdvance(version);
            shown = db->text();
            tip = db->toolTip();
            return int(QDialog::Rejected);
        }});
        ShowModal(&dlg);
    }
    WC().DatabaseName = savedName;
    EXPECT_EQ(version, QStringLiteral("Nardex 6.12.345.6789"));
    EXPECT_GE(versionWidth, versionText);
    EXPECT_EQ(tip, longName);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral(".FDB"))) << shown.toStdString();
}
