#include "ui/UMsgBox.h"
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>
#include <cstdio>
#include <exception>
#include <utility>
#include "ui/MsgBoxDefault.h"
#include "ui/ProgramEnding.h"
#include "ui/TestTrace.h"
#include "ui/WindowEffects.h"
#include "platform/Colors.h"

namespace {

MsgBoxResponder& responder() {
    static MsgBoxResponder r;
    return r;
}

// The window that had the keyboard when a box was made: it has it back as
// soon as the box is answered, before the box fades out.
class KeyboardOwner : public QObject {
public:
    using QObject::QObject;
    QPointer<QWidget> window;
};

struct ButtonDef {
    MsgButton bit;
    const char* name;
    const char* caption;
    int result;
};

// The buttons in the order they are laid out.
const ButtonDef kButtons[11] = {
    {mbYes, "Yes", "&Oui", mrYes},
    {mbNo, "No", "&Non", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Annuler", mrCancel},
    {mbAbort, "Abort", "&Abandonner", mrAbort},
    {mbRetry, "Retry", "&Retenter", mrRetry},
    {mbIgnore, "Ignore", "&Ignorer", mrIgnore},
    {mbAll, "All", "&Tous", mrAll},
    {mbNoToAll, "NoToAll", "Non &pour tout", mrNoToAll},
    {mbYesToAll, "YesToAll", "O&ui pour tout", mrYesToAll},
    {mbHelp, "Help", "&Aide", mrNone},
};

// Space above and below the row of buttons.
constexpr int ButtonMargin = 12;

// Caption widths, measured the first time each button kind is shown.
int g_buttonWidths[11] = {};

int roundDiv(int num, int den) { return int(std::lround(double(num) / den)); }

// A rounded rectangle drawn behind the message.
class RoundShape : public QWidget {
public:
    RoundShape(QWidget* parent, const QColor& fill, const QColor& pen) : QWidget(parent), m_fill(fill), m_pen(pen) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_fill);
        if (m_pen.isValid())
            p.setPen(m_pen);
        else
            p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor m_fill, m_pen;
};

QString msgText(QString s) {
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

} // namespace

QSize AverageCharSize(const QFont& font) {
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(letters) / 52, fm.height());
}

namespace {
// The default button the last message box asked for (MsgBoxDefault), and the
// one the next dialog built by it takes.
MsgButtons g_askedDefault = 0;
MsgButtons g_pendingDefault = 0;
} // namespace

TfrmError::TfrmError(const QString& message, int type, MsgButtons buttons) : QDialog(nullptr) {
    auto* behind = new KeyboardOwner(this);
    behind->setObjectName(QStringLiteral("keyboardOwner"));
    behind->window = QApplication::activeWindow();
    const MsgButtons defaultButton = std::exchange(g_pendingDefault, MsgButtons(0));
    setObjectName(QStringLiteral("frmError"));
    setLayoutDirection(QGuiApplication::layoutDirection());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(13);
    setFont(f);

    auto* shape1 = new RoundShape(this, ColorFromWin(8421631), QColor(0x80, 0, 0));
    shape1->setObjectName(QStringLiteral("Shape1"));
    auto* shape2 = new RoundShape(this, Qt::white, QColor());
    shape2->setObjectName(QStringLiteral("Shape2"));

    lError = new QLabel(this);
    lError->setObjectName(QStringLiteral("lError"));
    QFont lf(QStringLiteral("Arial"));
    lf.setPixelSize(13);
    lf.setBold(true);
    lError->setFont(lf);
    lError->setWordWrap(true);
    lError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lError->setTextFormat(Qt::PlainText);
    lError->setStyleSheet(QStringLiteral("color: black; background: transparent;"));

    // Height of the message, word-wrapped in the label's width.
    const QString text = msgText(message);
    const int labelWidth = 425;
    QFontMetrics lfm(lf);
    const int textHeight =
        lfm.boundingRect(QRect(0, 0, labelWidth, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, text).height();
    const int H = std::max(textHeight + 10, 63);

    int clientWidth = 524;
    lError->setGeometry(60, 4, labelWidth, H + 18);
    shape1->setGeometry(4, -1, 518, H + 23);
    shape2->setGeometry(0, 0, 521, H + 18);
    lError->setText(text);

    // Buttons.
    const QSize avg = AverageCharSize(font());
    const int cx = avg.width(), cy = avg.height();
    const int btnHeight = roundDiv(14 * cy, 8);
    const int spacing = cx;
    int btnWidth = roundDiv(50 * cx, 4);
    QFontMetrics bfm(font());
    int count = 0;
    for (int i = 0; i < 11; ++i) {
        if (!(buttons & kButtons[i].bit)) continue;
        ++count;
        if (g_buttonWidths[i] == 0) {
            QString cap = QString::fromUtf8(kButtons[i].caption);
            cap.remove(cap.indexOf(QLatin1Char('&')), 1);
            g_buttonWidths[i] = bfm.horizontalAdvance(cap);
        }
        btnWidth = std::max(btnWidth, g_buttonWidths[i] + 8);
    }

    // A set too wide for the box (never one the program asks for) widens it rather
    // than pushing buttons out of sight.
    const int groupWidth = count * btnWidth + (count - 1) * spacing;
    if (groupWidth + 2 * spacing > clientWidth) clientWidth = groupWidth + 2 * spacing;
    // The buttons sit under the message frame with the same margin above and
    // below them: no empty band at the bottom of the box.
    const int top = H + 23 + ButtonMargin;
    const int clientHeight = top + btnHeight + ButtonMargin;
    setFixedSize(clientWidth, clientHeight);

    // Position: centred horizontally, vertically at the screen centre.
    if (QScreen* scr = QGuiApplication::primaryScreen()) {
        const QRect sg = scr->geometry();
        move(sg.x() + sg.width() / 2 - clientWidth / 2, sg.y() + sg.height() / 2 - clientHeight / 2);
    }

    if (type == mtCustom) {
        QString t = QGuiApplication::applicationDisplayName();
        setWindowTitle(t.isEmpty() ? QStringLiteral("Gestion Commerciale") : t);
    } else {
        static const char* captions[4] = {"Avertissement", "Erreur", "Information", "Confirmation"};
        setWindowTitle(QString::fromUtf8(type >= 0 && type < 4 ? captions[type] : captions[1]));
    }

    if (type >= 0 && type < 4) {
        static const QStyle::StandardPixmap icons[4] = {QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
                                                        QStyle::SP_MessageBoxInformation,
                                                        QStyle::SP_MessageBoxQuestion};
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("imgIcon"));
        img->setPixmap(style()->standardIcon(icons[type]).pixmap(32, 32));
        img->setGeometry(roundDiv(8 * cx, 4), roundDiv(8 * cy, 8), 32, 32);
    }

    const bool hasOk = buttons & mbOK, hasYes = buttons & mbYes;
    const bool hasCancel = buttons & mbCancel, hasNo = buttons & mbNo;
    const MsgButton defBit = (defaultButton & buttons) ? MsgButton(defaultButton & buttons)
        : hasOk                                        ? mbOK
        : hasYes                                       ? mbYes
                                                       : mbRetry;
    const MsgButton cancelBit = hasCancel ? mbCancel : hasNo ? mbNo : mbOK;
    m_closeResult = hasCancel ? mrCancel : hasNo ? mrNo : mrCancel;

    int x = (clientWidth - groupWidth) / 2;
    for (int i = 0; i < 11; ++i) {
        const ButtonDef& d = kButtons[i];
        if (!(buttons & d.bit)) continue;
        auto* b = new QPushButton(QString::fromUtf8(d.caption), this);
        b->setObjectName(QString::fromLatin1(d.name));
        b->setGeometry(x, top, btnWidth, btnHeight);
        x += btnWidth + spacing;
        const int result = d.result;
        connect(b, &QPushButton::clicked, this, [this, result] { done(result); });
        if (d.bit == defBit) {
            b->setDefault(true);
            m_default = b;
        }
        if (d.bit == cancelBit) m_cancel = b;
    }
    if (m_default) m_default->setFocus();
}

void TfrmError::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (WindowSystemFades()) setWindowOpacity(240.0 / 255.0);
    if (m_default) m_default->setFocus();
}

void TfrmError::keyPressEvent(QKeyEvent* e) {
    // A button's underlined letter answers alone, without Alt: "N" is "Non".
    const Qt::KeyboardModifiers mods = e->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const QString typed = e->text().toUpper();
    if (mods == Qt::NoModifier && typed.size() == 1 && typed[0].isLetter()) {
        for (QPushButton* b : findChildren<QPushButton*>()) {
            const QString caption = b->text();
            const qsizetype amp = caption.indexOf(QLatin1Char('&'));
            if (amp >= 0 && amp + 1 < caption.size() && caption[amp + 1].toUpper() == typed[0] && b->isEnabled()) {
                b->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(e);
}

void TfrmError::reject() {
    // Escape: the cancel button, when the set has one.
    if (m_cancel) m_cancel->click();
}

void TfrmError::closeEvent(QCloseEvent* e) {
    if (!m_closing) done(m_closeResult);
    e->accept();
}

void TfrmError::done(int r) {
    if (m_closing) return;
    m_closing = true;
    // Keys typed while the box fades out are meant for the window behind it
    // (its Alt+N after a "Non"): that window has the keyboard back first.
    if (auto* behind = static_cast<KeyboardOwner*>(findChild<QObject*>(QStringLiteral("keyboardOwner")));
        WindowSystemFades() && isVisible() && behind && behind->window && behind->window != this)
        behind->window->activateWindow();
    FadeOut(this, 180, 8, 6);
    QDialog::done(r);
}

int MsgBoxDefault(const QString& message, int type, MsgButtons buttons, MsgButtons defaultButton) {
    g_askedDefault = defaultButton;
    if (responder()) {
        MsgBoxResponder r = responder();
        return r(MsgBoxCall{message, type, buttons});
    }
    // The program ends: the box is not shown, it answers as its close button.
    if (ProgramEnding()) return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrCancel;
    // Without windows the message goes to the standard error, answered the
    // same way.
    if (WithoutWindows()) {
        QString text = message;
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        std::fflush(stderr);
        return (buttons & mbCancel) ? mrCancel : (buttons & mbNo) ? mrNo : mrCancel;
    }
    g_pendingDefault = defaultButton;
    TfrmError dlg(message, type, buttons);
    TraceShownForTests(QStringLiteral("message ") + message);
    return dlg.exec();
}

int MsgBox(const QString& message, int type, MsgButtons buttons) { return MsgBoxDefault(message, type, buttons, 0); }

MsgButtons AskedDefaultButton() { return g_askedDefault; }

void ErrorBox(const QString& message) { MsgBox(message, mtError, mbOK); }

int InfoBox(const QString& message) { return MsgBox(message, mtInformation, mbOK); }

void DenyWrite() {
    MsgBox(QStringLiteral("Alerte de sécurité : Ecriture non autorisée !"), mtError, mbOK);
    throw SilentAbort{};
}

bool RunAction(const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const SilentAbort&) {
        return false;
    } catch (const std::exception& e) {
        ErrorBox(QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        ErrorBox(QStringLiteral("Erreur inattendue : l'opération a été interrompue."));
        return false;
    }
}

void SetMsgBoxResponder(MsgBoxResponder r) { responder() = std::move(r); }
