/*
 * Sets up the shared customer and article grid for quotas.
 */
#include "masterdata/UQuota_Client_G.h"

TfrmQuota_Client_G::TfrmQuota_Client_G(QWidget* parent) : TClientArticleGrid(ClientArticleKind::Quota, parent) {
    setObjectName(QStringLiteral("frmQuota_Client_G"));
    setWindowTitle(QStringLiteral("Quotas par Clients"));
}
