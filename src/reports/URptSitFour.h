#pragma once
// The printed statement of a supplier: the customer statement's listing on the
// supplier side (URptSitClient.h).
#include "reports/URptSitClient.h"

class TfrmRptSitFour : public TfrmRptSitClient {
    Q_OBJECT
public:
    explicit TfrmRptSitFour(fb::Connection* conn = nullptr, QObject* owner = nullptr) : TfrmRptSitClient(conn, owner) {
        Side = QStringLiteral("F");
    }
};
