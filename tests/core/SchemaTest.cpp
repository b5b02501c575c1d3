// The dossier schema as the catalogue of a new database shows it: every table
// with its columns in order, their types, not-null and defaults; the domains,
// generators, keys, indexes, triggers, procedures and grants.
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include "core/USchema.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "support/DossierDb.h"

namespace {

// Column lists in their order of creation: "NAME TYPE [nn] [=default]".
// TYPE is a domain name in capitals, or a built-in type in mixed case
// (Integer, Smallint, Date, Varchar(n), Char(n), Decimal(p,s), Blob).
// "INTEGER" is the domain of that name; "Integer" the built-in type.
// "nn": the column is not null (declared or through its domain).
struct TableDef {
    // The name as the catalogue stores it, in capitals; it becomes the key of the map of expected
    // tables and the parameter of the column query.
    const char* name;
    // Split on semicolons by parseColumns and compared by position, so a column placed elsewhere
    // fails even when its type is right.
    const char* columns;
};

// The expected side of the first schema test. A table added to the script needs an entry here,
// with its columns in the order of their field positions, and the number of tables stated in that
// test has to follow. Work tables and global temporary tables are listed like the others, since
// the catalogue shows them as ordinary relations. The entries need no order among themselves,
// because they go into a map keyed by name; for the same reason a name given twice would keep just
// its last entry.
const TableDef kTables[] = {
    // --- master and reference tables ---
    {"FART",
     "ID_ART ID_INTEGER nn; CODE_B CHAR_20; IS_PERISSABLE ID_SMALLINT; REF CHAR_60; "
     "ID_FAM ID_SMALLINT; ID_MARK ID_SMALLINT; DESIG CHAR_200; RAYON CHAR_20; COND DEC_15_2; "
     "EMBALLAGE CHAR_20; ID_EMBALLAGE ID_SMALLINT; UM CHAR_20; STK_AL DEC_15_2 =0; "
     "QT_ST DEC_15_4 =0; QT_SI DEC_15_4 =0; POIDS DEC_15_4 =0; PU_SI DEC_15_2 =0; "
     "P_HA DEC_15_4 =0; P_VENTE DEC_15_2 =0; TVA DEC_15_2 =0; TX_HUILE DEC_15_2 =0; "
     "PV1 DEC_15_2; PV2 DEC_15_2; PV3 DEC_15_2; PV4 DEC_15_2; PV5 DEC_15_2; "
     "QTE_IN DEC_15_4 =0; QTE_OUT DEC_15_4 =0; TO_EXPORT ID_SMALLINT =0; VISIBLE ID_SMALLINT =1; "
     "TEST_STK ID_SMALLINT =1; TYPE_STK ID_SMALLINT =0; DATEC DATE_1; DATEM DATE_1; ID_USER CHAR_20; "
     "IMAGE_NAME CHAR_30; ART_IMAGE Blob; FAVORIS ID_SMALLINT =0; COLOR_FOND INTEGER; "
     "COLOR_TEXT INTEGER; NOT_FIDEL ID_SMALLINT"},
    {"CODE_B", "ID_CODE_B ID_INTEGER nn; ID_ART ID_INTEGER nn; CODE_B CHAR_20"},
    {"FCL",
     "ID_CLIENT ID_SMALLINT_NOT_NULL nn; NOM CHAR_300; ID_COM ID_SMALLINT; ID_CAT ID_SMALLINT; "
     "ID_FAM ID_SMALLINT; ADR CHAR_60; VILLE CHAR_20; ID_WIL ID_SMALLINT; TEL CHAR_30; FAX CHAR_30; "
     "BLACKLIST CHAR_1; MF CHAR_20; RC CHAR_20; AI CHAR_20; CB CHAR_30; NIS CHAR_20; "
     "CREDIT_MAX DEC_15_2; OLDSOLDE DEC_15_2; CURSOLDE DEC_15_2; MT_DIVERS DEC_15_2; "
     "FID_NB_PASSAGE INTEGER; FID_NB_POINT INTEGER; FID_TOT_TTC DEC_15_2; DATEC DATE_1; DATEM DATE_1; "
     "ID_USER CHAR_20; CODE_B CHAR_20; ACTIVITE CHAR_60; NB_POINT DEC_15_2; OLD_NB_POINT Decimal(15,2)"},
    {"FFR",
     "ID_FOUR ID_SMALLINT_NOT_NULL nn; NOM CHAR_60; CONTACT CHAR_30; ACTIVITE CHAR_60; ADR CHAR_60; "
     "VILLE CHAR_20; ID_WIL ID_SMALLINT; TEL CHAR_30; MOB CHAR_30; FAX CHAR_30; EMAIL CHAR_40; "
     "SITE CHAR_30; MF CHAR_20; RC CHAR_20; AI CHAR_20; CB CHAR_60; OLDSOLDE DEC_15_2; "
     "CURSOLDE DEC_15_2; MT_DIVERS DEC_15_2; DATEC Date; DATEM Date; ID_USER Varchar(20); "
     "CODE_CLT CHAR_10"},
    {"FFAM", "ID_FAM ID_INTEGER nn; LIBELLE CHAR_60"},
    {"FFAM_FCL", "ID_FAM ID_INTEGER nn; LIBELLE CHAR_60"},
    {"FFAM_DEP", "ID_FAM ID_INTEGER nn; LIBELLE CHAR_60"},
    {"FMARK", "ID_MARK ID_INTEGER nn; LIBELLE CHAR_60"},
    {"FCOM", "ID_COM ID_INTEGER nn; NOM CHAR_40"},
    {"FCHAUF", "ID_CHAUF ID_INTEGER nn; NOM CHAR_100"},
    {"FCAMION", "ID_CAMION ID_SMALLINT_NOT_NULL nn; LIBELLE CHAR_40"},
    {"FDEPOT", "ID_DEPOT ID_INTEGER nn; LIBELLE CHAR_60"},
    {"FWIL", "ID_WIL ID_SMALLINT_NOT_NULL nn; CODE CHAR_2 nn; LIBELLE CHAR_40"},
    {"FEMB",
     "ID_EMB ID_INTEGER nn; NO_ORD ID_SMALLINT_NOT_NULL nn; DIMINUTIF CHAR_10; LIBELLE CHAR_60; "
     "PRIX DEC_15_2"},
    {"FDOS",
     "STATUT CHAR_200; ACTIVITE CHAR_200; CAPITAL CHAR_60; ADR CHAR_60; VILLE CHAR_20; "
     "ID_WIL ID_SMALLINT; TEL CHAR_40; FAX CHAR_20; EMAIL CHAR_40; WEB CHAR_40; RC CHAR_30; "
     "MF CHAR_30; AI CHAR_30; RIB CHAR_60; NIS CHAR_40; TIMBRE CHAR_40; LIB1 CHAR_100; "
     "LIB2 CHAR_100; LIB3 CHAR_100; NOM CHAR_40"},
    {"PV_CLT", "ID_CLIENT ID_INTEGER nn; ID_ART ID_INTEGER nn; P_VENTE DEC_15_2"},
    {"T_OTHER_PRICE",
     "ID_PRICE ID_INTEGER nn; ID_ART ID_INTEGER nn; QTE_MIN DEC_15_4; QTE_MAX DEC_15_4; PRIX DEC_15_2"},
    {"T_PROMO",
     "ID_PROMO ID_INTEGER nn; ID_ART ID_INTEGER nn; DATE_D DATE_1; DATE_F DATE_1; QTE DEC_15_4; "
     "PRIX DEC_15_2"},
    {"T_QUOTA_CLT", "ID_CLIENT ID_INTEGER nn; ID_ART ID_INTEGER nn; QTE_C DEC_15_2; QTE_P DEC_15_2"},
    {"T_SMALL_GOND", "ID_GOND ID_INTEGER nn; NUM ID_SMALLINT; ID_ART ID_INTEGER nn"},
    {"T_RACCOURCIS", "ID_RACC ID_INTEGER nn; ID_ART ID_INTEGER nn; T_CTRL Integer; T_LETTER Integer"},
    {"T_TIERS", "ID_TIERS ID_INTEGER nn; NOM CHAR_60; ADR CHAR_100; TEL CHAR_60; NOTA CHAR_60"},
    {"T_FACT_IMPORT",
     "DOC_KIND CHAR_1 nn; ID_DOC ID_INTEGER nn; ID_FACT ID_INTEGER nn; DATE_IMPORT Timestamp; USERID CHAR_20"},
    {"T_VENTE_REGLEE", "ID_FACT ID_INTEGER nn; MT_RECU DEC_15_2; DATE_REG Timestamp; USERID CHAR_20"},
    {"T_MIGR_CODE", "KIND CHAR_1 nn; OLD_CODE ID_INTEGER nn; NEW_ID ID_INTEGER nn"},
    {"T_MIGR_YEAR", "FOLDER Varchar(500) nn; DONE_ON DATE_1"},
    {"T_OPENING_PENDING", "KIND Smallint nn"},
    {"T_VENTE_ATTENTE",
     "ID_ATT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; NOFACT CHAR_6; DATE_ATT Timestamp; USERID CHAR_20; "
     "ID_ART INTEGER; DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; REMISE DEC_15_2; "
     "CTL CHAR_1; ID_DEPOT ID_SMALLINT; TX_HUILE DEC_15_2"},
    {"T_NO_SERIE",
     "ID_FACT ID_INTEGER nn; DFACT DATE_1; NOFACT CHAR_6; ID_TIERS Integer; "
     "TYPE_ID ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; NO_SERIE CHAR_30 nn"},
    {"FART_TAXE", "ID_ART ID_INTEGER nn; ID_TAXE ID_SMALLINT_NOT_NULL nn"},
    {"T_TAXE", "ID_TAXE ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; TAUX DEC_15_4; VALEUR DEC_15_2"},

    // --- sales-side documents ---
    {"FENT",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6; NOFACT1 CHAR_7; DFACT DATE_1; HFACT HOUR_1; "
     "DATE_ECH DATE_1; ID_CLIENT ID_SMALLINT_NOT_NULL nn; ID_CHAUF ID_SMALLINT; "
     "MP ID_SMALLINT_NOT_NULL nn; BNQ CHAR_20; CHQ CHAR_20; AVOIR ID_SMALLINT_NOT_NULL nn; "
     "REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; MTTMB DEC_15_2; "
     "MT_VERSE DEC_15_2; NB CHAR_100; DATEM DATE_1; USERID CHAR_20; MT_TH DEC_15_2 =0; "
     "PRINT_B_CHRG ID_SMALLINT; TYPE_REM CHAR_1; DELAI_PMT Smallint; PRIX_TTC Smallint =0; CPT_MODIF Bigint"},
    {"FDET",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART INTEGER; DESIG CHAR_200; "
     "QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT_NOT_NULL nn; CTL CHAR_1; ID_DEPOT ID_SMALLINT =-1; TX_HUILE DEC_15_2 =0"},
    // The road invoice's work tables (global temporary: rows per connection).
    {"FDET_XT",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART INTEGER; DESIG CHAR_200; "
     "QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT_NOT_NULL nn; CTL CHAR_1; ID_DEPOT ID_SMALLINT =-1; TX_HUILE DEC_15_2 =0; CODE_1 CHAR_10; "
     "TVA_FACT DEC_15_2; PU_TTC DEC_15_2"},
    {"FENT_XT",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6; NOFACT1 CHAR_7; DFACT DATE_1; HFACT HOUR_1; DATE_ECH DATE_1; "
     "DELAI_PMT Smallint; ID_CLIENT ID_SMALLINT_NOT_NULL nn; ID_CHAUF ID_SMALLINT; MP ID_SMALLINT_NOT_NULL nn; "
     "BNQ CHAR_20; CHQ CHAR_20; AVOIR ID_SMALLINT_NOT_NULL nn; REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; "
     "MTREMISE DEC_15_2; MTTMB DEC_15_2; MT_VERSE DEC_15_2; NB CHAR_100; DATEM DATE_1; USERID CHAR_20; "
     "MT_TH DEC_15_2 =0; CLIENT_1 CHAR_10; TYPE_REM CHAR_1"},
    {"FENT_CS",
     "ID_FACT ID_INTEGER nn; ID_CLIENT CHAR_20; DFACT DATE_1; HFACT HOUR_1; ID_VENDOR ID_SMALLINT; "
     "ID_CAISSE CHAR_10; NO_CHQ CHAR_20; MT_CHQ DEC_15_2; MT_ESP DEC_15_2; ORIGINE CHAR_1; "
     "ID_TABLE ID_SMALLINT; ID_COUVERT ID_SMALLINT; N_TABLE CHAR_10; MTREMISE DEC_15_2; "
     "MT_REM DEC_15_2; CPT_MODIF Bigint"},
    {"FDET_CS",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; PROMO ID_SMALLINT =0; TVA DEC_15_2; ID_DEPOT ID_SMALLINT"},
    {"FENT_L",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_CLIENT ID_SMALLINT_NOT_NULL nn; MTHT DEC_15_2; MTTVA DEC_15_2; NB CHAR_100; DATEM DATE_1; "
     "USERID CHAR_20; MT_TH DEC_15_2 =0; CPT_MODIF Bigint"},
    {"FDET_L",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; AVOIR ID_SMALLINT; "
     "REMISE DEC_15_2; CTL CHAR_1; TX_HUILE DEC_15_2 =0"},
    {"FENT_P",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_5 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_CLIENT ID_SMALLINT_NOT_NULL nn; MP ID_SMALLINT_NOT_NULL nn; BNQ CHAR_20; CHQ CHAR_20; "
     "AVOIR CHAR_1; REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; "
     "MTTMB DEC_15_2; NB CHAR_100; DATEM DATE_1; USERID CHAR_20; EXPORTED ID_SMALLINT; "
     "MT_TH DEC_15_2 =0; VAL_OFFRE CHAR_100; MOD_PMT CHAR_100; TYPE_REM CHAR_1; CPT_MODIF Bigint"},
    {"FDET_P",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT; CTL CHAR_1; TX_HUILE DEC_15_2 =0"},
    {"FENT_C_CLT",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_5 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_CLIENT ID_SMALLINT_NOT_NULL nn; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; "
     "NB CHAR_100; DATEM DATE_1; USERID CHAR_20; CPT_MODIF Bigint"},
    {"FDET_C_CLT",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_4; REMISE DEC_15_2; TVA DEC_15_2; "
     "CTL CHAR_1"},
    {"FENT_PC",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_CLIENT ID_SMALLINT_NOT_NULL nn; NB CHAR_100; DATEM DATE_1; USERID CHAR_20; CPT_MODIF Bigint"},
    {"FDET_PC",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; CTL CHAR_1"},
    {"FENT_AF",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_5 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_CLIENT ID_SMALLINT_NOT_NULL nn; MP ID_SMALLINT_NOT_NULL nn; BNQ CHAR_20; CHQ CHAR_20; "
     "AVOIR ID_SMALLINT; REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; "
     "MTTMB DEC_15_2; NB CHAR_100; EXPORTED ID_SMALLINT; MT_TH DEC_15_2; DATEM DATE_1; USERID CHAR_20; CPT_MODIF "
     "Bigint"},
    {"FDET_AF",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT; TX_HUILE DEC_15_2; CTL CHAR_1"},

    // --- purchase-side documents ---
    {"FENT_H",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6 nn; DFACT DATE_1; HFACT HOUR_1; NOFACTFOUR CHAR_20; "
     "DFACTFOUR DATE_1; ID_FOUR ID_SMALLINT_NOT_NULL nn; ID_CHAUF ID_SMALLINT; "
     "MP ID_SMALLINT_NOT_NULL nn; BNQ CHAR_20; CHQ CHAR_20; AVOIR ID_SMALLINT_NOT_NULL nn; "
     "REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; MTTMB DEC_15_2; "
     "NB CHAR_100; DATEM DATE_1; USERID CHAR_20; MT_TH DEC_15_2 =0; MT_VERSE DEC_15_2; CPT_MODIF Bigint"},
    {"FDET_H",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_4; P_UNIT DEC_15_4; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT_NOT_NULL nn; DLC DATE_1; CTL CHAR_1; ID_DEPOT ID_SMALLINT =-1; "
     "TX_HUILE DEC_15_2 =0"},
    {"FENT_C",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_5 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_FOUR ID_SMALLINT_NOT_NULL nn; MODE_PMT CHAR_1; BNQ CHAR_20; CHQ CHAR_20; AVOIR CHAR_1; "
     "REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; MTTMB DEC_15_2; "
     "NB CHAR_100; DATEM DATE_1; USERID CHAR_20; MT_TH DEC_15_2 =0; ID_CHAUF ID_INTEGER nn; "
     "MATRICULE CHAR_20; CPT_MODIF Bigint"},
    {"FDET_C",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_4; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT_NOT_NULL nn; CTL CHAR_1; TX_HUILE DEC_15_2 =0"},
    {"FENT_DP",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_5 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_FOUR ID_SMALLINT_NOT_NULL nn; MODE_PMT CHAR_1; BNQ CHAR_20; CHQ CHAR_20; AVOIR CHAR_1; "
     "REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; MTTMB DEC_15_2; "
     "NB CHAR_100; DATEM DATE_1; USERID CHAR_20; CPT_MODIF Bigint"},
    {"FDET_DP",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_4; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT_NOT_NULL nn; CTL CHAR_1"},
    {"FENT_AF_FR",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_5 nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_FOUR ID_SMALLINT_NOT_NULL nn; MP ID_SMALLINT_NOT_NULL nn; BNQ CHAR_20; CHQ CHAR_20; "
     "AVOIR ID_SMALLINT; REMISE DEC_15_2; MTHT DEC_15_2; MTTVA DEC_15_2; MTREMISE DEC_15_2; "
     "MTTMB DEC_15_2; NB CHAR_100; EXPORTED ID_SMALLINT; MT_TH DEC_15_2; DATEM DATE_1; USERID CHAR_20; CPT_MODIF "
     "Bigint"},
    {"FDET_AF_FR",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART ID_INTEGER nn; "
     "DESIG CHAR_200; QTE DEC_15_4; P_HA DEC_15_2; P_UNIT DEC_15_2; TVA DEC_15_2; REMISE DEC_15_2; "
     "AVOIR ID_SMALLINT; TX_HUILE DEC_15_2; CTL CHAR_1"},

    // --- returnable packaging ---
    {"FENT_EMB_CL",
     "ID_FACT ID_INTEGER nn; ID_CLIENT ID_SMALLINT_NOT_NULL nn; DFACT DATE_1; HFACT HOUR_1; "
     "ID_CHAUF ID_SMALLINT; ID_CAMION ID_SMALLINT; MONTANT DEC_15_2; DATEM DATE_1; USERID CHAR_20; "
     "NOFACT CHAR_5"},
    {"FENT_EMB_FR",
     "ID_FACT ID_INTEGER nn; ID_FOUR ID_SMALLINT_NOT_NULL nn; ANNEE ID_SMALLINT_NOT_NULL nn; "
     "DFACT DATE_1; HFACT HOUR_1; ID_CHAUF ID_SMALLINT; ID_CAMION ID_SMALLINT; MONTANT DEC_15_2; "
     "DATEM DATE_1; USERID CHAR_20; NOFACT CHAR_5"},
    {"FDET_EMB_CL", "ID_FACT ID_INTEGER nn; ID_EMB ID_SMALLINT_NOT_NULL nn; QTE DEC_15_2; P_UNIT DEC_15_2"},
    {"FDET_EMB_FR", "ID_FACT ID_INTEGER nn; ID_EMB ID_SMALLINT_NOT_NULL nn; QTE DEC_15_2; P_UNIT DEC_15_2"},
    {"SLD_EMB", "TYPE_TIERS CHAR_1; ID_TIERS ID_INTEGER nn; ID_EMB ID_SMALLINT_NOT_NULL nn; QTE INTEGER"},
    {"CONSIGNE",
     "TYPE_F ID_INTEGER nn; ID_ART INTEGER; ID_ART1 INTEGER; ID_EMB ID_SMALLINT; "
     "NUM ID_SMALLINT; QT_EMB INTEGER; QT_R INTEGER; QT_P INTEGER; ATTACHMENT_ID Bigint"},
    // --- the listings' work tables ---
    {"W_SIT_TIERS",
     "ID_FACT ID_INTEGER nn; NUM INTEGER; DATE_SIT DATE_1; TIME_SIT HOUR_1; TYPE_REC CHAR_1; LIBELLE CHAR_60; "
     "MT_DB DEC_15_2; MT_CR DEC_15_2; MT_SLD DEC_15_2"},
    {"W_RECAP_TIERS", "ID_TIERS ID_INTEGER nn; NOM CHAR_60; MT_SLD DEC_15_2"},
    {"W_PARTY_AMOUNT", "ID_PARTY ID_INTEGER nn; MT_DIVERS DEC_15_2"},
    // the profit listings (cost of goods sold)
    {"W_BEN_LINE",
     "NUM INTEGER; GRP INTEGER; DATE_L DATE_1; LIBELLE CHAR_200; QTE DEC_15_4; P_VENTE CHAR_300; P_ACHAT CHAR_300; "
     "MARGE DEC_15_4"},
    {"W_BEN",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_20; DATE_B DATE_1; ID_CLIENT ID_INTEGER nn; CALCUL CHAR_1; "
     "MONTANT DEC_15_2"},
    {"W_MARGE_NEG", "ID_FACT ID_INTEGER nn; ID_ART ID_INTEGER nn; P_VENTE DEC_15_2; P_HA DEC_15_2"},
    {"W_SCA", "TYPE_S ID_SMALLINT; ID_FACT INTEGER; DATE_S DATE_1"},
    // the stock and packaging statements
    {"W_INVENT",
     "ID_INV ID_INTEGER nn; DATE_INV DATE_1; TIME_INV HOUR_1; NO_PIECE CHAR_10; LIBELLE CHAR_100; "
     "MT_DB DEC_15_2; MT_CR DEC_15_2; MT_SLD DEC_15_2; QT_INIT DEC_15_4; QT_DB DEC_15_4; QT_CR DEC_15_4; "
     "QT_SLD DEC_15_4; ID_PIECE ID_INTEGER nn =-1"},
    {"W_ART_PER", "ID_ART INTEGER; DLC DATE_1; QTE DEC_15_4"},
    {"W_CGN",
     "NUM INTEGER; ID_CLIENT ID_INTEGER nn; ID_EMB ID_INTEGER nn; DATE_EMB DATE_1; NO_FACT CHAR_300; "
     "NO_EMB CHAR_300; QT_R ID_INTEGER nn; QT_P ID_INTEGER nn; NOM CHAR_60"},
    // the sales journal, the recap by customer, the article palmares, the comparison
    {"W_JV", "DATE_JV DATE_1; NOFACT CHAR_10; CA1 DEC_15_2; CA2 DEC_15_2; CA3 DEC_15_2; CA4 DEC_15_2"},
    {"W_CFD", "ID_FACT ID_INTEGER nn; DFACT DATE_1; TYPE_FACT CHAR_1"},
    {"W_PLM_ART", "QTE DEC_15_4; P_UNIT DEC_15_2; TYPE_FACT CHAR_1"},
    {"W_VT_HA", "CODE CHAR_1; DFACT DATE_1; NOFACT CHAR_20; TIERS CHAR_60; MT_HT DEC_15_2; MT_TVA DEC_15_2"},
    // the sales analyses' work tables
    {"W_VENTE_ART_DET",
     "ID_FACT CHAR_10; DFACT DATE_1; NOM CHAR_60; QTE DEC_15_4; PU DEC_15_2; REMISE DEC_15_2; MONTANT DEC_15_2"},
    {"W_VENTE_ART",
     "ID_CLIENT INTEGER; NOM CHAR_60; ID_ART INTEGER; DESIG CHAR_60; QTE DEC_15_4; P_UNIT DEC_15_2; MONTANT DEC_15_2"},
    {"W_EV_TABLE", "ID_ART INTEGER; ORIGINE CHAR_1; ID_USER CHAR_20; QTE DEC_15_4; TOT_HA DEC_15_2; TOT_VT DEC_15_2"},
    // till, expenses and money recaps
    {"W_REC_DEP", "TYPE_DEP ID_SMALLINT; DATE_DEP DATE_1; LIBELLE CHAR_100; MONTANT DEC_15_2; NUM INTEGER"},
    {"W_SIT_CAISSE",
     "TYPE_SIT CHAR_1; DATE_SIT DATE_1; LIBELLE CHAR_40; MT_D DEC_15_2; MT_R DEC_15_2; MT_SLD DEC_15_2; NUM INTEGER"},
    {"W_SIT_CHQ",
     "TYPE_SIT CHAR_1; DATE_SIT DATE_1; LIBELLE CHAR_100; MT_D DEC_15_2; MT_R DEC_15_2; MT_SLD DEC_15_2; NUM INTEGER"},
    {"W_SJ", "ID ID_SMALLINT; DATE_SJ DATE_1; NUM INTEGER; NOM CHAR_60; MONTANT DEC_15_2"},

    // --- stock ---
    {"MVT_STK",
     "ID_MVT ID_INTEGER nn; DATE_MVT DATE_1; ID_ART ID_INTEGER nn; SENS ID_SMALLINT_NOT_NULL nn; "
     "P_UNIT DEC_15_2; QTE DEC_15_4; LIBELLE CHAR_40; USERID CHAR_20; DATEM DATE_1; "
     "ID_DEPOT ID_SMALLINT =-1"},
    {"T_STK_INIT",
     "ID_ART ID_INTEGER nn; DLC DATE_1; DATE_SLD DATE_1; QTE DEC_15_4; P_UNIT DEC_15_2; "
     "ID_DEPOT ID_SMALLINT =-1"},
    {"QTE_IN_DEPOT", "ID_DEPOT ID_INTEGER nn; ID_ART ID_INTEGER nn; QT_ST DEC_15_4"},
    {"FENT_TR",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6; DFACT DATE_1; HFACT HOUR_1; "
     "ID_DEPOT_SRC ID_SMALLINT_NOT_NULL nn; ID_DEPOT_DST ID_SMALLINT; NB CHAR_100; DATEM DATE_1; "
     "USERID CHAR_20"},
    {"FDET_TR",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART INTEGER; DESIG CHAR_200; "
     "QTE DEC_15_4"},
    {"FENT_TR_ATT",
     "ID_FACT ID_INTEGER nn; NOFACT CHAR_6; DFACT DATE_1; HFACT HOUR_1; "
     "ID_DEPOT_SRC ID_SMALLINT_NOT_NULL nn; ID_DEPOT_DST ID_SMALLINT; NB CHAR_100; DATEM DATE_1; "
     "USERID CHAR_20"},
    {"FDET_TR_ATT",
     "ID_FACT ID_INTEGER nn; NUM ID_SMALLINT_NOT_NULL nn; ID_ART INTEGER; DESIG CHAR_200; "
     "QTE DEC_15_4"},

    // --- payments and money ---
    {"FVCR",
     "ID_VCR ID_INTEGER nn; ID_CLIENT ID_SMALLINT_NOT_NULL nn; DATE_VCR DATE_1; TIME_VCR HOUR_1; "
     "MONTANT DEC_15_2; CHQ ID_SMALLINT; LIBELLE CHAR_40; ID CHAR_10; DATEM DATE_1; USERID CHAR_20; "
     "TIREUR CHAR_60; NO_CHQ CHAR_20; BNQ CHAR_60"},
    {"FVFR",
     "ID_VFR ID_INTEGER nn; ID_FOUR ID_INTEGER nn; DATE_VFR DATE_1; TIME_VFR HOUR_1; "
     "MONTANT DEC_15_2; CHQ ID_SMALLINT; LIBELLE CHAR_40; ID CHAR_10; DATEM DATE_1; USERID CHAR_20"},
    {"FDEP",
     "ID_DEP ID_INTEGER nn; ID_FAM ID_SMALLINT; DATE_DEP DATE_1; TIME_DEP HOUR_1; MONTANT DEC_15_2; "
     "LIBELLE CHAR_40; DATEC DATE_1; DATEM DATE_1; ID_USER CHAR_20"},
    {"SOLDE_CAISSE", "ID_CAISSE ID_INTEGER nn; MT_SOLDE DEC_15_2"},
    {"NET_R", "DATE_NET DATE_1; MT_NET DEC_15_2"},
    {"T_PRET",
     "ID_PRET ID_INTEGER nn; ID_TIERS ID_INTEGER nn; PRET_EMPRUNT ID_SMALLINT; TYPE_PRET ID_SMALLINT; "
     "DATE_P DATE_1; TIME_P HOUR_1; MONTANT DEC_15_4; NOTA CHAR_60"},
    {"T_BONUS",
     "ID_BONUS ID_INTEGER nn; ID_FACT ID_INTEGER nn; ID_CLIENT ID_INTEGER nn; "
     "ID_VENDOR ID_INTEGER nn; MONTANT DEC_15_2; DATE_FACT DATE_1; TIME_FACT HOUR_1"},
    {"FENT_TMP",
     "ID_FACT ID_SMALLINT_NOT_NULL nn; NO_TICKET ID_INTEGER nn; ID_CAISSE ID_SMALLINT; "
     "ID_VENDOR ID_SMALLINT; DFACT DATE_1; HFACT HOUR_1; NO_CHQ CHAR_20; MT_CHQ DEC_15_2; "
     "MT_ESP DEC_15_2"},
    {"FDET_TMP",
     "ID_FACT ID_INTEGER nn; ID_VENDOR ID_SMALLINT_NOT_NULL nn; NUM ID_SMALLINT_NOT_NULL nn; "
     "ID_ART ID_INTEGER nn; QTE DEC_15_4; P_UNIT DEC_15_2; DESIG CHAR_40"},

    // --- users, rights, log-on records ---
    {"T_USERS",
     "ID_USER ID_SMALLINT_NOT_NULL nn; USER_ID CHAR_20; PW CHAR_10; ACCESS ID_SMALLINT_NOT_NULL nn; "
     "IS_BLOQUED ID_SMALLINT =0; NOM CHAR_40; PRENOM CHAR_40; TYPE_USER ID_SMALLINT_NOT_NULL nn; "
     "PW_HASH Varchar(128)"},
    {"T_SECUR",
     "ID_SECUR ID_INTEGER nn; ID_USER ID_SMALLINT_NOT_NULL nn; OBJECT_NAME CHAR_20; "
     "OBJECT_DESC CHAR_60; TYPE_ACCES ID_SMALLINT_NOT_NULL nn; TV_LEVEL ID_SMALLINT_NOT_NULL nn; "
     "NB_CHILD ID_SMALLINT_NOT_NULL nn; OBJECT_TYPE ID_SMALLINT_NOT_NULL nn; NUM_ORD ID_SMALLINT"},
    {"T_VENDORS",
     "ID_VENDOR ID_SMALLINT_NOT_NULL nn; USER_ID CHAR_20; PW CHAR_10; NOM CHAR_40; PRENOM CHAR_40; "
     "INFOS CHAR_60; LOGGED_ON ID_SMALLINT; IS_BLOQUED ID_SMALLINT =0; ID_CAISSE CHAR_10"},
    {"T_SECUR_CS",
     "ID_SECUR ID_INTEGER nn; ID_VENDOR ID_SMALLINT_NOT_NULL nn; OBJECT_NAME CHAR_20; "
     "OBJECT_DESC CHAR_60; OBJECT_TYPE ID_SMALLINT_NOT_NULL nn; TYPE_ACCES ID_SMALLINT_NOT_NULL nn; "
     "TV_LEVEL ID_SMALLINT_NOT_NULL nn; NB_CHILD ID_SMALLINT_NOT_NULL nn"},
    {"T_LOGGING",
     "ID_USER ID_SMALLINT_NOT_NULL nn; DATE_LOG_ON DATE_1; TIME_LOG_ON HOUR_1; DATE_LOG_OFF DATE_1; "
     "TIME_LOG_OFF HOUR_1; STATUT INTEGER; ADR_IP CHAR_20; PGM CHAR_1"},
    {"T_LOG_OFF",
     "ID_USER ID_SMALLINT_NOT_NULL nn; ID_USER_LOGGED_OFF ID_SMALLINT_NOT_NULL nn; "
     "DATE_LOG_OFF DATE_1; TIME_LOG_OFF HOUR_1; PGM CHAR_1"},
    {"FACCES", "USERID Varchar(15); CODE Smallint; ACCES Char(1)"},

    // --- settings ---
    {"T_PARAMS",
     "FMT_NO_FACT ID_SMALLINT_NOT_NULL nn; FACT_BY_FACT ID_SMALLINT_NOT_NULL nn; DEF_TVA DEC_15_2; "
     "TMB_FORMULE CHAR_30; TMB_PLAFOND DEC_15_2; TMB_NB_DEC ID_SMALLINT_NOT_NULL nn =2; "
     "NB_DECIMALS ID_SMALLINT_NOT_NULL nn =2; T_CTRL Integer; T_LETTER Integer; QTE_POS Integer; "
     "ENTETE ID_SMALLINT_NOT_NULL nn; NO_BON ID_SMALLINT_NOT_NULL nn; NORD_BON ID_SMALLINT_NOT_NULL nn; "
     "USE_PACK ID_SMALLINT_NOT_NULL nn; USE_MAJ ID_SMALLINT_NOT_NULL nn; "
     "USE_BON_CAISSE ID_SMALLINT_NOT_NULL nn; PRINT_PACK ID_SMALLINT_NOT_NULL nn; "
     "PRINT_PU ID_SMALLINT_NOT_NULL nn; PRINT_DESIG ID_SMALLINT_NOT_NULL nn; "
     "PRINT_OLD_SOLDE ID_SMALLINT_NOT_NULL nn; DISPLAY_QT_ST ID_SMALLINT_NOT_NULL nn; "
     "MARGE_MAX DEC_15_2; MODIF_DESIG ID_SMALLINT_NOT_NULL nn; MODIF_TICKET ID_SMALLINT_NOT_NULL nn; "
     "LOGO CHAR_30; DEFAULT_MP ID_SMALLINT_NOT_NULL nn; DEC_STK ID_SMALLINT_NOT_NULL nn; "
     "DEC_CRD_MAX ID_SMALLINT_NOT_NULL nn; POS_QTE ID_SMALLINT; HIDE_RS ID_SMALLINT; "
     "SUFF_NOFACT Char(5); PRINT_PACK_B ID_SMALLINT; PRINT_TVA ID_SMALLINT; PRINT_REM ID_SMALLINT; "
     "SAISIE_RAPIDE ID_SMALLINT_NOT_NULL nn; REM_GLOB_MT ID_SMALLINT; DATE_OPENED DATE_1; "
     "ID_DEPOT_DEF ID_SMALLINT; ID_CLIENT_DEF ID_SMALLINT; ID_FOUR_DEF ID_SMALLINT; "
     "USE_NO_SERIE ID_SMALLINT; TYPE_TICKET ID_SMALLINT; CA_POINT DEC_15_2; VAL_POINT DEC_15_2; "
     "MIN_BONUS DEC_15_2; APPLY_REM_AUTO ID_SMALLINT; REM_TARVO DEC_15_2; "
     "MODIFY_PX_IN_TARVO ID_SMALLINT; ENABLE_REM_TARVO ID_SMALLINT; PRINT_TEL Smallint; "
     "DELAI_PMT Smallint; SUPERVISOR_PW Varchar(128)"},

    // --- grid layouts, report catalogue ---
    {"T_GRID",
     "USER_NAME CHAR_20; GRID_NAME CHAR_20; NUM ID_SMALLINT; FLD_NAME CHAR_20; FLD_ALIGN ID_SMALLINT; "
     "FLD_WIDTH ID_SMALLINT; FLD_COLOR Integer; FLD_TITLE CHAR_40; FLD_FONT_CHARSET ID_SMALLINT; "
     "FLD_FONT_COLOR Integer; FLD_FONT_NAME CHAR_40; FLD_FONT_SIZE ID_SMALLINT; FLD_FONT_STYLE CHAR_5"},
    {"RAPPORT",
     "ID_RAPPORT ID_SMALLINT_NOT_NULL nn; GROUPE_ID ID_SMALLINT_NOT_NULL nn; CODE ID_SMALLINT; "
     "TITRE CHAR_100; RAPPORT CHAR_20; NO_RAPPORT ID_SMALLINT; NO_PAGE ID_SMALLINT; PAPER ID_SMALLINT; "
     "PERIODE ID_SMALLINT; NUMDEB ID_SMALLINT; NUMFIN ID_SMALLINT; VISIBLE ID_SMALLINT_NOT_NULL nn"},
    {"REPORT",
     "REPORTNAME CHAR_60; COMPNAME CHAR_40; PLEFT ID_SMALLINT; PTOP ID_SMALLINT; PHEIGHT ID_SMALLINT; "
     "PWIDTH ID_SMALLINT; FNAME CHAR_40; FSIZE ID_SMALLINT; FSTYLE ID_SMALLINT; TRANSPARENT CHAR_1; "
     "TMARGIN ID_SMALLINT; LMARGIN ID_SMALLINT; RMARGIN ID_SMALLINT; BMARGIN ID_SMALLINT; "
     "CAPTION CHAR_200; VISIBLE ID_SMALLINT; ALIGNMENT CHAR_1; WORDWRAP CHAR_1"},

    // --- the build marker of the year ---
    {"T_YEAR_BUILD", "BUILD_STATE Smallint nn; BUILT_AT Timestamp"},
    // --- the schema version the last complete upgrade left ---
    {"T_SCHEMA_VERSION", "ID Smallint nn; VERSION_NO Integer nn"},

    // --- work tables ---
    {"SIT_TIERS_MANAGER",
     "ID_FACT ID_INTEGER nn; NUM ID_INTEGER nn; DATE_SIT DATE_1; TIME_SIT HOUR_1; TYPE_REC CHAR_1; "
     "LIBELLE CHAR_40; MT_DB DEC_15_2; MT_CR DEC_15_2; MT_SLD DEC_15_2"},
    {"SIT_TIERS",
     "NUM ID_INTEGER nn; TYPE_REC CHAR_1; DATE_SIT DATE_1; TIME_SIT HOUR_1; LIBELLE CHAR_40; "
     "MT_DB DEC_15_2; MT_CR DEC_15_2; MT_SLD DEC_15_2"},
    {"T_CA_CLIENT", "ID_CLIENT ID_INTEGER nn; DATE_D DATE_1; DATE_F DATE_1; MT_CA DEC_15_2"},
    {"T_INVENT_G", "ID_ART ID_INTEGER nn; DATE_INV DATE_1; QTE_IN DEC_15_4; QTE_OUT DEC_15_4"},
};

// One expected column, as parseColumns reads it from a table's text. The matching facts from the
// catalogue are not gathered in this type: the test works them out row by row and compares them
// with these fields.
struct ColumnDef {
    QString name, type;
    // True for "nn", whether the column itself is declared not null or its domain is; the test
    // merges the two before comparing.
    bool notNull = false;
    QString def; // default value text, empty = none
};

// Turns a table's text into columns in the order written. For example "ID_PIECE ID_INTEGER nn =-1"
// gives the name ID_PIECE, the type ID_INTEGER, notNull true and the default -1, while "COND
// DEC_15_2" leaves notNull false and the default empty.
QList<ColumnDef> parseColumns(const char* text) {
    QList<ColumnDef> out;
    // Splitting on semicolons leaves the comma inside a type such as Decimal(15,2) alone. Nothing
    // after a closing semicolon means no extra column.
    for (const QString& part : QString::fromLatin1(text).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // simplified() removes the blank that follows each semicolon and folds repeated ones, so
        // the first word is always the name. A type must therefore be written without a blank:
        // Decimal(15,2), not Decimal(15, 2).
        const QStringList w = part.simplified().split(QLatin1Char(' '));
        ColumnDef c;
        // value() returns an empty string when a word is missing, where an index would be out of
        // range, so a malformed entry ends as a failed comparison.
        c.name = w.value(0);
        c.type = w.value(1);
        // From the third word on, the order is free: "nn" and "=default" may come either way
        // round. A word of any other form is passed over.
        for (int i = 2; i < w.size(); ++i) {
            if (w[i] == QLatin1String("nn"))
                c.notNull = true;
            else if (w[i].startsWith(QLatin1Char('=')))
                c.def = w[i].mid(1);
        }
        out << c;
    }
    return out;
}

// Built-in type of a catalogue field in the notation of the table above.
QString builtinType(int type, int subType, int precision, int scale, int charLength) {
    // The numbers are Firebird's RDB$FIELD_TYPE codes. The three integer codes 7, 8 and 16 also
    // carry fixed-point columns: a negative scale tells them apart and leads out of the switch to
    // the last return. Type 16 with subtype 2, precision 15 and scale -2 gives Decimal(15,2); the
    // same type with scale 0 gives Bigint.
    switch (type) {
    case 7:
        if (scale < 0) break;
        return QStringLiteral("Smallint");
    case 8:
        if (scale < 0) break;
        return QStringLiteral("Integer");
    case 16:
        if (scale < 0) break;
        return QStringLiteral("Bigint");
    case 12: return QStringLiteral("Date");
    case 13: return QStringLiteral("Time");
    case 35: return QStringLiteral("Timestamp");
    // The length is counted in characters, since the callers pass RDB$CHARACTER_LENGTH. For a UTF8
    // column such as T_MIGR_YEAR.FOLDER the length in bytes would be larger than the 500 declared.
    case 14: return QStringLiteral("Char(%1)").arg(charLength);
    case 37: return QStringLiteral("Varchar(%1)").arg(charLength);
    case 261: return QStringLiteral("Blob");
    // An unknown code yields a text like "type 27", which matches no entry, so the comparison
    // fails and shows the code in its message.
    default: return QStringLiteral("type %1").arg(type);
    }
    // Reached only by the break of a scaled integer type. The catalogue keeps the scale as a
    // negative number, so -4 becomes the 4 of Decimal(15,4). Subtype 1 is NUMERIC; anything else
    // is written as Decimal.
    return QStringLiteral("%1(%2,%3)")
        .arg(subType == 1 ? QStringLiteral("Numeric") : QStringLiteral("Decimal"))
        .arg(precision)
        .arg(-scale);
}

// Catalogue names come from fixed-width columns padded with blanks; untrimmed, they would equal
// neither the expected names nor the map keys. The callers also rely on a null field reading as
// empty text, as for the default of a column that has none.
QString trimmed(fb::Query& q, const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString().trimmed(); }

// Returns the first column of each row, trimmed, in the order the server delivers. Tests that
// compare the result as a list need an ORDER BY in their SQL; those that compare as a set or look
// up names do not. No rows gives an empty list, which several tests use as their success case.
QStringList stringColumn(fb::Connection& c, const QString& sql) {
    fb::Query q(c, sql);
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) out << q.FieldByIndex(0).AsString().trimmed();
    return out;
}

// The base supplies conn(), a connection to a dossier with its schema in place; this class only
// gives the tests their suite name. Many of them just read the RDB$ tables, where Firebird
// describes the database itself.
class SchemaTest : public DossierDbTest {};

// Compares in two passes. First the table names are matched as a whole, so that a missing or an
// extra table is reported by name; then each expected table is queried for its columns, which are
// walked side by side with the expected list by position.
TEST_F(SchemaTest, EveryTableAndColumnWithItsTypeNotNullAndDefault) {
    QMap<QString, QList<ColumnDef>> expected;
    // The map is keyed by table name, so the tables are checked in alphabetical order whatever
    // their order in the list above.
    for (const TableDef& t : kTables) expected.insert(QString::fromLatin1(t.name), parseColumns(t.columns));

    // Keeps the user's tables: the system flag is 0 or null for them, hence the COALESCE, and
    // RDB$VIEW_BLR is null for anything that is not a view.
    const QStringList tables =
        stringColumn(conn(),
                     QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS "
                                    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    QStringList expectedNames = expected.keys();
    // Compared as sets, so the sorting of the server and that of the map need not agree on names
    // with digits or underscores.
    EXPECT_EQ(QSet<QString>(tables.begin(), tables.end()), QSet<QString>(expectedNames.begin(), expectedNames.end()));
    // States the number apart from the list, so a table that disappears from the script and from
    // the list together still shows. It must be raised with each table added.
    EXPECT_EQ(tables.size(), 115);

    // One query serves all tables through its :T parameter. A column's properties are spread over
    // two catalogue tables: the position, the column's own null flag and its default are in
    // RDB$RELATION_FIELDS, the type and the domain's null flag in RDB$FIELDS. The character set is
    // joined with LEFT JOIN because numbers and dates have none and their rows would otherwise be
    // lost. The order by field position is what makes the comparison by index possible.
    fb::Query q(conn(),
                QStringLiteral("SELECT rf.RDB$FIELD_NAME AS NAME, rf.RDB$FIELD_SOURCE AS SRC, "
                               " rf.RDB$NULL_FLAG AS COL_NN, f.RDB$NULL_FLAG AS DOM_NN, "
                               " rf.RDB$DEFAULT_SOURCE AS COL_DEF, f.RDB$FIELD_TYPE AS FTYPE, "
                               " f.RDB$FIELD_SUB_TYPE AS FSUB, f.RDB$FIELD_PRECISION AS FPREC, "
                               " f.RDB$FIELD_SCALE AS FSCALE, f.RDB$CHARACTER_LENGTH AS FLEN, "
                               " cs.RDB$CHARACTER_SET_NAME AS CSET "
                               "FROM RDB$RELATION_FIELDS rf "
                               "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                               "LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                               "WHERE rf.RDB$RELATION_NAME = :T ORDER BY rf.RDB$FIELD_POSITION"));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        // The query is still open from the table before, so it is closed before the parameter
        // changes and it is opened again.
        q.Close();
        q.ParamByName(QStringLiteral("T")).AsString(it.key());
        q.Open();
        int i = 0;
        for (; !q.Eof(); q.Next(), ++i) {
            const QString name = trimmed(q, "NAME");
            // Guards the index on the next line: with one column too many, the list of expected
            // columns would be read past its end. Being an ASSERT, it ends the whole test, so the
            // tables after this one are not checked in that run. The French message names the
            // extra column.
            ASSERT_LT(i, it.value().size()) << "colonne en trop : " << name.toStdString();
            const ColumnDef& want = it.value()[i];
            SCOPED_TRACE(want.name.toStdString());
            EXPECT_EQ(name, want.name);
            const QString src = trimmed(q, "SRC");
            // A column declared with a plain type gets a domain that Firebird creates for it,
            // named RDB$ and a number; the real type must then be rebuilt from the field's codes.
            // Otherwise the source is the domain itself and its name is the type. FART.ART_IMAGE
            // thus compares as Blob and FART.COND as DEC_15_2, and the domain INTEGER stays
            // distinct from the built-in Integer.
            const QString type = src.startsWith(QLatin1String("RDB$"))
                ? builtinType(int(q.FieldByName(QStringLiteral("FTYPE")).AsInteger()),
                              int(q.FieldByName(QStringLiteral("FSUB")).AsInteger()),
                              int(q.FieldByName(QStringLiteral("FPREC")).AsInteger()),
                              int(q.FieldByName(QStringLiteral("FSCALE")).AsInteger()),
                              int(q.FieldByName(QStringLiteral("FLEN")).AsInteger()))
                : src;
            EXPECT_EQ(type, want.type);
            // Either place makes the column not null. FART.ID_ART can take it from its domain
            // ID_INTEGER, whereas T_FACT_IMPORT.DOC_KIND must have a flag of its own, because
            // CHAR_1 allows null. The flag is null, not 0, where nothing was declared, so the test
            // is for 1.
            const bool nn = q.FieldByName(QStringLiteral("COL_NN")).AsInteger() == 1 ||
                q.FieldByName(QStringLiteral("DOM_NN")).AsInteger() == 1;
            EXPECT_EQ(nn, want.notNull);
            // The catalogue keeps the default as source text with its keyword, so "DEFAULT -1" has
            // to lose "DEFAULT " to equal the -1 written in the list. The keyword is matched in
            // either case, as the text is stored the way the script spelled it. This is the
            // column's own default; one belonging to the domain is not read.
            QString def = trimmed(q, "COL_DEF");
            def.remove(QRegularExpression(QStringLiteral("^DEFAULT\\s+"), QRegularExpression::CaseInsensitiveOption));
            EXPECT_EQ(def, want.def);
            // Every text column is WIN1252, so that French text is stored as
            // typed; the password hashes alone are ASCII, and the folder a
            // migration read (a file system's name, whatever its characters)
            // UTF8.
            const int ftype = int(q.FieldByName(QStringLiteral("FTYPE")).AsInteger());
            // Codes 14 and 37 are CHAR and VARCHAR. Other types, the blob among them, are not
            // checked for a character set.
            if (ftype == 14 || ftype == 37) {
                // Table and column are tested together, so a column of the same name in another
                // table is still expected in WIN1252. A new text column with a different character
                // set has to be named here.
                const bool hash = (it.key() == QLatin1String("T_USERS") && name == QLatin1String("PW_HASH")) ||
                    (it.key() == QLatin1String("T_PARAMS") && name == QLatin1String("SUPERVISOR_PW"));
                const bool path = it.key() == QLatin1String("T_MIGR_YEAR") && name == QLatin1String("FOLDER");
                EXPECT_EQ(trimmed(q, "CSET"),
                          hash       ? QStringLiteral("ASCII")
                              : path ? QStringLiteral("UTF8")
                                     : QStringLiteral("WIN1252"));
            }
        }
        // Catches the opposite case of the ASSERT in the loop: when the table has fewer columns
        // than expected, the loop simply ends early and only this count shows it.
        EXPECT_EQ(i, it.value().size());
    }
}

// Article ids come from a 64-bit generator and a catalogue passes 32,767
// articles: every column and procedure parameter holding one is 32-bit.
TEST_F(SchemaTest, ArticleIdsAreThirtyTwoBitEverywhere) {
    // Collects the offenders as TABLE.COLUMN or PROCEDURE.PARAMETER, so a failure prints exactly
    // what is wrong. Field type 8 is the 32-bit integer; anything else is reported, a 64-bit
    // column as well as a 16-bit one. STARTING WITH also takes in names such as ID_ART1 of
    // CONSIGNE. The second half covers the procedures, where a narrow parameter would refuse a
    // large id even though the tables accept it.
    const QStringList narrow = stringColumn(
        conn(),
        QStringLiteral(
            "SELECT TRIM(rf.RDB$RELATION_NAME) || '.' || TRIM(rf.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS rf "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND rf.RDB$FIELD_NAME STARTING WITH 'ID_ART' "
            "AND f.RDB$FIELD_TYPE <> 8 "
            "UNION ALL "
            "SELECT TRIM(p.RDB$PROCEDURE_NAME) || '.' || TRIM(p.RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS p "
            "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
            "WHERE COALESCE(p.RDB$SYSTEM_FLAG, 0) = 0 AND p.RDB$PARAMETER_NAME STARTING WITH 'ID_ART' "
            "AND f.RDB$FIELD_TYPE <> 8"));
    EXPECT_EQ(narrow, QStringList());
    // Proves that the query above had something to look at: were the columns renamed, its list
    // would be empty for the wrong reason. A new table with such a column has to raise this
    // number.
    EXPECT_EQ(stringColumn(
                  conn(),
                  QStringLiteral(
                      "SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$FIELD_NAME STARTING WITH 'ID_ART' "
                      "AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
                      "AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'")),
              QStringList{QStringLiteral("37")}); // with the road invoice's and the listings' work tables

    // The key of the articles takes an id beyond the former limit and still
    // refuses a duplicate.
    fb::Connection& c = conn();
    // 100000 lies well beyond 32,767, the largest value of a 16-bit column.
    c.ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (100000, 'Article 100000')"));
    EXPECT_THROW(c.ExecuteImmediate(QStringLiteral("INSERT INTO FART (ID_ART, DESIG) VALUES (100000, 'Double')")),
                 fb::Error);
    // Takes the test article back out, so nothing written here stays in the dossier.
    c.Rollback();
}

// The first test compares a column's type by the name of its domain, so what a domain really is
// has to be settled here: with CHAR_20 redefined as another width, that test would still pass. The
// result is one list of facts per domain, looked up by name.
TEST_F(SchemaTest, DomainsAreDeclaredWithTheirTypesAndCharacterSet) {
    struct Dom {
        const char* name;
        const char* type;
        // The flag on the domain itself. It separates ID_SMALLINT from ID_SMALLINT_NOT_NULL, and
        // ID_INTEGER from INTEGER, which otherwise share their type.
        bool notNull;
    };
    // CHAR_2 and CHAR_5 are true fixed-width Char domains, which the server pads with blanks; the
    // other CHAR_ domains are Varchar in spite of their names.
    const Dom doms[] = {
        {"CHAR_1", "Varchar(1)", false},
        {"CHAR_2", "Char(2)", false},
        {"CHAR_5", "Char(5)", false},
        {"CHAR_6", "Varchar(6)", false},
        {"CHAR_7", "Varchar(7)", false},
        {"CHAR_10", "Varchar(10)", false},
        {"CHAR_20", "Varchar(20)", false},
        {"CHAR_30", "Varchar(30)", false},
        {"CHAR_40", "Varchar(40)", false},
        {"CHAR_60", "Varchar(60)", false},
        {"CHAR_100", "Varchar(100)", false},
        {"CHAR_200", "Varchar(200)", false},
        {"CHAR_300", "Varchar(300)", false},
        {"DATE_1", "Date", false},
        {"HOUR_1", "Time", false},
        {"DEC_15_2", "Decimal(15,2)", false},
        {"DEC_15_4", "Decimal(15,4)", false},
        {"ID_INTEGER", "Integer", true},
        {"ID_SMALLINT", "Smallint", false},
        {"ID_SMALLINT_NOT_NULL", "Smallint", true},
        {"INTEGER", "Integer", false},
    };
    // The condition on the name leaves out the domains that Firebird creates for columns with a
    // plain type: their system flag is not set, but their names begin with RDB$. Collation ids are
    // numbered within a character set, so that join needs both ids; with the collation id alone
    // each domain would come back several times.
    fb::Query q(
        conn(),
        QStringLiteral("SELECT f.RDB$FIELD_NAME AS NAME, f.RDB$FIELD_TYPE AS FTYPE, f.RDB$FIELD_SUB_TYPE AS FSUB, "
                       " f.RDB$FIELD_PRECISION AS FPREC, f.RDB$FIELD_SCALE AS FSCALE, "
                       " f.RDB$CHARACTER_LENGTH AS FLEN, f.RDB$NULL_FLAG AS NN, "
                       " cs.RDB$CHARACTER_SET_NAME AS CSET, co.RDB$COLLATION_NAME AS COLL "
                       "FROM RDB$FIELDS f "
                       "LEFT JOIN RDB$CHARACTER_SETS cs ON cs.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                       "LEFT JOIN RDB$COLLATIONS co ON co.RDB$CHARACTER_SET_ID = f.RDB$CHARACTER_SET_ID "
                       " AND co.RDB$COLLATION_ID = f.RDB$COLLATION_ID "
                       "WHERE COALESCE(f.RDB$SYSTEM_FLAG, 0) = 0 AND f.RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
                       "ORDER BY 1"));
    q.Open();
    QMap<QString, QStringList> found;
    for (; !q.Eof(); q.Next()) {
        const int ftype = int(q.FieldByName(QStringLiteral("FTYPE")).AsInteger());
        // The positions matter to the checks below: 0 is the type, 1 is "nn" or empty, and text
        // domains alone add 2, the character set, and 3, the collation.
        QStringList info{builtinType(ftype, int(q.FieldByName(QStringLiteral("FSUB")).AsInteger()),
                                     int(q.FieldByName(QStringLiteral("FPREC")).AsInteger()),
                                     int(q.FieldByName(QStringLiteral("FSCALE")).AsInteger()),
                                     int(q.FieldByName(QStringLiteral("FLEN")).AsInteger())),
                         q.FieldByName(QStringLiteral("NN")).AsInteger() == 1 ? QStringLiteral("nn") : QString()};
        if (ftype == 14 || ftype == 37) info << trimmed(q, "CSET") << trimmed(q, "COLL");
        found.insert(trimmed(q, "NAME"), info);
    }
    // Together with the lookup of each of the 21 listed names, this count proves that there is no
    // domain beyond the list.
    EXPECT_EQ(found.size(), 21);
    for (const Dom& d : doms) {
        SCOPED_TRACE(d.name);
        const QString name = QString::fromLatin1(d.name);
        // Must stop the test on a missing name: the subscript below would otherwise insert an
        // empty list into the map, and reading its first element would be out of range.
        ASSERT_TRUE(found.contains(name));
        const QStringList& info = found[name];
        EXPECT_EQ(info[0], QString::fromLatin1(d.type));
        EXPECT_EQ(info[1] == QLatin1String("nn"), d.notNull);
        // The prefix picks the text domains, the only ones with entries 2 and 3. In Firebird the
        // default collation of a character set bears the set's own name, so WIN1252 is expected
        // twice.
        if (name.startsWith(QLatin1String("CHAR_"))) {
            EXPECT_EQ(info.value(2), QStringLiteral("WIN1252"));
            EXPECT_EQ(info.value(3), QStringLiteral("WIN1252"));
        }
    }
}

// Checks the names first, then draws from two generators to see where they start. A generator lies
// outside transaction control: the values drawn here are not given back by a rollback.
TEST_F(SchemaTest, GeneratorsExistAndIdsStartAtOne) {
    // A flat list of names; the count below must match its length, so a generator added to the
    // script has to be added here and counted there.
    const char* gens[] = {
        "GEN_ID_ART",        "GEN_ID_CLIENT",  "GEN_ID_FOUR",    "GEN_ID_FWIL",       "GEN_ID_TABLE",
        "GEN_ID_FENT",       "GEN_ID_FENT_CS", "GEN_ID_FENT_L",  "GEN_ID_FENT_P",     "GEN_ID_FENT_AF",
        "GEN_ID_FENT_H",     "GEN_ID_FENT_C",  "GEN_ID_FENT_DP", "GEN_ID_FENT_AF_FR", "GEN_ID_FENT_SF",
        "GEN_ID_EMB_CL",     "GEN_ID_EMB_FR",  "GEN_ID_MVT_STK", "GEN_ID_VCR",        "GEN_ID_VFR",
        "GEN_ID_DEP",        "GEN_ID_PRET",    "GEN_ID_TIERS",   "GEN_ID_PRICE",      "GEN_ID_PROMO",
        "GEN_ID_RACCOURCIS", "GEN_ID_USERS",   "GEN_ID_VENDORS", "GEN_ID_SECUR",      "GEN_ID_SECUR_CS",
        "GEN_ID_BONUS",      "GEN_FRD_ID",     "GEN_FUSERS_ID",  "GEN_ID_MARK",       "GEN_MON_GENERATEUR",
        "GEN_RAPPORT_ID",    "GEN_CPT_MODIF"};
    const QStringList found = stringColumn(
        conn(), QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    // With the lookup of each listed name on the next line, this count leaves no room for a
    // generator that is not listed.
    EXPECT_EQ(found.size(), 37);
    for (const char* g : gens) EXPECT_TRUE(found.contains(QString::fromLatin1(g))) << g;

    // Generators are 64-bit and untouched by the schema: the first id drawn is 1
    // (GEN_ID_TABLE and GEN_ID_FWIL move with the seeded rows).
    fb::Query q(conn(),
                QStringLiteral("SELECT GEN_ID(GEN_ID_ART, 1) AS A, GEN_ID(GEN_ID_FENT, 1) AS F, "
                               "GEN_ID(GEN_ID_VCR, 0) + 9000000000 AS BIG FROM RDB$DATABASE"));
    q.Open();
    // GEN_ID with a step of 1 moves the generator and returns the new value, so a result of 1
    // means that it stood at 0.
    EXPECT_EQ(q.FieldByName(QStringLiteral("A")).AsInteger(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("F")).AsInteger(), 1);
    // A step of 0 reads the generator without moving it. The sum of 0 and 9000000000 is far above
    // 2147483647, the 32-bit limit, so the value must come through the server's arithmetic and
    // AsInteger without being cut.
    EXPECT_EQ(q.FieldByName(QStringLiteral("BIG")).AsInteger(), 9000000000LL);
}

// Reads one row per index column, folds the rows into one entry per index, then compares table,
// ordered column list and primary key name. Column order counts: an index on DFACT,NOFACT serves a
// period sorted by number, which one on NOFACT,DFACT would not.
TEST_F(SchemaTest, KeysAndIndexes) {
    // index -> "TABLE(FIELDS)" and, for primary keys, the constraint name.
    struct Idx {
        const char* index;
        const char* table;
        // The columns in their order within the index, joined by commas without blanks, which is
        // exactly how the rows are put together below.
        const char* fields;
        // The constraint's name, which may differ from that of its index: the key of FDET is the
        // constraint PK_FDET1 on the index PK_DET. It is empty for an index that backs no primary
        // key.
        const char* pk;
    };
    // The query reads names, tables and columns, not direction or uniqueness. Two indexes that run
    // up and down the same columns, such as FENT_IDX4 and IDX_FENT_DATE_NO_DESC, therefore have
    // equal entries apart from their names. The UNQ_ entries have an empty key name, and the end
    // of the test admits no UNIQUE constraint, so they are indexes without a constraint behind
    // them. The count is taken from this array, so an index added to the script needs just an
    // entry here.
    const Idx idx[] = {
        {"PK_FART", "FART", "ID_ART", "PK_FART"},
        {"PK_FCL", "FCL", "ID_CLIENT", "PK_FCL"},
        {"PK_T_NO_SERIE", "T_NO_SERIE", "ID_FACT,TYPE_ID,NO_SERIE", "PK_T_NO_SERIE"},
        {"PK_T_FACT_IMPORT", "T_FACT_IMPORT", "DOC_KIND,ID_DOC,ID_FACT", "PK_T_FACT_IMPORT"},
        {"PK_T_VENTE_REGLEE", "T_VENTE_REGLEE", "ID_FACT", "PK_T_VENTE_REGLEE"},
        {"PK_T_MIGR_CODE", "T_MIGR_CODE", "KIND,OLD_CODE", "PK_T_MIGR_CODE"},
        {"PK_T_VENTE_ATTENTE", "T_VENTE_ATTENTE", "ID_ATT,NUM", "PK_T_VENTE_ATTENTE"},
        {"PK_FENT", "FENT", "ID_FACT", "PK_FENT"},
        {"PK_DET", "FDET", "ID_FACT,NUM", "PK_FDET1"},
        {"PK_FENT_CS", "FENT_CS", "ID_FACT", "PK_FENT_CS"},
        {"PK_FDET_CS", "FDET_CS", "ID_FACT,NUM", "PK_FDET_CS"},
        {"PK_FENT_H", "FENT_H", "ID_FACT", "PK_FENT_H"},
        {"PK_FDET_H", "FDET_H", "ID_FACT,NUM", "PK_FDET_H"},
        {"PK_QTE_IN_DEPOT", "QTE_IN_DEPOT", "ID_DEPOT,ID_ART", "PK_QTE_IN_DEPOT"},
        {"PK_FENT_TR", "FENT_TR", "ID_FACT", "PK_FENT_TR"},
        {"PK_FENT_TR_ATT", "FENT_TR_ATT", "ID_FACT", "PK_FENT_TR_ATT"},
        {"PK_T_BONUS_1", "T_BONUS", "ID_BONUS,ID_CLIENT", "PK_T_BONUS_1"},
        {"PK_T_SCHEMA_VERSION", "T_SCHEMA_VERSION", "ID", "PK_T_SCHEMA_VERSION"},
        {"IDX_DESIG", "FART", "DESIG", ""},
        {"IDX_FART1", "FART", "CODE_B", ""},
        {"FDET_IDX1", "FDET", "ID_ART", ""},
        {"FDET_CS_IDX1", "FDET_CS", "ID_ART", ""},
        {"FENT_IDX1", "FENT", "ID_CLIENT", ""},
        {"FENT_IDX2", "FENT", "DFACT", ""},
        {"FENT_CS_IDX1", "FENT_CS", "ID_CLIENT", ""},
        {"FENT_CS_IDX2", "FENT_CS", "DFACT,HFACT", ""},
        {"FENT_CS_IDX3", "FENT_CS", "ID_FACT", ""},
        {"FENT_IDX3", "FENT", "NOFACT", ""},
        {"FDET_XT_IDX1", "FDET_XT", "ID_FACT,NUM,ID_ART", ""},
        // the document lists' opening on their highest numbers
        {"IDX_FENT_L_NOFACT_DESC", "FENT_L", "NOFACT", ""},
        {"IDX_FENT_P_NOFACT_DESC", "FENT_P", "NOFACT", ""},
        {"IDX_FENT_C_CLT_NOFACT_DESC", "FENT_C_CLT", "NOFACT", ""},
        {"IDX_FENT_AF_NOFACT_DESC", "FENT_AF", "NOFACT", ""},
        {"IDX_FENT_H_NOFACT_DESC", "FENT_H", "NOFACT", ""},
        {"IDX_FENT_C_NOFACT_DESC", "FENT_C", "NOFACT", ""},
        {"IDX_FENT_DP_NOFACT_DESC", "FENT_DP", "NOFACT", ""},
        {"IDX_FENT_AF_FR_NOFACT_DESC", "FENT_AF_FR", "NOFACT", ""},
        {"T_NO_SERIE_IDX2", "T_NO_SERIE", "TYPE_ID", ""},
        // what the balances and stock figures read through
        {"FVCR_IDX1", "FVCR", "ID_CLIENT", ""},
        {"FVFR_IDX1", "FVFR", "ID_FOUR", ""},
        {"FENT_H_IDX1", "FENT_H", "ID_FOUR", ""},
        {"FDET_H_IDX1", "FDET_H", "ID_ART", ""},
        {"MVT_STK_IDX1", "MVT_STK", "ID_ART", ""},
        {"T_STK_INIT_IDX1", "T_STK_INIT", "ID_ART", ""},
        {"FENT_AF_IDX1", "FENT_AF", "ID_CLIENT", ""},
        {"FENT_AF_FR_IDX1", "FENT_AF_FR", "ID_FOUR", ""},
        // document numbers, unique in each numbered header table
        {"UNQ_FENT_NOFACT", "FENT", "NOFACT", ""},
        {"UNQ_FENT_NOFACT1", "FENT", "NOFACT1", ""},
        {"UNQ_FENT_L_NOFACT", "FENT_L", "NOFACT", ""},
        {"UNQ_FENT_P_NOFACT", "FENT_P", "NOFACT", ""},
        {"UNQ_FENT_C_CLT_NOFACT", "FENT_C_CLT", "NOFACT", ""},
        {"UNQ_FENT_PC_NOFACT", "FENT_PC", "NOFACT", ""},
        {"UNQ_FENT_AF_NOFACT", "FENT_AF", "NOFACT", ""},
        {"UNQ_FENT_H_NOFACT", "FENT_H", "NOFACT", ""},
        {"UNQ_FENT_C_NOFACT", "FENT_C", "NOFACT", ""},
        {"UNQ_FENT_DP_NOFACT", "FENT_DP", "NOFACT", ""},
        {"UNQ_FENT_AF_FR_NOFACT", "FENT_AF_FR", "NOFACT", ""},
        {"UNQ_FENT_EMB_CL_NOFACT", "FENT_EMB_CL", "NOFACT", ""},
        {"UNQ_FENT_EMB_FR_NOFACT", "FENT_EMB_FR", "NOFACT", ""},
        {"UNQ_FENT_TR_NOFACT", "FENT_TR", "NOFACT", ""},
        {"UNQ_FENT_TR_ATT_NOFACT", "FENT_TR_ATT", "NOFACT", ""},
        // the document editors' reads by id
        {"IDX_FENT_L_ID_FACT", "FENT_L", "ID_FACT", ""},
        {"IDX_FENT_P_ID_FACT", "FENT_P", "ID_FACT", ""},
        {"IDX_FENT_C_CLT_ID_FACT", "FENT_C_CLT", "ID_FACT", ""},
        {"IDX_FENT_PC_ID_FACT", "FENT_PC", "ID_FACT", ""},
        {"IDX_FENT_AF_ID_FACT", "FENT_AF", "ID_FACT", ""},
        {"IDX_FENT_C_ID_FACT", "FENT_C", "ID_FACT", ""},
        {"IDX_FENT_DP_ID_FACT", "FENT_DP", "ID_FACT", ""},
        {"IDX_FENT_AF_FR_ID_FACT", "FENT_AF_FR", "ID_FACT", ""},
        {"IDX_FDET_L_ID_FACT", "FDET_L", "ID_FACT", ""},
        {"IDX_FDET_P_ID_FACT", "FDET_P", "ID_FACT", ""},
        {"IDX_FDET_C_CLT_ID_FACT", "FDET_C_CLT", "ID_FACT", ""},
        {"IDX_FDET_PC_ID_FACT", "FDET_PC", "ID_FACT", ""},
        {"IDX_FDET_AF_ID_FACT", "FDET_AF", "ID_FACT", ""},
        {"IDX_FDET_C_ID_FACT", "FDET_C", "ID_FACT", ""},
        {"IDX_FDET_DP_ID_FACT", "FDET_DP", "ID_FACT", ""},
        {"IDX_FDET_AF_FR_ID_FACT", "FDET_AF_FR", "ID_FACT", ""},
        // the document editors' number-and-date check
        {"IDX_FENT_L_DFACT", "FENT_L", "DFACT", ""},
        {"IDX_FENT_P_DFACT", "FENT_P", "DFACT", ""},
        {"IDX_FENT_C_CLT_DFACT", "FENT_C_CLT", "DFACT", ""},
        {"IDX_FENT_PC_DFACT", "FENT_PC", "DFACT", ""},
        {"IDX_FENT_AF_DFACT", "FENT_AF", "DFACT", ""},
        {"IDX_FENT_H_DFACT", "FENT_H", "DFACT", ""},
        {"IDX_FENT_C_DFACT", "FENT_C", "DFACT", ""},
        {"IDX_FENT_DP_DFACT", "FENT_DP", "DFACT", ""},
        {"IDX_FENT_AF_FR_DFACT", "FENT_AF_FR", "DFACT", ""},
        // payment rows by document number, prices, quotas, brackets and
        // promotions by article, the counter's fallbacks, the basket
        {"FVCR_IDX2", "FVCR", "ID", ""},
        {"FVFR_IDX2", "FVFR", "ID", ""},
        // the payment lists' periods, newest first, and their totals
        {"FVCR_IDX3", "FVCR", "DATE_VCR", ""},
        {"FVCR_IDX4", "FVCR", "DATE_VCR", ""},
        {"FVFR_IDX3", "FVFR", "DATE_VFR", ""},
        {"FVFR_IDX4", "FVFR", "DATE_VFR", ""},
        {"PV_CLT_IDX1", "PV_CLT", "ID_ART,ID_CLIENT", ""},
        {"PV_CLT_IDX2", "PV_CLT", "ID_CLIENT", ""},
        {"T_QUOTA_CLT_IDX1", "T_QUOTA_CLT", "ID_ART,ID_CLIENT", ""},
        {"T_QUOTA_CLT_IDX2", "T_QUOTA_CLT", "ID_CLIENT", ""},
        {"T_OTHER_PRICE_IDX1", "T_OTHER_PRICE", "ID_ART", ""},
        {"T_PROMO_IDX1", "T_PROMO", "ID_ART", ""},
        {"CODE_B_IDX1", "CODE_B", "CODE_B", ""},
        {"CODE_B_IDX2", "CODE_B", "ID_ART", ""},
        {"IDX_FART_REF", "FART", "REF", ""},
        {"IDX_FART_TO_EXPORT", "FART", "TO_EXPORT", ""},
        // the supplier beside each row of a statement
        {"FFR_IDX1", "FFR", "ID_FOUR", ""},
        // the invoice list's period sorted on the numbers, up and down
        {"FENT_IDX4", "FENT", "DFACT,NOFACT", ""},
        {"IDX_FENT_DATE_NO_DESC", "FENT", "DFACT,NOFACT", ""},
        // a transfer's lines, an article's transfers
        {"FDET_TR_IDX1", "FDET_TR", "ID_FACT,NUM", ""},
        {"FDET_TR_IDX2", "FDET_TR", "ID_ART", ""},
        // the ticket list's period bound
        {"FENT_CS_IDX4", "FENT_CS", "DFACT,ID_FACT", ""},
        // a customer's tickets in the order of his statement
        {"FENT_CS_IDX5", "FENT_CS", "ID_CLIENT,DFACT,HFACT,ID_FACT", ""},
        // the delivery-note and purchase lists' period bounds, up and down
        {"IDX_FENT_L_DATE_NO", "FENT_L", "DFACT,NOFACT", ""},
        {"IDX_FENT_L_DATE_NO_DESC", "FENT_L", "DFACT,NOFACT", ""},
        {"IDX_FENT_H_DATE_NO", "FENT_H", "DFACT,NOFACT", ""},
        {"IDX_FENT_H_DATE_NO_DESC", "FENT_H", "DFACT,NOFACT", ""},
        // the expense record's walk by number, the expense list's periods
        {"FDEP_IDX1", "FDEP", "ID_DEP", ""},
        {"FDEP_IDX2", "FDEP", "DATE_DEP", ""},
        {"FDEP_IDX3", "FDEP", "DATE_DEP,ID_DEP", ""},
        // a loan movement by its id and party, a party's movements, a side's
        // period; the party beside each movement
        {"T_PRET_IDX1", "T_PRET", "ID_PRET,ID_TIERS", ""},
        {"T_PRET_IDX2", "T_PRET", "ID_TIERS,DATE_P", ""},
        {"T_PRET_IDX3", "T_PRET", "PRET_EMPRUNT,DATE_P", ""},
        {"T_PRET_IDX4", "T_PRET", "PRET_EMPRUNT,DATE_P", ""},
        {"T_TIERS_IDX1", "T_TIERS", "ID_TIERS", ""},
        // the every-party payment lists sorted on the amount
        {"FVCR_IDX5", "FVCR", "MONTANT,ID_VCR", ""},
        {"FVFR_IDX5", "FVFR", "MONTANT,ID_VFR", ""},
        // a payment by its number
        {"FVCR_IDX6", "FVCR", "ID_VCR", ""},
        {"FVFR_IDX6", "FVFR", "ID_VFR", ""},
    };
    // An index on three columns gives three rows, ordered by position so that they can be joined
    // in sequence. The constraint comes through a LEFT JOIN because an index that backs no
    // constraint would otherwise be dropped from the result.
    fb::Query q(conn(),
                QStringLiteral("SELECT i.RDB$INDEX_NAME AS NAME, i.RDB$RELATION_NAME AS TBL, s.RDB$FIELD_NAME AS FLD, "
                               " rc.RDB$CONSTRAINT_NAME AS PK, rc.RDB$CONSTRAINT_TYPE AS CTYPE "
                               "FROM RDB$INDICES i JOIN RDB$INDEX_SEGMENTS s ON s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                               "LEFT JOIN RDB$RELATION_CONSTRAINTS rc ON rc.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                               "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
                               "ORDER BY i.RDB$INDEX_NAME, s.RDB$FIELD_POSITION"));
    q.Open();
    QMap<QString, QStringList> found; // name -> table, fields, pk
    for (; !q.Eof(); q.Next()) {
        // The subscript creates an empty list the first time an index name appears; an empty list
        // is thus the sign of an index's first row.
        QStringList& e = found[trimmed(q, "NAME")];
        if (e.isEmpty()) {
            // The constraint's name is kept for primary keys alone, so an index behind any other
            // kind of constraint would show an empty name here.
            const bool isPk = trimmed(q, "CTYPE") == QLatin1String("PRIMARY KEY");
            e << trimmed(q, "TBL") << trimmed(q, "FLD") << (isPk ? trimmed(q, "PK") : QString());
        } else {
            // Later rows only add their column. For PK_DET the first row leaves "ID_FACT" and the
            // second makes it "ID_FACT,NUM".
            e[1] += QLatin1Char(',') + trimmed(q, "FLD");
        }
    }
    // Equal sizes plus the lookup of each listed name mean that the database holds no index beyond
    // the list.
    EXPECT_EQ(found.size(), int(std::size(idx)));
    for (const Idx& i : idx) {
        SCOPED_TRACE(i.index);
        // Ends the test before the subscript would add an empty entry whose three elements do not
        // exist.
        ASSERT_TRUE(found.contains(QString::fromLatin1(i.index)));
        const QStringList& e = found[QString::fromLatin1(i.index)];
        EXPECT_EQ(e[0], QString::fromLatin1(i.table));
        EXPECT_EQ(e[1], QString::fromLatin1(i.fields));
        EXPECT_EQ(e[2], QString::fromLatin1(i.pk));
    }
    // No foreign keys, no check constraints.
    EXPECT_TRUE(stringColumn(conn(),
                             QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS "
                                            "WHERE RDB$CONSTRAINT_TYPE IN ('FOREIGN KEY', 'CHECK', 'UNIQUE') "
                                            "AND RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                                            "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' "
                                            "AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$'"))
                    .isEmpty());
}

// Checks for each trigger its table, its event, its position and that it is switched on. What the
// triggers do is not looked at here.
TEST_F(SchemaTest, TriggersAreActiveOnTheirTablesWithTheirTiming) {
    // RDB$TRIGGER_TYPE: 1 before insert, 2 after insert, 3 before update, 4 after update,
    // 5 before delete, 6 after delete, 113/114 before/after insert or update or delete.
    struct Trg {
        const char* name;
        const char* table;
        // The value of RDB$TRIGGER_TYPE. Add 1 and read it in binary: the lowest bit is 0 for
        // before and 1 for after, and each pair of bits above it names an event, 1 insert, 2
        // update, 3 delete. 114 + 1 = 115 = 11 10 01 1 is after, with insert, update and delete; 3
        // + 1 = 4 = 10 0 is before update.
        int type;
    };
    // Go by the number and not by the name: T_LOGGING_BIUD0 is 114, which is after, and
    // T_LOG_OFF_BI0 is 2, after insert. The entries that end in BU_CPT_MODIF are all 3: they run
    // before the update, the moment when a trigger can still change the row being written.
    const Trg trg[] = {
        {"FDET_AI0", "FDET", 2},
        {"FDET_AU0", "FDET", 4},
        {"FDET_BD0", "FDET", 5},
        {"FDET_BI0", "FDET", 1},
        {"FDET_H_AI0", "FDET_H", 2},
        {"FDET_H_AU0", "FDET_H", 4},
        {"FDET_H_BD0", "FDET_H", 5},
        {"FDET_H_BI", "FDET_H", 1},
        {"FDET_CS_BI0", "FDET_CS", 1},
        {"FDET_CS_AI0", "FDET_CS", 2},
        {"FDET_CS_AU0", "FDET_CS", 4},
        {"FDET_CS_BD0", "FDET_CS", 5},
        {"MVT_STK_AI0", "MVT_STK", 2},
        {"MVT_STK_AU0", "MVT_STK", 4},
        {"MVT_STK_BD0", "MVT_STK", 5},
        {"STK_INIT_AI0", "T_STK_INIT", 2},
        {"STK_INIT_AU0", "T_STK_INIT", 4},
        {"STK_INIT_BD0", "T_STK_INIT", 5},
        {"FDET_TR_AI0", "FDET_TR", 2},
        {"FDET_TR_AU0", "FDET_TR", 4},
        {"FDET_TR_BD0", "FDET_TR", 5},
        {"FFAM_BI", "FFAM", 1},
        {"FFAM_FCL_BI", "FFAM_FCL", 1},
        {"FFAM_DEP_BI", "FFAM_DEP", 1},
        {"FMARK_BI", "FMARK", 1},
        {"FCOM_BI", "FCOM", 1},
        {"FCHAUF_BI", "FCHAUF", 1},
        {"FCAMION_BI", "FCAMION", 1},
        {"FDEPOT_BI", "FDEPOT", 1},
        {"FEMB_BI", "FEMB", 1},
        {"RAPPORT_BI", "RAPPORT", 1},
        {"T_SECUR_BI0", "T_SECUR", 1},
        {"T_SECUR_CS_BI", "T_SECUR_CS", 1},
        {"FENT_BI_TYPE_REM", "FENT", 1},
        {"FENT_P_BI_TYPE_REM", "FENT_P", 1},
        {"FENT_AIUD0", "FENT", 114},
        {"FDET_AIUD0", "FDET", 114},
        {"FENT_CS_AIUD0", "FENT_CS", 114},
        {"FDET_CS_AIUD0", "FDET_CS", 114},
        {"FENT_L_AIUD0", "FENT_L", 114},
        {"FDET_L_AIUD0", "FDET_L", 114},
        {"FENT_P_AIUD0", "FENT_P", 114},
        {"FDET_P_AIUD0", "FDET_P", 114},
        {"FENT_H_AIUD0", "FENT_H", 114},
        {"FDET_H_AIUD0", "FDET_H", 114},
        {"FDET_C_AIUD0", "FDET_C", 114},
        {"FENT_DP_AIUD0", "FENT_DP", 114},
        {"FDET_DP_AIUD0", "FDET_DP", 114},
        {"FART_AIUD0", "FART", 114},
        {"FART_BIUD0", "FART", 113},
        {"FCL_AIUD0", "FCL", 114},
        {"FFR_AIUD0", "FFR", 114},
        {"FVCR_AIUD0", "FVCR", 114},
        {"FVFR_AIUD0", "FVFR", 114},
        {"T_LOGGING_BIUD0", "T_LOGGING", 114},
        {"T_RACCOURCIS_AIUD0", "T_RACCOURCIS", 114},
        {"T_RACCOURCIS_BIUD0", "T_RACCOURCIS", 113},
        {"T_LOG_OFF_BI0", "T_LOG_OFF", 2},
        // The document headers' change stamps.
        {"FENT_BU_CPT_MODIF", "FENT", 3},
        {"FENT_CS_BU_CPT_MODIF", "FENT_CS", 3},
        {"FENT_L_BU_CPT_MODIF", "FENT_L", 3},
        {"FENT_P_BU_CPT_MODIF", "FENT_P", 3},
        {"FENT_C_CLT_BU_CPT_MODIF", "FENT_C_CLT", 3},
        {"FENT_PC_BU_CPT_MODIF", "FENT_PC", 3},
        {"FENT_AF_BU_CPT_MODIF", "FENT_AF", 3},
        {"FENT_H_BU_CPT_MODIF", "FENT_H", 3},
        {"FENT_C_BU_CPT_MODIF", "FENT_C", 3},
        {"FENT_DP_BU_CPT_MODIF", "FENT_DP", 3},
        {"FENT_AF_FR_BU_CPT_MODIF", "FENT_AF_FR", 3},
    };
    // The system flag leaves out Firebird's own triggers. There is no condition on the table, so a
    // trigger made for the database as a whole would be returned too and would upset the count.
    fb::Query q(conn(),
                QStringLiteral("SELECT RDB$TRIGGER_NAME AS NAME, RDB$RELATION_NAME AS TBL, RDB$TRIGGER_TYPE AS TTYPE, "
                               " RDB$TRIGGER_SEQUENCE AS POS, RDB$TRIGGER_INACTIVE AS INACTIVE "
                               "FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
    q.Open();
    // Holds type, position and inactive flag in that order, the order in which the checks below
    // read them. The table's name is text, so it goes into the second map under the same key.
    QMap<QString, QList<qint64>> found;
    QMap<QString, QString> tables;
    for (; !q.Eof(); q.Next()) {
        const QString n = trimmed(q, "NAME");
        found[n] = {q.FieldByName(QStringLiteral("TTYPE")).AsInteger(),
                    q.FieldByName(QStringLiteral("POS")).AsInteger(),
                    q.FieldByName(QStringLiteral("INACTIVE")).AsInteger()};
        tables[n] = trimmed(q, "TBL");
    }
    // With the lookup of each listed name below, this excludes a trigger that is not in the list.
    // The size comes from the array, so a new trigger needs just its entry.
    EXPECT_EQ(found.size(), int(std::size(trg)));
    for (const Trg& t : trg) {
        SCOPED_TRACE(t.name);
        const QString n = QString::fromLatin1(t.name);
        // Ends the test on a missing trigger: the subscript would otherwise create an empty list,
        // and reading its elements would be out of range.
        ASSERT_TRUE(found.contains(n));
        EXPECT_EQ(tables[n], QString::fromLatin1(t.table));
        EXPECT_EQ(found[n][0], t.type);
        // All share position 0, even where a table has several triggers for one event: FDET_AI0
        // and FDET_AIUD0 both run after an insert into FDET. The position therefore sets no order
        // between them.
        EXPECT_EQ(found[n][1], 0); // position 0
        EXPECT_EQ(found[n][2], 0); // active
    }
}

// Covers the procedures by name and the rights of SYSDBA on procedures and tables. The names are
// compared as sorted lists, so a missing or an extra procedure fails alike.
TEST_F(SchemaTest, ProceduresAndGrants) {
    // The ORDER BY is needed, as the expected list is written in alphabetical order and compared
    // element by element.
    const QStringList procs = stringColumn(
        conn(),
        QStringLiteral(
            "SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    EXPECT_EQ(procs,
              (QStringList{QStringLiteral("GET_CA_CLIENT"), QStringLiteral("GET_CA_FOUR"),
                           QStringLiteral("GET_QTE_STK"), QStringLiteral("GET_SLD_CLT"), QStringLiteral("GET_SLD_FFR"),
                           QStringLiteral("MOVE_STOCK"), QStringLiteral("MOVE_TRANSFER_LINE")}));
    // In RDB$USER_PRIVILEGES, X is the right to execute and object type 5 a procedure;
    // RDB$RELATION_NAME then holds the procedure's name. DISTINCT is there because the same right
    // may be recorded more than once, for instance from two grantors.
    const QStringList execGrants = stringColumn(
        conn(),
        QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME FROM RDB$USER_PRIVILEGES "
                       "WHERE RDB$USER = 'SYSDBA' AND RDB$PRIVILEGE = 'X' AND RDB$OBJECT_TYPE = 5 ORDER BY 1"));
    // Each procedure must have its grant. Comparing with the list just read means that a new
    // procedure without one fails here, even after its name has been added above.
    EXPECT_EQ(execGrants, procs);
    // All rights on every table: select, insert, update, delete, references.
    fb::Query q(conn(),
                QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS r WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND "
                               "(SELECT COUNT(DISTINCT p.RDB$PRIVILEGE) FROM RDB$USER_PRIVILEGES p "
                               " WHERE p.RDB$RELATION_NAME = r.RDB$RELATION_NAME AND p.RDB$USER = 'SYSDBA' "
                               " AND p.RDB$PRIVILEGE IN ('S', 'I', 'U', 'D', 'R')) < 5"));
    q.Open();
    // The query counts the relations that lack at least one of the five rights, so 0 means that
    // none does. DISTINCT keeps a right granted twice from making up for one that is missing: S,
    // S, I, U, D counts as 4.
    EXPECT_EQ(q.FieldByIndex(0).AsInteger(), 0);
}

// Covers the way text takes through the connection: first a round trip of French text, then three
// values that the server must refuse and not cut short or replace.
TEST_F(SchemaTest, FrenchTextIsStoredAsTypedAndBadTextIsRefused) {
    {
        fb::Query q(conn(), QStringLiteral("INSERT INTO FCL (ID_CLIENT, NOM, ADR) VALUES (1, :NOM, :ADR)"));
        // The long dash, the euro sign and, in the address, the capital ligature are chosen with
        // care: WIN1252 has all three and ISO 8859-1 has none of them, so a connection using the
        // wrong one of these two sets would show up.
        q.ParamByName(QStringLiteral("NOM")).AsString(QStringLiteral("Société Générale d'Équipement — 100 €"));
        q.ParamByName(QStringLiteral("ADR")).AsString(QStringLiteral("Cité des Œillets, Béjaïa"));
        q.ExecSQL();
        // Committed, so the read below fetches a stored row through a new query.
        conn().Commit();
    }
    fb::Query r(conn(), QStringLiteral("SELECT NOM, ADR FROM FCL WHERE ID_CLIENT = 1"));
    r.Open();
    EXPECT_EQ(r.FieldByName(QStringLiteral("NOM")).AsString(), QStringLiteral("Société Générale d'Équipement — 100 €"));
    EXPECT_EQ(r.FieldByName(QStringLiteral("ADR")).AsString(), QStringLiteral("Cité des Œillets, Béjaïa"));
    r.Close();

    struct Bad {
        // Each statement has a single parameter :V, so one loop can run them all. The ids differ
        // from the 1 stored above, which keeps a refusal from being mistaken for a conflict over
        // the key.
        const char* sql;
        // Kept as a QString, unlike the SQL, because the last value lies outside Latin-1 and must
        // reach the parameter intact. The first two are one character too long: three for CHAR_2
        // and two for CHAR_1.
        QString value;
    };
    const Bad bad[] = {
        // wider than the domain
        {"INSERT INTO FWIL (ID_WIL, CODE, LIBELLE) VALUES (99, :V, 'X')", QStringLiteral("123")},
        {"INSERT INTO FCL (ID_CLIENT, BLACKLIST) VALUES (2, :V)", QStringLiteral("ab")},
        // outside WIN1252
        {"INSERT INTO FCL (ID_CLIENT, NOM) VALUES (3, :V)", QStringLiteral("مؤسسة")},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.sql);
        fb::Query q(conn(), QString::fromLatin1(b.sql));
        q.ParamByName(QStringLiteral("V")).AsString(b.value);
        // The refusal must be an exception. Text silently shortened to "12", or stored with
        // substitute characters, would make the statement succeed and the check fail.
        EXPECT_THROW(q.ExecSQL(), fb::Error);
        // Ends the transaction of the failed statement, so the next case starts afresh, and
        // removes the row if a statement should have gone through after all.
        conn().Rollback();
    }
}

// Needs no database: it looks at the script's text as the program carries it. A plain TEST is
// used, so no dossier is created for it.
TEST(SchemaScript, ResourceHoldsTheScriptWithoutDatabaseOrPassword) {
    const QString s = DossierSchemaScript();
    // An empty text would pass the three searches below, so the test stops here if the resource
    // could not be read.
    ASSERT_FALSE(s.isEmpty());
    EXPECT_FALSE(s.contains(QStringLiteral("CREATE DATABASE"), Qt::CaseInsensitive));
    // Forbids the word anywhere in the script, in either case, and so in a column name or a remark
    // as well. The columns for it are called PW, PW_HASH and SUPERVISOR_PW, which do not contain
    // it.
    EXPECT_FALSE(s.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive));
    // This is the well-known default of Firebird's SYSDBA account, searched for by itself because
    // it could stand in the script without the word before it.
    EXPECT_FALSE(s.contains(QStringLiteral("masterkey"), Qt::CaseInsensitive));
}

} // namespace
