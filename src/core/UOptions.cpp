#include "core/UOptions.h"
TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("frmOptions")); }
TfrmOptions::~TfrmOptions() = default;
void TfrmOptions::SeedFirstRow() {}
bool TfrmOptions::LoadLogo(const QString&) { return false; }
bool TfrmOptions::btnOkClick() { return false; }
void TfrmOptions::btnLogoClick() {}
void TfrmOptions::btnDelLogoClick() {}
void TfrmOptions::showEvent(QShowEvent* e) { QDialog::showEvent(e); }
void TfrmOptions::done(int r) { QDialog::done(r); }
void TfrmOptions::buildUi() {}
void TfrmOptions::readParams() {}
void TfrmOptions::fillLists() {}
void TfrmOptions::readIni() {}
void TfrmOptions::applyUseBon() {}
bool LoadDossierSettings() { return false; }
