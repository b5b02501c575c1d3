/*
 * Shows a dated overview of stock, cash, receivables and debts as a tree with three totals, and
 * prints it. Build() checks the typed date, empties the tree, has the figures computed while a
 * progress window shows, and passes them to fill(), which writes padded text into the nodes.
 * Printing starts from that text again: Lines() flattens the tree and the report cuts each line at
 * its last equals sign, so the text builders and the report depend on the same separator.
 */
#include "finance/USit_Glob.h"
#include "ui/DateField.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include "core/UCalendar.h"
#include "core/UDM.h"
#include "core/UDossier.h"
#include "core/UInfos.h"
#include "core/USession.h"
#include "core/global.h"
#include "platform/Format.h"
#include "printing/RunLayout.h"
#include "report/Report.h"
#include "reports/ListingFormat.h"
#include "ui/FieldWidth.h"
#include "ui/Modal.h"
#include "ui/UMsgBox.h"

namespace {

QString amountText(Money m) { return listing::MoneyText(m); }
const QString kBlank = QStringLiteral(" ");

} // namespace

// The label fills 16 columns and the amount 18. Roots whose texts fit are therefore 37 characters
// long, and their equals signs stand under each other.
QString SituationRootText(const QString& label, Money amount) {
    return PadRight(label, kBlank, 16) + QStringLiteral(" = ") + PadLeft(amountText(amount), kBlank, 18);
}

QString SituationGroupText(const QString& label, Money amount, bool stockFamily) {
    const QString l = stockFamily ? PadRight(PadRight(label, kBlank, 35), kBlank, 45) : PadRight(label, kBlank, 45);
    return l + QStringLiteral(" = ") + PadLeft(amountText(amount), kBlank, 15);
}

// A leaf with a quantity spends 38 columns on the label, 1 on the colon and 6 on the quantity.
// That makes 45, the width a group gives to its label, so the separators fall in the same text
// column.
QString SituationLeafText(const SituationLeaf& leaf, bool inCustomerFamily) {
    if (leaf.hasQty)
        return PadRight(leaf.label.left(50), kBlank, 38) + QStringLiteral(":") +
            PadLeft(leaf.qty.toString(), kBlank, 6) + QStringLiteral(" = ") +
            PadLeft(amountText(leaf.amount), kBlank, 15);
    // The label is cut to the width it is padded to, so a long name cannot push the amount to the
    // right. With an amount that fits, customer leaves are 40 + 3 + 15 = 58 characters long and
    // the others 63.
    const int width = inCustomerFamily ? 40 : 45;
    return PadRight(leaf.label.left(width), kBlank, width) + QStringLiteral(" = ") +
        PadLeft(amountText(leaf.amount), kBlank, 15);
}

// ---------------------------------------------------------------- window

TfrmSit_Glob::TfrmSit_Glob(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSit_Glob"));
    setWindowTitle(QStringLiteral("Situation Globale"));
    resize(820, 600);
    auto* lay = new QVBoxLayout(this);
    myTV = new QTreeWidget(this);
    myTV->setObjectName(QStringLiteral("myTV"));
    myTV->setHeaderHidden(true);
    // The columns are made of spaces, so they line up only in a fixed-pitch font. The style hint
    // has Qt look for another one where Courier New is not installed.
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setBold(true);
    myTV->setFont(f);
    lay->addWidget(myTV, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Situation au "), this));
    edDateSF = new QLineEdit(this);
    edDateSF->setObjectName(QStringLiteral("edDateSF"));
    edDateSF->setMaximumWidth(100);
    DigitsBecomeDate(edDateSF);
    // Kept whole when the three amounts beside it grow to billions.
    WidenForText(edDateSF, DateSample());
    bottom->addWidget(edDateSF);
    btnCalend = new QPushButton(QStringLiteral("..."), this);
    btnCalend->setObjectName(QStringLiteral("btnCalend"));
    btnCalend->setToolTip(QStringLiteral("Afficher le calendrier"));
    btnOk = new QPushButton(QStringLiteral("Ok"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setToolTip(QStringLiteral("Afficher la situation"));
    btnPrint = new QPushButton(QStringLiteral("Imprimer"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Imprimer"));
    btnPrint->setEnabled(false);
    for (QPushButton* b : {btnCalend, btnOk, btnPrint}) bottom->addWidget(b);
    auto box = [&](const QString& title, const char* name) {
        auto* g = new QGroupBox(title, this);
        auto* l = new QLabel(QStringLiteral("0.00"), g);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* gl = new QVBoxLayout(g);
        gl->addWidget(l);
        bottom->addWidget(g);
        return l;
    };
    lCreance = box(QString::fromUtf8("Créances"), "lCreance");
    lDette = box(QStringLiteral("Dettes"), "lDette");
    lEcart = box(QStringLiteral("E c a r t"), "lEcart");
    lay->addLayout(bottom);
    auto* status = new QStatusBar(this);
    lay->addWidget(status);

    // The session's day, the one the login chose (not the workstation's clock).
    edDateSF->setText(FormatDate(SessionToday()));

    auto* menu = new QMenu(this);
    QAction* show = menu->addAction(QStringLiteral("Afficher la situation"));
    show->setShortcut(QKeySequence(Qt::Key_F10));
    QAction* print = menu->addAction(QStringLiteral("Imprimer"));
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu->addSeparator();
    QAction* close = menu->addAction(QStringLiteral("Fermer"));
    // The actions belong to the window as well as to the menu: a shortcut held only by a closed
    // popup menu would not fire.
    addActions({show, print, close});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& p) { menu->popup(mapToGlobal(p)); });
    connect(show, &QAction::triggered, this, [this] { RunAction([this] { Build(); }); });
    connect(btnOk, &QPushButton::clicked, this, [this] { RunAction([this] { Build(); }); });
    connect(print, &QAction::triggered, this, [this] {
        // The print action is not disabled along with the button, so Ctrl+P and the menu entry
        // test the button's state before they print.
        if (btnPrint->isEnabled()) RunAction([this] { Print(); });
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] { RunAction([this] { Print(); }); });
    connect(close, &QAction::triggered, this, &QDialog::reject);
    connect(btnCalend, &QPushButton::clicked, this, [this] {
        TfrmCalendar cal(this);
        if (ShowModal(&cal) == QDialog::Accepted)
            edDateSF->setText(cal.myCalend->selectedDate().toString(QStringLiteral("dd/MM/yyyy")));
    });
    RestoreFormPosition(this);
}

TfrmSit_Glob::~TfrmSit_Glob() = default;

void TfrmSit_Glob::closeEvent(QCloseEvent* e) {
    SaveFormPosition(this);
    QDialog::closeEvent(e);
}

void TfrmSit_Glob::Build() {
    const std::optional<QDate> typed = CheckedDate(edDateSF);
    if (!typed) return;
    const QDate d = *typed;
    myTV->clear();
    myTV->setUpdatesEnabled(false);
    // Turns repainting back on however Build() is left, an exception from the computation
    // included; otherwise the tree would stay frozen.
    struct Restore {
        QTreeWidget* tv;
        ~Restore() { tv->setUpdatesEnabled(true); }
    } restore{myTV};
    TfrmInfos info(this);
    info.show();
    // Called during the computation with the progress window in ctx, as the lambda captures
    // nothing. Handling events here lets the new message be painted while the computation holds
    // the thread. User input is left out so that a second click on Ok cannot start another Build()
    // inside this one.
    auto step = [](const QString& message, void* ctx) {
        auto* i = static_cast<TfrmInfos*>(ctx);
        i->lInfos->setText(message);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const GlobalSituation s = ComputeGlobalSituation(DM()->NARDEX, d, step, &info);
    fill(s);
}

// Adds to the tree without clearing it, so the caller must empty it first, as Build() does.
void TfrmSit_Glob::fill(const GlobalSituation& s) {
    QFont root = myTV->font();
    root.setPointSize(11);
    root.setUnderline(true);
    QFont group = myTV->font();
    group.setPointSize(9);
    QFont leaf = myTV->font();
    leaf.setPointSize(8);
    const QColor highlight = palette().color(QPalette::Highlight);
    // The parent decides where the node stands, the level only its font and colour. The two must
    // agree, since Lines() works the level out again from the depth.
    auto add = [&](QTreeWidgetItem* parent, const QString& text, int level) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(myTV);
        item->setText(0, text);
        item->setFont(0, level == 0 ? root : level == 1 ? group : leaf);
        item->setForeground(0, level == 0 ? highlight : level == 1 ? QColor(Qt::black) : QColor(Qt::darkGreen));
        return item;
    };
    auto section = [&](const SituationSection& sec, bool stock, bool customers) {
        QTreeWidgetItem* r = add(nullptr, SituationRootText(sec.label, sec.total), 0);
        for (const SituationGroup& g : sec.groups) {
            QTreeWidgetItem* gi = add(r, SituationGroupText(g.label, g.total, stock), 1);
            for (const SituationLeaf& l : g.leaves) add(gi, SituationLeafText(l, customers), 2);
        }
        // Leaves without a group hang straight from the root. They are level 1 for Lines() too, so
        // they print even when the detail is refused.
        for (const SituationLeaf& l : sec.leaves) add(r, SituationLeafText(l, false), 1);
        r->setExpanded(true);
    };
    section(s.stock, true, false);
    section(s.cash, false, false);
    section(s.receivables, false, true);
    section(s.debts, false, false);
    lCreance->setText(amountText(s.assets()));
    lDette->setText(amountText(s.liabilities()));
    lEcart->setText(amountText(s.gap()));
    btnPrint->setEnabled(s.printable);
}

std::vector<SituationLine> TfrmSit_Glob::Lines() const {
    std::vector<SituationLine> lines;
    // Visits a node before its children and takes the depth as the level: a root with one group of
    // two leaves gives 0, 1, 2, 2. Closed nodes are read like open ones.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int level) {
        lines.push_back({level, item->text(0)});
        for (int i = 0; i < item->childCount(); ++i) walk(item->child(i), level + 1);
    };
    for (int i = 0; i < myTV->topLevelItemCount(); ++i) walk(myTV->topLevelItem(i), 0);
    return lines;
}

void TfrmSit_Glob::Print() {
    TfrmRptSit_Glob rpt(Lines(), edDateSF->text(), lCreance->text(), lDette->text(), lEcart->text());
    rpt.Detail = MsgBox(QStringLiteral("Voulez-vous imprimer le détail ?"), mtConfirmation, mbYesNo) == mrYes;
    RunLayout(rpt, this);
}

// ---------------------------------------------------------------- print

TfrmRptSit_Glob::TfrmRptSit_Glob(std::vector<SituationLine> lines, QString dateText, QString assets,
                                 QString liabilities, QString gap, QObject* owner)
    : TRptLayout(owner), m_lines(std::move(lines)) {
    bind(QStringLiteral("Detail"), &Detail);
    using namespace report;
    report::Report& r = m_report;
    r.title = QStringLiteral("Situation globale");
    r.page = PageSetup::A4().margins(10, 8, 8, 8);
    const double w = r.page.printableWidth();
    Band* head = r.addBand(BandKind::PageHeader, 80, QStringLiteral("bdPageHeader"));
    head->addText(QStringLiteral("lStatut"), {0, 0, w * 0.6, 16}, PrintedCompanyName(),
                  ReportFont(QStringLiteral("Arial"), 10, Bold));
    head->addText(QStringLiteral("lTitle"), {0, 24, w, 22}, QStringLiteral("Situation globale"),
                  ReportFont(QStringLiteral("Arial"), 13, Bold | Underline), Qt::AlignHCenter);
    head->addText(QStringLiteral("lDate"), {0, 50, w, 16}, QStringLiteral("Au ") + dateText,
                  ReportFont(QStringLiteral("Arial"), 10), Qt::AlignHCenter);
    Band* det = r.addBand(BandKind::Detail, 20, QStringLiteral("bdDetail"));
    // The amount has the last 170 units of the width and the label the rest. The summary band uses
    // the same split, which keeps its totals under the detail amounts.
    Element* desig = det->addText(QStringLiteral("lDesig"), {0, 1, w - 170, 18}, QString());
    Element* total = det->addText(QStringLiteral("lTotal"), {w - 170, 1, 170, 18}, QString(), ReportFont(),
                                  Qt::AlignRight | Qt::AlignVCenter);
    // The index belongs to the report object, so it must go back to 0 at each start, or a second
    // run would find no lines left.
    r.onStart = [this] { m_index = 0; };
    r.moreData = [this] { return m_index < m_lines.size(); };
    det->beforePrint = [this, desig, total](Band&, bool& print) {
        // The line is consumed before the choice to print it. If the index moved only for printed
        // lines, the first hidden leaf would come back for ever.
        const SituationLine& l = m_lines[m_index++];
        print = l.level <= 1 || Detail;
        if (!print) return;
        // The label and the amount either side of the last "=".
        const QString t = l.text.trimmed();
        // The last sign is the separator, as a label may hold one of its own: "A=B = 12.00" gives
        // "A=B" and "12.00". A text without the sign becomes a label with no amount.
        const int eq = t.lastIndexOf(QLatin1Char('='));
        QString label = (eq < 0 ? t : t.left(eq)).trimmed();
        desig->text = label;
        total->text = eq < 0 ? QString() : t.mid(eq + 1).trimmed();
        if (l.level == 0) {
            desig->font = total->font = ReportFont(QStringLiteral("Arial"), 12, Bold | Underline);
        } else if (l.level == 1) {
            desig->text = QStringLiteral("    ") + label;
            desig->font = total->font = ReportFont(QStringLiteral("Arial"), 11, Detail ? Bold : 0);
        } else {
            desig->text = QStringLiteral("          ") + label;
            desig->font = total->font = ReportFont(QStringLiteral("Arial"), 10);
        }
    };
    Band* sum = r.addBand(BandKind::Summary, 70, QStringLiteral("bdSummary"));
    // The three lines start at 10, 28 and 46, and the last ends at 62, inside the band's 70. A
    // fourth would end at 80 and need a taller band.
    double y = 10;
    int i = 0;
    for (const auto& [caption, value] :
         {std::pair{QStringLiteral("ACTIF"), assets}, std::pair{QStringLiteral("PASSIF"), liabilities},
          std::pair{QStringLiteral("ECART"), gap}}) {
        sum->addText(QStringLiteral("lSum%1").arg(i), {0, y, w - 170, 16}, caption,
                     ReportFont(QStringLiteral("Arial"), 11, Bold));
        sum->addText(QStringLiteral("vSum%1").arg(i), {w - 170, y, 170, 16}, value,
                     ReportFont(QStringLiteral("Arial"), 11, Bold), Qt::AlignRight | Qt::AlignVCenter);
        y += 18;
        ++i;
    }
}

void OpenGlobalSituation(QWidget* parent) {
    TfrmSit_Glob dlg(parent);
    ShowModal(&dlg);
}
