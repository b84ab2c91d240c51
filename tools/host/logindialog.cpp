/*
 * Builds the login box and hands out what was typed. The dialog judges nothing itself: the caller
 * runs exec(), reads the fields after acceptance, and calls refused() before running the same
 * object again. The fields therefore keep their contents between attempts, apart from the
 * password.
 */
#include "logindialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

LoginDialog::LoginDialog(const QString& user, qint64 company, const QString& database, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("F_Login"));
    setWindowTitle(QStringLiteral("Ponto de Classificação de Cronologia - Acesso"));

    edtUsuario = new QLineEdit(user, this);
    edtUsuario->setObjectName(QStringLiteral("edtUsuario"));
    edtSenha = new QLineEdit(this);
    edtSenha->setObjectName(QStringLiteral("edtSenha"));
    edtSenha->setEchoMode(QLineEdit::Password);
    edtEmpresa = new QLineEdit(QString::number(company), this);
    edtEmpresa->setObjectName(QStringLiteral("edtEmpresa"));
    // The upper limit fits the int that QIntValidator works with. The field owns its validator, so
    // both go together.
    edtEmpresa->setValidator(new QIntValidator(0, 999999999, edtEmpresa));
    auto* lblBanco = new QLabel(database, this);
    lblBanco->setObjectName(QStringLiteral("lblBanco"));
    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);
    // palette() gives a copy here; the colour shows only once the copy is set back on the label.
    QPalette red = lblMensagem->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblMensagem->setPalette(red);
    // Stays out of sight until refused() has a message to show.
    lblMensagem->hide();

    auto* buttons = new QDialogButtonBox(this);
    btnEntrar = buttons->addButton(QStringLiteral("Entrar"), QDialogButtonBox::AcceptRole);
    btnEntrar->setObjectName(QStringLiteral("btnEntrar"));
    // Lets the Enter key in a field submit the login.
    btnEntrar->setDefault(true);
    QPushButton* btnSair = buttons->addButton(QStringLiteral("Sair"), QDialogButtonBox::RejectRole);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Banco de dados:"), lblBanco);
    form->addRow(QStringLiteral("Usuário:"), edtUsuario);
    form->addRow(QStringLiteral("Senha:"), edtSenha);
    form->addRow(QStringLiteral("Empresa:"), edtEmpresa);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(lblMensagem);
    layout->addWidget(buttons);
    // The last user is the usual one: the operator types the password first.
    (user.isEmpty() ? edtUsuario : edtSenha)->setFocus();
}

// Spaces around the name are dropped, whereas the password is passed on exactly as typed, since a
// space may belong to it.
QString LoginDialog::user() const {
    return edtUsuario->text().trimmed();
}

QString LoginDialog::password() const {
    return edtSenha->text();
}

qint64 LoginDialog::company() const {
    // An empty field converts to 0.
    return edtEmpresa->text().toLongLong();
}

// User and company stay as they were, so after a mistyped password only that has to be entered
// again.
void LoginDialog::refused(const QString& message) {
    lblMensagem->setText(message);
    lblMensagem->show();
    edtSenha->clear();
    edtSenha->setFocus();
}
