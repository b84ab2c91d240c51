// The serial badge and label reader of the screen, and the codes it delivers. The port is opened at
// start-up (AbrePortaLeitor); every packet it delivers comes to ComDataPacketPacket on the user-interface
// thread, which hands it to the road. A reader lost while the screen is shown (unplugged, a cable pulled) is
// opened again in the background, and the message line says so when it stays away. Also the reader's set-up
// button.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "platform/portini.h"
#include "platform/readerled.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"
#include "session/serverhelpers.h"

#include <QHideEvent>
#include <QToolButton>

#include <utility>

namespace {

// The serial reader ends each code with a carriage return.
const QString terminadorLeitor = QStringLiteral("\r");

// A reader back within this time was a hiccup the lamp alone shows.
constexpr qint64 avisoLeitorParadoMs = 3000;

const QString mensagemLeitorParado = QStringLiteral("Leitor CodBar desconectado!");

} // namespace

void TF_ClassificacaoCronologia::criaLeitor() {
    ComPort = new platform::ComPort(this);
    ComPort->setObjectName(QStringLiteral("ComPort"));
    ComDataPacket = new platform::ComDataPacket(ComPort, this);
    ComDataPacket->setObjectName(QStringLiteral("ComDataPacket"));
    connect(ComDataPacket, &platform::ComDataPacket::Packet, this,
            &TF_ClassificacaoCronologia::ComDataPacketPacket);
    connect(ComDataPacket, &platform::ComDataPacket::Overflow, this,
            &TF_ClassificacaoCronologia::ComDataPacketOverflow);
    connect(ComPort, &platform::ComPort::reopenFailed, this, &TF_ClassificacaoCronologia::avisaLeitorParado);
    connect(ComPort, &platform::ComPort::connectionChanged, this, [this](bool conectado) {
        if (conectado)
            avisaLeitorDeVolta();
    });
    ComLed1->setComPort(ComPort);
}

// Too long to be a code: nothing is looked up and the operator's entry stays as it was, but the read does
// not vanish either.
void TF_ClassificacaoCronologia::ComDataPacketOverflow() {
    act([this] { road_.readingTooLong(); });
}

// The notice takes the message line only while it waits for a code (a prompt or nothing): what the station
// told the operator about the carcass at hand is never covered. It is tried again at every failed attempt,
// so it shows once the line is free.
void TF_ClassificacaoCronologia::avisaLeitorParado() {
    if (ComPort->lostForMs() < avisoLeitorParadoMs || mensagem() == mensagemLeitorParado)
        return;
    const QString atual = mensagem();
    if (!atual.isEmpty() && !atual.startsWith(QLatin1String("Aguardando"), Qt::CaseInsensitive))
        return;
    mensagemCobertaPeloAviso_ = atual;
    setMensagem(mensagemLeitorParado);
}

void TF_ClassificacaoCronologia::avisaLeitorDeVolta() {
    if (mensagem() == mensagemLeitorParado)
        setMensagem(mensagemCobertaPeloAviso_);
}

void TF_ClassificacaoCronologia::hideEvent(QHideEvent* event) {
    // A hidden screen reads nothing; showing it again opens the port afresh.
    if (!event->spontaneous())
        ComPort->setReopenWhenLost(false);
    TCF_Single_Form7::hideEvent(event);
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
        act([this] {
            road_.showMessage(
                QStringLiteral("PORT.INI não confiável ignorado! Leitor na configuração padrão."));
        });
        ComPort->setSettings({});
        platform::replacePortIni(arquivo, ComPort->settings());
    }
}

void TF_ClassificacaoCronologia::ligaLeitor() {
    connect(B_Porta, &QToolButton::clicked, this, [this] { runGuarded([this] { B_PortaClick(); }); });
}

// A packet arrives as an event of the reader: errors of the lookup go to the default error display.
void TF_ClassificacaoCronologia::ComDataPacketPacket(const QString& packet) {
    // Looked up behind an open box, the carcass would be wiped by what the operator's answer does next (the
    // confirmation's reset after its failure box) and its record lost from view: the reading waits for the
    // box to close. A newer reading replaces the one waiting, as it would replace its record on screen.
    if (platform::Dialogs::anyOpen()) {
        if (!leituraRetida_)
            platform::Dialogs::whenAllClosed(this, [this] { processaLeituraRetida(); });
        leituraRetida_ = packet;
        return;
    }
    runGuarded([&] { act([&] { road_.ProcessaLeitura(packet); }); });
}

void TF_ClassificacaoCronologia::processaLeituraRetida() {
    if (const auto leitura = std::exchange(leituraRetida_, std::nullopt))
        ComDataPacketPacket(*leitura);
}

void TF_ClassificacaoCronologia::B_PortaClick() {
    // A reader that cannot be set up leaves the lamp dark; the station still works by keyboard.
    try {
        if (ComPort->Connected())
            ComPort->Close();
        ComPort->ShowSetupDialog(this);
        ComPort->StoreSettings(session::DiretorioTrabalho() + QLatin1String(platform::portIniFileName));
        ComPort->Open();
    } catch (const std::exception&) {
    }
}
