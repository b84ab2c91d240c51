#include "module/exports/exports.h"
#include "module/modulestate.h"
#include "platform/dialogs.h"
#include "session/globallibrary.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The caption of the Cancel button of the platform's real input box, as the operator sees it.
QString inputBoxCancelCaption() {
    QString caption;
    QTimer::singleShot(0, [&caption] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* buttons = box->findChild<QDialogButtonBox*>())
            caption = buttons->button(QDialogButtonBox::Cancel)->text();
        box->reject();
    });
    QString answer;
    platform::Dialogs::current().inputQuery(nullptr, QStringLiteral("Alteração Data Abate"),
                                            QStringLiteral("Data Abate:"), answer);
    return caption;
}

} // namespace

// A host without an application object: the module makes its own, with Qt's texts in Portuguese, and
// releases it at LibExit. A host whose application object has no widgets is refused.
class TestModuleOwnApplication : public QObject {
    Q_OBJECT

private slots:
    void makesAndReleasesItsOwnApplication() {
        QVERIFY(!QCoreApplication::instance());
        qputenv("CRONOLOGIA_CONFIG",
                "/nonexistent/cronologia.ini"); // not the settings of this machine's user
        SetEmpresa(1);                          // any first call starts the module, even one that fails
        QVERIFY(LibMensagemErro());
        QVERIFY(qobject_cast<QApplication*>(QCoreApplication::instance()));
        QCOMPARE(inputBoxCancelCaption(), QStringLiteral("Cancelar")); // Qt's own texts in Portuguese too
        SuiteDbFixture db;
        ModuleSettingsFile settings(ModuleSettingsFile::rolePasswordIni(db.credentials().rolePassword));
        const QByteArray text = QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3")
                                    .arg(db.path(), db.credentials().user, db.credentials().password)
                                    .toLocal8Bit();
        DBSyncXE(0, 0, text.constData());
        QVERIFY2(!LibMensagemErro(), LibMensagemErro());
        QVERIFY(session::Global_Library->connected());
        LibExit();
        QVERIFY(!LibMensagemErro());
        QVERIFY(!QCoreApplication::instance());
    }

    void refusesAnApplicationWithoutWidgets() {
        module::resetReleasedModuleForTests();
        int argc = 1;
        char name[] = "host";
        char* argv[] = {name, nullptr};
        QCoreApplication app(argc, argv);
        DBSyncXE(0, 0, "SERVER NAME=x");
        QVERIFY(LibMensagemErro());
        QVERIFY2(QString::fromLocal8Bit(LibMensagemErro()).contains(QLatin1String("QApplication")),
                 LibMensagemErro());
        QCOMPARE(QCoreApplication::instance(), &app);
    }
};

QTEST_APPLESS_MAIN(TestModuleOwnApplication)
#include "test_module_ownapp.moc"
