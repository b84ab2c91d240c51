#include "station/classificacaocronologia.h"

#include "platform/readerled.h"
#include "platform/readerpacket.h"
#include "platform/readerport.h"

// The serial badge and label reader of the screen. The port is opened at start-up (AbrePortaLeitor);
// every packet it delivers comes to ComDataPacketPacket on the user-interface thread.

void TF_ClassificacaoCronologia::criaLeitor() {
    ComPort = new platform::ComPort(this);
    ComPort->setObjectName(QStringLiteral("ComPort"));
    ComDataPacket = new platform::ComDataPacket(ComPort, this);
    ComDataPacket->setObjectName(QStringLiteral("ComDataPacket"));
    connect(ComDataPacket, &platform::ComDataPacket::Packet, this,
            &TF_ClassificacaoCronologia::ComDataPacketPacket);
    ComLed1->setComPort(ComPort);
}
