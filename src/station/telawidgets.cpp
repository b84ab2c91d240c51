/*
 * Builds the screen's labels and panels and colours them through each widget's palette, from which
 * the matching getters read the colours back. Both colour setters start from the widget's current
 * palette, so background and text colour can be set in either order without one undoing the other.
 * The widgets made here belong to the parent passed in, which deletes them.
 */
#include "station/telawidgets.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace station::tela {

QFont arial(int pixels, bool bold) {
    QFont font;
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    // Must stay a pixel size: AjusteAoValor takes its upper limit from pixelSize(), which Qt
    // returns as -1 for a font set in points.
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont courierNew(int pixels) {
    QFont font;
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixels);
    return font;
}

void setCor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, color); // every colour group: disabled too
    widget->setPalette(palette);
    // Without this a plain label or frame paints no background, and the Window colour set above
    // would not show.
    widget->setAutoFillBackground(true);
}

QColor cor(const QWidget* widget) {
    return widget->palette().color(QPalette::Window);
}

void setCorFonte(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    widget->setPalette(palette);
}

QColor corFonte(const QWidget* widget) {
    return widget->palette().color(QPalette::WindowText);
}

QLabel* painel(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* panel = new QLabel(caption, parent);
    panel->setObjectName(name);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setAlignment(Qt::AlignCenter);
    panel->setGeometry(geometry);
    setCor(panel, cores::faceBotao);
    return panel;
}

QFrame* moldura(QWidget* parent, const QString& name, const QRect& geometry) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setGeometry(geometry);
    setCor(frame, cores::faceBotao);
    auto* layout = new QVBoxLayout(frame);
    // Leaves three pixels between the raised border and the content.
    layout->setContentsMargins(3, 3, 3, 3);
    return frame;
}

QFrame* molduraInterna(QFrame* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::NoFrame);
    setCor(frame, cores::faceBotao);
    // The parent must already have a layout, as one from moldura does; that layout sizes the inner
    // panel, so no geometry is set here.
    parent->layout()->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    return frame;
}

QLabel* rotulo(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setFont(arial(13, true));
    return label;
}

} // namespace station::tela
