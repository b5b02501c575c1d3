#pragma once
#include <QDate>
#include <QString>
class QWidget;
struct ListVrsDCriteria {
    QString side = "C"; // "C" customers (FVCR), anything else suppliers (FVFR)
    qint64 idParty = -1;
    QString partyName;
    QDate dateD, dateF;
    bool manualOnly = false;
};
// Modal preview of the payments of one party over the period.
void PreviewListVrsD(QWidget* parent, const ListVrsDCriteria& criteria);
