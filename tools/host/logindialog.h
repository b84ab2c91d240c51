#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The operator's login, keyboard-only: user name (the last one, prefilled), password and company; Enter logs
// in, Esc quits. A refused login shows the database's message in the box, empties the password and lets the
// operator try again. The password lives only in the box and in the connection it was given to.
class LoginDialog : public QDialog {
    Q_OBJECT

public:
    LoginDialog(const QString& user, qint64 company, const QString& database, QWidget* parent = nullptr);

    QString user() const;
    QString password() const;
    qint64 company() const;
    // The login was refused: the message, the password emptied and focused for the next try.
    void refused(const QString& message);

private:
    QLineEdit* edtUsuario;
    QLineEdit* edtSenha;
    QLineEdit* edtEmpresa;
    QLabel* lblMensagem;
    QPushButton* btnEntrar;
};
