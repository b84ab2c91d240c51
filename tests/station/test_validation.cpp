#include "platform/query.h"
#include "session/globallibrary.h"
#include "station/classificacaocronologia.h"
#include "station/road.h"
#include "support/engine.h"
#include "support/roadplant.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

using roadplant::digita;
using roadplant::lido;
using roadplant::tecla;
using station::Nullable;

// The age class of a typed code, the valid genres under key 10 and the age-genre compatibility, on the road
// with no window; the genre list of the lot and sex and the genre box, on the screen.
class TestValidation : public QObject {
    Q_OBJECT

    // The genre groups held under key 10 of this session's key table (the server's is the session's own
    // temporary table).
    static QStringList chave10() {
        platform::Query q(session::sessionConnection());
        q.setSql(QStringLiteral("SELECT NUMERO FROM %1 WHERE CHAVE = 10 ORDER BY NUMERO")
                     .arg(currentEngine() == Engine::Server ? "pg_temp.CLAUSULA_IN" : "TULKO.CLAUSULA_IN"));
        q.open();
        QStringList grupos;
        for (; !q.eof(); q.next())
            grupos << q.asString(QStringLiteral("NUMERO"));
        return grupos;
    }

    static QStringList generosDaCaixa(TF_ClassificacaoCronologia* w) {
        QStringList nomes;
        for (int i = 0; i < control<station::LookupBox>(w, "DBLkGenero")->count(); ++i)
            nomes << control<station::LookupBox>(w, "DBLkGenero")->itemText(i);
        return nomes;
    }

private slots:
    void initTestCase_data() { addEngineRows(); }

    // The typed code is looked up trimmed; the existence check takes it as typed. A code that is not a
    // number is no registered class (and no database error); it empties key 10.
    void ageCodes_data() {
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("existe");
        QTest::addColumn<QVariant>("idFaixa");
        QTest::addColumn<QStringList>("grupos");
        QTest::newRow("2") << "2" << true << QVariant(2) << QStringList{"1", "3"};
        QTest::newRow("blanks around") << " 4 " << true << QVariant(4) << QStringList{"2", "3"};
        QTest::newRow("not registered") << "9" << false << QVariant() << QStringList();
        QTest::newRow("not a number") << "1-" << false << QVariant() << QStringList();
        QTest::newRow("punctuation only") << "." << false << QVariant() << QStringList();
        QTest::newRow("empty") << "" << false << QVariant() << QStringList();
    }
    void ageCodes() {
        QFETCH(QString, codigo);
        QFETCH(bool, existe);
        QFETCH(QVariant, idFaixa);
        QFETCH(QStringList, grupos);
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        road->ageTyped(codigo);
        QCOMPARE(road->ExisteIdade(codigo), existe);
        road->validateAgeField();
        QCOMPARE(road->RegistroAbate.idade.idFaixa, Nullable::fromVariant(idFaixa));
        const QString aparado = codigo.trimmed();
        QCOMPARE(road->RegistroAbate.idade.codigoFaixa, aparado.isEmpty() ? Nullable() : Nullable(aparado));
        if (idFaixa.isValid())
            QCOMPARE(road->RegistroAbate.idade.faixaInicial.isNull(), false);
        else
            QVERIFY(road->RegistroAbate.idade.faixaFinal.isNull());
        QCOMPARE(chave10(), grupos);
        QVERIFY(fx.dialogs.messages.isEmpty());
    }

    // The genre step lists the active genres of the animal's sex (of both when the sex field is empty)
    // valid for the typed class; with genres restricted to the purchase order, only those negotiated.
    void genreList_data() {
        QTest::addColumn<int>("naoNegociado");
        QTest::addColumn<QString>("sexo");
        QTest::addColumn<QString>("idade");
        QTest::addColumn<QStringList>("generos");
        // clang-format off
        QTest::newRow("males of class 2") << 1 << "M" << "2" << QStringList{"Boi jovem", "Misto"};
        QTest::newRow("males of class 4") << 1 << "M" << "4" << QStringList{"Boi adulto", "Misto"};
        QTest::newRow("both sexes of class 2")
            << 1 << "" << "2" << QStringList{"Boi jovem", "Misto", "Novilha"};
        QTest::newRow("negotiated only") << 0 << "M" << "2" << QStringList{"Misto"};
        // clang-format on
    }
    void genreList() {
        QFETCH(int, naoNegociado);
        QFETCH(QString, sexo);
        QFETCH(QString, idade);
        QFETCH(QStringList, generos);
        StationFixture fx;
        TF_ClassificacaoCronologia* w =
            lido(fx, {{QStringLiteral("ABATE_GENERO_NAO_NEGOCIADO"), naoNegociado}});
        QVERIFY(w);
        fx.insert(QStringLiteral("ITEM_ORDEM_COMPRA_GADO"), {{QStringLiteral("ID_ITEM_ORDEM_COMPRA_GADO"), 1},
                                                             {QStringLiteral("ID_ORDEM_COMPRA_GADO"), 1},
                                                             {QStringLiteral("ID_ESPECIE_GADO"), 30}});
        control<QLineEdit>(w, "edtSexo")->setText(sexo);
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(idade);
        tecla(Qt::Key_F9);
        QCOMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        QCOMPARE(generosDaCaixa(w), generos);
    }

    // A record whose genre the reloaded list no longer offers loses its genre key and keeps its
    // description; the list, and the box, stand on the first genre offered.
    void genreNoLongerOffered() {
        StationFixture fx;
        TF_ClassificacaoCronologia* w = lido(fx);
        QVERIFY(w);
        QCOMPARE(w->road().RegistroAbate.especie.idEspecieGado, Nullable(10));
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("4"));
        tecla(Qt::Key_F9);
        QVERIFY(w->road().RegistroAbate.especie.idEspecieGado.isNull());
        QCOMPARE(w->road().RegistroAbate.especie.descricao, Nullable(QStringLiteral("Boi jovem")));
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QStringLiteral("Boi adulto"));
    }

    // A genre chosen in the drop-down is the one the confirmation saves: closing the drop-down reloads the
    // list on the chosen genre.
    void genreChosenInTheDropDownIsSaved() {
        StationFixture fx;
        TF_ClassificacaoCronologia* w = lido(fx);
        QVERIFY(w);
        control<QLineEdit>(w, "edtIdade")->clear();
        digita(QStringLiteral("2"));
        tecla(Qt::Key_F9);
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QStringLiteral("Boi jovem"));

        control<station::LookupBox>(w, "DBLkGenero")->showPopup();
        QAbstractItemView* lista = control<station::LookupBox>(w, "DBLkGenero")->view();
        QTRY_VERIFY(lista->isVisible());
        lista->setCurrentIndex(lista->model()->index(1, 0));
        QTest::keyClick(lista, Qt::Key_Return);
        QTRY_COMPARE(w->road().RegistroAbate.especie.idEspecieGado, Nullable(30));
        QCOMPARE(w->road().RegistroAbate.especie.descricao, Nullable(QStringLiteral("Misto")));
        QCOMPARE(control<station::LookupBox>(w, "DBLkGenero")->currentText(), QStringLiteral("Misto"));

        // The offscreen platform leaves the hidden drop-down as the focus window: give it back to the
        // station.
        w->activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), control<station::LookupBox>(w, "DBLkGenero"));
        tecla(Qt::Key_F12);
        QCOMPARE(w->mensagem(), QStringLiteral("Aguardando Leitura do Crachá!"));
        QCOMPARE(
            fx.db
                .scalar(QStringLiteral("SELECT ID_ESPECIE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 100"))
                .toInt(),
            30);
    }

    // A genre is compatible with the classes its group is linked to; a group linked to none, with every
    // class.
    void ageGenreCompatibility_data() {
        QTest::addColumn<int>("especie");
        QTest::addColumn<int>("idade");
        QTest::addColumn<bool>("compativel");
        QTest::newRow("young genre, class 2") << 10 << 2 << true;
        QTest::newRow("young genre, class 3") << 10 << 3 << false;
        QTest::newRow("adult genre, class 4") << 20 << 4 << true;
        QTest::newRow("adult genre, class 1") << 20 << 1 << false;
        QTest::newRow("unlinked genre, class 1") << 30 << 1 << true;
        QTest::newRow("unlinked genre, class 4") << 30 << 4 << true;
        QTest::newRow("no genre") << 0 << 1 << false;
    }
    void ageGenreCompatibility() {
        QFETCH(int, especie);
        QFETCH(int, idade);
        QFETCH(bool, compativel);
        StationFixture fx;
        const std::unique_ptr<station::Road> road = roadplant::roadRead(fx);
        QVERIFY(road);
        road->RegistroAbate.especie.idEspecieGado = especie ? Nullable(especie) : Nullable();
        road->RegistroAbate.idade.idFaixa = Nullable(idade);
        QCOMPARE(road->IdadeCompativelGenero(), compativel);
    }
};

QTEST_MAIN(TestValidation)
#include "test_validation.moc"
