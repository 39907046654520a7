#pragma once

#include <QWidget>
#include <optional>
#include <string>

class DashboardController;
class QLabel;
class QLineEdit;
class QPushButton;
class Spinner;

// The App Store Connect key: a form that checks a key and adds it, or, once connected, a row that removes
// it. What the form holds lives only as long as the section.
class AppStoreSection : public QWidget {
    Q_OBJECT
public:
    explicit AppStoreSection(DashboardController& controller, QWidget* parent = nullptr);

    // The connected row, or the form with what was last typed and chosen.
    void showConnected(bool connected);
    // Asks for the key file; its content becomes the key and its name may fill the key id.
    void pickP8();
    // Checks the form, then tries the key against App Store Connect.
    void connect();

signals:
    // A failure that the section has no place for, such as one of removing the key.
    void messageRaised(const QString& text);

private:
    QWidget* connectedRow();
    QWidget* form();
    void useKeyFile(const QString& path);
    void setBusy(bool busy);
    void setError(const QString& error);

    DashboardController& controller_;
    std::optional<std::string> keyText_;
    QWidget* shown_;
    QWidget* connected_;
    QWidget* form_;
    QPushButton* disconnect_;
    QLineEdit* issuer_;
    QLineEdit* keyId_;
    QLineEdit* vendor_;
    QPushButton* p8Button_;
    QLabel* error_;
    QPushButton* connect_;
    Spinner* spinner_;
};
