/*
 * Copies chosen master tables of the open dossier into another dossier's database for the year.
 * One static table drives it all: the check boxes, the key checks and the slots given to the copy
 * routine are built from its rows. A click on the transfer button picks and confirms the
 * destination, connects to it, adds the families if the articles need them, and refuses on shared
 * keys. Only then are the shared copy lists filled and TDM::CopyMasterData called, so a refusal up
 * to that point leaves the destination unwritten.
 */
#include "maintenance/UDataTransfert.h"

#include <QCheckBox>
#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/UDM.h"
#include "core/UDossierList.h"
#include "core/WorkingContext.h"
#include "core/global.h"
#include "fb/Error.h"
#include "fb/Query.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

// One table that may be copied: its box, its key, and what the copy routine
// needs (the generator restarted after it, or the insert trigger switched off).
struct TransferTable {
    // Qt object name given to the check box.
    const char* box;
    // UTF-8 text, read with fromUtf8; the other fields are read as Latin-1. The & marks the
    // keyboard shortcut.
    const char* caption;
    const char* table;
    const char* key;
    // Empty when the row names a trigger instead: each row fills exactly one of generator and
    // trigger.
    const char* generator;
    const char* trigger;
};

// The order is a rule: the constructor binds chkClient, chkFour and the others by position, and
// CheckedTables pairs box i with row i. A row inserted or moved here needs the same change in
// those assignments. FFAM stands before FART, so families take an earlier copy slot than articles.
const TransferTable kTables[] = {
    {"chkClient", "&Clients", "FCL", "ID_CLIENT", "GEN_ID_CLIENT", ""},
    {"chkFour", "&Fournisseurs", "FFR", "ID_FOUR", "GEN_ID_FOUR", ""},
    {"chkFam", "Fa&milles", "FFAM", "ID_FAM", "", "FFAM_BI"},
    {"chkArt", "&Articles", "FART", "ID_ART", "GEN_ID_ART", ""},
    {"chkMark", "Ma&rques", "FMARK", "ID_MARK", "", "FMARK_BI"},
    {"chkFam_Dep", "Familles &dépense", "FFAM_DEP", "ID_FAM", "", "FFAM_DEP_BI"},
    {"chkEmb", "Emballages", "FEMB", "ID_EMB", "", "FEMB_BI"},
    {"chkFam_Clt", "Familles client", "FFAM_FCL", "ID_FAM", "", "FFAM_FCL_BI"},
    {"chkCamion", "Camions", "FCAMION", "ID_CAMION", "", "FCAMION_BI"},
    {"chkChauf", "Chauffeurs", "FCHAUF", "ID_CHAUF", "", "FCHAUF_BI"},
    {"chkCom", "Commerciaux", "FCOM", "ID_COM", "", "FCOM_BI"},
};

// Exact, case-sensitive search; a name that is not in kTables gives nullptr, which the caller has
// to expect.
const TransferTable* tableOf(const QString& table) {
    for (const TransferTable& t : kTables)
        if (table == QLatin1String(t.table)) return &t;
    return nullptr;
}

const QString kAbandoned = QStringLiteral("Opération abandonnée !");

// Loads the table's whole key column into memory, leaving out null keys. Table and column names
// cannot be bound as query parameters, so they are put into the text, and they come from kTables
// alone.
QSet<qint64> keysOf(fb::Connection& c, const TransferTable& t) {
    QSet<qint64> keys;
    fb::Query q(c, QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(t.key), QLatin1String(t.table)));
    for (q.Open(); !q.Eof(); q.Next())
        if (!q.FieldByIndex(0).IsNull()) keys.insert(q.FieldByIndex(0).AsInteger());
    return keys;
}

} // namespace

TfrmDataTransfert::TfrmDataTransfert(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmDataTransfert"));
    setWindowTitle(QStringLiteral("Transfert de données vers ..."));
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Cocher les cases correspondant aux données à transférer"), this));
    auto* grid = new QGridLayout;
    int i = 0;
    for (const TransferTable& t : kTables) {
        auto* box = new QCheckBox(QString::fromUtf8(t.caption), this);
        box->setObjectName(QString::fromLatin1(t.box));
        box->setToolTip(QString::fromLatin1(t.table));
        // Qt emits clicked for the user's action but not for setChecked, so code that ticks a box
        // itself must call chkClientClick to refresh the button.
        connect(box, &QCheckBox::clicked, this, [this] { chkClientClick(); });
        // Fills downwards, six boxes to a column: box 7 goes to row 1, column 1, and the eleven
        // boxes make columns of six and five.
        grid->addWidget(box, i % 6, i / 6);
        m_boxes.push_back(box);
        ++i;
    }
    chkClient = m_boxes[0];
    chkFour = m_boxes[1];
    chkFam = m_boxes[2];
    chkArt = m_boxes[3];
    chkMark = m_boxes[4];
    chkFam_Dep = m_boxes[5];
    chkEmb = m_boxes[6];
    chkFam_Clt = m_boxes[7];
    chkCamion = m_boxes[8];
    chkChauf = m_boxes[9];
    chkCom = m_boxes[10];
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnTransfert = new QPushButton(QStringLiteral("Transférer"), this);
    btnTransfert->setObjectName(QStringLiteral("btnTransfert"));
    btnTransfert->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setToolTip(QStringLiteral("Fermer cet écran"));
    buttons->addWidget(btnTransfert);
    buttons->addWidget(btnClose);
    top->addLayout(buttons);
    stBar = new QStatusBar(this);
    stBar->setObjectName(QStringLiteral("stBar"));
    stBar->setSizeGripEnabled(false);
    top->addWidget(stBar);
    connect(btnTransfert, &QPushButton::clicked, this, [this] { btnTransfertClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // No box is ticked yet, so this starts the transfer button disabled. It has to come after
    // btnTransfert is created.
    chkClientClick();
}

// Gives the tables in kTables order, whatever order the boxes were ticked in.
QStringList TfrmDataTransfert::CheckedTables() const {
    QStringList tables;
    for (size_t i = 0; i < m_boxes.size(); ++i)
        if (m_boxes[i]->isChecked()) tables << QString::fromLatin1(kTables[i].table);
    return tables;
}

void TfrmDataTransfert::chkClientClick() { btnTransfert->setEnabled(!CheckedTables().isEmpty()); }

// Counts, per table, the source keys that the destination also holds. With source keys 1, 2, 3 and
// destination keys 2, 3, 9 in FCL, the line is "FCL : 2". Tables without a shared key give no
// line, so an empty list means no collision; unknown table names are skipped.
QStringList TfrmDataTransfert::KeyCollisions(fb::Connection& source, fb::Connection& destination,
                                             const QStringList& tables) {
    QStringList out;
    for (const QString& table : tables) {
        const TransferTable* t = tableOf(table);
        if (!t) continue;
        const QSet<qint64> there = keysOf(destination, *t);
        int count = 0;
        for (qint64 key : keysOf(source, *t))
            if (there.contains(key)) ++count;
        if (count > 0) out << table + QStringLiteral(" : ") + QString::number(count);
    }
    return out;
}

// The comparison goes one way: families that only the destination has do not matter, and a source
// without families gives true. Names are compared trimmed but case-sensitively, so "Outils" and
// "OUTILS" under one id count as different.
bool TfrmDataTransfert::FamiliesHeldAlike(fb::Connection& source, fb::Connection& destination) {
    auto families = [](fb::Connection& c) {
        QHash<qint64, QString> names;
        fb::Query q(c, QStringLiteral("SELECT ID_FAM, LIBELLE FROM FFAM"));
        for (q.Open(); !q.Eof(); q.Next())
            names.insert(q.FieldByIndex(0).AsInteger(), q.FieldByIndex(1).AsString().trimmed());
        return names;
    };
    const QHash<qint64, QString> here = families(source), there = families(destination);
    // The key is tested before the name because value() returns an empty string for a missing id,
    // which would pass for a family with a blank name.
    for (auto it = here.cbegin(); it != here.cend(); ++it)
        if (!there.contains(it.key()) || there.value(it.key()) != it.value()) return false;
    return true;
}

void TfrmDataTransfert::btnTransfertClick() {
    // The slot can also be called directly, not just by a click, so the rule that at least one box
    // is ticked is checked again here.
    if (!btnTransfert->isEnabled()) return;
    RunAction([this] {
        const WorkingContext& wc = WC();
        TDM* dm = DM();
        if (!dm) return;
        if (!wc.IsSupervisor && !dm->CanWrite(QStringLiteral("mnDataTransfert"), wc.CurrentUserId)) DenyWrite();

        TfrmSelectDossier picker(this);
        picker.OfferOnlyDossiersWithTheYear();
        if (ShowModal(&picker) != QDialog::Accepted || picker.DossierCode.isEmpty()) {
            InfoBox(kAbandoned);
            return;
        }
        const QString code = picker.DossierCode.trimmed();
        // Codes are compared trimmed and without regard to case, so another spelling of the open
        // dossier's code is still recognised as the same dossier.
        if (code.compare(wc.DossierCode.trimmed(), Qt::CaseInsensitive) == 0) {
            InfoBox(QStringLiteral("Impossible de transférer des données d'un dossier vers lui-même !"));
            return;
        }
        if (MsgBox(QStringLiteral("Attention ! Les données du dossier de destination seront entièrement écrasées par "
                                  "les données de ce dossier. \r\rEtes-vous sûr de vouloir procéder au transfert ses "
                                  "données :\rDossier source : ") +
                       wc.CompanyName + QStringLiteral("\r") + QStringLiteral("Dossier cible  : ") +
                       picker.DossierName + QStringLiteral(" ?"),
                   mtConfirmation, mbYesNo) != mrYes)
            return;

        // The destination by the rule that names a dossier's year database
        // (its data folder, its server), reached through its own connection.
        const QString destination = TDM::DossierDatabasePath(code);
        // One message serves three cases: no database path or file, a connection that fails, and a
        // year database that is not complete.
        const QString notReady = QStringLiteral("Il faut d'abord initialiser l'exercice : ") + destination;
        // The file is looked for only when no server address is set. With a server, the path
        // belongs to that machine and cannot be tested from here, so a missing database shows up
        // when the connection is opened.
        if (destination.isEmpty() || (wc.ServerAddress.trimmed().isEmpty() && !QFileInfo::exists(destination))) {
            InfoBox(notReady);
            return;
        }
        fb::Connection target;
        try {
            target.Open(AttachName(destination), wc.DbUser, wc.DbPassword);
        } catch (const fb::Error&) {
            InfoBox(notReady);
            return;
        }
        if (!YearDatabaseComplete(target)) {
            InfoBox(notReady);
            return;
        }

        // Articles carry their families: unless the destination already holds
        // each family of this dossier under its id and name, the families go
        // with the articles, so that no article arrives naming a family its
        // new dossier lacks or holds under another name.
        QStringList tables = CheckedTables();
        // FFAM is put just before FART: FCL, FART becomes FCL, FFAM, FART. The comparison with the
        // destination comes last in the condition, so the family tables are read only when
        // articles go without them.
        if (tables.contains(QStringLiteral("FART")) && !tables.contains(QStringLiteral("FFAM")) &&
            !FamiliesHeldAlike(dm->NARDEX, target))
            tables.insert(tables.indexOf(QStringLiteral("FART")), QStringLiteral("FFAM"));
        // Runs on the widened list, so families added above are checked too. If the destination
        // holds family 3 alike but lacks family 4, FFAM is added, family 3 collides and the whole
        // transfer is refused.
        const QStringList collisions = KeyCollisions(dm->NARDEX, target, tables);
        // Ends the transactions that the reads above may have left open on either connection, so
        // the copy does not start inside them.
        if (dm->NARDEX.InTransaction()) dm->NARDEX.Commit();
        if (target.InTransaction()) target.Commit();
        if (!collisions.isEmpty()) {
            ErrorBox(QStringLiteral("Le dossier ") + code +
                     QStringLiteral(" contient déjà des fiches de mêmes numéros que celles à transférer :\r") +
                     collisions.join(QStringLiteral("\r")) + QStringLiteral("\rRien n'a été transféré."));
            return;
        }

        // The copy lists are shared and outlive this call. Every slot is emptied first, or a
        // generator or trigger from an earlier copy could stay beside a new table.
        ClearCopyTableList();
        for (int i = 0; i < kCopySlots; ++i) {
            CopyGeneratorList[i].clear();
            CopyIdFieldList[i].clear();
            CopyTriggerList[i].clear();
        }
        int slot = 0;
        // Table, generator, key and trigger of one slot belong together. At most eleven slots are
        // used, one per kTables row, so kCopySlots must not be smaller than that.
        for (const QString& table : tables) {
            const TransferTable* t = tableOf(table);
            CopyTableList[slot] = table;
            CopyGeneratorList[slot] = QString::fromLatin1(t->generator);
            // The key field is set only with a generator. FCL gets GEN_ID_CLIENT and ID_CLIENT
            // with no trigger; FFAM gets only FFAM_BI.
            if (!CopyGeneratorList[slot].isEmpty()) CopyIdFieldList[slot] = QString::fromLatin1(t->key);
            CopyTriggerList[slot] = QString::fromLatin1(t->trigger);
            ++slot;
        }
        try {
            TDM::CopyMasterData(target, wc.DatabaseName, QStringLiteral("Transfert en cours ... Patientez SVP"));
        } catch (const std::exception& e) {
            // The copy was rolled back. The engine's own text is for the log.
            if (const auto* fe = dynamic_cast<const fb::Error*>(&e))
                qWarning().noquote() << "Transfert vers le dossier" << code << ": erreur du moteur" << fe->sqlCode()
                                     << ":" << fe->engineMessage();
            else
                qWarning().noquote() << "Transfert vers le dossier" << code << ":" << e.what();
            // Names only the dossier code; the engine's code and message went to the log above.
            ErrorBox(QStringLiteral("Le transfert vers le dossier %1 a échoué : sa base de données a refusé une des "
                                    "fiches copiées.\rRien n'a été transféré : le dossier de destination est resté "
                                    "tel qu'il était.")
                         .arg(code));
            return;
        }
        // Closed before the message, so the destination is not kept connected while the box waits
        // for the user.
        target.Close();
        InfoBox(QStringLiteral("Transfert terminé."));
    });
}

// The result of ShowModal is ignored: a transfer does not close the window, and "Fermer" ends it
// through reject.
void OpenDataTransfert(QWidget* parent) {
    TfrmDataTransfert frm(parent);
    ShowModal(&frm);
}
