#include "station/classificacaocronologia.h"

#include "platform/messages.h"
#include "session/serverhelpers.h"
#include "station/telawidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

using platform::ParamType;
using station::Nullable;

// The slaughter record lookup: finds the animal's record for the screen's slaughter date and the
// session's company, copies it into RegistroAbate, loads what goes with it and moves to the age step, or
// reports that nothing was found.

namespace {

// The key under which the key table holds the genres valid for the age class.
constexpr int chaveGenerosValidos = 10;

Nullable coluna(const platform::Query& q, const QString& nome) {
    return Nullable::fromVariant(q.value(nome));
}

// A count column as a flag: more than none.
bool existe(const platform::Query& q, const QString& nome) {
    return q.asInteger(nome) > 0;
}

} // namespace

void TF_ClassificacaoCronologia::BuscaRegistroAbate(const QString& cracha, const QString& tipo,
                                                    qint32 sequencia) {
    try {
        Q_RegistroAbate.close();
        platform::Query& ra = *Q_RegistroAbate;
        ra.setParam(QStringLiteral("DATA_ABATE"), ParamType::Date, dataAbate());
        ra.setParam(QStringLiteral("SEQUENCIA_ABATE"), ParamType::Integer, sequencia);
        ra.setParam(QStringLiteral("TIPO"), ParamType::Text, tipo);
        ra.setParam(QStringLiteral("CRACHA"), ParamType::Text, cracha);
        ra.setParam(QStringLiteral("CODIGO_EMPRESA"), ParamType::Decimal,
                    Parametros.defaultCompany.toNumber());
        ra.open();
        operacaoTela.achouProxSequencia = !ra.isEmpty();

        CarregaLegendaIdade();
        if (operacaoTela.achouProxSequencia)
            mostraRegistroEncontrado();
        else
            mostraRegistroNaoEncontrado();
    } catch (...) {
        abandonaBusca();
        throw;
    }
    platform::processMessages();
}

// A lookup that failed leaves no record that could be confirmed, half loaded or from before: the screen
// goes back to the identification step, and the error goes on to the handler that started the reading.
void TF_ClassificacaoCronologia::abandonaBusca() {
    encontrado = false;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
    operacaoTela.atalhoAcionado = station::atalho::cracha;
    pnlEdtCracha->setEnabled(true);
    edtCracha->setEnabled(true);
    edtCracha->setFocus();
    edtCracha->selectAll();
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraRegistroEncontrado() {
    const platform::Query& ra = *Q_RegistroAbate;
    TRegistroAbate& r = RegistroAbate;
    encontrado = true;

    r.idRegistroAbate = coluna(ra, QStringLiteral("ID_REGISTRO_ABATE"));
    r.idOrdemCompraGado = coluna(ra, QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    r.idLoteAbate = coluna(ra, QStringLiteral("ID_LOTE_ABATE"));
    r.numeroLoteAbate = coluna(ra, QStringLiteral("NUMERO_LOTE"));
    r.sequenciaLote = coluna(ra, QStringLiteral("SEQUENCIA_LOTE"));
    r.quantidadeCbLote = coluna(ra, QStringLiteral("QUANTIDADE_CABECAS"));
    r.quantidadeCbCrachaLote = coluna(ra, QStringLiteral("QUANTIDADE_CABECAS_CRACHA"));
    r.sequenciaAbate = coluna(ra, QStringLiteral("SEQUENCIA_ABATE"));
    r.numeroCracha = coluna(ra, QStringLiteral("CRACHA"));
    r.numeroBrinco = coluna(ra, QStringLiteral("NUMERO_BRINCO"));
    r.sexo.value = coluna(ra, QStringLiteral("SEXO"));
    r.sexo.existeAnomalia = existe(ra, QStringLiteral("EXISTE_DESCLASSIFICACAO_SEXO"));
    r.idade.idFaixa = coluna(ra, QStringLiteral("ID_IDADE"));
    r.idade.codigoFaixa = coluna(ra, QStringLiteral("CODIGO_IDADE"));
    // A record without an age class has none yet: 0, which the valid-genre set reads as any class.
    vIdIdadeOld = ra.asFloat(QStringLiteral("ID_IDADE"));
    r.idade.meses = coluna(ra, QStringLiteral("IDADE_MESES"));
    r.idade.existeAnomalia = existe(ra, QStringLiteral("EXISTE_DESCLASSIFICACAO_IDADE"));
    r.raca.idRaca = coluna(ra, QStringLiteral("ID_RACA"));
    r.raca.descricao = coluna(ra, QStringLiteral("DESCRICAO_RACA"));
    r.raca.existeAnomalia = existe(ra, QStringLiteral("EXISTE_DESCLASSIFICACAO_RACA"));
    r.destino.exigenciaCronologia = coluna(ra, QStringLiteral("EXIGENCIA_CRONOLOGIA"));
    r.destino.mesMinimoCronologia = coluna(ra, QStringLiteral("MES_MININO_CRONOLOGIA"));
    r.destino.mesMaximoCronologia = coluna(ra, QStringLiteral("MES_MAXIMO_CRONOLOGIA"));
    r.destino.motivoDesclassCronologia = coluna(ra, QStringLiteral("MOTIVO_DESCLASS_CRONOLOGIA"));
    r.destino.siglaDestinoAbate = Nullable(ra.asString(QStringLiteral("SIGLA")));
    r.destino.idDestinoAbate = ra.isNull(QStringLiteral("ID_DESTINO_ABATE"))
                                   ? Nullable(0)
                                   : coluna(ra, QStringLiteral("ID_DESTINO_ABATE"));

    CarregaSiglaRastreabilidade(r.idLoteAbate.toNumber());
    TDia dia;
    CarregaDIA(coluna(ra, QStringLiteral("ID_DIA")), dia);
    r.DIA = dia;

    lblDescricaoSeqLote->setText(r.sequenciaLote.text());
    lblDescricaoLote->setText(r.numeroLoteAbate.text());
    lblDescricaoQtd->setText(
        QString::number(BuscaOrdemLote(r.idLoteAbate.toNumber(), r.idRegistroAbate.toNumber())) +
        QStringLiteral(" - ") + r.quantidadeCbLote.text());
    lblDescricaoDestino->setText(r.destino.siglaDestinoAbate.text());
    lblDescricaoSeqAbate->setText(r.sequenciaAbate.text());
    edtSexo->setText(r.sexo.value.text());

    cbRaca->clear();
    cbRaca->addItem(r.raca.descricao.text());
    cbRaca->setCurrentIndex(0);

    CarregaGenerosValidos(vIdIdadeOld, 0);
    abreListaGeneros(ra.asFloat(QStringLiteral("ID_ESPECIE")));

    pnlEdtIdade->setEnabled(true);
    edtIdade->setEnabled(true);
    setMensagem(QString());

    const platform::Query& genero = *Q_Genero;
    r.especie.idEspecieGado = Nullable(genero.asFloat(QStringLiteral("ID_ESPECIE_GADO")));
    r.especie.descricao = Nullable(genero.asString(QStringLiteral("DESCRICAO")));
    setChaveGenero(r.especie.idEspecieGado);

    VerificaDesclassificacao();

    edtIdade->setText(r.idade.codigoFaixa.text());
    edtIdade->setFocus();
    edtIdade->selectAll();

    operacaoTela.leuCracha = true;
    setMensagem(QStringLiteral("Por Favor informe a Idade!"));
    operacaoTela.atalhoAcionado = station::atalho::idade;
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::mostraRegistroNaoEncontrado() {
    const TRegistroAbate& r = RegistroAbate;
    encontrado = false;

    // The record on screen stays as it was: its labels are shown again.
    lblDescricaoSeqLote->setText(r.sequenciaLote.text());
    lblDescricaoLote->setText(r.numeroLoteAbate.text());
    lblDescricaoQtd->setText(r.sequenciaLote.text() + QStringLiteral(" - ") + r.quantidadeCbLote.text());
    lblDescricaoDestino->setText(r.destino.siglaDestinoAbate.text());
    lblDescricaoSeqAbate->setText(r.sequenciaAbate.text());

    edtCracha->setText(QStringLiteral("?"));
    edtCracha->selectAll();
    edtSexo->setText(r.sexo.value.text());
    edtIdade->setText(r.idade.codigoFaixa.text());

    fechaListaGeneros();
    cbRaca->clear();

    setMensagem(Parametros.metodoIdentificaAnimalAbate == Nullable("C")
                    ? QStringLiteral("Crachá Não Encontrado!")
                    : QStringLiteral("Etiqueta Não Encontrada!"));

    operacaoTela.leuCracha = false;
    pnlEdtCracha->setEnabled(true);
    edtCracha->setEnabled(true);
    edtCracha->setFocus();
    edtCracha->selectAll();

    operacaoTela.atalhoAcionado = station::atalho::cracha;
    DestacaAtalho();
}

void TF_ClassificacaoCronologia::abreListaGeneros(double idEspecie) {
    Q_Genero.close();
    platform::Query& genero = *Q_Genero;
    genero.setParam(QStringLiteral("id_lote_abate"), ParamType::Decimal,
                    RegistroAbate.idLoteAbate.toNumber());
    // A record without a sex lists the genres of both sexes, as the genre step does.
    const QString sexo = RegistroAbate.sexo.value.text().trimmed();
    genero.setParam(QStringLiteral("sexo"), ParamType::Text, sexo.isEmpty() ? QStringLiteral("X") : sexo);
    genero.open();

    QList<TEspecieGado> linhas;
    for (; !genero.eof(); genero.next())
        linhas << TEspecieGado{coluna(genero, QStringLiteral("ID_ESPECIE_GADO")),
                               coluna(genero, QStringLiteral("DESCRICAO"))};
    genero.first();
    genero.locate(QStringLiteral("ID_ESPECIE_GADO"), idEspecie);
    preencheGeneros(linhas);
}

void TF_ClassificacaoCronologia::fechaListaGeneros() {
    Q_Genero.close();
    preencheGeneros({});
}

void TF_ClassificacaoCronologia::CarregaGenerosValidos(double idIdade, double idEspecie) {
    Q_ValidaIdadeGenero.close();
    platform::Query& q = *Q_ValidaIdadeGenero;
    q.setParam(QStringLiteral("ID_IDADE"), ParamType::Decimal, idIdade);
    q.setParam(QStringLiteral("ID_ESPECIE_GADO"), ParamType::Decimal, idEspecie);
    q.open();
    for (; !q.eof(); q.next())
        session::InsereClausulaIn(chaveGenerosValidos, q.asFloat(QStringLiteral("ID_GENERO")));
}

void TF_ClassificacaoCronologia::CarregaSiglaRastreabilidade(double idLoteAbate) {
    Q_SiglaRastreabilidade.close();
    platform::Query& q = *Q_SiglaRastreabilidade;
    q.setParam(QStringLiteral("ID_LOTE_ABATE"), ParamType::Decimal, idLoteAbate);
    q.open();
    if (q.isEmpty()) {
        SiglaRastreabilidade.NR = QStringLiteral("NR");
        SiglaRastreabilidade.SB = QStringLiteral("SB");
        SiglaRastreabilidade.SB_EX = QStringLiteral("SB-EX");
        return;
    }
    for (; !q.eof(); q.next()) {
        const QString sigla = q.asString(QStringLiteral("SIGLA"));
        const QString identificacao = q.asString(QStringLiteral("IDENTIFICACAO_SIGLA"));
        if (sigla == QLatin1String("NR"))
            SiglaRastreabilidade.NR = identificacao;
        else if (sigla == QLatin1String("SB"))
            SiglaRastreabilidade.SB = identificacao;
        else if (sigla == QLatin1String("SB-EX"))
            SiglaRastreabilidade.SB_EX = identificacao;
    }
}

qint32 TF_ClassificacaoCronologia::BuscaOrdemLote(double idLoteAbate, double idRegistroAbate) {
    qryBuscaOrdemAbate.close();
    platform::Query& q = *qryBuscaOrdemAbate;
    q.setParam(QStringLiteral("id_lote_abate"), ParamType::Decimal, idLoteAbate);
    q.open();
    for (; !q.eof(); q.next())
        if (q.asFloat(QStringLiteral("ID_REGISTRO_ABATE")) == idRegistroAbate)
            return q.asInteger(QStringLiteral("ORDEM"));
    // Not among the lot's records (it left the lot meanwhile): it counts after them, as the only record of
    // an empty lot is the first.
    return q.recordCount() + 1;
}

void TF_ClassificacaoCronologia::CarregaDIA(const Nullable& idDia, TDia& dia) {
    Q_DIA.close();
    const auto fecha = qScopeGuard([this] { Q_DIA.close(); });
    platform::Query& q = *Q_DIA;
    q.setParam(QStringLiteral("id_dia"), ParamType::Decimal, idDia.toVariant());
    q.open();
    dia.idDIA = {};
    if (!q.isEmpty()) {
        dia.idDIA = coluna(q, QStringLiteral("id_dia"));
        dia.idade.meses = coluna(q, QStringLiteral("idade_meses"));
        dia.idade.idFaixa = coluna(q, QStringLiteral("id_idade"));
    }
}

void TF_ClassificacaoCronologia::LimpaRegistro() {
    TRegistroAbate& r = RegistroAbate;
    r.idRegistroAbate = {};
    r.idOrdemCompraGado = {};
    r.idLoteAbate = {};
    r.numeroLoteAbate = {};
    r.sequenciaLote = {};
    r.quantidadeCbLote = {};
    r.quantidadeCbCrachaLote = {};
    r.sequenciaAbate = {};
    r.numeroCracha = {};
    r.destino.siglaDestinoAbate = {};
    r.destino.idDestinoAbate = {};
    r.DIA.idDIA = {};
    r.sexo.value = {};
    r.idade.idFaixa = {};
    r.idade.codigoFaixa = {};
    r.idade.meses = {};
    r.raca.idRaca = {};
    r.raca.descricao = {};
    r.especie.idEspecieGado = {};
    r.sexo.existeAnomalia = false;
    r.idade.existeAnomalia = false;
    r.raca.existeAnomalia = false;
    setChaveGenero({});
    vIdIdadeOld = 0;
    operacaoTela.achouProxSequencia = false;
    operacaoTela.leuCracha = false;
    if (edtCracha->isVisible() && edtCracha->isEnabled())
        edtCracha->setFocus();
}

void TF_ClassificacaoCronologia::DestacaAtalho() {
    pintaAtalho(pnlAtalhoCracha, false);
    pintaAtalho(pnlAtalhoIdade, false);
    pintaAtalho(pnlAtalhoConfirma, false);
    pintaAtalho(pnlAtalhoGenero, false);
    switch (operacaoTela.atalhoAcionado) {
    case station::atalho::reinicio:
    case station::atalho::cracha:
        pintaAtalho(pnlAtalhoCracha, true);
        break;
    case station::atalho::idade:
        pintaAtalho(pnlAtalhoIdade, true);
        break;
    case station::atalho::genero:
        pintaAtalho(pnlAtalhoGenero, true);
        break;
    case station::atalho::confirma:
        pintaAtalho(pnlAtalhoConfirma, true);
        break;
    default:
        if (btnConfirma->isEnabled())
            pintaAtalho(pnlAtalhoConfirma, true);
        break;
    }
    if (operacaoTela.achouProxSequencia && !edtIdade->text().isEmpty())
        pintaAtalho(pnlAtalhoConfirma, true);
}
