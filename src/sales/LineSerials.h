#pragma once
// Serial numbers of sales lines written without the line dialogs (the inline
// entry panel, imports, duplication). An article is followed by serial number
// once a purchase recorded serials of it; a sale of it then needs the sold
// serials, entered in the serial window of its line.
#include <QList>
#include <QSet>
#include <QtGlobal>

class TDM;

namespace doc {

// Whether a purchase recorded serials of the article.
bool ArticleHasSerials(TDM& dm, qint64 idArt);
// The sale serials of the article on the invoice `idFact`.
qint64 SaleSerialCount(TDM& dm, qint64 idFact, qint64 idArt);
// Those of `articles` whose lines on invoice `idFact` need their serials
// looked at: the article is followed by serial number, or the invoice already
// holds sale serials of it.
QSet<qint64> ArticlesWithSerials(TDM& dm, qint64 idFact, const QList<qint64>& articles);

// The reminder shown when lines of such articles were written at once.
QString SerialReminder();

} // namespace doc
