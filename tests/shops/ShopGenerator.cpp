#include "ShopGenerator.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <set>
#include "core/UDM.h"
#include "core/USession.h"
#include "core/WorkingContext.h"
#include "documents/DocKinds.h"
#include "documents/DocTotals.h"
#include "documents/DocValues.h"
#include "documents/LineWriter.h"
#include "maintenance/ExchangeKinds.h"
#include "maintenance/ExchangeRecords.h"
#include "maintenance/MaintenanceFixture.h"
#include "maintenance/UExpToNardex.h"
#include "maintenance/UImpFromNardex.h"
#include "masterdata/PartyRules.h"
#include "money/Figures.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "platform/Format.h"
#include "purchasing/UFact_Avoir_F_FR.h"
#include "purchasing/UHA.h"
#include "sales/DossierCopy.h"
#include "masterdata/UListClient.h"
#include "core/UCalendar.h"
#include "finance/PaymentSide.h"
#include "finance/UVCR.h"
#include "finance/UVFR.h"
#include <QCalendarWidget>
#include <QCheckBox>
#include <QPushButton>
#include "masterdata/UUpdatePack.h"
#include "sales/CounterSale.h"
#include "sales/LineEntryPanel.h"
#include "sales/UAddArt.h"
#include "sales/UAddArt_Quick.h"
#include "sales/UQte.h"
#include "sales/UQte_Code_B.h"
#include "ui/UListFrame.h"
#include "documents/LinePrice.h"
#include "ui/UDBGrid.h"
#include "sales/UFact.h"
#include "sales/UFact_V_Comptoir.h"
#include "sales/UGetProf.h"
#include "sales/UReglement.h"
#include "sales/test_tender_step.h"
#include "salesdocs/UBL.h"
#include "salesdocs/UFactProf.h"
#include "salesdocs/UFact_Avoir_F.h"
#include "support/DossierDb.h"
#include "support/Rows.h"
#include "support/TestEnv.h"
#include "ui/UMsgBox.h"

namespace shops {

namespace {

// Quantities and amounts of the seed.
class Dice {
public:
    explicit Dice(unsigned seed) : m_rng(seed) {}
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    bool chance(int percent) { return between(1, 100) <= percent; }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        return v[size_t(between(0, int(v.size()) - 1))];
    }
    // A quantity of up to three decimals (often whole).
    Money quantity(int maxWhole) {
        const int whole = between(1, maxWhole);
        switch (between(0, 3)) {
        case 0: return Money(whole);
        case 1: return Money::fromScaled(whole * 10 + between(1, 9), 1);
        case 2: return Money::fromScaled(whole * 100 + between(1, 99), 2);
        default: return Money::fromScaled(whole * 1000 + between(1, 999), 3);
        }
    }
    // A price in dinars with cents.
    Money price(int lo, int hi) { return Money::fromScaled(qint64(between(lo, hi)) * 100 + between(0, 99), 2); }
    Money percent() {
        static const char* p[] = {"0", "0", "2", "5", "10", "12.5"};
        return Money::fromString(QString::fromLatin1(p[between(0, 5)]));
    }
    QDate day(int year) { return QDate(year, 1, 1).addDays(between(0, 363)); }

private:
    std::mt19937 m_rng;
};

QString money(Money m) { return m.toString(); }

// The total to pay of a header as stored, with or without its stamp.
Money ToPayOf(fb::Connection& c, const QString& table, qint64 id, bool withStamp = true) {
    fb::Query q(c,
                QStringLiteral("SELECT MTHT + MTTVA + COALESCE(MT_TH, 0) - COALESCE(MTREMISE, 0), "
                               "COALESCE(MTTMB, 0) FROM %1 WHERE ID_FACT = :ID")
                    .arg(table));
    q.ParamByName(QStringLiteral("ID")).AsInteger(id);
    q.Open();
    Money m;
    if (!q.Eof()) m = q.FieldByIndex(0).AsDecimal() + (withStamp ? q.FieldByIndex(1).AsDecimal() : Money());
    q.Close();
    c.Commit();
    return m;
}

// "Today" for the session is the day of the event: the windows date what they
// write by it, as a user working that day.
void LiveOn(const QDate& day) { WC().WorkstationDayOffset = int(QDate::currentDate().daysTo(day)); }

struct Line {
    qint64 art;
    Money qte, price, remise, tva;
    int depot;
};

class Builder {
public:
    Builder(TDM& dm, fb::Connection& next, unsigned seed, std::function<void()> makeNextYear)
        : m_dm(dm),
          m_next(next),
          m_makeNextYear(std::move(makeNextYear)),
          m_split(seed * 16807u + 13u),
          m_prices(seed * 2246822519u + 17u),
          m_dice(seed),
          m_money(seed * 2654435761u + 97u),
          m_axes(seed * 40503u + 11u),
          m_roads(seed * 69069u + 5u),
          m_exchange(seed * 7919u + 3u),
          m_copies(seed * 48271u + 7u),
          m_sale(seed * 1103515245u + 12345u),
          m_switches(seed * 22695477u + 1u),
          m_dates(seed * 134775813u + 1u),
          m_redo(seed * 214013u + 2531011u),
          m_changes(seed * 1664525u + 1013904223u) {
        m_shop.seed = seed;
        m_shop.year = WC().ExerciseYear;
    }

    Shop build() {
        masterData();
        // The events of the year, in the order of their days: a document is
        // never dated before one saved earlier with a lower number.
        std::vector<std::pair<QDate, std::function<void(const QDate&)>>> events;
        auto add = [&](int count, std::function<void(const QDate&)> f) {
            for (int i = 0; i < count; ++i) events.emplace_back(m_dice.day(m_shop.year), f);
        };
        add(m_dice.between(2, 3), [this](const QDate& d) {
            trace("purchase", d);
            purchase(d);
        });
        add(m_dice.between(2, 4), [this](const QDate& d) {
            trace("invoice", d);
            invoice(d, 1);
            // Some invoices are cancelled the same day by a credit note of
            // the same lines, discount and payment mode.
            if (!::testing::Test::HasFatalFailure() && m_axes.chance(30)) {
                trace("fullCreditNote", d);
                fullCreditNote(d);
            }
        });
        add(m_dice.between(0, 1), [this](const QDate& d) {
            trace("invoice", d);
            invoice(d, -1);
        });
        add(1, [this](const QDate& d) {
            trace("counterSale", d);
            counterSale(d);
        });
        add(m_dice.between(1, 3), [this](const QDate& d) {
            trace("ticket", d);
            ticket(d);
        });
        if (m_shop.depots.size() > 1)
            add(m_dice.between(1, 2), [this](const QDate& d) {
                trace("transfer", d);
                transfer(d);
            });
        add(m_dice.between(0, 2), [this](const QDate& d) {
            trace("stockMove", d);
            stockMove(d);
        });
        add(m_dice.between(0, 2), [this](const QDate& d) {
            trace("financialCreditNote", d);
            financialCreditNote(d);
        });
        add(m_dice.between(1, 3), [this](const QDate& d) {
            trace("payment", d);
            payment(d);
        });
        add(m_dice.between(0, 2), [this](const QDate& d) {
            trace("expense", d);
            expense(d);
        });
        add(m_dice.between(0, 2), [this](const QDate& d) {
            trace("packagingNote", d);
            packagingNote(d);
        });
        if (m_shop.depots.size() > 1 && m_dice.chance(50))
            add(1, [this](const QDate& d) {
                trace("changeDefaultDepot", d);
                changeDefaultDepot(d);
            });
        // The suppliers' financial credit notes draw from a dice of their own,
        // so that the rest of a seed's shop stays what it was.
        for (int i = m_money.between(0, 2); i > 0; --i)
            events.emplace_back(m_money.day(m_shop.year), [this](const QDate& d) {
                trace("supplierCreditNote", d);
                supplierCreditNote(d);
            });
        // Lines written by the other roads: the invoice's entry panel, and the
        // imports of delivery notes and pro-formas (a dice of their own too).
        for (int i = m_roads.between(0, 2); i > 0; --i)
            events.emplace_back(m_roads.day(m_shop.year), [this](const QDate& d) {
                trace("panelInvoice", d);
                panelInvoice(d);
            });
        for (int i = m_roads.between(0, 2); i > 0; --i)
            events.emplace_back(m_roads.day(m_shop.year), [this](const QDate& d) {
                const bool notes = m_roads.chance(50);
                trace(notes ? "deliveryNotesInvoice" : "proformasInvoice", d);
                importedInvoice(d, notes);
            });
        // The roads that copy a document, and invoices whose amount discount
        // leaves a few cents to pay (a dice of their own too).
        for (int i = m_copies.between(0, 2); i > 0; --i)
            events.emplace_back(m_copies.day(m_shop.year), [this](const QDate& d) {
                trace("duplicateInvoice", d);
                duplicateInvoice(d);
            });
        for (int i = m_copies.between(0, 1); i > 0; --i)
            events.emplace_back(m_copies.day(m_shop.year), [this](const QDate& d) {
                trace("nearTotalDiscountInvoice", d);
                nearTotalDiscountInvoice(d);
            });
        // The same sale made by every road that writes a sales line (a dice of
        // its own), and "Si stock insuffisant" switched during the year.
        for (int i = m_sale.between(1, 2); i > 0; --i)
            events.emplace_back(m_sale.day(m_shop.year), [this](const QDate& d) {
                trace("sameSaleEveryRoad", d);
                sameSaleEveryRoad(d);
            });
        for (int i = m_redo.between(0, 1); i > 0; --i)
            events.emplace_back(m_redo.day(m_shop.year), [this](const QDate& d) {
                trace("paymentRedone", d);
                paymentRedone(d);
            });
        if (m_switches.chance(60))
            events.emplace_back(QDate(m_shop.year, 2, 1).addDays(m_switches.between(0, 300)), [this](const QDate& d) {
                trace("switchStockSetting", d);
                switchStockSetting(d);
            });
        // "Remise globale en montant" switched in the middle of the year; the
        // documents saved before keep their discount.
        if (m_axes.chance(40))
            events.emplace_back(QDate(m_shop.year, 6, 1).addDays(m_axes.between(0, 90)), [this](const QDate& d) {
                trace("switchDiscountSetting", d);
                switchDiscountSetting(d);
            });
        // The next year, made by the program's creation on a day of the year
        // (a dice of its own): the master data made so far goes there through
        // the creation; what is made after it in both years, as the user
        // types it in both.
        events.emplace_back(m_split.day(m_shop.year), [this](const QDate& d) {
            trace("createNextYear", d);
            if (conn().InTransaction()) conn().Commit();
            m_makeNextYear();
            m_created = m_next.IsOpen();
            ASSERT_TRUE(m_created) << "the next year's creation";
            log(QStringLiteral("%1 the next year made from this one").arg(FormatDate(d)));
        });
        // Saved documents opened again later in the year and changed (a dice
        // of their own; on a day shared with another event, they come last).
        for (int i = m_changes.between(0, 2); i > 0; --i)
            events.emplace_back(m_changes.day(m_shop.year), [this](const QDate& d) {
                trace("changedDocument", d);
                changedDocument(d);
            });
        std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [day, run] : events) {
            LiveOn(day);
            run(day);
            if (::testing::Test::HasFatalFailure()) break;
        }
        // At the year's end the invoices and purchases go to a second dossier
        // through the exchange files.
        if (!::testing::Test::HasFatalFailure()) exchangeRoad();
        // And some are copied, more than once, into another dossier.
        if (!::testing::Test::HasFatalFailure()) copyRoad();
        // The parties that only hold an opening balance or packaging: no
        // document names them, the readers and the deletion see them.
        for (qint64 id : m_idleClients) m_shop.clients.push_back(id);
        for (qint64 id : m_idleSuppliers) m_shop.suppliers.push_back(id);
        return m_shop;
    }

private:
    fb::Connection& conn() { return m_dm.NARDEX; }
    void log(const QString& s) {
        m_shop.log << s;
        if (qEnvironmentVariableIsSet("NARDEX_SHOP_TRACE")) std::cerr << s.toStdString() << std::endl;
    }
    void trace(const char* what, const QDate& d) {
        if (qEnvironmentVariableIsSet("NARDEX_SHOP_TRACE"))
            std::cerr << "-> " << what << " " << d.toString(Qt::ISODate).toStdString() << std::endl;
    }
    // The master data the user types: into the next year too once it is
    // made (before, its creation copies it).
    void bothYears(const std::function<void(fb::Connection&)>& f) {
        f(conn());
        if (!m_created) return;
        f(m_next);
        m_next.Commit();
    }

    void masterData() {
        const Money rates[] = {Money(0), Money(9), Money(19)};
        const int count = m_dice.between(3, 5);
        const int depots = m_dice.between(1, 3);
        for (int d = 1; d <= depots; ++d) {
            const QString name = QStringLiteral("DEPOT %1").arg(d);
            m_shop.depots.push_back(rows::Depot(conn(), name));
        }
        // The packaging of one article: a crate the customer gives back.
        m_shop.packaging = rows::InsertReturning(
            conn(), QStringLiteral("FEMB"),
            {{QStringLiteral("NO_ORD"), 1}, {QStringLiteral("LIBELLE"), QStringLiteral("CAISSE")}},
            QStringLiteral("ID_EMB"));
        for (int i = 1; i <= count; ++i) {
            ShopArticle a;
            a.id = i;
            a.desig = QStringLiteral("ARTICLE %1").arg(QChar(QLatin1Char(char('A' + i - 1))));
            a.barcode = QStringLiteral("61300%1").arg(i);
            a.tva = rates[m_dice.between(0, 2)];
            a.purchasePrice = m_dice.price(20, 400);
            a.salePrice = (a.purchasePrice * Money::fromString(QStringLiteral("1.3"))).truncDecimals(2);
            rows::Values v{{QStringLiteral("TVA"), a.tva.toString()},
                           {QStringLiteral("P_HA"), a.purchasePrice.toString()},
                           {QStringLiteral("P_VENTE"), a.salePrice.toString()},
                           {QStringLiteral("CODE_B"), a.barcode},
                           {QStringLiteral("VISIBLE"), 1},
                           {QStringLiteral("COND"), QStringLiteral("6")}};
            if (i == 1) v[QStringLiteral("ID_EMBALLAGE")] = m_shop.packaging;
            bothYears([&](fb::Connection& c) { rows::Article(c, a.id, a.desig, v); });
            m_shop.articles.push_back(a);
            // Some articles have no stock row in some depots: the first
            // movement there must make it.
            for (qint64 d : m_shop.depots)
                if (m_dice.chance(60))
                    rows::Insert(conn(), QStringLiteral("QTE_IN_DEPOT"),
                                 {{QStringLiteral("ID_DEPOT"), d},
                                  {QStringLiteral("ID_ART"), a.id},
                                  {QStringLiteral("QT_ST"), 0}});
        }
        for (int i = 1; i <= 2; ++i) {
            bothYears([&](fb::Connection& c) {
                rows::Client(c, 10 + i, QStringLiteral("CLIENT %1").arg(i), {{QStringLiteral("ADR"), "ALGER"}});
                rows::Supplier(c, 20 + i, QStringLiteral("FOURNISSEUR %1").arg(i));
            });
            m_shop.clients.push_back(10 + i);
            m_shop.suppliers.push_back(20 + i);
        }
        m_shop.counterClient = EnsureCounterClient(m_dm).id;
        conn().Commit();
        // Packaging counted in packs of the article's COND, or bottle by bottle.
        if (m_dice.chance(50)) {
            bothYears(
                [](fb::Connection& c) { c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET USE_PACK = 1")); });
            conn().Commit();
            WC().UsePack = true;
        }
        // The header's discount typed as an amount, or as a percentage.
        if (m_dice.chance(30)) {
            bothYears(
                [](fb::Connection& c) { c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET REM_GLOB_MT = 1")); });
            conn().Commit();
            WC().GlobalDiscountAsAmount = true;
        }
        // A default depot or none.
        if (depots > 1 && m_dice.chance(60)) setDefaultDepot(m_dice.pick(m_shop.depots));
        families();
        idleParties();
        prices();
        // A stamp duty of 1 % of the tax-inclusive total, with a ceiling that
        // a large cash invoice reaches.
        if (m_axes.chance(50)) {
            const Money ceiling = m_axes.chance(50) ? Money(2500) : Money(30);
            bothYears([&](fb::Connection& c) {
                fb::Query q(c, QStringLiteral("UPDATE T_PARAMS SET TMB_FORMULE = :F, TMB_PLAFOND = :P"));
                q.ParamByName(QStringLiteral("F")).AsString(QStringLiteral("TTC*1/100"));
                q.ParamByName(QStringLiteral("P")).AsDecimal(ceiling);
                q.ExecSQL();
            });
            conn().Commit();
            WC().StampFormula = QStringLiteral("TTC*1/100");
            WC().StampCeiling = ceiling;
            m_shop.stampFormula = WC().StampFormula;
            log(QStringLiteral("stamp duty TTC*1/100, ceiling %1").arg(money(ceiling)));
        }
        log(QStringLiteral("seed %1: %2 articles, depots %3, default depot %4, packaging in packs %5, "
                           "discount as an amount %6")
                .arg(m_shop.seed)
                .arg(count)
                .arg(depotList())
                .arg(WC().DefaultDepotId)
                .arg(WC().UsePack ? 1 : 0)
                .arg(WC().GlobalDiscountAsAmount ? 1 : 0));
        for (const ShopArticle& a : m_shop.articles)
            log(QStringLiteral("  article %1 %2 TVA %3 P_HA %4 P_VENTE %5")
                    .arg(a.id)
                    .arg(a.desig, money(a.tva), money(a.purchasePrice), money(a.salePrice)));
    }
    // The prices the price rule proposes besides P_VENTE (a dice of their
    // own): levels PV1 to PV4 on some articles, a customer of a price
    // category, a customer's own price, a quantity bracket; and, with several
    // depots, the setting "Si stock insuffisant" on refuse.
    void prices() {
        QStringList told;
        for (const ShopArticle& a : m_shop.articles) {
            if (!m_prices.chance(70)) continue;
            bothYears([&](fb::Connection& c) {
                fb::Query q(c,
                            QStringLiteral("UPDATE FART SET PV1 = :P1, PV2 = :P2, PV3 = :P3, PV4 = :P4 "
                                           "WHERE ID_ART = :A"));
                for (int level = 1; level <= 4; ++level)
                    q.ParamByName(QStringLiteral("P%1").arg(level))
                        .AsDecimal(
                            (a.salePrice * Money::fromString(QStringLiteral("0.9%1").arg(level))).truncDecimals(2));
                q.ParamByName(QStringLiteral("A")).AsInteger(a.id);
                q.ExecSQL();
            });
            told << QStringLiteral("levels of %1").arg(a.id);
        }
        const int category = m_prices.between(0, 6);
        bothYears([&](fb::Connection& c) {
            c.ExecuteImmediate(QStringLiteral("UPDATE FCL SET ID_CAT = %1 WHERE ID_CLIENT = 12").arg(category));
        });
        told << QStringLiteral("customer 12 of category %1").arg(category);
        m_priceFacts.category = category;
        const ShopArticle& own = m_prices.pick(m_shop.articles);
        const Money ownPrice = (own.salePrice * Money::fromString(QStringLiteral("0.88"))).truncDecimals(2);
        bothYears([&](fb::Connection& c) {
            rows::Insert(c, QStringLiteral("PV_CLT"),
                         {{QStringLiteral("ID_CLIENT"), 11},
                          {QStringLiteral("ID_ART"), own.id},
                          {QStringLiteral("P_VENTE"), ownPrice.toString()}});
        });
        told << QStringLiteral("customer 11 buys %1 at %2").arg(own.id).arg(money(ownPrice));
        m_priceFacts.ownArt = own.id;
        m_priceFacts.ownPrice = ownPrice;
        const ShopArticle& bracketed = m_prices.pick(m_shop.articles);
        const Money bracket = (bracketed.salePrice * Money::fromString(QStringLiteral("0.85"))).truncDecimals(2);
        const int from = m_prices.between(2, 10);
        bothYears([&](fb::Connection& c) {
            rows::Insert(c, QStringLiteral("T_OTHER_PRICE"),
                         {{QStringLiteral("ID_PRICE"), 1},
                          {QStringLiteral("ID_ART"), bracketed.id},
                          {QStringLiteral("QTE_MIN"), from},
                          {QStringLiteral("QTE_MAX"), 1000000},
                          {QStringLiteral("PRIX"), bracket.toString()}});
        });
        told << QStringLiteral("%1 at %2 from %3 units").arg(bracketed.id).arg(money(bracket)).arg(from);
        m_priceFacts.bracketArt = bracketed.id;
        m_priceFacts.bracketFrom = from;
        m_priceFacts.bracketPrice = bracket;
        if (m_shop.depots.size() > 1 && m_prices.chance(50)) {
            bothYears([](fb::Connection& c) { c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET DEC_STK = 1")); });
            WC().StockShortageAction = 1;
            told << QStringLiteral("short stock refused");
        }
        conn().Commit();
        log(QStringLiteral("prices: %1").arg(told.join(QStringLiteral(", "))));
    }

    // Two families; each article of one of them, of a family deleted since,
    // or of none.
    void families() {
        bothYears([](fb::Connection& c) {
            rows::Insert(c, QStringLiteral("FFAM"),
                         {{QStringLiteral("ID_FAM"), 1}, {QStringLiteral("LIBELLE"), "BOISSONS"}});
            rows::Insert(c, QStringLiteral("FFAM"),
                         {{QStringLiteral("ID_FAM"), 2}, {QStringLiteral("LIBELLE"), "EPICERIE"}});
            rows::Insert(c, QStringLiteral("FFAM"),
                         {{QStringLiteral("ID_FAM"), 9}, {QStringLiteral("LIBELLE"), "ANCIENNE"}});
        });
        QStringList of;
        for (const ShopArticle& a : m_shop.articles) {
            const int family = std::vector<int>{0, 1, 2, 9}[size_t(m_axes.between(0, 3))];
            bothYears([&](fb::Connection& c) {
                fb::Query q(c, QStringLiteral("UPDATE FART SET ID_FAM = :F WHERE ID_ART = :A"));
                if (family == 0)
                    q.ParamByName(QStringLiteral("F")).SetNull();
                else
                    q.ParamByName(QStringLiteral("F")).AsInteger(family);
                q.ParamByName(QStringLiteral("A")).AsInteger(a.id);
                q.ExecSQL();
            });
            of << QStringLiteral("%1:%2").arg(a.id).arg(family == 0 ? QStringLiteral("none") : QString::number(family));
        }
        bothYears([](fb::Connection& c) { c.ExecuteImmediate(QStringLiteral("DELETE FROM FFAM WHERE ID_FAM = 9")); });
        conn().Commit();
        log(QStringLiteral("families (9 deleted): %1").arg(of.join(QLatin1Char(' '))));
    }

    // A customer and a supplier with an opening balance (and crates) and no
    // document yet, as every party is in January after a closing.
    void idleParties() {
        const Money owed = m_axes.price(100, 2000), due = m_axes.price(100, 2000);
        const int crates = m_axes.between(1, 5);
        const bool supplierCrates = m_axes.chance(50);
        rows::Client(conn(), 13, QStringLiteral("CLIENT 3"), {{QStringLiteral("OLDSOLDE"), owed.toString()}});
        rows::Supplier(conn(), 23, QStringLiteral("FOURNISSEUR 3"), {{QStringLiteral("OLDSOLDE"), due.toString()}});
        rows::Insert(conn(), QStringLiteral("SLD_EMB"),
                     {{QStringLiteral("TYPE_TIERS"), "C"},
                      {QStringLiteral("ID_TIERS"), 13},
                      {QStringLiteral("ID_EMB"), m_shop.packaging},
                      {QStringLiteral("QTE"), crates}});
        if (supplierCrates)
            rows::Insert(conn(), QStringLiteral("SLD_EMB"),
                         {{QStringLiteral("TYPE_TIERS"), "F"},
                          {QStringLiteral("ID_TIERS"), 23},
                          {QStringLiteral("ID_EMB"), m_shop.packaging},
                          {QStringLiteral("QTE"), 2}});
        conn().Commit();
        m_idleClients.push_back(13);
        m_idleSuppliers.push_back(23);
        log(QStringLiteral("customer 13 opening %1 and %2 crates; supplier 23 opening %3%4")
                .arg(money(owed))
                .arg(crates)
                .arg(money(due), supplierCrates ? QStringLiteral(" and 2 crates") : QString()));
    }

    QString depotList() const {
        QStringList l;
        for (qint64 d : m_shop.depots) l << QString::number(d);
        return l.join(QLatin1Char(','));
    }

    // The options window: the dossier's setting and the session's.
    void setDefaultDepot(qint64 depot) {
        fb::Query q(conn(), QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=:D"));
        q.ParamByName(QStringLiteral("D")).AsInteger(depot);
        q.ExecSQL();
        conn().Commit();
        WC().DefaultDepotId = int(depot);
    }
    void changeDefaultDepot(const QDate& d) {
        std::vector<qint64> others;
        for (qint64 x : m_shop.depots)
            if (x != WC().DefaultDepotId) others.push_back(x);
        const qint64 depot = m_dice.pick(others);
        setDefaultDepot(depot);
        log(QStringLiteral("%1 default depot -> %2").arg(FormatDate(d)).arg(depot));
    }

    std::vector<Line> randomLines(bool purchase, int sign) { return randomLines(purchase, sign, m_dice); }
    std::vector<Line> randomLines(bool purchase, int sign, Dice& dice) {
        std::vector<Line> lines;
        const int n = dice.between(1, 3);
        for (int i = 0; i < n; ++i) {
            const ShopArticle& a = dice.pick(m_shop.articles);
            Line l;
            l.art = a.id;
            l.qte = dice.quantity(purchase ? 30 : 12);
            l.price = purchase ? a.purchasePrice : a.salePrice;
            if (dice.chance(30)) l.price = dice.price(10, 900);
            l.remise = dice.percent();
            l.tva = a.tva;
            l.depot = int(dice.pick(m_shop.depots));
            lines.push_back(l);
        }
        (void)sign;
        return lines;
    }

    // A document of an editor: the header saved as "Enregistrer" saves it,
    // each line written as its dialog writes it, then what follows every
    // change of lines (the totals and the payment row).
    template <class Editor>
    void editorDocument(Editor& w, const QDate& d, qint64 party, int mode, Money discount,
                        const std::vector<Line>& lines, int sign, const QString& table) {
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal; // the party picker a new document opens: closed
            w.btnNewClick();
        }
        ASSERT_EQ(w.EditState, QStringLiteral("I")) << "new " << table.toStdString();
        // The date typed, or picked in the calendar (a double click on it).
        const bool picked = m_dates.chance(30);
        if (picked) {
            w.edDFact->clear();
            ModalScript calendar({[&d](QDialog* dlg) {
                auto* c = qobject_cast<TfrmCalendar*>(dlg);
                if (!c) return int(QDialog::Rejected);
                c->myCalend->setSelectedDate(d);
                return int(QDialog::Accepted);
            }});
            QTest::mouseDClick(w.edDFact, Qt::LeftButton);
        } else {
            w.edDFact->setText(FormatDate(d));
        }
        w.edCdClient->setFocus();
        w.edCdClient->setText(QString::number(party));
        Q_EMIT w.edCdClient->editingFinished();
        if (auto* mp = w.template findChild<QComboBox*>(QStringLiteral("cmbMP"))) mp->setCurrentIndex(mode);
        // the discount is typed once the lines are written (an amount discount
        // is bounded by them)
        bool saved = false;
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            saved = w.btnSaveClick();
            ASSERT_TRUE(saved) << table.toStdString() << " not saved: " << box.texts().join(" / ").toStdString();
        }
        const qint64 id = w.IdFact;
        ASSERT_GT(id, 0);
        record(QStringLiteral("road.date"),
               QStringLiteral("%1 id %2 dated %3 %4")
                   .arg(table)
                   .arg(id)
                   .arg(FormatDate(d), picked ? QStringLiteral("in the calendar") : QStringLiteral("typed")),
               QStringLiteral("the day"), Money(d.toJulianDay()), QStringLiteral("the header's"),
               Money(storedDay(table, QStringLiteral("DFACT"), QStringLiteral("ID_FACT"), id).toJulianDay()));
        const DocKindConfig& cfg = w.config();
        for (const Line& l : lines) {
            doc::LineWrite lw;
            lw.kind = cfg.kind;
            lw.table = cfg.detailTable;
            lw.idFact = id;
            lw.idArt = l.art;
            lw.qte = l.qte * Money(sign);
            lw.pUnit = l.price;
            lw.tva = l.tva;
            lw.remise = l.remise;
            const bool depots = doc::ChoosesDepot(cfg.kind);
            lw.idDepot = depots ? l.depot : -1;
            lw.ensureDepotRow = depots && l.depot > 0;
            if (cfg.kind == doc::KindPurchase) lw.salePrice = std::nullopt;
            const doc::LineWriteResult r = doc::WriteLine(lw);
            ASSERT_TRUE(r.ok) << "line of " << table.toStdString();
        }
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            ASSERT_TRUE(w.AfterLinesChanged()) << table.toStdString();
        }
        auto* typed = w.template findChild<QLineEdit*>(QStringLiteral("edRemise"));
        if (typed && !discount.isZero()) {
            {
                MsgBoxScript box({}, mrYes);
                ModalScript modal;
                w.btnEditClick();
                typed->setText(discount.toString());
                ASSERT_TRUE(w.btnSaveClick())
                    << table.toStdString() << " discount not saved: " << box.texts().join(" / ").toStdString();
            }
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            ASSERT_TRUE(w.AfterLinesChanged()) << table.toStdString();
        }
        ShopDoc doc;
        doc.table = table;
        doc.id = id;
        doc.number = w.LoadedNoFact.trimmed();
        doc.date = d;
        doc.party = party;
        doc.avoir = sign;
        doc.mode = mode;
        m_shop.docs.push_back(doc);
        QStringList ls;
        for (const Line& l : lines)
            ls << QStringLiteral("art %1 x %2 at %3 less %4 % TVA %5 depot %6")
                      .arg(l.art)
                      .arg(money(l.qte * Money(sign)), money(l.price), money(l.remise), money(l.tva))
                      .arg(l.depot);
        log(QStringLiteral("%1 %2 %3 id %4 party %5 mode %6 discount %7 %: %8")
                .arg(FormatDate(d), table, doc.number)
                .arg(id)
                .arg(party)
                .arg(mode)
                .arg(money(discount), ls.join(QStringLiteral("; "))));
    }

    void purchase(const QDate& d) {
        TFrmHA w;
        w.IdFact = -1;
        w.Avoir = 1;
        w.show();
        editorDocument(w, d, m_dice.pick(m_shop.suppliers), m_dice.between(0, 2), m_dice.percent(),
                       randomLines(true, 1), 1, QStringLiteral("FENT_H"));
    }

    // An invoice whose lines are typed in its entry panel (Shift+Insert, the
    // barcode, the quantity, the price, "Enregistrer").
    void panelInvoice(const QDate& d) {
        TFrmFact w;
        w.IdFact = -1;
        w.Avoir = 1;
        w.show();
        const qint64 party = m_roads.pick(m_shop.clients);
        const int mode = m_roads.between(0, 2);
        const Money discount = m_roads.percent();
        editorDocument(w, d, party, mode, Money(), {}, 1, QStringLiteral("FENT"));
        if (::testing::Test::HasFatalFailure()) return;
        QStringList typed;
        for (int i = m_roads.between(1, 3); i > 0; --i) {
            const ShopArticle& a = m_roads.pick(m_shop.articles);
            // Typed as the field takes it: at most the dossier's decimals.
            const Money qte = m_roads.quantity(12).truncDecimals(WC().AmountDecimals);
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            LineEntryPanel* p = w.pnlSaisie;
            QTest::keyClick(w.Grid, Qt::Key_Insert, Qt::ShiftModifier);
            p->edCode->setText(a.barcode);
            p->LookupEntryArticle();
            p->edQte->setText(qte.toString());
            p->cmbPrix->setEditText(a.salePrice.toString());
            p->btnSaveDet->click();
            typed << QStringLiteral("art %1 x %2 (%3)")
                         .arg(a.id)
                         .arg(money(qte), box.texts().join(QStringLiteral(" / ")));
        }
        // The discount typed once the lines are there ("Modifier", the
        // discount, "Enregistrer"); refused above the lines, the change is
        // cancelled.
        QString discounted = QStringLiteral("none");
        if (!discount.isZero()) {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            w.btnEditClick();
            w.edRemise->setText(discount.toString());
            if (w.btnSaveClick()) {
                discounted = discount.toString();
            } else {
                discounted = QStringLiteral("%1 refused (%2)").arg(money(discount), box.texts().join(" / "));
                w.btnCancelClick();
            }
        }
        log(QStringLiteral("%1 panel lines of invoice %2: %3; discount %4")
                .arg(FormatDate(d), m_shop.docs.back().number, typed.join(QStringLiteral("; ")), discounted));
    }

    // A delivery note or a pro-forma of a customer, then an invoice of his
    // that imports it through the invoice's menu.
    void importedInvoice(const QDate& d, bool notes) {
        const qint64 party = m_roads.pick(m_shop.clients);
        std::vector<Line> lines = randomLines(false, 1, m_roads);
        // A note's discounts are often of a part of a percent, which cut the
        // net unit price to the cent.
        if (notes)
            for (Line& l : lines)
                if (m_copies.chance(60)) l.remise = Money::fromScaled(m_copies.between(1, 2000), 2);
        const QString table = notes ? QStringLiteral("FENT_L") : QStringLiteral("FENT_P");
        qint64 source = 0;
        if (notes) {
            TFrmBL w;
            w.IdFact = -1;
            w.show();
            editorDocument(w, d, party, -1, Money(), lines, 1, table);
            source = w.IdFact;
        } else {
            TFrmFactProf w;
            w.IdFact = -1;
            w.show();
            editorDocument(w, d, party, m_roads.between(0, 2), m_roads.percent(), lines, 1, table);
            source = w.IdFact;
        }
        if (::testing::Test::HasFatalFailure()) return;
        // The source documents are not among the shop's documents (no reader
        // of balances or stock takes them).
        const ShopDoc src = m_shop.docs.back();
        m_shop.docs.pop_back();
        m_shop.sources.push_back(src);
        TFrmFact w;
        w.IdFact = -1;
        w.Avoir = 1;
        w.show();
        editorDocument(w, d, party, m_roads.between(0, 2), Money(), {}, 1, QStringLiteral("FENT"));
        if (::testing::Test::HasFatalFailure()) return;
        MsgBoxScript box({}, mrYes);
        ModalScript modal({[source](QDialog*) {
            PickedDocIds = {int(source)};
            return int(QDialog::Accepted);
        }});
        (notes ? w.mnImporteBL : w.mnImporteProfs)->trigger();
        log(QStringLiteral("%1 invoice %2 imports %3 %4 (%5)")
                .arg(FormatDate(d), m_shop.docs.back().number, table, src.number,
                     box.texts().join(QStringLiteral(" / "))));
        // The invoice, empty before, asks what the note asked (its stamp
        // duty aside), unless the stock left a line out or nothing went in
        // (a refusal told).
        if (notes && w.LineCount > 0 && !box.texts().join(QString()).contains(QStringLiteral("insuffisante"))) {
            fb::Query q(conn(),
                        QStringLiteral("SELECT MTHT + MTTVA + COALESCE(MT_TH, 0) FROM FENT_L WHERE ID_FACT = :ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(source);
            q.Open();
            const Money note = q.Eof() ? Money() : q.FieldByIndex(0).AsDecimal();
            q.Close();
            conn().Commit();
            record(QStringLiteral("copy.note_invoice_total"),
                   QStringLiteral("FENT %1 made of FENT_L %2").arg(m_shop.docs.back().number, src.number),
                   QStringLiteral("the note's total"), note, QStringLiteral("the invoice's (no stamp)"),
                   headerToPay(QStringLiteral("FENT"), m_shop.docs.back().id, false));
        }
    }

    // "Dupliquer la facture" on an invoice of the shop, to one of its
    // customers: the copy asks what the invoice asked, and its payment row is
    // what a new invoice of its mode writes (nothing paid on account).
    void duplicateInvoice(const QDate& d) {
        std::vector<ShopDoc> invoices;
        for (const ShopDoc& x : m_shop.docs)
            if (x.table == QLatin1String("FENT") && !x.counter && x.mode >= 0 && x.date <= d) invoices.push_back(x);
        if (invoices.empty()) return;
        const ShopDoc src = m_copies.pick(invoices);
        const qint64 party = m_copies.pick(m_shop.clients);
        TFrmFact w;
        w.IdFact = src.id;
        w.Avoir = src.avoir;
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            w.show();
        }
        // An invoice on credit often holds a payment on account first.
        if (src.mode == 2 && src.avoir == 1 && m_copies.chance(60)) {
            const Money paid = Money::fromScaled(m_copies.between(1, 5000), 2);
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            w.btnEditClick();
            w.edMt_Verse->setText(paid.toString());
            const bool saved = w.btnSaveClick();
            if (!saved) w.btnCancelClick();
            log(QStringLiteral("%1 payment on account of %2 on FENT %3: %4")
                    .arg(FormatDate(d), money(paid), src.number,
                         saved ? QStringLiteral("saved") : box.texts().join(" / ")));
        }
        QStringList told;
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal({[party](QDialog* dlg) {
                auto* p = qobject_cast<TfrmListClient*>(dlg);
                if (!p) return int(QDialog::Rejected);
                p->IdClient = party;
                p->ClientName = QStringLiteral("CLIENT %1").arg(party - 10);
                return int(QDialog::Accepted);
            }});
            w.mnDupliqueFact->trigger();
            told = box.texts();
        }
        log(QStringLiteral("%1 duplicate of FENT %2 to party %3: %4 (%5)")
                .arg(FormatDate(d), src.number)
                .arg(party)
                .arg(w.IdFact == src.id ? QStringLiteral("not made") : w.LoadedNoFact.trimmed(),
                     told.join(QStringLiteral(" / "))));
        if (w.IdFact == src.id || w.IdFact <= 0) return;
        ShopDoc copy = src;
        copy.id = w.IdFact;
        copy.number = w.LoadedNoFact.trimmed();
        copy.date = d;
        copy.party = party;
        m_shop.docs.push_back(copy);
        const QString what = QStringLiteral("FENT %1 duplicate of %2").arg(copy.number, src.number);
        const Money toPay = headerToPay(QStringLiteral("FENT"), copy.id);
        Money paid;
        {
            fb::Query q(conn(), QStringLiteral("SELECT COALESCE(SUM(MONTANT), 0) FROM FVCR WHERE ID = :ID"));
            q.ParamByName(QStringLiteral("ID")).AsString(QStringLiteral("F") + copy.number);
            q.Open();
            paid = q.FieldByIndex(0).AsDecimal();
            q.Close();
            conn().Commit();
        }
        record(QStringLiteral("copy.duplicate_payment"), what, QStringLiteral("a new invoice of its mode pays"),
               copy.mode == 2 ? Money() : toPay, QStringLiteral("its payment row"), paid);
        if (!told.join(QString()).contains(QStringLiteral("insuffisante")))
            record(QStringLiteral("copy.duplicate_total"), what, QStringLiteral("the invoice's total (no stamp)"),
                   headerToPay(QStringLiteral("FENT"), src.id, false), QStringLiteral("the copy's"),
                   headerToPay(QStringLiteral("FENT"), copy.id, false));
    }

    // An invoice whose amount discount leaves between 0.01 and 1.00 to pay,
    // typed as the setting "Remise globale en montant" has it: the exchange
    // files carry it as the editor saved it.
    void nearTotalDiscountInvoice(const QDate& d) {
        const bool setting = WC().GlobalDiscountAsAmount;
        WC().GlobalDiscountAsAmount = true;
        struct Back {
            bool setting;
            ~Back() { WC().GlobalDiscountAsAmount = setting; }
        } back{setting};
        TFrmFact w;
        w.IdFact = -1;
        w.Avoir = 1;
        w.show();
        const qint64 party = m_copies.pick(m_shop.clients);
        const int mode = m_copies.between(0, 2);
        editorDocument(w, d, party, mode, Money(), randomLines(false, 1, m_copies), 1, QStringLiteral("FENT"));
        if (::testing::Test::HasFatalFailure()) return;
        const Money lines = headerToPay(QStringLiteral("FENT"), w.IdFact, false);
        const Money discount = lines - Money::fromScaled(m_copies.between(1, 100), 2);
        QString outcome = QStringLiteral("none");
        if (discount > Money()) {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            w.btnEditClick();
            w.edRemise->setText(discount.toString());
            if (w.btnSaveClick()) {
                outcome = money(discount);
            } else {
                outcome = QStringLiteral("%1 refused (%2)").arg(money(discount), box.texts().join(" / "));
                w.btnCancelClick();
            }
        }
        log(QStringLiteral("%1 invoice %2 of %3 with an amount discount of %4")
                .arg(FormatDate(d), m_shop.docs.back().number, money(lines), outcome));
    }

    // The copy of some invoices into another dossier of the year ("Transférer
    // la facture vers un autre dossier"), each more than once: every copy asks
    // what its invoice asked (its stamp duty aside: the formula is the
    // other dossier's), and the articles (no reference) are made there once.
    void copyRoad() {
        std::vector<ShopDoc> invoices;
        for (const ShopDoc& x : m_shop.docs)
            if (x.table == QLatin1String("FENT") && !x.counter) invoices.push_back(x);
        if (invoices.empty()) return;
        const QDate day(m_shop.year, 12, 31);
        LiveOn(day);
        DossierDb other;
        fb::Connection& t = other.conn();
        std::set<qint64> articles;
        QStringList done;
        for (int n = m_copies.between(1, 2); n > 0; --n) {
            const ShopDoc src = m_copies.pick(invoices);
            Money remise;
            {
                fb::Query q(conn(), QStringLiteral("SELECT COALESCE(REMISE, 0) FROM FENT WHERE ID_FACT = :ID"));
                q.ParamByName(QStringLiteral("ID")).AsInteger(src.id);
                q.Open();
                remise = q.FieldByIndex(0).AsDecimal();
                q.Close();
                fb::Query l(conn(),
                            QStringLiteral("SELECT DISTINCT ID_ART FROM FDET WHERE ID_FACT = :ID AND ID_ART > 0"));
                l.ParamByName(QStringLiteral("ID")).AsInteger(src.id);
                for (l.Open(); !l.Eof(); l.Next()) articles.insert(l.FieldByIndex(0).AsInteger());
                l.Close();
                conn().Commit();
            }
            for (int i = m_copies.between(2, 3); i > 0; --i) {
                doccopy::CopyInput in;
                in.idFact = src.id;
                in.remise = remise;
                in.targetUserId = WC().CurrentUserId;
                in.today = day;
                doccopy::CopyResult r;
                try {
                    r = doccopy::CopyInvoice(conn(), t, in);
                    t.Commit();
                } catch (const std::exception& e) {
                    t.Rollback();
                    ADD_FAILURE() << "copy of FENT " << src.number.toStdString() << ": " << e.what();
                    return;
                }
                conn().Commit();
                done << QStringLiteral("%1 -> %2").arg(src.number, r.number);
                record(QStringLiteral("copy.dossier_total"),
                       QStringLiteral("FENT %1 copied to another dossier as %2").arg(src.number, r.number),
                       QStringLiteral("the invoice's total (no stamp)"),
                       headerToPay(QStringLiteral("FENT"), src.id, false), QStringLiteral("the copy's"),
                       ToPayOf(t, QStringLiteral("FENT"), r.id, false));
            }
        }
        qint64 made = 0;
        {
            fb::Query q(t, QStringLiteral("SELECT COUNT(*) FROM FART"));
            q.Open();
            made = q.FieldByIndex(0).AsInteger();
            q.Close();
            t.Commit();
        }
        record(QStringLiteral("copy.dossier_articles_once"), QStringLiteral("articles of the copied invoices"),
               QStringLiteral("the copied invoices' articles"), Money(qint64(articles.size())),
               QStringLiteral("made in the other dossier"), Money(made));
        log(QStringLiteral("%1 copies to another dossier: %2").arg(FormatDate(day), done.join(QStringLiteral(", "))));
    }

    // The second dossier of the shop (a branch with the same catalogue,
    // depots and parties, one customer and one supplier of its own under an
    // id the shop uses), which receives the shop's invoices and purchases
    // through "Exporter vers Nardex" and the import window on the year's last
    // day. Each document keeps its total to pay, also once saved again in its
    // editor; it goes to the party of its name unless the user books it to
    // the local party of its id; each depot receives the stock the lines
    // moved in the shop.
    void exchangeRoad() {
        Dice& dice = m_exchange;
        const QDate day(m_shop.year, 12, 31);
        LiveOn(day);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        DossierDb second;
        fb::Connection& other = second.conn();
        for (size_t i = 0; i < m_shop.depots.size(); ++i)
            ASSERT_EQ(rows::Depot(other, QStringLiteral("DEPOT %1").arg(i + 1)), m_shop.depots[i])
                << "depot ids of the second dossier";
        for (const ShopArticle& a : m_shop.articles)
            rows::Article(other, a.id, a.desig,
                          {{QStringLiteral("TVA"), a.tva.toString()},
                           {QStringLiteral("P_HA"), a.purchasePrice.toString()},
                           {QStringLiteral("P_VENTE"), a.salePrice.toString()},
                           {QStringLiteral("CODE_B"), a.barcode},
                           {QStringLiteral("VISIBLE"), 1},
                           {QStringLiteral("COND"), QStringLiteral("6")}});
        // The second customer's and supplier's ids name another party there.
        const bool renamed = dice.chance(50);
        const QString localClient = renamed ? QStringLiteral("EPICERIE DU PORT") : QStringLiteral("CLIENT 2");
        const QString localSupplier = renamed ? QStringLiteral("MINOTERIE DU SUD") : QStringLiteral("FOURNISSEUR 2");
        rows::Client(other, 11, QStringLiteral("CLIENT 1"));
        rows::Client(other, 12, localClient);
        rows::Supplier(other, 21, QStringLiteral("FOURNISSEUR 1"));
        rows::Supplier(other, 22, localSupplier);
        // The counter sales' customer, as the shop names it.
        {
            fb::Query q(conn(), QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = :ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(m_shop.counterClient);
            q.Open();
            const QString name = q.Eof() ? QString() : q.FieldByIndex(0).AsString().trimmed();
            q.Close();
            conn().Commit();
            fb::Query there(other, QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = :ID"));
            there.ParamByName(QStringLiteral("ID")).AsInteger(m_shop.counterClient);
            there.Open();
            const bool known = there.FieldByIndex(0).AsInteger() > 0;
            there.Close();
            if (!known && !name.isEmpty()) rows::Client(other, m_shop.counterClient, name);
        }
        // Its settings are the shop's; its default depot the shop's, or its
        // first when the shop has none.
        const qint64 otherDefault =
            std::find(m_shop.depots.begin(), m_shop.depots.end(), WC().DefaultDepotId) != m_shop.depots.end()
            ? WC().DefaultDepotId
            : m_shop.depots.front();
        EXPECT_EQ(UpdateDossierParams(other,
                                      QStringLiteral("ID_DEPOT_DEF = %1, REM_GLOB_MT = %2, USE_PACK = %3")
                                          .arg(otherDefault)
                                          .arg(WC().GlobalDiscountAsAmount ? 1 : 0)
                                          .arg(WC().UsePack ? 1 : 0)),
                  1);
        if (!m_shop.stampFormula.isEmpty()) {
            fb::Query q(other, QStringLiteral("UPDATE T_PARAMS SET TMB_FORMULE = :F, TMB_PLAFOND = :P"));
            q.ParamByName(QStringLiteral("F")).AsString(WC().StampFormula);
            q.ParamByName(QStringLiteral("P")).AsDecimal(WC().StampCeiling);
            q.ExecSQL();
        }
        other.Commit();
        const int partyAnswer = std::vector<int>{mrYes, mrNo, mrCancel}[size_t(dice.between(0, 2))];
        log(QStringLiteral("%1 exchange to a second dossier: ids 12 and 22 there %2, answer %3, default depot %4")
                .arg(FormatDate(day),
                     renamed ? localClient + QStringLiteral(" / ") + localSupplier : QStringLiteral("the same parties"))
                .arg(partyAnswer == mrYes      ? "yes"
                         : partyAnswer == mrNo ? "no"
                                               : "cancel")
                .arg(otherDefault));

        // Per depot and article, the stock the imported lines moved in the shop.
        std::map<std::pair<qint64, qint64>, Money> moved;
        for (const char* kind : {"V", "H"}) {
            const exch::ExchangeKind& k = *exch::ExchangeKindOf(QString::fromLatin1(kind));
            const QString headerTable = exch::Str(k.headerTable);
            QStringList basket;
            for (const ShopDoc& d : m_shop.docs)
                if (d.table == headerTable) basket << QString::number(d.id);
            if (basket.isEmpty()) continue;
            const QString file = folder.filePath(QStringLiteral("Envoi_%1.ndx").arg(QString::fromLatin1(kind)));
            {
                ExportBasket = basket;
                TfrmExpToNardex w;
                w.DocKind = QString::fromLatin1(kind);
                w.show();
                MsgBoxScript box({}, mrYes);
                ModalScript dialogs({mtest::chooseFile(file)});
                w.btnToNardex->click();
                ExportBasket.clear();
                ASSERT_TRUE(w.Confirmed) << "export " << kind << ": " << box.texts().join(" / ").toStdString();
            }
            // The documents in the order the file holds them, as the import
            // takes them.
            std::vector<const ShopDoc*> sent;
            std::vector<bool> renamedParty;
            {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                std::vector<exch::TExchangeDocRec> recs;
                QString error;
                ASSERT_TRUE(exch::ReadDocFile(f.readAll(), recs, &error)) << error.toStdString();
                for (const exch::TExchangeDocRec& r : recs) {
                    if (r.RecType != 0) continue;
                    // The shop's document of that number, party and sign.
                    const auto it = std::find_if(m_shop.docs.begin(), m_shop.docs.end(), [&](const ShopDoc& d) {
                        return d.table == headerTable && d.number == r.NoFact.trimmed() && d.party == r.PartyId &&
                            (r.Avoir < 0) == (d.avoir < 0) && std::find(sent.begin(), sent.end(), &d) == sent.end();
                    });
                    ASSERT_TRUE(it != m_shop.docs.end()) << "no document " << r.NoFact.toStdString();
                    sent.push_back(&*it);
                    renamedParty.push_back(renamed && (r.PartyId == 12 || r.PartyId == 22));
                }
            }
            // The import, in the second dossier.
            QStringList told;
            qint64 before = 0;
            {
                TDM dm(nullptr, false);
                dm.MenuLookup = m_dm.MenuLookup;
                dm.NARDEX.Open(second.path(), WC().DbUser, WC().DbPassword);
                SetDM(&dm);
                ResetDocValues();
                struct Back {
                    TDM& dm;
                    ~Back() {
                        SetDM(&dm);
                        ResetDocValues();
                    }
                } back{m_dm};
                {
                    fb::Query q(dm.NARDEX, QStringLiteral("SELECT COALESCE(MAX(ID_FACT), 0) FROM ") + headerTable);
                    q.Open();
                    before = q.FieldByIndex(0).AsInteger();
                    q.Close();
                    dm.NARDEX.Commit();
                }
                TfrmImpFromNardex w;
                w.DocKind = QString::fromLatin1(kind);
                w.HeaderTable = headerTable;
                w.DetailTable = exch::Str(k.lineTable);
                w.GenName = exch::Str(k.generator);
                w.show();
                {
                    ModalScript dialogs({mtest::chooseFile(file)});
                    MsgBoxScript box({mrYes, partyAnswer}, mrYes);
                    w.btnImport->click();
                    w.btnApply->click();
                    told = box.texts();
                }
                // The documents as imported, in their order; each one saved
                // again in its editor ("Modifier", "Enregistrer") with no change.
                std::vector<std::tuple<qint64, int, qint64, QString>> got;
                {
                    fb::Query q(
                        dm.NARDEX,
                        QStringLiteral("SELECT H.ID_FACT, H.AVOIR, H.%1, P.NOM FROM %2 H LEFT JOIN %3 P ON "
                                       "P.%1 = H.%1 WHERE H.ID_FACT > :ID ORDER BY H.ID_FACT")
                            .arg(k.supplier ? "ID_FOUR" : "ID_CLIENT", headerTable, k.supplier ? "FFR" : "FCL"));
                    q.ParamByName(QStringLiteral("ID")).AsInteger(before);
                    for (q.Open(); !q.Eof(); q.Next())
                        got.emplace_back(q.FieldByIndex(0).AsInteger(), int(q.FieldByIndex(1).AsInteger()),
                                         q.FieldByIndex(2).AsInteger(), q.FieldByIndex(3).AsString().trimmed());
                    q.Close();
                    dm.NARDEX.Commit();
                }
                size_t at = 0;
                for (size_t i = 0; i < sent.size(); ++i) {
                    const ShopDoc& d = *sent[i];
                    const bool skipped = renamedParty[i] && partyAnswer == mrCancel;
                    const QString what =
                        QStringLiteral("%1 %2 imported into the second dossier").arg(headerTable, d.number);
                    if (skipped) continue;
                    if (at >= got.size()) {
                        record(QStringLiteral("exchange.document_total"), what, QStringLiteral("sent"), Money(1),
                               QStringLiteral("imported"), Money(0));
                        continue;
                    }
                    const auto [id, avoir, party, name] = got[at++];
                    const Money sentTotal = headerToPay(headerTable, d.id);
                    const Money imported = ToPayOf(dm.NARDEX, headerTable, id);
                    record(QStringLiteral("exchange.document_total"), what, QStringLiteral("sent total to pay"),
                           sentTotal, QStringLiteral("imported"), imported);
                    // The party's name there: the sender's, or the local one
                    // the user chose.
                    QString expected;
                    {
                        fb::Query q(conn(),
                                    k.supplier ? QStringLiteral("SELECT NOM FROM FFR WHERE ID_FOUR = :ID")
                                               : QStringLiteral("SELECT NOM FROM FCL WHERE ID_CLIENT = :ID"));
                        q.ParamByName(QStringLiteral("ID")).AsInteger(d.party);
                        q.Open();
                        expected = q.Eof() ? QString() : q.FieldByIndex(0).AsString().trimmed();
                        q.Close();
                        conn().Commit();
                    }
                    if (renamedParty[i] && partyAnswer == mrYes) expected = k.supplier ? localSupplier : localClient;
                    record(
                        QStringLiteral("exchange.party"),
                        what + QStringLiteral(", booked to \"%1\" (%2) for \"%3\"").arg(name).arg(party).arg(expected),
                        QStringLiteral("named as expected"), Money(1), QStringLiteral("booked so"),
                        Money(name == expected ? 1 : 0));
                    if (!d.counter) {
                        const Money saved = savedAgain(k.supplier, id, avoir);
                        record(QStringLiteral("exchange.kept_on_save"), what + QStringLiteral(", saved again"),
                               QStringLiteral("imported total to pay"), imported, QStringLiteral("after its save"),
                               saved);
                    }
                    // What its lines moved in the shop.
                    fb::Query q(conn(),
                                QStringLiteral("SELECT ID_DEPOT, ID_ART, QTE * AVOIR FROM %1 WHERE ID_FACT = "
                                               ":ID AND ID_ART > 0")
                                    .arg(exch::Str(k.lineTable)));
                    q.ParamByName(QStringLiteral("ID")).AsInteger(d.id);
                    for (q.Open(); !q.Eof(); q.Next()) {
                        const qint64 depot = q.FieldByIndex(0).AsInteger();
                        const Money qte = q.FieldByIndex(2).AsDecimal();
                        // The file's depot ids name the shop's depots: every
                        // line takes the second dossier's default depot.
                        (void)depot;
                        moved[{otherDefault, q.FieldByIndex(1).AsInteger()}] += k.supplier ? qte : -qte;
                    }
                    q.Close();
                    conn().Commit();
                }
                record(QStringLiteral("exchange.document_total"),
                       QStringLiteral("%1 documents imported into the second dossier (%2)")
                           .arg(headerTable, told.join(QStringLiteral(" / "))),
                       QStringLiteral("sent and booked"), Money(qint64(at)), QStringLiteral("imported"),
                       Money(qint64(got.size())));
            }
            log(QStringLiteral("%1 %2 documents sent to the second dossier: %3")
                    .arg(FormatDate(day))
                    .arg(sent.size())
                    .arg(told.join(QStringLiteral(" / "))));
        }
        // Each depot and article of the second dossier holds what the lines
        // moved; each article the sum of its depots.
        std::map<std::pair<qint64, qint64>, Money> held;
        {
            fb::Query q(other, QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT"));
            for (q.Open(); !q.Eof(); q.Next())
                held[{q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsInteger()}] = q.FieldByIndex(2).AsDecimal();
            q.Close();
        }
        for (const auto& [key, qte] : moved) held.try_emplace(key, Money());
        std::map<qint64, Money> byArticle;
        for (const auto& [key, qte] : held) {
            const auto it = moved.find(key);
            record(QStringLiteral("exchange.stock"),
                   QStringLiteral("second dossier, depot %1 article %2").arg(key.first).arg(key.second),
                   QStringLiteral("moved by the lines in the shop"), it == moved.end() ? Money() : it->second,
                   QStringLiteral("held"), qte);
            byArticle[key.second] += qte;
        }
        fb::Query q(other, QStringLiteral("SELECT ID_ART, COALESCE(QT_ST, 0) FROM FART"));
        for (q.Open(); !q.Eof(); q.Next())
            record(QStringLiteral("exchange.stock"),
                   QStringLiteral("second dossier, article %1").arg(q.FieldByIndex(0).AsInteger()),
                   QStringLiteral("its depots"), byArticle[q.FieldByIndex(0).AsInteger()],
                   QStringLiteral("the article's stock"), q.FieldByIndex(1).AsDecimal());
        q.Close();
        other.Commit();
    }
    // An imported document opened in its editor, "Modifier" then
    // "Enregistrer" with nothing changed: its stored total to pay after.
    Money savedAgain(bool purchase, qint64 id, int avoir) {
        auto save = [&](auto& w) {
            w.IdFact = id;
            w.Avoir = avoir;
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            w.show();
            w.btnEditClick();
            EXPECT_TRUE(w.btnSaveClick())
                << "imported document " << id << " not saved again: " << box.texts().join(" / ").toStdString();
        };
        if (purchase) {
            TFrmHA w;
            save(w);
        } else {
            TFrmFact w;
            save(w);
        }
        return ToPayOf(DM()->NARDEX, purchase ? QStringLiteral("FENT_H") : QStringLiteral("FENT"), id);
    }

    void invoice(const QDate& d, int sign) {
        TFrmFact w;
        w.IdFact = -1;
        w.Avoir = sign;
        w.show();
        const qint64 party = m_dice.pick(m_shop.clients);
        const int mode = m_dice.between(0, 2);
        const Money discount = m_dice.percent();
        const std::vector<Line> lines = randomLines(false, sign);
        editorDocument(w, d, party, mode, discount, lines, sign, QStringLiteral("FENT"));
        m_lastInvoice = {party, mode, discount, lines};
    }

    // The total to pay of a header as stored, and the same without its stamp.
    Money headerToPay(const QString& table, qint64 id, bool withStamp = true) {
        return ToPayOf(conn(), table, id, withStamp);
    }
    void record(const QString& invariant, const QString& what, const QString& firstName, Money first,
                const QString& secondName, Money second) {
        m_shop.recorded.push_back({invariant, what, firstName, secondName, first, second});
    }

    // A credit note of the invoice just saved: its lines, discount and mode,
    // with the credit note's sign. Its total is the invoice's, negated.
    void fullCreditNote(const QDate& d) {
        const ShopDoc invoiceDoc = m_shop.docs.back();
        TFrmFact w;
        w.IdFact = -1;
        w.Avoir = -1;
        w.show();
        editorDocument(w, d, m_lastInvoice.party, m_lastInvoice.mode, m_lastInvoice.discount, m_lastInvoice.lines, -1,
                       QStringLiteral("FENT"));
        if (::testing::Test::HasFatalFailure()) return;
        const ShopDoc& note = m_shop.docs.back();
        record(QStringLiteral("discount.credit_note_mirrors_invoice"),
               QStringLiteral("FENT %1 credit note of %2").arg(note.number, invoiceDoc.number),
               QStringLiteral("the invoice's total (no stamp)"),
               headerToPay(QStringLiteral("FENT"), invoiceDoc.id, false), QStringLiteral("the credit note's, negated"),
               -headerToPay(QStringLiteral("FENT"), note.id, false));
    }

    // The day a row holds.
    QDate storedDay(const QString& table, const QString& column, const QString& key, qint64 id) {
        fb::Query q(conn(), QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(column, table, key));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        const QDate day = q.Eof() || q.FieldByIndex(0).IsNull() ? QDate() : q.FieldByIndex(0).AsDate();
        q.Close();
        conn().Commit();
        return day;
    }

    // A payment made in the payment window (its date typed or picked in the
    // calendar), deleted there, and made again: the party's balance and the
    // till go back to what they were, then to what the first one gave.
    void paymentRedone(const QDate& d) {
        const bool supplier = m_redo.chance(40);
        const PartySide side = supplier ? PartySide::Supplier : PartySide::Customer;
        const qint64 party = supplier ? m_redo.pick(m_shop.suppliers) : m_redo.pick(m_shop.clients);
        const bool cheque = m_redo.chance(40);
        const Money amount = m_redo.price(20, 900);
        const Snapshot before = snapshot(side, party, d);
        std::unique_ptr<TPaymentWindow> w;
        if (supplier)
            w = std::make_unique<TfrmVFR>();
        else
            w = std::make_unique<TfrmVCR>();
        w->IdParty = party;
        w->IdPayment = -1;
        w->Prepare();
        const PaymentSide& s = PaymentsOf(!supplier);
        QStringList told;
        const auto make = [&](bool picked) {
            MsgBoxScript box({}, mrYes);
            clickButton(w.get(), QStringLiteral("btnNew"));
            if (picked) {
                ModalScript calendar({[&d](QDialog* dlg) {
                    auto* c = qobject_cast<TfrmCalendar*>(dlg);
                    if (!c) return int(QDialog::Rejected);
                    c->myCalend->setSelectedDate(d);
                    return int(QDialog::Accepted);
                }});
                w->btnDate->click();
            } else {
                typeInto(w.get(), QStringLiteral("edDate"), FormatDate(d));
            }
            typeInto(w.get(), QStringLiteral("edMontant"), amount.toString());
            if (cheque) {
                w->chkChq->click();
                if (s.chequeDetails) {
                    typeInto(w.get(), QStringLiteral("edChq"), QStringLiteral("456789"));
                    typeInto(w.get(), QStringLiteral("edBnq"), QStringLiteral("BNA"));
                }
            }
            clickButton(w.get(), QStringLiteral("btnSave"));
            told << box.texts();
            const QString what = QStringLiteral("%1 payment of %2 %3 on %4 (%5)")
                                     .arg(supplier ? QStringLiteral("supplier") : QStringLiteral("customer"))
                                     .arg(party)
                                     .arg(money(amount), FormatDate(d),
                                          picked ? QStringLiteral("picked in the calendar") : QStringLiteral("typed"));
            record(QStringLiteral("road.date"), what, QStringLiteral("the day"), Money(d.toJulianDay()),
                   QStringLiteral("the payment's"),
                   Money(storedDay(s.table, s.dateField, s.idField, w->IdPayment).toJulianDay()));
        };
        const auto check = [&](const QString& when, const Snapshot& expected) {
            const Snapshot now = snapshot(side, party, d);
            const QString what =
                QStringLiteral("%1 %2: payment of %3 %4 %5")
                    .arg(supplier ? QStringLiteral("supplier") : QStringLiteral("customer"))
                    .arg(party)
                    .arg(money(amount), cheque ? QStringLiteral("by cheque") : QStringLiteral("in cash"), when);
            record(QStringLiteral("party.payment_redone"), what, QStringLiteral("balance expected"), expected.balance,
                   QStringLiteral("balance"), now.balance);
            record(QStringLiteral("party.payment_redone"), what + QStringLiteral(", till"),
                   QStringLiteral("till expected"), expected.till, QStringLiteral("till"), now.till);
        };
        // A customer's payment in cash comes into the till, a supplier's goes out.
        const Snapshot paid{before.balance - amount, before.till + (cheque ? Money() : supplier ? -amount : amount)};
        make(m_redo.chance(50));
        if (::testing::Test::HasFatalFailure()) return;
        check(QStringLiteral("made"), paid);
        {
            MsgBoxScript box({}, mrYes);
            w->Delete();
            told << box.texts();
        }
        check(QStringLiteral("deleted"), before);
        make(m_redo.chance(50));
        check(QStringLiteral("made again"), paid);
        log(QStringLiteral("%1 payment of %2 %3 %4 made, deleted, made again: %5")
                .arg(FormatDate(d), supplier ? QStringLiteral("supplier") : QStringLiteral("customer"))
                .arg(party)
                .arg(money(amount), told.join(QStringLiteral(" / "))));
    }

    // The article lines of a saved document, in the order its grid shows them.
    struct StoredLine {
        int num = 0;
        qint64 art = 0;
        Money qte;
        int depot = -1;
    };
    std::vector<StoredLine> storedLines(const QString& detail, qint64 id) {
        std::vector<StoredLine> out;
        fb::Query q(conn(),
                    QStringLiteral("SELECT NUM, ID_ART, QTE, COALESCE(ID_DEPOT, -1) FROM %1 "
                                   "WHERE ID_FACT = :ID ORDER BY NUM")
                        .arg(detail));
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        for (q.Open(); !q.Eof(); q.Next())
            out.push_back({int(q.FieldByIndex(0).AsInteger()), q.FieldByIndex(1).AsInteger(),
                           q.FieldByIndex(2).AsDecimal(), int(q.FieldByIndex(3).AsInteger())});
        q.Close();
        conn().Commit();
        return out;
    }
    // The stock the program keeps, of an article (depot -1) or of an
    // article in a depot.
    Money keptStock(qint64 art, int depot) {
        const Money m =
            one(depot < 0 ? QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = :A")
                          : QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = :A AND ID_DEPOT = :B"),
                art, depot);
        conn().Commit();
        return m;
    }

    // A document saved earlier, opened again in its editor and changed: a
    // line's quantity typed anew in the line dialog (with several depots,
    // sometimes into another depot), or a line deleted. The stock the
    // program keeps follows the document's lines as stored, and the party's
    // balance and the till follow its total to pay as its payment mode says:
    // on credit the balance takes the difference, in cash the payment row
    // does and the till with it.
    void changedDocument(const QDate& d) {
        std::vector<ShopDoc> docs;
        for (const ShopDoc& x : m_shop.docs) {
            if ((x.table != QLatin1String("FENT") && x.table != QLatin1String("FENT_H")) || x.counter || x.mode < 0 ||
                x.date > d)
                continue;
            // a total kept to be compared once the discount setting changed stays as saved
            if (std::any_of(m_shop.savedBeforeSwitch.begin(), m_shop.savedBeforeSwitch.end(),
                            [&x](const auto& s) { return s.first.table == x.table && s.first.id == x.id; }))
                continue;
            // an invoice whose every line was refused has nothing to change
            if (one(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID_FACT = :A AND ID_ART > 0")
                        .arg(x.table == QLatin1String("FENT") ? QStringLiteral("FDET") : QStringLiteral("FDET_H")),
                    x.id)
                    .isZero())
                continue;
            docs.push_back(x);
        }
        conn().Commit();
        if (docs.empty()) {
            log(QStringLiteral("%1 no saved document to change yet").arg(FormatDate(d)));
            return;
        }
        const ShopDoc doc = m_changes.pick(docs);
        const bool purchase = doc.table == QLatin1String("FENT_H");
        const QString detail = purchase ? QStringLiteral("FDET_H") : QStringLiteral("FDET");
        const std::vector<StoredLine> before = storedLines(detail, doc.id);
        if (before.empty()) return;
        // an article's line (the grid shows the text lines among them)
        std::vector<size_t> articleRows;
        for (size_t i = 0; i < before.size(); ++i)
            if (before[i].art > 0) articleRows.push_back(i);
        if (articleRows.empty()) return;
        const size_t row = m_changes.pick(articleRows);
        const StoredLine& line = before[row];
        const bool remove = before.size() > 1 && m_changes.chance(35);
        // typed at the dossier's precision of quantities
        const Money typed = m_changes.quantity(12).truncDecimals(WC().AmountDecimals);
        const int toDepot = !remove && m_shop.depots.size() > 1 && m_changes.chance(40)
            ? int(m_changes.pick(m_shop.depots))
            : line.depot;
        // What the document's lines take from (a sale) or bring to (a
        // purchase) the stock, by article and by article and depot.
        const int inward = purchase ? 1 : -1;
        std::map<std::pair<qint64, int>, Money> moved;
        const auto count = [&](const std::vector<StoredLine>& lines, int sign) {
            for (const StoredLine& l : lines) {
                moved[{l.art, -1}] += l.qte * Money(inward * sign);
                if (l.depot > 0) moved[{l.art, l.depot}] += l.qte * Money(inward * sign);
            }
        };
        std::map<std::pair<qint64, int>, Money> keptBefore;
        for (const StoredLine& l : before)
            for (int depot : {-1, l.depot, toDepot})
                if (depot == -1 || depot > 0) keptBefore[{l.art, depot}] = keptStock(l.art, depot);
        const PartySide side = purchase ? PartySide::Supplier : PartySide::Customer;
        const Snapshot was = snapshot(side, doc.party, d);
        const Money toPayBefore = headerToPay(doc.table, doc.id);

        QStringList told, shown;
        const auto change = [&](auto& w) {
            w.IdFact = doc.id;
            w.Avoir = doc.avoir;
            {
                MsgBoxScript box({}, mrYes);
                ModalScript modal;
                w.show();
            }
            MsgBoxScript box({}, mrYes);
            ModalScript modal({[&](QDialog* dlg) {
                auto* q = qobject_cast<TfrmQte*>(dlg);
                if (!q) return int(QDialog::Rejected);
                q->show();
                if (toDepot != line.depot && q->cmbDepot) q->cmbDepot->setCurrentIndex(q->cmbDepot->findData(toDepot));
                typeInto(q, QStringLiteral("edQte"), typed.toString());
                return q->OkAction() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }});
            w.Grid->setCurrentRowIndex(int(row));
            if (remove)
                w.btnDelLine->click();
            else
                w.btnModifLine->click();
            told = box.texts();
            shown = modal.shown;
        };
        if (purchase) {
            TFrmHA w;
            change(w);
        } else {
            TFrmFact w;
            change(w);
        }
        if (::testing::Test::HasFatalFailure()) return;
        const std::vector<StoredLine> after = storedLines(detail, doc.id);
        const QString what = QStringLiteral("%1 %2 line %3 (art %4 x %5 depot %6) %7")
                                 .arg(doc.table, doc.number)
                                 .arg(line.num)
                                 .arg(line.art)
                                 .arg(money(line.qte))
                                 .arg(line.depot)
                                 .arg(remove ? QStringLiteral("deleted")
                                             : QStringLiteral("changed to %1 depot %2").arg(money(typed)).arg(toDepot));
        log(QStringLiteral("%1 %2: %3 lines before, %4 after (%5; %6)")
                .arg(FormatDate(d), what)
                .arg(before.size())
                .arg(after.size())
                .arg(told.join(QStringLiteral(" / ")), shown.join(QStringLiteral(", "))));
        count(before, -1);
        count(after, 1);
        for (const auto& [key, kept] : keptBefore) {
            const auto& [art, depot] = key;
            record(QStringLiteral("change.kept_stock"),
                   what +
                       (depot < 0 ? QStringLiteral(", article %1").arg(art)
                                  : QStringLiteral(", article %1 in depot %2").arg(art).arg(depot)),
                   QStringLiteral("kept before + the lines' change"), kept + moved[key], QStringLiteral("kept after"),
                   keptStock(art, depot));
        }
        // Nothing asked or refused but the deletion's question: the line is
        // as the user left it.
        const bool asked = std::any_of(told.begin(), told.end(), [](const QString& t) {
            return !t.contains(QStringLiteral("supprimer cette ligne"));
        });
        if (!asked) {
            const auto it =
                std::find_if(after.begin(), after.end(), [&](const StoredLine& l) { return l.num == line.num; });
            record(QStringLiteral("change.line_as_typed"), what, QStringLiteral("lines expected"),
                   Money(qint64(before.size() - (remove ? 1 : 0))), QStringLiteral("lines stored"),
                   Money(qint64(after.size())));
            if (!remove && it != after.end())
                record(QStringLiteral("change.line_as_typed"), what + QStringLiteral(", quantity"),
                       QStringLiteral("typed"), typed * Money(doc.avoir), QStringLiteral("stored"), it->qte);
        }
        // A sale's line lowered in its own depot gives stock back: no
        // shortage is told, whatever the depot holds.
        if (!purchase && doc.avoir == 1 && !remove && toDepot == line.depot && typed <= line.qte)
            record(QStringLiteral("change.lowered_not_short"), what, QStringLiteral("shortages expected"), Money(),
                   QStringLiteral("shortages told"),
                   Money(qint64(std::count_if(told.begin(), told.end(), [](const QString& t) {
                       return t.contains(QStringLiteral("insuffisante"));
                   }))));
        const Money delta = headerToPay(doc.table, doc.id) - toPayBefore;
        const Snapshot now = snapshot(side, doc.party, d);
        record(QStringLiteral("change.party_follows_total"), what, QStringLiteral("balance before + its share"),
               was.balance + (doc.mode == 2 ? delta : Money()), QStringLiteral("balance after"), now.balance);
        record(QStringLiteral("change.party_follows_total"), what + QStringLiteral(", till"),
               QStringLiteral("till before + the cash"),
               was.till + (doc.mode == 0 ? (purchase ? -delta : delta) : Money()), QStringLiteral("till after"),
               now.till);
    }

    // "Si stock insuffisant" switched in the options window during the year
    // (another value of the three); the windows opened after follow it.
    void switchStockSetting(const QDate& d) {
        const int now = stockSetting();
        const int next = (now + m_switches.between(1, 2)) % 3;
        bothYears([&](fb::Connection& c) {
            c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET DEC_STK = %1").arg(next));
        });
        conn().Commit();
        WC().StockShortageAction = next;
        log(QStringLiteral("%1 \"Si stock insuffisant\" %2 -> %3").arg(FormatDate(d)).arg(now).arg(next));
        // and the quantities' decimals, three from then on
        if (m_switches.chance(50)) {
            bothYears(
                [](fb::Connection& c) { c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET NB_DECIMALS = 3")); });
            conn().Commit();
            WC().AmountDecimals = 3;
            log(QStringLiteral("%1 \"Nbre de décimales\" -> 3").arg(FormatDate(d)));
        }
    }
    // The session's setting (the settings window sets it with the dossier's).
    int stockSetting() const { return WC().StockShortageAction; }
    Money one(const QString& sql, qint64 a = 0, qint64 b = 0) {
        fb::Query q(conn(), sql);
        if (sql.contains(QLatin1String(":A"))) q.ParamByName(QStringLiteral("A")).AsInteger(a);
        if (sql.contains(QLatin1String(":B"))) q.ParamByName(QStringLiteral("B")).AsInteger(b);
        q.Open();
        const Money m = q.Eof() || q.FieldByIndex(0).IsNull() ? Money() : q.FieldByIndex(0).AsDecimal();
        q.Close();
        return m;
    }

    // The price the shop's own facts give a customer's line (prices()): his
    // own price, else the bracket holding the quantity, else his category's
    // price, else (and when that is 0) the article's sale price.
    Money expectedPrice(qint64 client, qint64 art, Money qty) {
        const auto& f = m_priceFacts;
        if (client == f.ownClient && art == f.ownArt && !f.ownPrice.isZero()) return f.ownPrice;
        if (art == f.bracketArt && qty >= Money(f.bracketFrom) && !f.bracketPrice.isZero()) return f.bracketPrice;
        const int category = client == 12 ? f.category : 0;
        Money price;
        if (category >= 1 && category <= 4)
            price = one(QStringLiteral("SELECT PV%1 FROM FART WHERE ID_ART = :A").arg(category), art);
        else if (category == 5)
            price = one(QStringLiteral("SELECT P_HA FROM FART WHERE ID_ART = :A"), art);
        else if (category == 6)
            price = one(QStringLiteral("SELECT FIRST 1 L.P_UNIT FROM FDET_H L JOIN FENT_H H ON H.ID_FACT = "
                                       "L.ID_FACT WHERE L.ID_ART = :A ORDER BY H.DFACT DESC, L.P_UNIT DESC"),
                        art);
        if (price.isZero()) price = one(QStringLiteral("SELECT P_VENTE FROM FART WHERE ID_ART = :A"), art);
        conn().Commit();
        return price;
    }

    // The same sale made by every road that writes a sales line, each into
    // one new invoice of the customer: the line dialog through the article
    // picker ("Ins"), the barcode entry, the quick-entry window and the
    // invoice's entry panel. Each types the quantities one after the other
    // (a bracket crossed and left) and keeps the price proposed: the price
    // is the one the shop's price facts give; the line is written, or refused
    // by the stock of the depot it would leave, as "Si stock insuffisant"
    // says, the same on every road.
    void sameSaleEveryRoad(const QDate& d) {
        // The depot the roads sell from (the counter's), whose stock they check.
        const int depot = CounterDepot(conn());
        if (m_shop.depots.size() > 1 && depot < 0) return; // the roads name the missing depot setting
        const qint64 client = m_sale.pick(m_shop.clients);
        // Often the article of a customer's own price or of the bracket.
        const int ruled = m_sale.between(0, 3);
        const qint64 wanted = ruled == 0 ? m_priceFacts.ownArt : ruled == 1 ? m_priceFacts.bracketArt : 0;
        const auto it = std::find_if(m_shop.articles.begin(), m_shop.articles.end(),
                                     [&](const ShopArticle& x) { return x.id == wanted; });
        const ShopArticle& a = it != m_shop.articles.end() ? *it : m_sale.pick(m_shop.articles);
        const Money qty = m_sale.quantity(12).truncDecimals(WC().AmountDecimals);
        std::vector<Money> typed;
        if (a.id == m_priceFacts.bracketArt && m_sale.chance(60)) typed.push_back(Money(m_priceFacts.bracketFrom + 1));
        typed.push_back(qty);
        TFrmFact w;
        w.IdFact = -1;
        w.Avoir = 1;
        w.show();
        editorDocument(w, d, client, m_sale.between(0, 2), Money(), {}, 1, QStringLiteral("FENT"));
        if (::testing::Test::HasFatalFailure()) return;
        const qint64 id = w.IdFact;
        const Money expected = expectedPrice(client, a.id, qty);
        const auto typeQuantities = [&](QWidget* in) {
            for (const Money& q : typed) typeInto(in, QStringLiteral("edQte"), q.toString());
        };
        const auto shown = [](QString text) { return Money::fromString(text.remove(QLatin1Char(' '))); };
        struct Outcome {
            bool reached = false;
            Money proposed;
        };
        // Each window a road opens, answered as the user does: the article
        // picked (the picker), the quantities typed and the price kept (the
        // line windows), a pack completed where the article has none
        // ("Conditionnement", as packaging counts in packs).
        Outcome o;
        const ModalScript::Step step = [&](QDialog* dlg) {
            if (auto* pack = qobject_cast<TfrmUpdatePack*>(dlg)) {
                pack->edCond->setText(QStringLiteral("6"));
                pack->edEmb->setText(QStringLiteral("CARTON"));
                return int(pack->Apply() ? QDialog::Accepted : QDialog::Rejected);
            }
            if (auto* p = qobject_cast<TfrmAddArt*>(dlg)) {
                p->List->refresh(QVariant(a.id));
                const int row = p->List->currentRow();
                if (row >= 0 && p->List->value(row, QStringLiteral("ID_ART")).toLongLong() == a.id) p->ChooseCurrent();
                return int(QDialog::Rejected);
            }
            if (auto* q = qobject_cast<TfrmQte*>(dlg)) {
                typeQuantities(q);
                o.reached = true;
                o.proposed = shown(q->cmbPrix->currentText());
                return int(q->OkAction() ? QDialog::Accepted : QDialog::Rejected);
            }
            if (auto* b = qobject_cast<TfrmQte_Code_B*>(dlg)) {
                typeInto(b, QStringLiteral("edCode"), a.barcode);
                QTest::keyClick(b->edCode, Qt::Key_Return);
                if (b->IdArt != a.id) return int(QDialog::Rejected);
                typeQuantities(b);
                o.reached = true;
                o.proposed = shown(b->cmbPrix->currentText());
                b->OkAction();
                return int(QDialog::Rejected);
            }
            if (auto* k = qobject_cast<TfrmAddArt_Quick*>(dlg)) {
                k->grid->setCurrentRowIndex(k->articles->findRow(QStringLiteral("ID_ART"), a.id));
                typeQuantities(k);
                o.reached = true;
                o.proposed = shown(k->edPrix->text());
                k->OkAction();
                return int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
        using Road = std::function<void()>;
        const std::pair<const char*, Road> roads[] = {
            {"line dialog",
             [&] {
                 WC().QuickArticleEntry = false;
                 w.btnAddLineClick();
             }},
            {"barcode entry", [&] { w.AddLinesByBarcode(); }},
            {"quick-entry window",
             [&] {
                 const bool quick = WC().QuickArticleEntry;
                 WC().QuickArticleEntry = true;
                 w.btnAddLineClick();
                 WC().QuickArticleEntry = quick;
             }},
            {"entry panel",
             [&] {
                 LineEntryPanel* p = w.pnlSaisie;
                 QTest::keyClick(w.Grid, Qt::Key_Insert, Qt::ShiftModifier);
                 p->edCode->setText(a.barcode);
                 p->LookupEntryArticle();
                 typeQuantities(p);
                 o.reached = true;
                 o.proposed = shown(p->cmbPrix->currentText());
                 p->btnSaveDet->click();
             }},
        };
        QStringList told;
        // The article's quantity in the invoice, and its lines.
        const QString onInvoice =
            QStringLiteral("SELECT COALESCE(SUM(QTE), 0) FROM FDET WHERE ID_FACT = :A AND ID_ART = :B");
        const QString linesOf = QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT = :A AND ID_ART = :B");
        for (const auto& [road, sell] : roads) {
            const int action = stockSetting();
            const Money stock = depot > 0
                ? one(QStringLiteral("SELECT QT_ST FROM QTE_IN_DEPOT WHERE ID_ART = :A AND ID_DEPOT = :B"), a.id, depot)
                : one(QStringLiteral("SELECT QT_ST FROM FART WHERE ID_ART = :A"), a.id);
            const Money before = one(onInvoice, id, a.id), linesBefore = one(linesOf, id, a.id);
            conn().Commit();
            o = Outcome{};
            QStringList texts;
            {
                MsgBoxScript box({}, mrYes);
                ModalScript modal({step, step, step, step});
                sell();
                texts = box.texts();
                told << QStringLiteral("%1: %2").arg(QLatin1String(road), texts.join(QStringLiteral(" / ")));
            }
            if (::testing::Test::HasFatalFailure()) return;
            const Money taken = one(onInvoice, id, a.id) - before;
            const bool newLine = one(linesOf, id, a.id) > linesBefore;
            conn().Commit();
            const QString what = QStringLiteral("FENT %1 customer %2 article %3 x %4 by the %5 (stock %6, setting %7)")
                                     .arg(m_shop.docs.back().number)
                                     .arg(client)
                                     .arg(a.id)
                                     .arg(money(qty), QLatin1String(road), money(stock))
                                     .arg(action);
            if (o.reached)
                record(QStringLiteral("road.price"), what, QStringLiteral("the price facts"), expected,
                       QStringLiteral("proposed"), o.proposed);
            const bool allowed = action != 1 || stock >= qty;
            record(QStringLiteral("road.stock"), what, QStringLiteral("taken by the setting and the stock"),
                   allowed ? qty : Money(), QStringLiteral("taken"), taken);
            if (!allowed)
                record(QStringLiteral("road.stock"), what + QStringLiteral(", the shortage told"),
                       QStringLiteral("told"), Money(1), QStringLiteral("said"),
                       Money(texts.join(QString()).contains(QStringLiteral("insuffisante")) ? 1 : 0));
            if (taken.isZero()) continue;
            // The line that took it: a new one, or the line of that article
            // at that price (the panel and the barcode entry add to it).
            fb::Query q(conn(),
                        QStringLiteral("SELECT FIRST 1 P_UNIT, COALESCE(ID_DEPOT, -1) FROM FDET WHERE ID_FACT = :ID "
                                       "AND ID_ART = :ART ORDER BY IIF(P_UNIT = :P, 0, 1), NUM DESC"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(id);
            q.ParamByName(QStringLiteral("ART")).AsInteger(a.id);
            q.ParamByName(QStringLiteral("P")).AsDecimal(newLine ? Money(-1) : expected);
            q.Open();
            const Money price = q.FieldByIndex(0).AsDecimal();
            const int lineDepot = int(q.FieldByIndex(1).AsInteger());
            q.Close();
            conn().Commit();
            record(QStringLiteral("road.price"), what + QStringLiteral(", written"), QStringLiteral("the price facts"),
                   expected, QStringLiteral("the line's price"), price);
            if (depot > 0)
                record(QStringLiteral("road.stock"), what + QStringLiteral(", its depot"),
                       QStringLiteral("the counter's depot"), Money(depot), QStringLiteral("the line's"),
                       Money(lineDepot));
        }
        log(QStringLiteral("%1 the same sale by every road: FENT %2 customer %3 article %4 x %5 (typed %6): %7")
                .arg(FormatDate(d), m_shop.docs.back().number)
                .arg(client)
                .arg(a.id)
                .arg(
                    money(qty),
                    [&] {
                        QStringList l;
                        for (const Money& q : typed) l << money(q);
                        return l.join(QLatin1Char(','));
                    }(),
                    told.join(QStringLiteral("; "))));
    }

    // The options window switches "Remise globale en montant"; an invoice
    // saved before with a discount is opened and re-totalled as a change of
    // lines does: its total stays what it was saved at.
    void switchDiscountSetting(const QDate& d) {
        const bool amount = !WC().GlobalDiscountAsAmount;
        bothYears([&](fb::Connection& c) {
            c.ExecuteImmediate(QStringLiteral("UPDATE T_PARAMS SET REM_GLOB_MT = %1").arg(amount ? 1 : 0));
        });
        conn().Commit();
        WC().GlobalDiscountAsAmount = amount;
        log(QStringLiteral("%1 discount as an amount -> %2").arg(FormatDate(d)).arg(amount ? 1 : 0));
        std::vector<const ShopDoc*> discounted;
        for (const ShopDoc& doc : m_shop.docs) {
            if (doc.table != QLatin1String("FENT") || doc.counter || doc.mode < 0 || discounted.size() >= 2) continue;
            fb::Query q(conn(), QStringLiteral("SELECT COALESCE(REMISE, 0) FROM FENT WHERE ID_FACT = :ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(doc.id);
            q.Open();
            if (!q.Eof() && !q.FieldByIndex(0).AsDecimal().isZero()) discounted.push_back(&doc);
            q.Close();
            conn().Commit();
        }
        for (const ShopDoc* doc : discounted) {
            const Money saved = headerToPay(QStringLiteral("FENT"), doc->id);
            TFrmFact w;
            w.IdFact = doc->id;
            w.Avoir = doc->avoir;
            {
                MsgBoxScript box({}, mrYes);
                ModalScript modal;
                w.show();
            }
            const QString what = QStringLiteral("FENT %1 after the setting changed").arg(doc->number);
            record(QStringLiteral("discount.kept_after_setting"), what, QStringLiteral("saved total to pay"), saved,
                   QStringLiteral("editor's total to pay"), w.TotalToPay);
            m_shop.savedBeforeSwitch.push_back({*doc, saved});
        }
    }

    void financialCreditNote(const QDate& d) {
        TfrmFact_Avoir_F w;
        w.IdFact = -1;
        w.show();
        std::vector<Line> lines = randomLines(false, -1);
        // On credit ("Terme") or refunded, in cash ("Espèce") or by cheque.
        const int mode = m_dice.chance(50) ? 2 : m_money.chance(40) ? 1 : 0;
        const qint64 party = m_dice.pick(m_shop.clients);
        const Snapshot before = snapshot(PartySide::Customer, party, d);
        editorDocument(w, d, party, mode, Money(), lines, -1, QStringLiteral("FENT_AF"));
        if (!::testing::Test::HasFatalFailure()) noteCounted(PartySide::Customer, party, d, mode, before);
    }

    // A financial credit note gives its party the amount once: on credit
    // his balance takes it and no money moves; refunded, his balance stays
    // and the refund moves the till (in cash) or the cheques.
    struct Snapshot {
        Money balance, till;
    };
    Snapshot snapshot(PartySide side, qint64 party, const QDate& d) {
        Figures f(conn(), m_shop.year);
        Snapshot s{f.PartyBalanceAt(side, party, d, QTime()), f.TillBalanceAt(0, d, QTime())};
        conn().Commit();
        return s;
    }
    void noteCounted(PartySide side, qint64 party, const QDate& d, int mode, const Snapshot& before) {
        const ShopDoc& note = m_shop.docs.back();
        const Money total = headerToPay(note.table, note.id); // a customer's negative, a supplier's positive
        const Snapshot after = snapshot(side, party, d);
        const QString what = QStringLiteral("%1 %2 %3")
                                 .arg(note.table, note.number,
                                      mode == 0       ? QStringLiteral("refunded in cash")
                                          : mode == 1 ? QStringLiteral("refunded by cheque")
                                                      : QStringLiteral("on credit"));
        // A supplier's note lowers what the shop owes him.
        const Money onCredit = side == PartySide::Customer ? total : -total;
        record(QStringLiteral("party.credit_note_once"), what, QStringLiteral("balance before + the note's share"),
               before.balance + (mode == 2 ? onCredit : Money()), QStringLiteral("balance after"), after.balance);
        record(QStringLiteral("party.credit_note_once"), what + QStringLiteral(", till"),
               QStringLiteral("till before + the refund in cash"), before.till + (mode == 0 ? total : Money()),
               QStringLiteral("till after"), after.till);
    }

    // A supplier's financial credit note, entered with positive amounts: on
    // credit, or refunded in cash or by cheque.
    void supplierCreditNote(const QDate& d) {
        TfrmFact_Avoir_F_FR w;
        w.IdFact = -1;
        w.show();
        const std::vector<Line> lines = randomLines(true, 1, m_money);
        const qint64 party = m_money.pick(m_shop.suppliers);
        const int mode = m_money.between(0, 2);
        const Snapshot before = snapshot(PartySide::Supplier, party, d);
        editorDocument(w, d, party, mode, Money(), lines, 1, QStringLiteral("FENT_AF_FR"));
        if (!::testing::Test::HasFatalFailure()) noteCounted(PartySide::Supplier, party, d, mode, before);
    }

    // The counter's window: a new sale, then the articles scanned.
    void counterSale(const QDate& d) {
        TfrmFact_V_Comptoir w;
        w.IdFact = -1;
        w.show();
        // With several depots and none to sell from, the counter refuses the
        // sale and names the setting; the shop then chooses its default depot
        // there, as a user would, and starts again.
        const bool noDepot = !CounterDepotRefusal(conn()).isEmpty();
        for (int attempt = 0; attempt < 2 && w.IdFact <= 0; ++attempt) {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            w.NewSale();
            if (noDepot && attempt == 0) {
                EXPECT_LE(w.IdFact, 0) << "a counter sale started with no depot to sell from";
                EXPECT_TRUE(box.texts().join(QLatin1Char('|')).contains(QStringLiteral("Facturation")))
                    << box.texts().join(QLatin1Char('|')).toStdString();
                if (w.IdFact <= 0) {
                    setDefaultDepot(m_shop.depots.front());
                    log(QStringLiteral("%1 counter refused without a depot; default depot -> %2")
                            .arg(FormatDate(d))
                            .arg(m_shop.depots.front()));
                }
            }
        }
        ASSERT_GT(w.IdFact, 0) << "counter sale not started";
        if (CounterDepot(conn()) < 0) m_shop.soldWithoutDepot = true;
        QStringList scans;
        const int n = m_dice.between(1, 4);
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal;
            for (int i = 0; i < n; ++i) {
                const ShopArticle& a = m_dice.pick(m_shop.articles);
                w.edCode_B->setFocus();
                w.edCode_B->setText(a.barcode);
                QTest::keyClick(w.edCode_B, Qt::Key_Return);
                scans << QString::number(a.id);
            }
        }
        // Every scan refused by the depot's stock ("Si stock insuffisant" on
        // refuse): nothing to pay, the empty sale is left as the cashier
        // leaves it.
        {
            fb::Query q(conn(), QStringLiteral("SELECT COUNT(*) FROM FDET WHERE ID_FACT=:ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(w.IdFact);
            q.Open();
            if (q.FieldByIndex(0).AsInteger() == 0) {
                log(QStringLiteral("%1 counter sale refused by the stock: scans %2")
                        .arg(FormatDate(d), scans.join(QLatin1Char(','))));
                q.Close();
                MsgBoxScript box({}, mrYes);
                w.CloseWindow();
                return;
            }
        }
        // The customer pays what the sale asks: the tender records it (the
        // sale is cash in the till once paid); its ticket is previewed.
        {
            MsgBoxScript box({}, mrYes);
            ModalScript modal({salestest::PaysWhatIsAsked()});
            w.Tender();
            EXPECT_TRUE(w.Paid) << "counter sale not paid at the tender: " << box.texts().join('|').toStdString();
        }
        ShopDoc doc;
        doc.table = QStringLiteral("FENT");
        doc.id = w.IdFact;
        doc.date = d;
        doc.party = m_shop.counterClient;
        doc.counter = true;
        {
            fb::Query q(conn(), QStringLiteral("SELECT NOFACT FROM FENT WHERE ID_FACT=:ID"));
            q.ParamByName(QStringLiteral("ID")).AsInteger(doc.id);
            q.Open();
            if (!q.Eof()) doc.number = q.FieldByIndex(0).AsString().trimmed();
            q.Close();
        }
        m_shop.docs.push_back(doc);
        log(QStringLiteral("%1 counter sale %2 id %3 depot %4: scans %5")
                .arg(FormatDate(d), doc.number)
                .arg(doc.id)
                .arg(CounterDepot(conn()))
                .arg(scans.join(QLatin1Char(','))));
        MsgBoxScript box({}, mrYes);
        w.CloseWindow();
    }

    // A till ticket as the till program writes it: its header, its lines at
    // tax-inclusive prices; paid in cash. Cash and cheque hold the ticket's
    // gross, the sum of its lines; its own discount is MT_REM apart.
    void ticket(const QDate& d) {
        const qint64 id = ++m_tickets;
        const bool charged = m_dice.chance(50);
        const qint64 party = charged ? m_dice.pick(m_shop.clients) : 0;
        QStringList ls;
        Money total;
        std::vector<std::tuple<qint64, Money, Money, Money>> lines;
        const int n = m_dice.between(1, 3);
        for (int i = 0; i < n; ++i) {
            const ShopArticle& a = m_dice.pick(m_shop.articles);
            const Money qte = m_dice.quantity(6);
            const Money pu = (a.salePrice * (Money(1) + a.tva / Money(100))).truncDecimals(2);
            lines.emplace_back(a.id, qte, pu, a.tva);
            total += TaxInclusivePriceLineAmount(qte, pu);
            ls << QStringLiteral("art %1 x %2 at %3 TVA %4").arg(a.id).arg(money(qte), money(pu), money(a.tva));
        }
        // The till's own discount on some tickets, an amount off the total.
        const Money discount =
            m_axes.chance(40) ? (total * Money(m_axes.between(1, 8)) / Money(100)).truncDecimals(2) : Money();
        if (!discount.isZero()) ls << QStringLiteral("discount %1").arg(money(discount));
        auto write = [&] {
            rows::Ticket(conn(), id, d,
                         {{QStringLiteral("ID_CLIENT"), charged ? QString::number(party) : QString()},
                          {QStringLiteral("HFACT"), QTime(12, 0)},
                          {QStringLiteral("ID_VENDOR"), 1},
                          {QStringLiteral("MT_ESP"), total.toString()},
                          {QStringLiteral("MT_REM"), discount.toString()},
                          {QStringLiteral("MT_CHQ"), 0}});
            int num = 0;
            for (const auto& [art, qte, pu, tva] : lines)
                rows::Insert(conn(), QStringLiteral("FDET_CS"),
                             {{QStringLiteral("ID_FACT"), id},
                              {QStringLiteral("NUM"), ++num},
                              {QStringLiteral("ID_ART"), art},
                              {QStringLiteral("QTE"), qte.toString()},
                              {QStringLiteral("P_UNIT"), pu.toString()},
                              {QStringLiteral("TVA"), tva.toString()},
                              {QStringLiteral("P_HA"), 0}});
        };
        // With several depots and none to sell from, the database refuses the
        // ticket's lines as the counter refuses its sale; the till program's
        // transaction is undone, the shop chooses its default depot and the
        // ticket is written again.
        try {
            write();
        } catch (const fb::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("Facturation"))) << e.message().toStdString();
            EXPECT_FALSE(CounterDepotRefusal(conn()).isEmpty()) << "a ticket refused with a depot to sell from";
            if (conn().InTransaction()) conn().Rollback();
            for (const char* table : {"FDET_CS", "FENT_CS"}) {
                fb::Query q(conn(), QStringLiteral("DELETE FROM %1 WHERE ID_FACT = :ID").arg(QLatin1String(table)));
                q.ParamByName(QStringLiteral("ID")).AsInteger(id);
                q.ExecSQL();
            }
            conn().Commit();
            setDefaultDepot(m_shop.depots.front());
            log(QStringLiteral("%1 ticket refused without a depot; default depot -> %2")
                    .arg(FormatDate(d))
                    .arg(m_shop.depots.front()));
            write();
        }
        if (CounterDepot(conn()) < 0) m_shop.soldWithoutDepot = true;
        ShopDoc doc;
        doc.table = QStringLiteral("FENT_CS");
        doc.id = id;
        doc.number = QStringLiteral("C") + QString::number(id).rightJustified(6, QLatin1Char('0'));
        doc.date = d;
        doc.party = party;
        m_shop.docs.push_back(doc);
        log(QStringLiteral("%1 ticket %2 customer %3 counter depot %4: %5")
                .arg(FormatDate(d), doc.number)
                .arg(party)
                .arg(CounterDepot(conn()))
                .arg(ls.join(QStringLiteral("; "))));
    }

    // The transfer's confirmation step: its numbered header, the stock rows of
    // both depots, its lines.
    void transfer(const QDate& d) {
        const qint64 src = m_dice.pick(m_shop.depots);
        qint64 dst = src;
        while (dst == src) dst = m_dice.pick(m_shop.depots);
        const ShopArticle& a = m_dice.pick(m_shop.articles);
        const Money qte = m_dice.quantity(8);
        QString number;
        const bool ok = m_dm.WriteStep([&] {
            const qint64 id = m_dm.GenId(QStringLiteral("GEN_ID_FENT_SF"));
            QVariantMap v;
            v.insert(QStringLiteral("ID_FACT"), id);
            v.insert(QStringLiteral("DFACT"), d);
            v.insert(QStringLiteral("HFACT"), QTime(10, 0));
            v.insert(QStringLiteral("ID_DEPOT_SRC"), src);
            v.insert(QStringLiteral("ID_DEPOT_DST"), dst);
            v.insert(QStringLiteral("NB"), QString());
            v.insert(QStringLiteral("DATEM"), SessionToday());
            v.insert(QStringLiteral("USERID"), WC().CurrentUserName);
            number = m_dm.InsertNumberedHeader(QStringLiteral("FENT_TR"), v, QString(), false, 4,
                                               QStringLiteral("numéro pris"));
            m_dm.EnsureDepotStockRow(a.id, src);
            m_dm.EnsureDepotStockRow(a.id, dst);
            fb::Query i(conn(),
                        QStringLiteral("INSERT INTO FDET_TR (ID_FACT, NUM, ID_ART, DESIG, QTE) "
                                       "VALUES (:ID_FACT, 1, :ID_ART, NULL, :QTE)"));
            i.ParamByName(QStringLiteral("ID_FACT")).AsInteger(id);
            i.ParamByName(QStringLiteral("ID_ART")).AsInteger(a.id);
            i.ParamByName(QStringLiteral("QTE")).AsDecimal(qte);
            i.ExecSQL();
        });
        ASSERT_TRUE(ok) << "transfer";
        log(QStringLiteral("%1 transfer %2: art %3 x %4 from depot %5 to %6")
                .arg(FormatDate(d), number)
                .arg(a.id)
                .arg(money(qte))
                .arg(src)
                .arg(dst));
    }

    // The stock move window's save: the depot's stock row, then the move
    // (SENS by the sign of the quantity typed).
    void stockMove(const QDate& d) {
        const ShopArticle& a = m_dice.pick(m_shop.articles);
        const qint64 depot = m_dice.pick(m_shop.depots);
        Money qte = m_dice.quantity(5);
        if (m_dice.chance(40)) qte = -qte;
        const bool ok = m_dm.WriteStep([&] {
            const qint64 id = m_dm.GenId(QStringLiteral("GEN_ID_MVT_STK"));
            m_dm.EnsureDepotStockRow(a.id, depot);
            fb::Query q(conn(),
                        QStringLiteral("INSERT INTO MVT_STK (ID_MVT, ID_ART, DATE_MVT, SENS, ID_DEPOT, "
                                       "LIBELLE, QTE, P_UNIT, USERID, DATEM) VALUES (:ID_MVT, :ID_ART, "
                                       ":DATE_MVT, :SENS, :ID_DEPOT, :LIBELLE, :QTE, :P_UNIT, :USERID, "
                                       ":DATEM)"));
            q.ParamByName(QStringLiteral("ID_MVT")).AsInteger(id);
            q.ParamByName(QStringLiteral("ID_ART")).AsInteger(a.id);
            q.ParamByName(QStringLiteral("DATE_MVT")).AsDate(d);
            q.ParamByName(QStringLiteral("SENS")).AsInteger(qte >= Money() ? 1 : -1);
            q.ParamByName(QStringLiteral("ID_DEPOT")).AsInteger(depot);
            q.ParamByName(QStringLiteral("LIBELLE"))
                .AsString(qte >= Money() ? QStringLiteral("ENTREE") : QStringLiteral("CASSE"));
            q.ParamByName(QStringLiteral("QTE")).AsDecimal(qte);
            q.ParamByName(QStringLiteral("P_UNIT")).AsDecimal(a.purchasePrice);
            q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName);
            q.ParamByName(QStringLiteral("DATEM")).AsDate(SessionToday());
            q.ExecSQL();
        });
        ASSERT_TRUE(ok) << "stock move";
        log(QStringLiteral("%1 stock move: art %2 x %3 depot %4")
                .arg(FormatDate(d))
                .arg(a.id)
                .arg(money(qte))
                .arg(depot));
    }

    // The payment window's save (customer or supplier, cash or cheque).
    void payment(const QDate& d) {
        const bool supplier = m_dice.chance(40);
        const qint64 party = supplier ? m_dice.pick(m_shop.suppliers) : m_dice.pick(m_shop.clients);
        const bool cheque = m_dice.chance(40);
        const Money amount = m_dice.price(50, 3000);
        const bool ok = m_dm.WriteStep([&] {
            const qint64 id = m_dm.GenId(supplier ? QStringLiteral("GEN_ID_VFR") : QStringLiteral("GEN_ID_VCR"));
            // The supplier's payments keep no cheque details.
            fb::Query q(conn(),
                        supplier ? QStringLiteral("INSERT INTO FVFR (ID_VFR, ID_FOUR, DATE_VFR, TIME_VFR, ID, "
                                                  "LIBELLE, MONTANT, CHQ, USERID, DATEM) VALUES (:ID_VRS, "
                                                  ":ID_PARTY, :DATE_VRS, :TIME_VRS, '', :LIBELLE, :MONTANT, "
                                                  ":CHQ, :USERID, :DATEM)")
                                 : QStringLiteral("INSERT INTO FVCR (ID_VCR, ID_CLIENT, DATE_VCR, TIME_VCR, "
                                                  "ID, LIBELLE, MONTANT, CHQ, USERID, DATEM, NO_CHQ, BNQ, "
                                                  "TIREUR) VALUES (:ID_VRS, :ID_PARTY, :DATE_VRS, :TIME_VRS, "
                                                  "'', :LIBELLE, :MONTANT, :CHQ, :USERID, :DATEM, :NO_CHQ, "
                                                  ":BNQ, :TIREUR)"));
            q.ParamByName(QStringLiteral("ID_VRS")).AsInteger(id);
            q.ParamByName(QStringLiteral("ID_PARTY")).AsInteger(party);
            q.ParamByName(QStringLiteral("DATE_VRS")).AsDate(d);
            q.ParamByName(QStringLiteral("TIME_VRS")).AsTime(QTime(15, 0));
            q.ParamByName(QStringLiteral("LIBELLE")).AsString(QStringLiteral("VERSEMENT"));
            q.ParamByName(QStringLiteral("MONTANT")).AsDecimal(amount);
            q.ParamByName(QStringLiteral("CHQ")).AsInteger(cheque ? 1 : 0);
            q.ParamByName(QStringLiteral("USERID")).AsString(WC().CurrentUserName);
            q.ParamByName(QStringLiteral("DATEM")).AsDate(SessionToday());
            if (!supplier) {
                q.ParamByName(QStringLiteral("NO_CHQ")).AsString(cheque ? QStringLiteral("0012345") : QString());
                q.ParamByName(QStringLiteral("BNQ")).AsString(cheque ? QStringLiteral("BNA") : QString());
                q.ParamByName(QStringLiteral("TIREUR")).AsString(QString());
            }
            q.ExecSQL();
        });
        ASSERT_TRUE(ok) << "payment";
        log(QStringLiteral("%1 payment %2 %3 %4 %5")
                .arg(FormatDate(d), supplier ? QStringLiteral("to supplier") : QStringLiteral("from customer"))
                .arg(party)
                .arg(money(amount), cheque ? QStringLiteral("cheque") : QStringLiteral("cash")));
    }

    // The expense window's save.
    void expense(const QDate& d) {
        const Money amount = m_dice.price(10, 800);
        const bool ok = m_dm.WriteStep([&] {
            fb::Query q(conn(),
                        QStringLiteral("INSERT INTO FDEP (ID_DEP, ID_FAM, DATE_DEP, TIME_DEP, MONTANT, "
                                       "LIBELLE, ID_USER, DATEC, DATEM) VALUES (NEXT VALUE FOR GEN_ID_DEP, "
                                       ":ID_FAM, :DATE_DEP, :TIME_DEP, :MONTANT, :LIBELLE, :ID_USER, "
                                       ":DATEC, :DATEM) RETURNING ID_DEP"));
            q.ParamByName(QStringLiteral("ID_FAM")).AsInteger(0);
            q.ParamByName(QStringLiteral("DATE_DEP")).AsDate(d);
            q.ParamByName(QStringLiteral("TIME_DEP")).AsTime(QTime(16, 0));
            q.ParamByName(QStringLiteral("MONTANT")).AsDecimal(amount);
            q.ParamByName(QStringLiteral("LIBELLE")).AsString(QStringLiteral("LOYER"));
            q.ParamByName(QStringLiteral("ID_USER")).AsInteger(WC().CurrentUserId);
            q.ParamByName(QStringLiteral("DATEC")).AsDate(SessionToday());
            q.ParamByName(QStringLiteral("DATEM")).AsDate(SessionToday());
            q.Open();
            q.Close();
        });
        ASSERT_TRUE(ok) << "expense";
        log(QStringLiteral("%1 expense %2").arg(FormatDate(d), money(amount)));
    }

    // A packaging note of a customer: crates given (a sale of the article
    // that carries them gives them too) or returned.
    void packagingNote(const QDate& d) {
        const qint64 party = m_dice.pick(m_shop.clients);
        const int qte = m_dice.between(1, 14) * (m_dice.chance(50) ? 1 : -1);
        const bool ok = m_dm.WriteStep([&] {
            const qint64 id = m_dm.GenId(QStringLiteral("GEN_ID_EMB_CL"));
            fb::Query h(conn(),
                        QStringLiteral("INSERT INTO FENT_EMB_CL (ID_FACT, ID_CLIENT, DFACT, HFACT, NOFACT, "
                                       "USERID, DATEM) VALUES (:ID, :CL, :D, :H, :NO, :U, :DM)"));
            h.ParamByName(QStringLiteral("ID")).AsInteger(id);
            h.ParamByName(QStringLiteral("CL")).AsInteger(party);
            h.ParamByName(QStringLiteral("D")).AsDate(d);
            h.ParamByName(QStringLiteral("H")).AsTime(QTime(9, 0));
            h.ParamByName(QStringLiteral("NO")).AsString(QString::number(id).rightJustified(5, QLatin1Char('0')));
            h.ParamByName(QStringLiteral("U")).AsString(WC().CurrentUserName);
            h.ParamByName(QStringLiteral("DM")).AsDate(SessionToday());
            h.ExecSQL();
            fb::Query l(conn(), QStringLiteral("INSERT INTO FDET_EMB_CL (ID_FACT, ID_EMB, QTE) VALUES (:ID, :E, :Q)"));
            l.ParamByName(QStringLiteral("ID")).AsInteger(id);
            l.ParamByName(QStringLiteral("E")).AsInteger(m_shop.packaging);
            l.ParamByName(QStringLiteral("Q")).AsInteger(qte);
            l.ExecSQL();
        });
        ASSERT_TRUE(ok) << "packaging note";
        log(QStringLiteral("%1 packaging note customer %2: %3 crates").arg(FormatDate(d)).arg(party).arg(qte));
    }

    TDM& m_dm;
    fb::Connection& m_next; // open once the next year is made
    std::function<void()> m_makeNextYear;
    bool m_created = false;
    Dice m_split; // the day the next year is made
    Dice m_prices; // draws of the price levels, customer prices, brackets and the stock setting
    Dice m_dice;
    Dice m_money; // draws of the suppliers' credit notes and of the refunds by cheque
    Dice m_axes; // draws of families, stamp duty, idle parties, full credit notes, ticket discounts
    Dice m_roads; // draws of the invoices written through the entry panel and the imports
    Dice m_exchange; // draws of the second dossier the exchange files go to
    Dice m_copies; // draws of the roads that copy documents (duplicates, copies, discounts near the total)
    Dice m_sale; // draws of the same sale made by every road that writes a line
    Dice m_switches; // draws of the settings switched during the year
    Dice m_dates; // draws of the dates picked in the calendar rather than typed
    Dice m_redo; // draws of the payments deleted and made again
    Dice m_changes; // draws of the saved documents opened again and changed
    // The prices the shop gave besides the articles' own (prices()).
    struct {
        qint64 ownClient = 11, ownArt = 0;
        Money ownPrice;
        qint64 bracketArt = 0;
        int bracketFrom = 0;
        Money bracketPrice;
        int category = 0; // customer 12's
    } m_priceFacts;
    struct {
        qint64 party = 0;
        int mode = 0;
        Money discount;
        std::vector<Line> lines;
    } m_lastInvoice;
    std::vector<qint64> m_idleClients, m_idleSuppliers;
    Shop m_shop;
    qint64 m_tickets = 0;
};

} // namespace

Shop BuildShop(TDM& dm, fb::Connection& nextYear, unsigned seed, const std::function<void()>& makeNextYear) {
    return Builder(dm, nextYear, seed, makeNextYear).build();
}

void OpenInEditor(TFrmFact& editor, const ShopDoc& d, const std::function<void()>& then) {
    editor.IdFact = d.id;
    editor.Avoir = d.avoir;
    MsgBoxScript box({}, mrYes);
    ModalScript modal;
    editor.show();
    if (then) then();
}

std::vector<Recorded> RetotalSavedDocuments(const Shop& shop) {
    std::vector<Recorded> out;
    for (const auto& [doc, saved] : shop.savedBeforeSwitch) {
        TFrmFact w;
        OpenInEditor(w, doc, [&] { w.AfterLinesChanged(); });
        const Money now = ToPayOf(DM()->NARDEX, QStringLiteral("FENT"), doc.id);
        out.push_back({QStringLiteral("discount.kept_after_setting"),
                       QStringLiteral("FENT %1 re-totalled after the setting changed").arg(doc.number),
                       QStringLiteral("saved total to pay"), QStringLiteral("re-totalled header"), saved, now});
    }
    return out;
}

std::vector<DeletionOutcome> AttemptDeletions(fb::Connection& c, const Shop& shop) {
    auto count = [&](const QString& sql, qint64 id) {
        fb::Query q(c, sql);
        q.ParamByName(QStringLiteral("ID")).AsInteger(id);
        q.Open();
        const qint64 n = q.Eof() || q.FieldByIndex(0).IsNull() ? 0 : q.FieldByIndex(0).AsInteger();
        q.Close();
        return n;
    };
    struct Holding {
        const char* what;
        const char* sql;
    };
    static const Holding kCustomer[] = {
        {"an opening balance", "SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = :ID AND COALESCE(OLDSOLDE, 0) <> 0"},
        {"crates carried", "SELECT COUNT(*) FROM SLD_EMB WHERE TYPE_TIERS = 'C' AND ID_TIERS = :ID AND QTE <> 0"},
        {"invoices", "SELECT COUNT(*) FROM FENT WHERE ID_CLIENT = :ID"},
        {"financial credit notes", "SELECT COUNT(*) FROM FENT_AF WHERE ID_CLIENT = :ID"},
        {"tickets", "SELECT COUNT(*) FROM FENT_CS WHERE ID_CLIENT = :ID"},
        {"payments", "SELECT COUNT(*) FROM FVCR WHERE ID_CLIENT = :ID"},
        {"packaging notes", "SELECT COUNT(*) FROM FENT_EMB_CL WHERE ID_CLIENT = :ID"},
    };
    static const Holding kSupplier[] = {
        {"an opening balance", "SELECT COUNT(*) FROM FFR WHERE ID_FOUR = :ID AND COALESCE(OLDSOLDE, 0) <> 0"},
        {"crates carried", "SELECT COUNT(*) FROM SLD_EMB WHERE TYPE_TIERS = 'F' AND ID_TIERS = :ID AND QTE <> 0"},
        {"purchases", "SELECT COUNT(*) FROM FENT_H WHERE ID_FOUR = :ID"},
        {"financial credit notes", "SELECT COUNT(*) FROM FENT_AF_FR WHERE ID_FOUR = :ID"},
        {"payments", "SELECT COUNT(*) FROM FVFR WHERE ID_FOUR = :ID"},
    };
    std::vector<DeletionOutcome> out;
    auto attempt = [&](bool customer, qint64 id) {
        DeletionOutcome o;
        o.customer = customer;
        o.id = id;
        QStringList holds;
        if (customer) {
            for (const Holding& h : kCustomer)
                if (count(QString::fromLatin1(h.sql), id) > 0) holds << QString::fromLatin1(h.what);
        } else {
            for (const Holding& h : kSupplier)
                if (count(QString::fromLatin1(h.sql), id) > 0) holds << QString::fromLatin1(h.what);
        }
        c.Commit();
        o.holds = holds.join(QStringLiteral(", "));
        {
            MsgBoxScript box({}, mrYes);
            AskAndDeleteParty(customer ? PartySide::Customer : PartySide::Supplier, id);
        }
        o.deleted = count(customer ? QStringLiteral("SELECT COUNT(*) FROM FCL WHERE ID_CLIENT = :ID")
                                   : QStringLiteral("SELECT COUNT(*) FROM FFR WHERE ID_FOUR = :ID"),
                          id) == 0;
        c.Commit();
        out.push_back(o);
    };
    for (qint64 id : shop.clients) attempt(true, id);
    for (qint64 id : shop.suppliers) attempt(false, id);
    return out;
}

QString DumpShop(fb::Connection& c, const Shop& shop) {
    QStringList out = shop.log;
    auto rowsOf = [&](const QString& title, const QString& sql) {
        out << title;
        fb::Query q(c, sql);
        for (q.Open(); !q.Eof(); q.Next()) {
            QStringList vals;
            for (int i = 0; i < q.FieldCount(); ++i)
                vals << (q.FieldByIndex(i).IsNull() ? QStringLiteral("null") : q.FieldByIndex(i).AsString().trimmed());
            out << QStringLiteral("  ") + vals.join(QLatin1Char('|'));
        }
        q.Close();
    };
    rowsOf(QStringLiteral("FENT: ID_FACT|NOFACT|DFACT|ID_CLIENT|AVOIR|MP|PRIX_TTC|REMISE|MTHT|MTTVA|MTREMISE|MTTMB"),
           QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ID_CLIENT, AVOIR, MP, PRIX_TTC, REMISE, MTHT, MTTVA, "
                          "MTREMISE, MTTMB FROM FENT ORDER BY ID_FACT"));
    rowsOf(QStringLiteral("FDET: ID_FACT|NUM|ID_ART|QTE|P_UNIT|REMISE|TVA|ID_DEPOT"),
           QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, TVA, ID_DEPOT FROM FDET ORDER BY 1, 2"));
    rowsOf(QStringLiteral("FENT_H: ID_FACT|NOFACT|DFACT|ID_FOUR|AVOIR|MP|REMISE|MTHT|MTTVA|MTREMISE|MTTMB"),
           QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ID_FOUR, AVOIR, MP, REMISE, MTHT, MTTVA, MTREMISE, MTTMB "
                          "FROM FENT_H ORDER BY ID_FACT"));
    rowsOf(QStringLiteral("FDET_H: ID_FACT|NUM|ID_ART|QTE|P_UNIT|REMISE|TVA|ID_DEPOT"),
           QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE, P_UNIT, REMISE, TVA, ID_DEPOT FROM FDET_H ORDER BY 1, 2"));
    rowsOf(QStringLiteral("FENT_AF: ID_FACT|NOFACT|DFACT|ID_CLIENT|MP|MTHT|MTTVA|MTREMISE|MTTMB"),
           QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ID_CLIENT, MP, MTHT, MTTVA, MTREMISE, MTTMB FROM FENT_AF "
                          "ORDER BY ID_FACT"));
    rowsOf(QStringLiteral("FENT_AF_FR: ID_FACT|NOFACT|DFACT|ID_FOUR|MP|MTHT|MTTVA|MTREMISE|MTTMB"),
           QStringLiteral("SELECT ID_FACT, NOFACT, DFACT, ID_FOUR, MP, MTHT, MTTVA, MTREMISE, MTTMB FROM FENT_AF_FR "
                          "ORDER BY ID_FACT"));
    rowsOf(QStringLiteral("FDET_CS: ID_FACT|NUM|ID_ART|QTE|P_UNIT|TVA"),
           QStringLiteral("SELECT ID_FACT, NUM, ID_ART, QTE, P_UNIT, TVA FROM FDET_CS ORDER BY 1, 2"));
    rowsOf(QStringLiteral("FVCR: ID|ID_CLIENT|DATE_VCR|MONTANT|CHQ"),
           QStringLiteral("SELECT ID, ID_CLIENT, DATE_VCR, MONTANT, CHQ FROM FVCR ORDER BY DATE_VCR, ID_VCR"));
    rowsOf(QStringLiteral("FVFR: ID|ID_FOUR|DATE_VFR|MONTANT|CHQ"),
           QStringLiteral("SELECT ID, ID_FOUR, DATE_VFR, MONTANT, CHQ FROM FVFR ORDER BY DATE_VFR, ID_VFR"));
    rowsOf(QStringLiteral("QTE_IN_DEPOT: ID_DEPOT|ID_ART|QT_ST"),
           QStringLiteral("SELECT ID_DEPOT, ID_ART, QT_ST FROM QTE_IN_DEPOT ORDER BY 1, 2"));
    rowsOf(QStringLiteral("FART: ID_ART|QT_ST"), QStringLiteral("SELECT ID_ART, QT_ST FROM FART ORDER BY 1"));
    c.Commit();
    return out.join(QLatin1Char('\n'));
}

} // namespace shops
