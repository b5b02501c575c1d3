#pragma once
// The papers sent to a supplier before buying: the purchase order in three
// models (FENT_C/FDET_C) and the pro-forma request (FENT_DP/FDET_DP). They list
// articles and quantities, never a price. One layout class, configured by model.
#include <QImage>
#include <memory>
#include "printing/QueryRows.h"
#include "printing/RptLayout.h"

enum class OrderModel { Order, OrderRef, PickUp, Request };

class TOrderLayout : public TRptLayout {
    Q_OBJECT
public:
    explicit TOrderLayout(OrderModel model, QObject* owner = nullptr);
    ~TOrderLayout() override;

    qint64 IdFact = 0;

    report::Band* bdTitle = nullptr;
    report::Band* DetailBand = nullptr;
    report::Band* bdSummary = nullptr;
    report::Band* pgFooter = nullptr;

    bool DocumentExists() override;

    OrderModel Model() const { return m_model; }
    int LineCounter() const { return m_lineCounter; }
    int RowHeight() const { return m_rowHeight; }
    double FrameDepth() const { return m_frameDepth; }
    // The stamp picture printed on the pick-up order: "Cachet.jpg" of the dossier.
    static QString StampFile();

private:
    void buildTitle();
    void buildDetail();
    void buildSummary();
    void buildFooter();
    void reportStart();
    void titleBeforePrint(report::Band& b);
    void detailBeforePrint(report::Band& b);
    void summaryBeforePrint(report::Band& b, bool& print);
    void footerBeforePrint(report::Band& b, bool& print);
    void sizeRules(double depth);
    QString headerTable() const;
    QString headerSql() const;
    QString lineSql() const;

    OrderModel m_model;
    double m_width;
    std::unique_ptr<QueryRows> qEnt;
    std::unique_ptr<QueryRows> qDet;
    QString m_supplierName, m_supplierAddress, m_supplierCode;
    QString m_driver;
    QImage m_logo;
    int m_lineCounter = 0;
    int m_rowHeight = 22;
    double m_frameDepth = 572;
};

// The purchase order, model 1: article codes.
class TfrmRptBC : public TOrderLayout {
    Q_OBJECT
public:
    explicit TfrmRptBC(QObject* owner = nullptr) : TOrderLayout(OrderModel::Order, owner) {}
};

// The purchase order with the article references in place of their codes.
class TfrmRptBC_Ref : public TOrderLayout {
    Q_OBJECT
public:
    explicit TfrmRptBC_Ref(QObject* owner = nullptr) : TOrderLayout(OrderModel::OrderRef, owner) {}
};

// The pick-up order: driver and truck on every article line, the company's
// customer code at the supplier, and the stamp picture.
class TfrmRptBC_Osmerkande : public TOrderLayout {
    Q_OBJECT
public:
    explicit TfrmRptBC_Osmerkande(QObject* owner = nullptr) : TOrderLayout(OrderModel::PickUp, owner) {}
};
