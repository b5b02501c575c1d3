#include "core/UListUsers.h"
TfrmListUsers::TfrmListUsers(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmListUsers")); }
TfrmListUsers::~TfrmListUsers() = default;
void TfrmListUsers::Refresh(int) {}
const TfrmListUsers::Row* TfrmListUsers::currentRow() const { return nullptr; }
void TfrmListUsers::btnEditClick() {}
void TfrmListUsers::btnDeleteClick() {}
void TfrmListUsers::updateButtons() {}
