#pragma once
// The users and till operators logged on today (open T_LOGGING rows), kept up to
// date by the "T_LOGGING UPDATED" event, and the forced log-off of one of them.
#include <QDate>
#include <QDialog>
#include <QHash>
#include <memory>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QStatusBar;
namespace fb {
class EventListener;
}

class TfrmConnectedUsers : public QDialog {
    Q_OBJECT
public:
    explicit TfrmConnectedUsers(QWidget* parent = nullptr);
    ~TfrmConnectedUsers() override;

    QListWidget* lvUsers = nullptr; // "[id] - name", a user or a till-operator icon
    QPushButton* btnDisconnect = nullptr; // "Déconnecter"
    QPushButton* btnClose = nullptr; // "Fermer"
    QStatusBar* StatusBar1 = nullptr;

    // Item data: the program letter ("F" this program, "C" the till program).
    static constexpr int PgmRole = 0x0101;
    static constexpr int IdRole = 0x0102;
    static constexpr int SelfRole = 0x0103; // the viewer's own line, added when no log-on row names him

    // Fills the list with today's open log-ons (the server's date).
    void RefreshList();
    void btnDisconnectClick();
    bool CanWriteConnected() const { return m_canWrite; }
    // How many times the list was filled (the event refreshes it).
    int RefreshCount() const { return m_refreshCount; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void FormShow();
    void ReadNames();

    std::unique_ptr<fb::EventListener> m_listener;
    QHash<int, QString> m_userNames;
    QHash<int, QString> m_vendorNames;
    bool m_canWrite = false;
    bool m_shown = false;
    int m_refreshCount = 0;
};
