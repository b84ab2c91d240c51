// Age class and genre validation: the typed age class code against the age table, the valid genres under
// key 10 of the key table, the genre list of the animal's lot and sex, and the age-genre compatibility.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "session/statements_station.h"

#include <QLineEdit>
#include <QRegularExpression>

using platform::ParamType;
using station::Nullable;

namespace {

// The key of the key table under which the genres valid for the age class are kept.
constexpr int chaveGenerosValidos = 10;

// The age table's codes are numbers. A typed code that does not read as one (the age field lets
// punctuation through) is simply not a registered class: it is never handed to the numeric parameter,
// where the suite's database would fail on the conversion.
bool codigoNumerico(const QString& codigo) {
    static const QRegularExpression numero(QStringLiteral("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$"));
    return numero.match(codigo).hasMatch();
}

} // namespace

void TF_ClassificacaoCronologia::ligaGeneros() {
    connect(DBLkGenero, &QComboBox::activated, this,
            [this] { platform::guarded(this, [this] { DBLkGeneroSelect(); }); });
    // The drop-down closes before the box takes the row chosen in it: the close-up runs after that.
    connect(
        DBLkGenero, &station::LookupBox::fechado, this,
        [this] { platform::guarded(this, [this] { DBLkGeneroCloseUp(); }); }, Qt::QueuedConnection);
}

void TF_ClassificacaoCronologia::ValidaIdade() {
    TIdade& idade = RegistroAbate.idade;
    const QString codigo = edtIdade->text().trimmed();
    idade.codigoFaixa = codigo.isEmpty() ? Nullable() : Nullable(codigo);

    Q_Idade.close();
    if (codigo.isEmpty() || codigoNumerico(codigo)) {
        Q_Idade->setParam(QStringLiteral("MES"), ParamType::Decimal, 0);
        Q_Idade->declareParam(QStringLiteral("IDADE_MESES"), ParamType::Decimal);
        Q_Idade->setParam(QStringLiteral("CODIGO_IDADE"), ParamType::Decimal, idade.codigoFaixa.toVariant());
        Q_Idade->open();
    }
    const bool achou = Q_Idade.isOpen() && !Q_Idade->eof();
    idade.idFaixa = achou ? Nullable::fromVariant(Q_Idade->value(QStringLiteral("ID_IDADE"))) : Nullable();
    idade.faixaInicial =
        achou ? Nullable::fromVariant(Q_Idade->value(QStringLiteral("MESES_INICIO"))) : Nullable();
    idade.faixaFinal =
        achou ? Nullable::fromVariant(Q_Idade->value(QStringLiteral("MESES_FIM"))) : Nullable();

    session::LimpaClausulaIn(chaveGenerosValidos);
    if (achou)
        CarregaGenerosValidos(idade.idFaixa.toNumber(), 0);

    VerificaIdadeDIA();
    VerificaJanelaCronologia();
}

bool TF_ClassificacaoCronologia::ExisteIdade(const QString& codigo) {
    if (!codigoNumerico(codigo))
        return false;
    platform::Query existe(session::sessionConnection());
    existe.setStatement(session::catalog::station::ExisteIdade);
    existe.setParam(QStringLiteral("id_dade"), ParamType::Text, codigo);
    existe.open();
    return !existe.isEmpty();
}

void TF_ClassificacaoCronologia::CarregaGeneros() {
    Q_Genero.close();
    const QString sexo = edtSexo->text().trimmed();
    Q_Genero->setParam(QStringLiteral("sexo"), ParamType::Text, sexo.isEmpty() ? QStringLiteral("X") : sexo);
    // Without a record on screen there is no lot: the list is then empty rather than an error.
    Q_Genero->setParam(QStringLiteral("id_lote_abate"), ParamType::Decimal,
                       RegistroAbate.idLoteAbate.toVariant());
    Q_Genero->open();

    TEspecieGado& especie = RegistroAbate.especie;
    bool inteiro = false;
    const int chave = especie.idEspecieGado.text().trimmed().toInt(&inteiro);
    if (inteiro && chave > 0) {
        if (Q_Genero->locate(QStringLiteral("id_especie_gado"), especie.idEspecieGado.toVariant())) {
            especie.idEspecieGado = Nullable::fromVariant(Q_Genero->value(QStringLiteral("id_especie_gado")));
            especie.descricao = Nullable::fromVariant(Q_Genero->value(QStringLiteral("descricao")));
        } else {
            especie.idEspecieGado = Nullable();
        }
    }
    mostraListaGeneros();
}

void TF_ClassificacaoCronologia::DBLkGeneroCloseUp() {
    // The genre the operator chose in the box becomes the record's genre before the list is reloaded, so
    // that the reload stands on it and the confirmation saves what the box shows.
    const Nullable escolhido = chaveGenero();
    if (!escolhido.isNull())
        RegistroAbate.especie.idEspecieGado = escolhido;
    CarregaGeneros();
    mostraGeneroDaLista();
}

bool TF_ClassificacaoCronologia::IdadeCompativelGenero() {
    const Nullable& especie = RegistroAbate.especie.idEspecieGado;
    // No genre (an empty list) is compatible with nothing: the check's query reads species 0 as "any".
    if (especie.isNull() || especie.toNumber() <= 0)
        return false;
    Q_ValidaIdadeGenero.close();
    const Nullable& idFaixa = RegistroAbate.idade.idFaixa;
    Q_ValidaIdadeGenero->setParam(QStringLiteral("ID_IDADE"), ParamType::Decimal,
                                  idFaixa.isNull() ? 0.0 : idFaixa.toNumber());
    Q_ValidaIdadeGenero->setParam(QStringLiteral("ID_ESPECIE_GADO"), ParamType::Decimal, especie.toNumber());
    Q_ValidaIdadeGenero->open();
    return !Q_ValidaIdadeGenero->isEmpty();
}

void TF_ClassificacaoCronologia::mostraListaGeneros() {
    // The box lists the genre list's rows; reloading them keeps the key it shows.
    const Nullable chave = chaveGenero();
    QList<TEspecieGado> linhas;
    if (Q_Genero.isOpen()) {
        platform::Query& genero = *Q_Genero;
        const int atual = genero.recNo();
        for (genero.first(); !genero.eof(); genero.next())
            linhas << TEspecieGado{Nullable::fromVariant(genero.value(QStringLiteral("id_especie_gado"))),
                                   Nullable::fromVariant(genero.value(QStringLiteral("descricao")))};
        genero.setRecNo(atual);
    }
    preencheGeneros(linhas);
    setChaveGenero(chave);
}

void TF_ClassificacaoCronologia::mostraGeneroDaLista() {
    setChaveGenero(Q_Genero.isOpen() && !Q_Genero->eof()
                       ? Nullable::fromVariant(Q_Genero->value(QStringLiteral("id_especie_gado")))
                       : Nullable());
}

void TF_ClassificacaoCronologia::DBLkGeneroSelect() {
    // Choosing a genre in the box makes it the genre list's current row, as a data-aware lookup box does.
    if (Q_Genero.isOpen())
        Q_Genero->locate(QStringLiteral("id_especie_gado"), chaveGenero().toVariant());
}
