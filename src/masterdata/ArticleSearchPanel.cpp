#include "masterdata/ArticleSearchPanel.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include "fb/Query.h"
#include "platform/Win1252.h"
#include "ui/KeyboardPath.h"
#include "ui/UFormHelpers.h"
#include "ui/UMsgBox.h"

ArticleSearchPanel BuildArticleSearchPanel(QWidget* parent, const ArticleSearchCaptions& captions) {
    ArticleSearchPanel p;
    p.pnlSearch = new QWidget(parent);
    p.pnlSearch->setObjectName(QStringLiteral("pnlSearch"));
    auto* s = new QHBoxLayout(p.pnlSearch);
    s->setContentsMargins(0, 0, 0, 0);
    s->addWidget(new QLabel(QStringLiteral("Champs de recherche : "), p.pnlSearch));
    p.cbSearchField = new QComboBox(p.pnlSearch);
    p.cbSearchField->setObjectName(QStringLiteral("cbSearchField"));
    s->addWidget(p.cbSearchField);
    p.edSearch = new QLineEdit(p.pnlSearch);
    p.edSearch->setObjectName(QStringLiteral("edSearch"));
    p.edSearch->setMaxLength(200);
    KeepAltLettersOut(p.edSearch);
    // Wide enough to read what is typed, however many choices stand beside it.
    p.edSearch->setMinimumWidth(p.edSearch->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 20);
    s->addWidget(p.edSearch, 1);
    p.rbBegin = new QRadioButton(captions.begin, p.pnlSearch);
    p.rbBegin->setObjectName(QStringLiteral("rbBegin"));
    p.rbHas = new QRadioButton(captions.has, p.pnlSearch);
    p.rbHas->setObjectName(QStringLiteral("rbHas"));
    p.rbEnd = new QRadioButton(captions.end, p.pnlSearch);
    p.rbEnd->setObjectName(QStringLiteral("rbEnd"));
    p.rbHas->setChecked(true);
    p.btnOtherCodes = FormButton(p.pnlSearch, "btnOtherCodes", captions.otherCodes);
    for (QWidget* w : std::initializer_list<QWidget*>{p.rbBegin, p.rbHas, p.rbEnd, p.btnOtherCodes}) s->addWidget(w);
    p.pnlSearch->setVisible(false);
    return p;
}

bool StartsArticleSearch(const QString& typed) {
    if (typed.size() != 1) return false;
    const QChar c = typed.at(0);
    return c == QLatin1Char(' ') || c == QLatin1Char('*') || c == QLatin1Char('.') ||
        (c >= QLatin1Char('0') && c.isPrint());
}

bool GridTypesIntoSearch(const QWidget* pnlSearch, const QLineEdit* edSearch) {
    return !pnlSearch->isVisible() || edSearch->text().isEmpty();
}

void OpenArticleSearch(QWidget* pnlSearch, QLineEdit* edSearch, const QString& typed,
                       const std::function<void(const QString&)>& setText) {
    pnlSearch->setVisible(true);
    edSearch->setFocus();
    RunAction([&setText, &typed] { setText(typed); });
    edSearch->setCursorPosition(edSearch->text().size());
}

bool EscapeArticleSearch(bool filtered, QWidget* pnlSearch, QWidget* grid, const std::function<void()>& cancel) {
    if (filtered) {
        RunAction(cancel);
        return true;
    }
    if (pnlSearch->isVisible()) {
        pnlSearch->setVisible(false);
        grid->setFocus();
        return true;
    }
    return false;
}

void ConnectArticleSearchTyping(QObject* owner, QLineEdit* edSearch, const std::function<bool()>& fromStart,
                                const std::function<void(const QString&)>& search) {
    auto* pause = new QTimer(owner);
    pause->setObjectName(QStringLiteral("tmSearchPause"));
    pause->setSingleShot(true);
    pause->setInterval(kArticleSearchPauseMs);
    QObject::connect(pause, &QTimer::timeout, owner, [edSearch, search] {
        const QString t = edSearch->text();
        RunAction([&search, &t] { search(t); });
    });
    QObject::connect(edSearch, &QLineEdit::textEdited, owner, [pause, fromStart, search](const QString& t) {
        if (t.isEmpty() || fromStart()) {
            pause->stop();
            RunAction([&search, &t] { search(t); });
        } else {
            pause->start();
        }
    });
}

namespace {

// Whether `s` is plain ASCII: such a text compares with a text column of any
// dossier (code page 1252, or ASCII in an older one) without transliteration.
bool plainAscii(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x80) return false;
    return true;
}

// The declared length of the article text columns the search reads.
int textColumnLength(const QString& field) {
    if (field == QLatin1String("DESIG")) return 200;
    if (field == QLatin1String("REF")) return 60;
    return 20; // CODE_B
}

} // namespace

bool ArticleSearchReadsIndex(const QString& text, const QString& field, bool has, bool end) {
    const bool textColumn =
        field == QLatin1String("REF") || field == QLatin1String("CODE_B") || field == QLatin1String("DESIG");
    const QString upperText = text.toUpper();
    return textColumn && !has && !end && !text.isEmpty() && plainAscii(text) && plainAscii(upperText) &&
        qMax(text.size(), upperText.size()) <= textColumnLength(field);
}

bool ArticleSearchWalksIndex(fb::Connection& c, const QString& text, const QString& field, bool has, bool end) {
    if (field != QLatin1String("DESIG") || !ArticleSearchReadsIndex(text, field, has, end)) return false;
    // Read down the upper-case index in its order, the engine stops at the
    // first entries past the limit: a text that most designations begin with
    // costs no more than a rare one. One text whatever is typed: kept prepared
    // on the connection, not prepared again at each keystroke.
    fb::Query& q = c.Kept(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST %1 1 AS X FROM FART WHERE UPPER(DESIG) "
                                         "STARTING WITH CAST(:S_UPPER AS VARCHAR(%2) CHARACTER SET WIN1252) ORDER BY "
                                         "UPPER(DESIG))")
                              .arg(kArticleSearchSortedMax + 1)
                              .arg(textColumnLength(field)));
    q.ParamByName(QStringLiteral("S_UPPER")).AsString(text.toUpper());
    q.Open();
    const bool many = !q.Eof() && q.FieldByIndex(0).AsInteger() > kArticleSearchSortedMax;
    q.Close();
    return many;
}

namespace {

// Whether every designation of `screen` begins with `upper` (a plain ASCII
// text in capitals) as the engine's capitals compare them: small ASCII
// letters raised, any other character only equal to itself.
bool screenBeginsWith(const QStringList& screen, const QString& upper) {
    for (const QString& d : screen) {
        if (d.size() < upper.size()) return false;
        for (int i = 0; i < upper.size(); ++i) {
            ushort c = d[i].unicode();
            if (c >= 'a' && c <= 'z') c = ushort(c - 'a' + 'A');
            if (c != upper[i].unicode()) return false;
        }
    }
    return !screen.isEmpty();
}

} // namespace

std::optional<bool> ArticleSearchWalk::known(const QString& text, const QString& field, bool has, bool end) {
    if (field != QLatin1String("DESIG") || !ArticleSearchReadsIndex(text, field, has, end)) {
        m_seen.reset();
        return false;
    }
    const QString upper = text.toUpper();
    if (m_seen && m_seen->field == field && m_seen->text != upper) {
        if (!m_seen->many && upper.startsWith(m_seen->text)) return false;
        if (m_seen->many && m_seen->text.startsWith(upper)) return true;
        // The same first screen: every one of its articles begins with the longer text.
        if (m_seen->many && m_seen->screenFull && upper.startsWith(m_seen->screenText) &&
            screenBeginsWith(m_seen->screen, upper))
            return true;
    }
    return std::nullopt;
}

void ArticleSearchWalk::told(const QString& text, const QString& field, bool many) {
    m_seen = Seen{field, text.toUpper(), many, {}, {}, false};
}

bool ArticleSearchWalk::walks(fb::Connection& c, const QString& text, const QString& field, bool has, bool end) {
    if (const std::optional<bool> k = known(text, field, has, end)) return *k;
    const bool many = ArticleSearchWalksIndex(c, text, field, has, end);
    told(text, field, many);
    return many;
}

void ArticleSearchWalk::firstScreen(const QString& text, const QStringList& designations, bool more) {
    if (!m_seen || !m_seen->many) return;
    m_seen->screenText = text.toUpper();
    m_seen->screen = designations;
    m_seen->screenFull = more && !designations.isEmpty();
}

QString ArticleListOrder(const QString& text, const QString& field, bool has, bool end, bool walk) {
    // The designations in the index's order. A search from the beginning of
    // the designation that finds many reads that index between its bounds,
    // checking the capitals of each entry it reads, and stops at the first
    // screen: a one-letter text that matches most of the catalogue sorts and
    // marks nothing. Other searches from the beginning keep the
    // rows they found, sorted: as an expression, the order is never read
    // down the designation index.
    if (!ArticleSearchReadsIndex(text, field, has, end) || (walk && field == QLatin1String("DESIG")))
        return QStringLiteral("DESIG");
    return QStringLiteral("DESIG || ''");
}

TListFrame::FilterTerm ArticleSearchTerm(const QString& text, const QString& field, bool has, bool end, bool walk) {
    const QString upperText = text.toUpper();
    if (ArticleSearchReadsIndex(text, field, has, end)) {
        // From the beginning: a prefix, which the engine reads down the
        // column's index (DESIG in capitals has an expression index of its
        // own), as typed or in capitals. Other texts (accents) keep the LIKE
        // form below, read in UTF-8 whatever the column's character set.
        const QString cast =
            QStringLiteral("CAST(:%2 AS VARCHAR(%1) CHARACTER SET WIN1252)").arg(textColumnLength(field));
        const QString asTyped = cast.arg(QStringLiteral("S_TEXT")), upper = cast.arg(QStringLiteral("S_UPPER"));
        // A designation that begins with the ASCII text as typed begins with
        // it in capitals too: the capitals alone find the same rows. Those
        // rows lie, in the designation index, between the text in capitals
        // (the lowest case form) and the text in small letters (the
        // highest): the bounds of the index read. As the engine compares a
        // shorter text padded with spaces, each bound is a text of the
        // column's length: the capitals with their last character lowered by
        // one, and the small letters, each followed by the highest character.
        if (field == QLatin1String("DESIG")) {
            const QString capitals =
                QStringLiteral("UPPER(DESIG) STARTING WITH %1").arg(cast.arg(QStringLiteral("S_UPPER")));
            const ushort last = upperText.back().unicode();
            // Without the walk the bounds are left out: the engine would
            // read both ranges to combine them.
            if (!walk || last < 0x20) return {capitals, {{QStringLiteral("S_UPPER"), upperText}}};
            // The walk checks the capitals on each entry it reads: written so
            // that the upper-case index does not serve it, else the engine
            // would first mark every designation of the range in that index,
            // however many, before reading the first screen.
            const QString checked =
                QStringLiteral("UPPER(DESIG || '') STARTING WITH %1").arg(cast.arg(QStringLiteral("S_UPPER")));
            const int length = textColumnLength(field);
            const QString low = (upperText.chopped(1) + QChar(ushort(last - 1))).leftJustified(length, QChar(0xFF));
            const QString high = text.toLower().leftJustified(length, QChar(0xFF));
            return {checked +
                        QStringLiteral(" AND DESIG >= %1 AND DESIG <= %2")
                            .arg(cast.arg(QStringLiteral("S_LOW")), cast.arg(QStringLiteral("S_HIGH"))),
                    {{QStringLiteral("S_UPPER"), upperText},
                     {QStringLiteral("S_LOW"), low},
                     {QStringLiteral("S_HIGH"), high}}};
        }
        return {QStringLiteral("%1 STARTING WITH %2 OR %1 STARTING WITH %3").arg(field, asTyped, upper),
                {{QStringLiteral("S_TEXT"), text}, {QStringLiteral("S_UPPER"), upperText}}};
    }
    static const QString kPatternCast = QStringLiteral("CAST(:%1 AS VARCHAR(420) CHARACTER SET UTF8)");
    const QString& f = field;
    const QString esc = TListFrame::likeEscaped(text);
    const bool textField = f == QLatin1String("REF") || f == QLatin1String("CODE_B") || f == QLatin1String("DESIG");
    QString pattern = esc + QStringLiteral("%");
    if (textField && has) pattern = QStringLiteral("%") + esc + QStringLiteral("%");
    if (textField && end) pattern = QStringLiteral("%") + esc;
    const QString p1 = kPatternCast.arg(QStringLiteral("S_TEXT")), p2 = kPatternCast.arg(QStringLiteral("S_UPPER"));
    QString fragment;
    if (f == QLatin1String("DESIG"))
        fragment = QStringLiteral("DESIG LIKE %1 ESCAPE '\\' OR UPPER(DESIG) LIKE %2 ESCAPE '\\'").arg(p1, p2);
    else if (textField)
        fragment = QStringLiteral("%1 LIKE %2 ESCAPE '\\' OR %1 LIKE %3 ESCAPE '\\'").arg(f, p1, p2);
    else
        fragment = QStringLiteral(
                       "CAST(%1 AS VARCHAR(60)) LIKE %2 ESCAPE '\\' OR CAST(%1 AS VARCHAR(60)) LIKE %3 "
                       "ESCAPE '\\'")
                       .arg(f, p1, p2);
    return {fragment, {{QStringLiteral("S_TEXT"), pattern}, {QStringLiteral("S_UPPER"), pattern.toUpper()}}};
}

TListFrame::FilterTerm ArticleSearchCapitalsTerm(const QString& text) {
    return {QStringLiteral("UPPER(DESIG) STARTING WITH CAST(:S_UPPER AS VARCHAR(%1) CHARACTER SET WIN1252)")
                .arg(textColumnLength(QStringLiteral("DESIG"))),
            {{QStringLiteral("S_UPPER"), text.toUpper()}}};
}

QString ArticleSearchCapitalsOrder() { return QStringLiteral("UPPER(DESIG)"); }

int ArticleSearchRowsLimit(int screen) { return qMax(kArticleSearchSortedMax, screen) + 1; }

namespace {

// Whether the engine's capitals leave `d` as it is, surely: no small ASCII
// letter and nothing beyond ASCII (whose capitals the engine may raise).
bool inCapitals(const QString& d) {
    for (const QChar ch : d) {
        const ushort c = ch.unicode();
        if (c >= 0x80 || (c >= 'a' && c <= 'z')) return false;
    }
    return true;
}

// A designation as the engine orders it (WIN1252, binary collation), as it
// sorts them and as their index holds them: the blanks at its end left out,
// then byte by byte, a text before the longer ones it begins.
QByteArray designationKey(const QString& d) {
    QByteArray k = win1252::encode(d);
    while (k.endsWith(' ')) k.chop(1);
    return k;
}

} // namespace

ArticleSearchRows ReadArticleSearchRows(fb::Query& statement, int screen) {
    ArticleSearchRows out;
    const int cols = statement.FieldCount();
    int desig = -1;
    for (int c = 0; c < cols; ++c)
        if (statement.FieldByIndex(c).Name() == QLatin1String("DESIG")) desig = c;
    for (; !statement.Eof(); statement.Next()) {
        std::vector<QVariant> row;
        row.reserve(size_t(cols));
        for (int c = 0; c < cols; ++c) row.push_back(statement.FieldByIndex(c).AsVariant());
        out.rows.push_back(std::move(row));
    }
    statement.Close();
    out.many = int(out.rows.size()) > kArticleSearchSortedMax;
    if (desig < 0) return out;
    if (!out.many) {
        // Every article found: in the designations' order. Equal ones are
        // left in the order the engine's sort gives them (the list's own
        // statement sorts them), which the index's does not tell.
        std::vector<std::pair<QByteArray, size_t>> keys;
        keys.reserve(out.rows.size());
        for (size_t i = 0; i < out.rows.size(); ++i)
            keys.emplace_back(designationKey(out.rows[i][size_t(desig)].toString()), i);
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 1; i < keys.size(); ++i)
            if (keys[i - 1].first == keys[i].first) return out;
        std::vector<std::vector<QVariant>> sorted;
        sorted.reserve(out.rows.size());
        for (const auto& k : keys) sorted.push_back(std::move(out.rows[k.second]));
        out.rows = std::move(sorted);
        out.shown = true;
        return out;
    }
    for (const std::vector<QVariant>& row : out.rows)
        if (!inCapitals(row[size_t(desig)].toString())) return out;
    out.more = int(out.rows.size()) > screen;
    if (out.more) out.rows.resize(size_t(screen));
    out.shown = true;
    return out;
}
