// The settings window and the loading of the dossier settings, on a real dossier
// database and a real dossier NARDEX.INI.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include "LoginTestUtil.h"
#include "core/StampDuty.h"
#include "core/UOptions.h"
#include "core/USession.h"
#include "core/global.h"
#include "platform/IniFile.h"

using namespace logintest;

namespace {

class Options : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        exec(QStringLiteral("DELETE FROM T_PARAMS"));
        WC().StampFormula.clear();
        ASSERT_TRUE(LoadDossierSettings()); // seeds the first row
        ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS")), 1);
        QFile::remove(iniPath());
    }
    QString iniPath() const { return WC().DossierSettingsDir + QStringLiteral("NARDEX.INI"); }
    QString ini(const QString& key) {
        return IniFile(iniPath()).ReadString(QStringLiteral("INFORMATIONS"), key, QStringLiteral("<none>"));
    }
    // The whole T_PARAMS row as text.
    QString params() {
        conn().Commit();
        fb::Query q(conn(), QStringLiteral("SELECT * FROM T_PARAMS"));
        q.Open();
        QStringList v;
        for (int i = 0; i < q.FieldCount(); ++i)
            v << q.FieldByIndex(i).Name() + QLatin1Char('=') +
                    (q.FieldByIndex(i).IsNull() ? QStringLiteral("<null>") : q.FieldByIndex(i).AsString().trimmed());
        conn().Commit();
        return v.join(QLatin1Char(' '));
    }
    QString param(const QString& col) {
        return text(QStringLiteral("SELECT COALESCE(%1, -99) FROM T_PARAMS").arg(col));
    }

    // Shows the window; `drive` works it; returns the modal result.
    int settings(const std::function<void(TfrmOptions&)>& drive) {
        TfrmOptions dlg;
        ModalScript modal({[&](QDialog*) {
            drive(dlg);
            return -1;
        }});
        return ShowModal(&dlg);
    }
    static QString png(const QString& name) {
        const QString path = testHome() + QStringLiteral("pictures/") + name;
        QDir().mkpath(testHome() + QStringLiteral("pictures"));
        QImage img(8, 4, QImage::Format_RGB32);
        img.fill(Qt::red);
        img.save(path, "PNG");
        return path;
    }
};

} // namespace

TEST_F(Options, TheFirstConnectionSeedsTheSettingsRowAndTheSessionLoadsIt) {
    EXPECT_EQ(param(QStringLiteral("DEF_TVA")), QStringLiteral("19"));
    EXPECT_EQ(param(QStringLiteral("TMB_PLAFOND")), QStringLiteral("2500"));
    EXPECT_EQ(param(QStringLiteral("NB_DECIMALS")), QStringLiteral("2"));
    EXPECT_EQ(param(QStringLiteral("TMB_NB_DEC")), QStringLiteral("2"));
    EXPECT_EQ(param(QStringLiteral("DEFAULT_MP")), QStringLiteral("2"));
    EXPECT_EQ(param(QStringLiteral("DEC_STK")), QStringLiteral("2"));
    EXPECT_EQ(param(QStringLiteral("QTE_POS")), QStringLiteral("1"));
    EXPECT_EQ(param(QStringLiteral("USE_BON_CAISSE")) + param(QStringLiteral("PRINT_PACK_B")) +
                  param(QStringLiteral("PRINT_TVA")) + param(QStringLiteral("PRINT_REM")) +
                  param(QStringLiteral("DISPLAY_QT_ST")) + param(QStringLiteral("NO_BON")),
              QStringLiteral("111111"));
    EXPECT_EQ(param(QStringLiteral("USE_MAJ")) + param(QStringLiteral("HIDE_RS")), QStringLiteral("00"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT DATEDIFF(DAY FROM DATE_OPENED TO CURRENT_DATE) FROM T_PARAMS")), 0);

    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.DefaultTVA, Money(19));
    EXPECT_EQ(wc.StampCeiling, Money(2500));
    EXPECT_EQ(wc.AmountDecimals, 2);
    EXPECT_EQ(wc.DefaultPaymentMode, 2);
    EXPECT_TRUE(wc.ShowStockQty);
    EXPECT_TRUE(wc.UseTillVoucher);
    EXPECT_EQ(wc.DateOpened, QDate::currentDate());

    // Seeding again (another workstation got there first) keeps the one row.
    EXPECT_FALSE(SeedDossierSettings(conn()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T_PARAMS")), 1);
}

TEST_F(Options, TheSessionStartReadsTheDossierIniWithItsDefaultsAndCorrections) {
    LoadDossierSettings();
    EXPECT_EQ(WC().ListRowLimit, 500);
    EXPECT_EQ(WC().LabelWidth, 42.0);
    EXPECT_EQ(WC().LabelHeight, 27.5);
    EXPECT_EQ(WC().BarcodeKeyboardLayout, QStringLiteral("0000040c"));
    EXPECT_TRUE(WC().PrintVertLines);

    IniFile f(iniPath());
    f.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("NB_PIECE"), QStringLiteral("0"));
    f.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("LANGUE"), QStringLiteral("0"));
    f.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("MDIF_P_HA"), QStringLiteral("0"));
    f.WriteString(QStringLiteral("INFORMATIONS"), QStringLiteral("BONPAPER"), QStringLiteral("9"));
    exec(QStringLiteral("UPDATE T_PARAMS SET NB_DECIMALS=1"));
    LoadDossierSettings();
    EXPECT_EQ(WC().ListRowLimit, 500);
    EXPECT_EQ(WC().AmountDecimals, 2);
    EXPECT_EQ(WC().BarcodeKeyboardLayout, QStringLiteral("00010409"));
    EXPECT_FALSE(WC().EditPurchasePrice);
    EXPECT_EQ(WC().SlipPaper, 0);
}

TEST_F(Options, EachInvalidValueIsRefusedWithItsMessageAndNothingIsSaved) {
    struct Case {
        const char* control;
        QString value;
        QString message;
        int type = mtInformation;
    };
    const QString below =
        QStringLiteral("Nbre facts à afficher dans listings : la valeur ne peut être inférieure à 1 !");
    const QString decimals = QStringLiteral("Le Nombre de décimales doit être compris entre 0 et 4 !");
    const Case cases[] = {
        {"edFormule", QStringLiteral("HT*"),
         QStringLiteral("La formule de calcul du timbre est incorrecte ! \rVeuillez la revoir SVP.")},
        {"cmbMP", QString(), QStringLiteral("Le mode de paiement par défaut est incorret !")},
        {"edNbPiece", QStringLiteral("-"), QStringLiteral("Le Nbre de pièces à afficher doit être numérique !")},
        // Outside the field's range: refused in its message, never raised to 1.
        {"edNbPiece", QStringLiteral("0"), below, mtError},
        {"edNbPiece", QStringLiteral("-3"), below, mtError},
        {"edNbDecimals", QStringLiteral("5"), decimals},
        {"edNbDecimals", QStringLiteral("-1"), decimals},
        {"edNbDecTmb", QStringLiteral("9"), decimals},
        {"edEtiqWidth", QStringLiteral(","), QStringLiteral("La longueur de l'étiquette est incorrecte !")},
        {"edEtiqHeight", QString(), QStringLiteral("La hauteur de l'étiquette est incorrecte !")},
        {"edTop", QStringLiteral("-"), QStringLiteral("La marge haute de l'étiquette est incorrecte !")},
        {"edLeft", QString(), QStringLiteral("La marge gauche de l'étiquette est incorrecte !")},
    };
    const QString before = params();
    const WorkingContext session = WC();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.control) + " = " + c.value.toStdString());
        MsgBoxScript box;
        const int r = settings([&](TfrmOptions& o) {
            // A valid change beside the bad one must not be saved either.
            typeInto(&o, QStringLiteral("edTva"), QStringLiteral("7"));
            typeInto(&o, QStringLiteral("edEtiqWidth"), QStringLiteral("60"));
            if (QLatin1String(c.control) == QLatin1String("cmbMP"))
                o.cmbMP->setCurrentIndex(-1);
            else
                typeInto(&o, QLatin1String(c.control), c.value);
            clickButton(&o, QStringLiteral("btnOk"));
            EXPECT_TRUE(o.isVisible());
            QWidget* bad = o.findChild<QWidget*>(QLatin1String(c.control));
            EXPECT_TRUE(bad && bad->hasFocus());
            // What was typed stays for correction.
            if (auto* e = qobject_cast<QLineEdit*>(bad)) {
                EXPECT_EQ(e->text(), c.value);
            }
        });
        EXPECT_NE(r, mrOk);
        ASSERT_EQ(box.calls.size(), 1u);
        EXPECT_EQ(box.calls[0].text, c.message);
        EXPECT_EQ(box.calls[0].type, c.type);
        EXPECT_EQ(params(), before);
        EXPECT_FALSE(QFile::exists(iniPath()));
        EXPECT_EQ(WC().LabelWidth, session.LabelWidth);
        EXPECT_EQ(WC().DefaultTVA, session.DefaultTVA);
    }
}

TEST_F(Options, OkWritesTheSettingsRowTheDossierIniAndTheSession) {
    exec(QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM) VALUES (501, 'CLIENT PAR DEFAUT')"));
    MsgBoxScript box;
    const int r = settings([&](TfrmOptions& o) {
        EXPECT_EQ(o.windowTitle(), QStringLiteral("Paramètres"));
        EXPECT_EQ(o.PageControl1->count(), 4);
        EXPECT_EQ(o.PageControl1->tabText(3), QStringLiteral("Point de vente"));
        EXPECT_EQ(o.edTva->text(), QStringLiteral("19.00"));
        EXPECT_EQ(o.edEtiqWidth->text(), QStringLiteral("42"));
        typeInto(&o, QStringLiteral("edTva"), QStringLiteral("17.5"));
        typeInto(&o, QStringLiteral("edFormule"), QStringLiteral("ttc/100"));
        typeInto(&o, QStringLiteral("edNbDecimals"), QStringLiteral("3"));
        typeInto(&o, QStringLiteral("edSuffixe"), QStringLiteral("abc")); // two characters at most
        typeInto(&o, QStringLiteral("edMargeMax"), QStringLiteral("12.5"));
        typeInto(&o, QStringLiteral("edNbPiece"), QStringLiteral("1"));
        typeInto(&o, QStringLiteral("edEtiqWidth"), QStringLiteral("50.5"));
        typeInto(&o, QStringLiteral("edTop"), QStringLiteral("5"));
        o.cmbMP->setCurrentIndex(0);
        o.cmbLangue->setCurrentIndex(0);
        o.cmbPaper->setCurrentIndex(4);
        o.cmbClient->setCurrentIndex(o.cmbClient->findText(QStringLiteral("CLIENT PAR DEFAUT")));
        o.chkQteStk->setChecked(false);
        o.chkPrintLines->setChecked(false);
        o.chkModifP_HA->setChecked(false);
        o.chkUseNoSerie->setChecked(true);
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_TRUE(box.calls.empty());
    EXPECT_EQ(param(QStringLiteral("DEF_TVA")), QStringLiteral("17.5"));
    EXPECT_EQ(param(QStringLiteral("TMB_FORMULE")), QStringLiteral("TTC/100"));
    EXPECT_EQ(param(QStringLiteral("NB_DECIMALS")), QStringLiteral("3"));
    EXPECT_EQ(param(QStringLiteral("SUFF_NOFACT")), QStringLiteral("AB"));
    EXPECT_EQ(param(QStringLiteral("MARGE_MAX")), QStringLiteral("12.5"));
    EXPECT_EQ(param(QStringLiteral("DEFAULT_MP")), QStringLiteral("0"));
    EXPECT_EQ(param(QStringLiteral("DISPLAY_QT_ST")), QStringLiteral("0"));
    EXPECT_EQ(param(QStringLiteral("USE_NO_SERIE")), QStringLiteral("1"));
    EXPECT_EQ(param(QStringLiteral("ID_CLIENT_DEF")), QStringLiteral("501"));
    EXPECT_EQ(ini(QStringLiteral("NB_PIECE")), QStringLiteral("1"));
    EXPECT_EQ(ini(QStringLiteral("ETIQ_WIDTH")), QStringLiteral("50.5"));
    EXPECT_EQ(ini(QStringLiteral("ETIQ_TOP")), QStringLiteral("5"));
    EXPECT_EQ(ini(QStringLiteral("LANGUE")), QStringLiteral("0"));
    EXPECT_EQ(ini(QStringLiteral("BONPAPER")), QStringLiteral("4"));
    EXPECT_EQ(ini(QStringLiteral("PRINTLINES")), QStringLiteral("0"));
    EXPECT_EQ(ini(QStringLiteral("MDIF_P_HA")), QStringLiteral("0"));
    const WorkingContext& wc = WC();
    EXPECT_EQ(wc.DefaultTVA, Money::fromString(QStringLiteral("17.5")));
    EXPECT_EQ(wc.StampFormula, QStringLiteral("TTC/100"));
    EXPECT_EQ(wc.AmountDecimals, 3);
    EXPECT_EQ(wc.ListRowLimit, 1);
    EXPECT_EQ(wc.LabelWidth, 50.5);
    EXPECT_EQ(wc.LabelTop, 5);
    EXPECT_EQ(wc.BarcodeKeyboardLayout, QStringLiteral("00010409"));
    EXPECT_EQ(wc.DefaultClientId, 501);
    EXPECT_FALSE(wc.ShowStockQty);
    EXPECT_FALSE(wc.PrintVertLines);
    EXPECT_FALSE(wc.EditPurchasePrice);
    EXPECT_TRUE(wc.UseSerialNumbers);

    // The window shows what was saved.
    settings([](TfrmOptions& o) {
        EXPECT_EQ(o.edTva->text(), QStringLiteral("17.50"));
        EXPECT_EQ(o.cmbClient->currentText(), QStringLiteral("CLIENT PAR DEFAUT"));
        EXPECT_FALSE(o.chkPrintLines->isChecked());
        EXPECT_EQ(o.edNbPiece->text(), QStringLiteral("1"));
        EXPECT_EQ(o.cmbPaper->currentIndex(), 4);
    });
}

TEST_F(Options, NumbersTypedWithADecimalCommaAreSavedExactly) {
    WC().OptTarvo = true;
    MsgBoxScript box;
    const int r = settings([&](TfrmOptions& o) {
        typeInto(&o, QStringLiteral("edTva"), QStringLiteral("12,5"));
        typeInto(&o, QStringLiteral("edMargeMax"), QStringLiteral("12.5"));
        typeInto(&o, QStringLiteral("edValPoint"), QStringLiteral("1,5"));
        typeInto(&o, QStringLiteral("edCaPoint"), QStringLiteral("1 250,75"));
        typeInto(&o, QStringLiteral("edEtiqWidth"), QStringLiteral("42,5"));
        typeInto(&o, QStringLiteral("edNbPiece"), QStringLiteral("1 000"));
        EXPECT_TRUE(box.calls.empty());
        // A second separator and a comma in a whole-number field are told
        // aloud as typed and kept as typed: the save refuses them, and the
        // settings go in once they are mended.
        typeInto(&o, QStringLiteral("edRemTarvo"), QStringLiteral("12,5,3"));
        typeInto(&o, QStringLiteral("edPlafond"), QStringLiteral("2,5"));
        EXPECT_EQ(o.edRemTarvo->text(), QStringLiteral("12,5,3"));
        EXPECT_EQ(o.edPlafond->text(), QStringLiteral("2,5"));
        ASSERT_EQ(box.calls.size(), 2u);
        clickButton(&o, QStringLiteral("btnOk"));
        ASSERT_EQ(box.calls.size(), 3u);
        // the save's refusal is one of the two texts told as typed
        EXPECT_TRUE(box.calls[2].text == box.calls[0].text || box.calls[2].text == box.calls[1].text)
            << box.calls[2].text.toStdString();
        typeInto(&o, QStringLiteral("edRemTarvo"), QStringLiteral("12,53"));
        typeInto(&o, QStringLiteral("edPlafond"), QStringLiteral("25"));
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(r, mrOk);
    ASSERT_EQ(box.calls.size(), 3u);
    EXPECT_TRUE(
        box.calls[0].text.endsWith(QStringLiteral("Le nombre a déjà un séparateur décimal : une seule virgule (ou un "
                                                  "seul point) est acceptée !")))
        << box.calls[0].text.toStdString();
    EXPECT_TRUE(box.calls[1].text.endsWith(
        QStringLiteral("Ce champ n'accepte que des nombres entiers, sans virgule ni point !")))
        << box.calls[1].text.toStdString();
    EXPECT_EQ(param(QStringLiteral("DEF_TVA")), QStringLiteral("12.5"));
    EXPECT_EQ(param(QStringLiteral("MARGE_MAX")), QStringLiteral("12.5"));
    EXPECT_EQ(param(QStringLiteral("VAL_POINT")), QStringLiteral("1.5"));
    EXPECT_EQ(param(QStringLiteral("CA_POINT")), QStringLiteral("1250.75"));
    EXPECT_EQ(param(QStringLiteral("REM_TARVO")), QStringLiteral("12.53"));
    EXPECT_EQ(param(QStringLiteral("TMB_PLAFOND")), QStringLiteral("25"));
    EXPECT_EQ(ini(QStringLiteral("ETIQ_WIDTH")), QStringLiteral("42.5"));
    EXPECT_EQ(ini(QStringLiteral("NB_PIECE")), QStringLiteral("1000"));
    EXPECT_EQ(WC().DefaultTVA, Money::fromString(QStringLiteral("12.5")));
}

TEST_F(Options, AnEmptyFormulaIsAcceptedAndZeroDecimalsLastUntilTheNextSessionStart) {
    const int r = settings([](TfrmOptions& o) {
        typeInto(&o, QStringLiteral("edFormule"), QString());
        typeInto(&o, QStringLiteral("edNbDecimals"), QStringLiteral("0"));
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(WC().AmountDecimals, 0);
    EXPECT_EQ(param(QStringLiteral("TMB_FORMULE")), QString());
    LoadDossierSettings();
    EXPECT_EQ(WC().AmountDecimals, 2);
}

TEST_F(Options, CancelAppliesNothing) {
    const QString before = params();
    const bool stock = WC().ShowStockQty, lines = WC().PrintVertLines;
    const QString logo = png(QStringLiteral("logo.png"));
    settings([&](TfrmOptions& o) {
        o.chkQteStk->setChecked(!stock);
        o.chkPrintLines->setChecked(!lines);
        typeInto(&o, QStringLiteral("edTva"), QStringLiteral("9"));
        EXPECT_TRUE(o.LoadLogo(logo));
        clickButton(&o, QStringLiteral("btnCancel"));
    });
    EXPECT_EQ(WC().ShowStockQty, stock);
    EXPECT_EQ(WC().PrintVertLines, lines);
    EXPECT_EQ(params(), before);
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_FALSE(QFile::exists(WC().DossierSettingsDir + QStringLiteral("logo.png")));
}

TEST_F(Options, TheLogoIsCopiedByOkAndALongFileNameIsRefused) {
    const QString longName = png(QStringLiteral("abcdefghijklmnopqrstuvwxyz1.png")); // 31 characters
    const QString logo = png(QStringLiteral("entete.png"));
    MsgBoxScript box;
    settings([&](TfrmOptions& o) {
        EXPECT_FALSE(o.LoadLogo(longName));
        // Through the button and its file dialog.
        ModalScript files({[&](QDialog* d) {
            auto* fd = qobject_cast<QFileDialog*>(d);
            EXPECT_NE(fd, nullptr);
            typeInto(d, QStringLiteral("fileNameEdit"), logo);
            d->accept(); // "Ouvrir"
            return -1;
        }});
        clickButton(&o, QStringLiteral("btnLogo"));
        EXPECT_EQ(o.LogoFileName, QStringLiteral("entete.png"));
        EXPECT_FALSE(o.imLogo->pixmap().isNull());
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(box.texts(),
              QStringList{QStringLiteral("Le nom du fichier contenant le logo ne devrait pas dépasser 30 car. "
                                         "!\rVeuillez le renommer et recharger SVP.")});
    EXPECT_TRUE(QFile::exists(WC().DossierSettingsDir + QStringLiteral("entete.png")));
    EXPECT_EQ(param(QStringLiteral("LOGO")), QStringLiteral("entete.png"));
    EXPECT_EQ(ini(QStringLiteral("LOGO")), QStringLiteral("entete.png"));

    // Deleting it: asked, then the copy goes with OK.
    MsgBoxScript box2({mrYes});
    settings([&](TfrmOptions& o) {
        EXPECT_FALSE(o.imLogo->pixmap().isNull());
        clickButton(&o, QStringLiteral("btnDelLogo"));
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(box2.texts(), QStringList{QStringLiteral("Voulez-vous, vraiment,  supprimer le logo ?")});
    EXPECT_FALSE(QFile::exists(WC().DossierSettingsDir + QStringLiteral("entete.png")));
    EXPECT_EQ(param(QStringLiteral("LOGO")), QString());
}

TEST_F(Options, TheDepotChoiceIsHiddenWithOneDepotAndTheStoredDefaultStays) {
    exec(QStringLiteral("DELETE FROM FDEPOT"));
    exec(QStringLiteral("INSERT INTO FDEPOT (LIBELLE) VALUES ('MAGASIN')"));
    const QString magasin = text(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT"));
    exec(QStringLiteral("UPDATE T_PARAMS SET ID_DEPOT_DEF=") + magasin);
    settings([](TfrmOptions& o) {
        EXPECT_TRUE(o.cmbDepot->isHidden());
        EXPECT_TRUE(o.lDepot->isHidden());
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(param(QStringLiteral("ID_DEPOT_DEF")), magasin);

    exec(QStringLiteral("INSERT INTO FDEPOT (LIBELLE) VALUES ('ANNEXE')"));
    const QString annexe = text(QStringLiteral("SELECT ID_DEPOT FROM FDEPOT WHERE LIBELLE='ANNEXE'"));
    settings([](TfrmOptions& o) {
        EXPECT_FALSE(o.cmbDepot->isHidden());
        EXPECT_EQ(o.cmbDepot->currentText(), QStringLiteral("MAGASIN"));
        o.cmbDepot->setCurrentIndex(o.cmbDepot->findText(QStringLiteral("ANNEXE")));
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(param(QStringLiteral("ID_DEPOT_DEF")), annexe);
    EXPECT_EQ(WC().DefaultDepotId, annexe.toInt());
}

TEST_F(Options, TillFieldsAreShownOnlyWithTheTillProgram) {
    for (bool tarvo : {false, true}) {
        SCOPED_TRACE(tarvo);
        WC().OptTarvo = tarvo;
        settings([&](TfrmOptions& o) {
            EXPECT_EQ(!o.pnlFidelite->isHidden(), tarvo);
            EXPECT_EQ(!o.edRemTarvo->isHidden(), tarvo);
            EXPECT_EQ(!o.chkModifyPxInTarvo->isHidden(), tarvo);
            EXPECT_EQ(!o.chkRemInTarvo->isHidden(), tarvo);
            EXPECT_TRUE(!o.chkPrintPU->isHidden());
        });
    }
}

TEST_F(Options, TheTillVoucherBoxDrivesItsDependentControls) {
    settings([](TfrmOptions& o) {
        EXPECT_TRUE(o.chkEntete->isEnabled());
        o.chkUseBon->setChecked(false);
        for (QWidget* w : std::initializer_list<QWidget*>{o.chkEntete, o.chkNoBon, o.chkPrintNord, o.chkTriEmpl,
                                                          o.cmbPaper, o.cmbQte_Pos, o.chkPrintOldsolde})
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_TRUE(o.chkPrintLines->isEnabled());
    });
}

TEST_F(Options, WithoutTheWriteRightOkIsRefusedAndNothingIsWritten) {
    // Level 1 on the settings' menu item: the user may look, not save. Level 2
    // (and no row at all) saves.
    struct Case {
        int level; // -1: no row
        bool saves;
    };
    for (const Case c : {Case{1, false}, Case{0, false}, Case{2, true}, Case{-1, true}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        exec(QStringLiteral("DELETE FROM T_SECUR"));
        if (c.level >= 0)
            exec(QStringLiteral(
                     "INSERT INTO T_SECUR (ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
                     "VALUES (7, 'MNPARAM', %1, 0, 0, 0)")
                     .arg(c.level));
        QFile::remove(iniPath());
        exec(QStringLiteral("UPDATE T_PARAMS SET DEF_TVA=19"));
        WC().CurrentUserId = 7;
        WC().DefaultTVA = Money(19);
        const QString before = params();
        MsgBoxScript box;
        const int r = settings([&](TfrmOptions& o) {
            typeInto(&o, QStringLiteral("edTva"), QStringLiteral("9"));
            clickButton(&o, QStringLiteral("btnOk"));
        });
        if (c.saves) {
            EXPECT_EQ(r, mrOk);
            EXPECT_TRUE(box.calls.empty());
            EXPECT_EQ(param(QStringLiteral("DEF_TVA")), QStringLiteral("9"));
            EXPECT_TRUE(QFile::exists(iniPath()));
            continue;
        }
        EXPECT_NE(r, mrOk);
        EXPECT_EQ(box.texts(), QStringList({QStringLiteral("Alerte de sécurité : Ecriture non autorisée !")}));
        EXPECT_EQ(params(), before);
        EXPECT_FALSE(QFile::exists(iniPath()));
        EXPECT_EQ(WC().DefaultTVA, Money(19));
    }
}

TEST_F(Options, TwoDocumentsGetTheirOwnStampDutyWithTheSettingsCheckBetweenThem) {
    exec(QStringLiteral("UPDATE T_PARAMS SET TMB_FORMULE='TTC*1/100', TMB_PLAFOND=0"));
    ASSERT_TRUE(LoadDossierSettings());
    const DocAmounts first{Money(1000), Money(190), Money(0)};
    const DocAmounts second{Money(4000), Money(760), Money(100)};

    const StampResult a = StampDuty(WC().Stamp(), first);
    EXPECT_EQ(a.amount, Money::fromString(QStringLiteral("11.90")));
    // The settings window tries the formula on its own sample amounts.
    MsgBoxScript box;
    const int r = settings([](TfrmOptions& o) {
        typeInto(&o, QStringLiteral("edFormule"), QStringLiteral("ttc*1/100"));
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_TRUE(box.calls.empty());
    const StampResult b = StampDuty(WC().Stamp(), second);
    EXPECT_EQ(b.amount, Money::fromString(QStringLiteral("46.60")));
    // The first document's figure is still its own.
    EXPECT_EQ(StampDuty(WC().Stamp(), first).amount, a.amount);

    // A bad formula refused by the window leaves both documents' figures as they were.
    MsgBoxScript refused;
    settings([](TfrmOptions& o) {
        typeInto(&o, QStringLiteral("edFormule"), QStringLiteral("HT*"));
        clickButton(&o, QStringLiteral("btnOk"));
    });
    EXPECT_EQ(refused.calls.size(), 1u);
    EXPECT_EQ(StampDuty(WC().Stamp(), first).amount, a.amount);
    EXPECT_EQ(StampDuty(WC().Stamp(), second).amount, b.amount);
}
