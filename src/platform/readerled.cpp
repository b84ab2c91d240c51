/*
 * Draws a round lamp that follows one port's connection signal, repainting only when its state
 * changes.
 */
#include "platform/readerled.h"

#include "platform/readerport.h"

#include <QPainter>

namespace platform {

ComLed::ComLed(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ComLed::setComPort(ComPort* port) {
    // Otherwise the previous port would go on switching the lamp.
    disconnect(watch_);
    if (port)
        watch_ = connect(port, &ComPort::connectionChanged, this, &ComLed::setLit);
    // The signal tells only of later changes, so the present state is read here.
    setLit(port && port->Connected());
}

void ComLed::setLit(bool lit) {
    if (lit_ == lit)
        return;
    lit_ = lit;
    update();
}

void ComLed::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves room for the outline: a 16 by 16 widget gets a 14 pixel circle at (1, 1).
    const int side = std::min(width(), height()) - 2;
    const QRect lamp((width() - side) / 2, (height() - side) / 2, side, side);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(lit_ ? LitColor : DarkColor);
    painter.drawEllipse(lamp);
}

} // namespace platform
