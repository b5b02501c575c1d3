#pragma once
// The checks of a document header's number and date that every document
// window runs before it saves, in the words of its kind: the number missing or
// already given to another document, the date not a date or outside the
// financial year, and the question when a document of a lower number is dated
// later. The editor frame and the counter sale both call them, so their
// refusals and questions read the same.
#include <QDate>
#include <QString>
#include <optional>

namespace fb {
class Connection;
}

// The texts of a kind. "%1" in a message is filled as noted.
struct DocKindWords {
    QString caption; // "Facture de Vente - " + company name
    QString numberMissing; // "le N° de facture est manquant !"
    QString numberTaken; // "Ce N° de facture est déjà attribué !"
    QString dateInvalid; // "La date facture est invalide !"
    QString dateOutOfYear; // "La date facture ne correspond pas à l'exercice en cours !"
    QString monthQuestion; // "La date facture ne correspond pas au mois en cours !\rVoulez-vous continuer ?"
    QString orderTitle; // "Incompatibilité entre le No de Facture et sa Date !"
    QString orderCurrent; // "Facture actuelle No : "
    QString orderCurrentDate; // ", Datée du : "
    QString orderExisting; // "Facture existante No : "
    QString orderExistingDate; // ",  Datée du : "
    QString partyMissing; // "Le code client est manquant !"
    QString saveQuestion; // "Enregistrer la facture ?"
    QString deleteQuestion; // "Etes-vous sûr de vouloir supprimer cette facture ?"
    QString deleteConfirm; // "Confirmer la suppression définitive de cette facture ?"
    QString findTitle; // "Chercher une facture de vente ..."
    QString notFound; // "Facture introuvable ou non accessible !"
    QString docWord; // "facture": in the numbering refusals
};

namespace doc {

// Another document of the header table than `idFact` holds `number` in
// `column` (NOFACT, or NOFACT1 for the daily number).
bool DocNumberTaken(fb::Connection& c, const QString& headerTable, const QString& column, const QString& number,
                    qint64 idFact);

// A typed number checked for saving: `number` is the typed text trimmed and,
// with a width, left-padded with "0" (as it is stored); `refusal` is
// words.numberMissing for an empty text, words.numberTaken when another
// document holds it (only asked with checkTaken), else empty.
struct DocNumberCheck {
    QString number;
    QString refusal;
};
DocNumberCheck CheckDocNumber(fb::Connection& c, const QString& headerTable, const QString& column,
                              const QString& typed, int width, qint64 idFact, const DocKindWords& words,
                              bool checkTaken = true);

// words.dateInvalid for an invalid date, words.dateOutOfYear for a date
// outside `exerciseYear`; empty when the date may be saved.
QString DocDateRefusal(const QDate& date, int exerciseYear, const DocKindWords& words);

// A document of the header table whose number is lower than `number` and
// whose date is later than `date` (the lowest such number); none when the
// numbers follow the dates.
struct LaterDatedDoc {
    QString number;
    QDate date;
};
std::optional<LaterDatedDoc> LowerNumberDatedLater(fb::Connection& c, const QString& headerTable, const QString& number,
                                                   const QDate& date);

// The question about such a document: words.orderTitle, then the current
// number and date, the existing one, "Continuer ?".
QString NumberOrderQuestion(const DocKindWords& words, const QString& number, const QString& dateText,
                            const QString& existingNumber, const QDate& existingDate);

// Asks the question when a lower number is dated later; true when there is
// none or the user answers Yes.
bool ConfirmNumberOrder(fb::Connection& c, const QString& headerTable, const QString& number, const QDate& date,
                        const DocKindWords& words);

} // namespace doc
