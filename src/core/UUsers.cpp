#include "core/UUsers.h"
TfrmUsers::TfrmUsers(TfrmListUsers* list, QWidget* parent) : QDialog(parent), m_list(list) { setObjectName(QStringLiteral("frmUsers")); }
TfrmUsers::~TfrmUsers() = default;
void TfrmUsers::btnNewClick() {}
void TfrmUsers::btnEditClick() {}
void TfrmUsers::btnDeleteClick() {}
void TfrmUsers::btnCancelClick() {}
bool TfrmUsers::btnSaveClick() { return false; }
void TfrmUsers::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
void TfrmUsers::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }
void TfrmUsers::keyPressEvent(QKeyEvent* e) { QDialog::keyPressEvent(e); }
void TfrmUsers::reject() { QDialog::reject(); }
void TfrmUsers::setState(const QString& s) { m_state = s; }
void TfrmUsers::loadFields() {}
bool TfrmUsers::askCloseOk() { return true; }
