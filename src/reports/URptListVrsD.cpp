#include "reports/URptListVrsD.h"

#include "ui/UMsgBox.h"

void PreviewListVrsD(QWidget*, const ListVrsDCriteria&) { InfoBox(QStringLiteral("Listing à venir")); }
