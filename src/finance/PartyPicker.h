#pragma once
// The party picker of the payments, statements and loans windows: a customer,
// a supplier or a loan party chosen through its list (the "..." button) or by
// its code typed into the window's code field and Entrée. The window keeps
// its own controls, names and layout; the picker gives them one behaviour.
#include <QObject>
#include <functional>
#include <optional>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

enum class PartyKind { Customer, Supplier, Tiers };

class PartyPicker : public QObject {
    Q_OBJECT
public:
    // `code` may be null (a window that shows the name only); the button's
    // click opens the list.
    PartyPicker(PartyKind kind, QWidget* window, QLineEdit* code, QLabel* name, QPushButton* find);

    // The party the list stands on when it opens (-1: none).
    std::function<qint64()> current;
    // A party was taken, from the list or typed: its id and name are shown.
    std::function<void(qint64 id, const QString& name)> chosen;
    // The list was left without a choice, or an empty code typed, where the
    // window reads that as "every party": the code and name are cleared
    // before the list opens and `cleared` is called.
    bool noneMeansEvery = false;
    std::function<void()> cleared;

    PartyKind kind() const { return m_kind; }
    // The list in pick mode; true when a party was taken.
    bool Pick();
    // The code field's text taken as the party's code; true when a party was
    // taken. An unknown code is refused with its message, nothing changed.
    bool TakeTypedCode();

    // The name of party `id` of that kind, when it exists.
    static std::optional<QString> PartyName(PartyKind kind, qint64 id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void take(qint64 id, const QString& name);
    void clear();
    PartyKind m_kind;
    QWidget* m_window;
    QLineEdit* m_code;
    QLabel* m_name;
    // A code being typed, and the one shown before the first key.
    bool m_typing = false;
    QString m_taken;
};
