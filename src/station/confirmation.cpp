// The confirmation: the only place where the station writes. It takes over what the screen holds for the
// animal, re-checks it, and writes the age class, the genre and the anomaly history in one transaction.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/error.h"
#include "platform/query.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "session/statements_station.h"
#include "session/transaction.h"
#include "station/telawidgets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <exception>

using platform::ParamType;
using station::Nullable;
namespace atalho = station::atalho;

namespace {

const QString resultadoNaoEnquadrado = QStringLiteral("NE");
const QString pontoControle = QStringLiteral("CRO");
const QString motivoIdadeDIA = QStringLiteral("I#D.I.A.");
const QString registroAlterado = QStringLiteral(
    "A idade do animal foi alterada por outra estação depois da leitura. Faça a leitura novamente.");

QString mensagemDe(const std::exception& erro) {
    const auto* proprio = dynamic_cast<const platform::Error*>(&erro);
    return proprio ? proprio->message() : QString::fromUtf8(erro.what());
}

} // namespace

void TF_ClassificacaoCronologia::btnConfirmaClick() {
    if (!assumeValoresTela() || !confereClassificacao())
        return;

    std::exception_ptr naoTratado;
    try {
        escolheMotivoCronologia();
        session::Transaction transacao;
        try {
            gravaClassificacao();
            setMensagem(QStringLiteral("Cronologia Alterada com Sucesso!"));
            limpaTela(aguardandoLeitura());
            transacao.commit();
        } catch (const std::exception& erro) {
            try {
                transacao.rollback();
            } catch (const std::exception&) {
                // The database already undid the transaction (a statement that rolls it back itself).
            }
            limpaTelaAposFalha();
            platform::Dialogs::current().message(this, QStringLiteral(".:: Advertência ::."),
                                                 QStringLiteral("Problemas ao salvar dados.") + QChar(13) +
                                                     mensagemDe(erro),
                                                 platform::MessageIcon::Warning);
        }
    } catch (...) {
        naoTratado = std::current_exception();
        limpaTelaAposFalha();
    }
    operacaoTela.atalhoAcionado = atalho::reinicio;
    ProcessaAtalho();
    if (naoTratado)
        std::rethrow_exception(naoTratado);
}

bool TF_ClassificacaoCronologia::assumeValoresTela() {
    // The genre list is closed before the first lookup, after a lookup that found nothing and after a
    // save: no identification stands then, and there is no genre to take.
    if (!Q_Genero.isOpen()) {
        recusaIdentificacao();
        return false;
    }
    TEspecieGado& especie = RegistroAbate.especie;
    if (Q_Genero->eof()) {
        especie.idEspecieGado = Nullable();
        especie.descricao = Nullable(QString());
    } else {
        especie.idEspecieGado = Nullable::fromVariant(Q_Genero->value(QStringLiteral("id_especie_gado")));
        especie.descricao = Nullable(Q_Genero->asString(QStringLiteral("descricao")));
    }

    TDia dia;
    const Nullable idDia = Q_RegistroAbate.isOpen() && !Q_RegistroAbate->eof()
                               ? Nullable::fromVariant(Q_RegistroAbate->value(QStringLiteral("ID_DIA")))
                               : Nullable();
    CarregaDIA(idDia, dia);
    RegistroAbate.DIA = dia;

    ValidaIdade();
    idadeCompativel_ = IdadeCompativelGenero();
    return true;
}

void TF_ClassificacaoCronologia::recusaIdentificacao() {
    setCorMensagem(Qt::white);
    setMensagem(estacaoCracha() ? QStringLiteral("Informe o CRACHÁ para poder CONFIRMAR!")
                                : QStringLiteral("Informe a Etiqueta para poder CONFIRMAR!"));
    operacaoTela.atalhoAcionado = atalho::cracha;
    DestacaAtalho();
}

bool TF_ClassificacaoCronologia::confereClassificacao() {
    const QString cracha = RegistroAbate.numeroCracha.text();
    if (!operacaoTela.leuCracha ||
        (!RegistroAbate.numeroCracha.isNull() && (cracha == QLatin1String("?") || cracha.isEmpty()))) {
        recusaIdentificacao();
        return false;
    }
    const bool semFaixa = RegistroAbate.idade.idFaixa.isNull();
    QString recusa;
    if (semFaixa && edtIdade->text().trimmed().isEmpty())
        recusa = QStringLiteral("Informe a IDADE para poder CONFIRMAR!");
    else if (semFaixa)
        recusa = QStringLiteral("Idade não Cadastrada no Sistema!");
    else if (!idadeCompativel_)
        recusa = QStringLiteral("Idade não compatível ao Gênero informado!");
    else
        return true;

    setCorMensagem(Qt::white);
    setMensagem(recusa);
    pnlEdtIdade->setEnabled(true);
    edtIdade->setEnabled(true);
    if (edtIdade->isVisible() && edtIdade->isEnabled())
        edtIdade->setFocus();
    edtIdade->selectAll();
    operacaoTela.atalhoAcionado = atalho::idade;
    DestacaAtalho();
    pintaAtalho(pnlAtalhoConfirma, false);
    return false;
}

void TF_ClassificacaoCronologia::escolheMotivoCronologia() {
    vMotivoRecurssivo.clear();
    const TDestino& destino = RegistroAbate.destino;
    if (RegistroAbate.anomalias.cronologia.desclassificado)
        ValidaMotivoCronologia(destino.motivoDesclassCronologia.toText(),
                               RegistroAbate.idRegistroAbate.toNumber(), destino.idDestinoAbate.toNumber());
    if (vMotivoRecurssivo.isEmpty())
        vMotivoRecurssivo = RegistroAbate.anomalias.cronologia.siglaMotivo;
}

void TF_ClassificacaoCronologia::gravaClassificacao() {
    const QSqlDatabase conexao = session::sessionConnection();
    const TRegistroAbate& registro = RegistroAbate;
    const double idRegistro = registro.idRegistroAbate.toNumber();

    // Another station may have saved this record since the lookup read it. Everything below was decided
    // from the class the lookup read: whether the class changes, and so which history rows stay. Once another
    // station's save changed that class, no decision taken from the screen can leave what this save alone
    // would have left (the history the other save removed is gone), so the save is refused before it writes
    // anything. The class on file is read under the transaction's lock (Oracle locks the row; the embedded
    // database's write transaction already holds its lock), so no other save can slip in after the check.
    platform::Query Q_Auxiliar(conexao);
    Q_Auxiliar.setStatement(session::catalog::station::IdadeGravadaRegistroAbate);
    Q_Auxiliar.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
    Q_Auxiliar.open();
    const bool alteradoPorOutraEstacao =
        !Q_Auxiliar.eof() && Q_Auxiliar.asFloat(QStringLiteral("ID_IDADE")) != vIdIdadeOld;
    Q_Auxiliar.close();
    if (alteradoPorOutraEstacao)
        throw platform::Error(registroAlterado);

    Q_Auxiliar.setStatement(session::catalog::station::AtualizaRegistroAbate);
    Q_Auxiliar.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
    Q_Auxiliar.setParam(QStringLiteral("ID_IDADE"), ParamType::Decimal, registro.idade.idFaixa.toNumber());
    Q_Auxiliar.setParam(QStringLiteral("DATA_CRONOLOGIA"), ParamType::DateTime, session::GetDataServidor());
    Q_Auxiliar.setParam(QStringLiteral("USUARIO_CRONOLOGIA"), ParamType::Text, session::GetUsuario());
    Q_Auxiliar.setParam(QStringLiteral("ID_ESPECIE"), ParamType::Decimal,
                        registro.especie.idEspecieGado.toNumber());
    Q_Auxiliar.execute();

    platform::Query Q_AuxiliarUpd(conexao);
    Q_AuxiliarUpd.setStatement(session::catalog::station::InsereHistoricoAnomalia);
    auto excluiMotivo = [&](const QString& motivo) {
        Q_Auxiliar.setStatement(session::catalog::station::ExcluiHistoricoMotivo);
        Q_Auxiliar.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
        Q_Auxiliar.setParam(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), ParamType::Text, motivo);
        Q_Auxiliar.execute();
    };
    auto insereAnomalia = [&](const QString& motivo) {
        Q_AuxiliarUpd.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
        Q_AuxiliarUpd.setParam(QStringLiteral("RESULTADO_CLASSIFICACAO"), ParamType::Text,
                               resultadoNaoEnquadrado);
        Q_AuxiliarUpd.setParam(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), ParamType::Text, motivo);
        Q_AuxiliarUpd.setParam(QStringLiteral("PONTO_CONTROLE"), ParamType::Text, pontoControle);
        Q_AuxiliarUpd.execute();
    };

    const TAnomaliaItem& idade = registro.anomalias.idade;
    if (!registro.DIA.idDIA.isNull()) {
        excluiMotivo(motivoIdadeDIA);
        if (idade.desclassificado) {
            excluiMotivo(idade.siglaMotivo);
            insereAnomalia(idade.siglaMotivo);
        }
    }
    if (Nullable(vIdIdadeOld) != registro.idade.idFaixa) {
        Q_Auxiliar.setStatement(session::catalog::station::ExcluiHistoricoCronologia);
        Q_Auxiliar.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
        Q_Auxiliar.execute();
    }
    const TAnomaliaItem& cronologia = registro.anomalias.cronologia;
    if (cronologia.validar && cronologia.desclassificado) {
        excluiMotivo(vMotivoRecurssivo);
        insereAnomalia(vMotivoRecurssivo);
    }
}

QString TF_ClassificacaoCronologia::aguardandoLeitura() const {
    return estacaoCracha() ? QStringLiteral("Aguardando Leitura do Crachá!")
                           : QStringLiteral("Aguardando Leitura da Etiqueta");
}

// Nothing was saved, and nothing on screen may look as if it could still be: the code of the carcass goes
// with its record, so that the next confirmation needs a new reading and saves only what the operator sees.
void TF_ClassificacaoCronologia::limpaTelaAposFalha() {
    limpaTela(estacaoCracha() ? QStringLiteral("Classificação NÃO gravada! Leia o Crachá novamente.")
                              : QStringLiteral("Classificação NÃO gravada! Leia a Etiqueta novamente."));
}

void TF_ClassificacaoCronologia::limpaTela(const QString& mensagemFinal) {
    LimpaRegistro();
    const TRegistroAbate& registro = RegistroAbate;
    lblDescricaoSeqLote->setText(registro.sequenciaLote.text());
    lblDescricaoLote->setText(registro.numeroLoteAbate.text());
    lblDescricaoQtd->setText(registro.sequenciaAbate.text() + QLatin1String(" - ") +
                             registro.quantidadeCbLote.text());
    lblDescricaoDestino->setText(registro.destino.siglaDestinoAbate.text());
    lblDescricaoSeqAbate->setText(registro.sequenciaAbate.text());
    edtSexo->setText(registro.sexo.value.text());
    edtIdade->setText(registro.idade.codigoFaixa.text());
    Q_Genero.close();
    mostraListaGeneros();
    cbRaca->clear();
    cbRaca->setCurrentText(QString());
    setMensagem(mensagemFinal);
    edtCracha->setText(QStringLiteral("?"));
    edtCracha->selectAll();
}
