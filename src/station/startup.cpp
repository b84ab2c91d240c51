#include "station/classificacaocronologia.h"

#include "platform/portini.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "session/statements_station.h"

#include <QDateTime>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

using station::Nullable;

// What the screen does when it is shown: the slaughter date, the station parameters, the texts of the
// identification method, the age legend, the first step and the reader. The optional loads (parameters,
// legend, reader) swallow their errors: the station then works with what they left, by keyboard if need be.

namespace {

// The serial reader ends each code with a carriage return.
const QString terminadorLeitor = QStringLiteral("\r");

} // namespace

void TF_ClassificacaoCronologia::FormShow() {
    B_Impressora->hide();
    setDataAbate(session::GetDataServidor().date());
    encontrado = false;
    CarregaParametros();
    if (Parametros.metodoIdentificaAnimalAbate.text() == QLatin1String("C")) {
        lblTopoCracha->setText(QStringLiteral("Crachá"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
        setMensagem(QStringLiteral("Aguardando leitura do Crachá!"));
    } else {
        lblTopoCracha->setText(QStringLiteral("Etiqueta"));
        pnlAtalhoCracha->setText(QStringLiteral("F4"));
        setMensagem(QStringLiteral("Aguardando leitura da Etiqueta!"));
    }
    CarregaLegendaIdade();
    operacaoTela.atalhoAcionado = station::atalho::reinicio;
    ProcessaAtalho();
    pintaAtalho(pnlAtalhoCracha, true);
    AbrePortaLeitor();
}

void TF_ClassificacaoCronologia::CarregaParametros() {
    Parametros.defaultCompany = Nullable::fromVariant(session::GetEmpresa());
    Parametros.metodoIdentificaAnimalAbate = {};
    Parametros.idLayoutEtqIdentificaAbate = {};
    Parametros.modoDesclassificacaoRastreab = {};
    Parametros.utiliza_tolerancia_descl_idade = {};
    Parametros.tolerancia_mes = {};
    Parametros.ponto_desclass_cronologia = {};
    Parametros.portaImpressora = QStringLiteral("TSPRN");
    try {
        platform::Query q(session::sessionConnection());
        q.setStatement(session::catalog::station::CarregaParametros);
        q.setParam(QStringLiteral("EMPRESA"), platform::ParamType::Decimal,
                   Parametros.defaultCompany.toVariant());
        q.open();
        if (!q.isEmpty()) {
            const auto coluna = [&](const char* nome) {
                return Nullable::fromVariant(q.value(QLatin1String(nome)));
            };
            Parametros.metodoIdentificaAnimalAbate = coluna("METODO_IDENTIFICA_ANIMAL_ABATE");
            Parametros.idLayoutEtqIdentificaAbate = coluna("ID_LAYOUT_ETQ_IDENTIFICA_ABATE");
            Parametros.modoDesclassificacaoRastreab = coluna("MODO_DESCLASSIFICACAO_RASTREAB");
            Parametros.utiliza_tolerancia_descl_idade = coluna("UTILIZA_TOLERANCIA_DESCL_IDADE");
            Parametros.tolerancia_mes = coluna("TOLERANCIA_MES");
            Parametros.ponto_desclass_cronologia = coluna("PONTO_DESCLASS_CRONOLOGIA");
        }
    } catch (const std::exception&) {
        // The station works without its parameters: label texts, no DIA age rule, no chronology window.
    }
}

void TF_ClassificacaoCronologia::CarregaLegendaIdade() {
    QStringList linhas;
    try {
        platform::Query q(session::sessionConnection());
        q.setStatement(session::catalog::station::CarregaLegendaIdade);
        q.open();
        for (; !q.eof(); q.next())
            linhas << q.asString(QStringLiteral("LEGENDA"));
    } catch (const std::exception&) {
        // The legend is a help for the operator: without it the station goes on, with the legend empty.
        linhas.clear();
    }
    // Every lookup reloads it; the memo is laid out and painted again only when the age table changed.
    const QString texto = linhas.join(u'\n');
    if (mmLegendaIdade->toPlainText() != texto)
        mmLegendaIdade->setPlainText(texto);
}

void TF_ClassificacaoCronologia::AbrePortaLeitor() {
    ComDataPacket->setTerminator(terminadorLeitor);
    if (ComPort->Connected())
        ComPort->Close();
    try {
        carregaConfiguracaoLeitor();
        ComPort->Open();
    } catch (const std::exception&) {
        // No reader: the lamp stays dark and the station works by keyboard.
    }
    ComPort->setReopenWhenLost(true);
}

void TF_ClassificacaoCronologia::carregaConfiguracaoLeitor() {
    const QString arquivo = session::DiretorioTrabalho() + QLatin1String(platform::portIniFileName);
    try {
        ComPort->LoadSettings(arquivo);
    } catch (const platform::UntrustedPortIni&) {
        // Another user may have put it there while the work folder was open to all, to make the station read
        // a terminal of theirs: its port is not used, and the file becomes the station's own.
        setMensagem(QStringLiteral("PORT.INI não confiável ignorado! Leitor na configuração padrão."));
        ComPort->setSettings({});
        platform::replacePortIni(arquivo, ComPort->settings());
    }
}
