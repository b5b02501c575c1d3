/*
 * Creates the shared widgets of a party form, lays them out row by row, and moves their values
 * between the screen and the database queries. The add methods make the widgets as children of the
 * form, and row() then places them in the grid, so a field must be added before it is laid out.
 * Loading, clearing, binding and opening for entry use the widgets without testing for null, so
 * they need the add methods to have run first. An event filter turns a double click on the current
 * balance into the balanceAsked signal.
 */
#include "ui/PartyBlock.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "fb/Query.h"
#include "platform/Format.h"
#include "ui/UFormHelpers.h"

namespace {

// Spaces are dropped before parsing, so "1 234.50" is parsed as "1234.50". A text that does not
// parse counts as zero.
Money amountOf(const QLineEdit* e) {
    return Money::parse(e->text().trimmed().replace(QLatin1Char(' '), QString())).value_or(Money());
}

} // namespace

PartyBlock::PartyBlock(QWidget* form, QGridLayout* grid) : QObject(form), m_form(form), m_grid(grid) {}

// The form owns the widget. A maxLength of 0 leaves Qt's default limit in place, which suits
// edCurSolde because only code fills it.
QLineEdit* PartyBlock::edit(const char* name, int maxLength) {
    auto* e = new QLineEdit(m_form);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

QLineEdit* PartyBlock::addName(int maxLength) { return edNom = edit("edNom", maxLength); }
QLineEdit* PartyBlock::addActivity(int maxLength) { return edActivite = edit("edActivite", maxLength); }
QLineEdit* PartyBlock::addAddress() { return edAdr = edit("edAdr", 59); }

QComboBox* PartyBlock::addWilaya() {
    cmbWil = new QComboBox(m_form);
    cmbWil->setObjectName(QStringLiteral("cmbWil"));
    return cmbWil;
}

void PartyBlock::addPhoneAndFax() {
    edTel = edit("edTel", 30);
    edFax = edit("edFax", 30);
}

void PartyBlock::addFiscalIds() {
    edRC = edit("edRC", 20);
    edMF = edit("edMF", 20);
    edAI = edit("edAI", 20);
}

void PartyBlock::addBalances(const QString& tip) {
    edOldSolde = edit("edOldSolde", 20);
    lOldSoldeNote = new QLabel(m_form);
    lOldSoldeNote->setObjectName(QStringLiteral("lOldSoldeNote"));
    lOldSoldeNote->setStyleSheet(QStringLiteral("color: #b00000"));
    lOldSoldeNote->hide();
    edCurSolde = edit("edCurSolde", 0);
    edCurSolde->setReadOnly(true);
    // Shown, never typed into: the focus passes it by (a save leaves it
    // elsewhere than on a balance shown selected).
    edCurSolde->setFocusPolicy(Qt::NoFocus);
    edCurSolde->setToolTip(tip);
    // A field without focus still receives mouse events, so eventFilter() can catch the double
    // click here.
    edCurSolde->installEventFilter(this);
}

QPushButton* PartyBlock::addWilayaButton() { return btnWil = FormButton(m_form, "btnWil", QStringLiteral("...")); }

// m_row is the next free grid row. A call uses one row, or two when `extra` is the note: a field
// on row 8 puts the note on row 9 and the next caption on row 10.
void PartyBlock::row(const QString& caption, QWidget* field, QWidget* extra) {
    m_grid->addWidget(new QLabel(caption, m_form), m_row, 0);
    m_grid->addWidget(field, m_row, 1);
    if (extra && extra == lOldSoldeNote) {
        // The note on the opening goes under its field, wrapped within the
        // fields' width: shown or not, the fields keep theirs.
        ++m_row;
        lOldSoldeNote->setWordWrap(true);
        // Ignored keeps the label's width hint out of the layout, so a long note cannot stretch
        // the columns. The column span of -1 below runs it to the grid's right edge.
        lOldSoldeNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_grid->addWidget(lOldSoldeNote, m_row, 1, 1, -1);
    } else if (extra) {
        m_grid->addWidget(extra, m_row, 2);
    }
    ++m_row;
}

int PartyBlock::wilaya() const {
    const QVariant v = cmbWil->currentData();
    return cmbWil->currentIndex() < 0 || !v.isValid() ? -1 : v.toInt();
}

void PartyBlock::reloadWilayas(fb::Connection& c) {
    // Read before clear(), which drops the current item and its id.
    const int keep = wilaya();
    cmbWil->clear();
    fb::Query q(c, QStringLiteral("SELECT ID_WIL, LIBELLE FROM FWIL ORDER BY LIBELLE"));
    for (q.Open(); !q.Eof(); q.Next())
        cmbWil->addItem(q.FieldByIndex(1).AsString().trimmed(), int(q.FieldByIndex(0).AsInteger()));
    // Qt makes the first item added to an empty combo box current, so "none" must be set again
    // explicitly. A kept id that is no longer in the list makes findData() return -1, which also
    // leaves none chosen.
    cmbWil->setCurrentIndex(keep < 0 ? -1 : cmbWil->findData(keep));
}

void PartyBlock::clear() {
    for (QLineEdit* e : {edNom, edActivite, edAdr, edTel, edFax, edRC, edMF, edAI}) e->clear();
    cmbWil->setCurrentIndex(-1);
    edOldSolde->setText(FormatCurrency(Money()));
    edCurSolde->setText(FormatCurrency(Money()));
}

void PartyBlock::load(fb::Query& q) {
    auto str = [&q](const char* f) { return q.FieldByName(QString::fromLatin1(f)).AsString().trimmed(); };
    edNom->setText(str("NOM"));
    edActivite->setText(str("ACTIVITE"));
    edAdr->setText(str("ADR"));
    auto& wil = q.FieldByName(QStringLiteral("ID_WIL"));
    // The id is looked up among the items already in the list, so reloadWilayas() must have filled
    // it. A null or unknown id shows no wilaya.
    cmbWil->setCurrentIndex(wil.IsNull() ? -1 : cmbWil->findData(int(wil.AsInteger())));
    edTel->setText(str("TEL"));
    edFax->setText(str("FAX"));
    edRC->setText(str("RC"));
    edMF->setText(str("MF"));
    edAI->setText(str("AI"));
    edOldSolde->setText(FormatCurrency(q.FieldByName(QStringLiteral("OLDSOLDE")).AsDecimal()));
    edCurSolde->setText(FormatCurrency(q.FieldByName(QStringLiteral("CURSOLDE")).AsDecimal()));
}

void PartyBlock::bind(fb::Query& q) const {
    auto s = [&q](const char* p, const QString& v) { q.ParamByName(QString::fromLatin1(p)).AsString(v); };
    s("NOM", edNom->text());
    s("ADR", edAdr->text().trimmed());
    // With no wilaya chosen the parameter receives -1, not NULL.
    q.ParamByName(QStringLiteral("ID_WIL")).AsInteger(wilaya());
    s("TEL", edTel->text());
    s("FAX", edFax->text());
    s("RC", edRC->text());
    q.ParamByName(QStringLiteral("OLDSOLDE")).AsDecimal(amountOf(edOldSolde));
}

void PartyBlock::setEntry(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{edNom, edActivite, edAdr, cmbWil, edTel, edFax, edRC, edMF, edAI,
                                                      edOldSolde, btnWil})
        w->setEnabled(on);
}

void PartyBlock::setOpeningNote(const QString& note) {
    lOldSoldeNote->setText(note);
    edOldSolde->setToolTip(note);
    lOldSoldeNote->setVisible(!note.isEmpty());
}

void PartyBlock::showBalance(Money balance) { edCurSolde->setText(FormatCurrency(balance)); }

bool PartyBlock::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCurSolde && event->type() == QEvent::MouseButtonDblClick) {
        Q_EMIT balanceAsked();
        // Consuming the event keeps the line edit from selecting the word under the mouse.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
