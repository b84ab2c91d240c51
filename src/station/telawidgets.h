#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QRect;
class QWidget;

// The look of the station's controls: its colours, its fonts and the panels it is built of.
namespace station::tela {

namespace cores {
inline const QColor prata{192, 192, 192};     // step markers, and the silver panels
inline const QColor destaque{247, 234, 164};  // the step marker of the active step
inline const QColor faceBotao{240, 240, 240}; // input panels and edits
inline const QColor mensagem{128, 128, 128};  // the message line's panel
inline const QColor valor{0, 0, 255};         // record values
inline const QColor confirma{0, 128, 0};      // the Confirma button's caption
} // namespace cores

// Arial, or its metric twin Liberation Sans where Arial is not installed.
QFont arial(int pixels, bool bold);
// Courier New, or Liberation Mono.
QFont courierNew(int pixels);

// The background colour of a panel, label or edit, the same whether the control is enabled or not.
void setCor(QWidget* widget, const QColor& color);
QColor cor(const QWidget* widget);
// The text colour of a control, kept when its panel is disabled, so that record values stay readable
// in panels the workflow closes.
void setCorFonte(QWidget* widget, const QColor& color);
QColor corFonte(const QWidget* widget);

// A raised panel showing a centred caption (step markers, the slaughter sequence panel).
QLabel* painel(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);
// A raised panel holding other controls.
QFrame* moldura(QWidget* parent, const QString& name, const QRect& geometry);
// A panel without border filling its parent's inside; the workflow opens and closes an entry by
// enabling and disabling it.
QFrame* molduraInterna(QFrame* parent, const QString& name);
// A caption.
QLabel* rotulo(QWidget* parent, const QString& name, const QString& caption, const QRect& geometry);

} // namespace station::tela
