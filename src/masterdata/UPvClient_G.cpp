/*
 * Sets up the shared customer and article grid for prices.
 */
#include "masterdata/UPvClient_G.h"

TfrmPvClient_G::TfrmPvClient_G(QWidget* parent) : TClientArticleGrid(ClientArticleKind::Price, parent) {
    setObjectName(QStringLiteral("frmPvClient_G"));
    setWindowTitle(QStringLiteral("Prix de Ventes par Clients"));
}
