#include "station/classificacaocronologia.h"

#include "platform/readerled.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"

#include <QHideEvent>

// The serial badge and label reader of the screen. The port is opened at start-up (AbrePortaLeitor);
// every packet it delivers comes to ComDataPacketPacket on the user-interface thread. A reader lost while
// the screen is shown (unplugged, a cable pulled) is opened again in the background, and the message line
// says so when it stays away.

namespace {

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
    setMensagem(estacaoCracha() ? QStringLiteral("Leitura inválida do Crachá!")
                                : QStringLiteral("Leitura inválida da Etiqueta!"));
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
