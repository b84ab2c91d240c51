/*
 * Shrinks a field's font until its whole text fits, and enlarges it again, up to the original
 * size, when the text gets shorter or the field wider. An event filter on the field checks its
 * text and size before each paint and measures again only when one of them has changed. The font
 * must be set, in pixels, before mostraValorInteiro is called, because the upper limit is read
 * once at that moment.
 */
#include "station/valorinteiro.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace station::tela {

namespace {

// The horizontal margin QLineEdit keeps inside its contents on each side.
constexpr int margemEdicao = 2;

QString textoMostrado(const QWidget* campo) {
    if (const auto* label = qobject_cast<const QLabel*>(campo))
        return label->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(campo))
        return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(campo))
        return combo->currentText();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(campo))
        return spin->text();
    // Other kinds of widget give an empty text, and cabe accepts them, so their font stays at its
    // full size.
    return {};
}

// Whether `texto` in `fonte` fits the part of `campo` where its text is drawn, as the widget draws it.
bool cabe(const QWidget* campo, const QString& texto, const QFont& fonte) {
    const QFontMetricsF metrics(fonte);
    const qreal largura = metrics.horizontalAdvance(texto);
    if (const auto* label = qobject_cast<const QLabel*>(campo))
        return largura <= label->contentsRect().width() - 2 * label->margin();
    if (const auto* edit = qobject_cast<const QLineEdit*>(campo)) {
        QStyleOptionFrame option;
        option.initFrom(edit);
        option.rect = edit->rect();
        // initFrom leaves the frame width unset, and the style needs it to work out the contents
        // rectangle.
        option.lineWidth =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
        const QRect conteudo = edit->style()
                                   ->subElementRect(QStyle::SE_LineEditContents, &option, edit)
                                   .marginsRemoved(edit->textMargins());
        // The edit scrolls its text once the text, its cursor and the font's overhangs no longer fit.
        const qreal sobras = 1 + std::max<qreal>(0, -metrics.minLeftBearing()) +
                             std::max<qreal>(0, -metrics.minRightBearing());
        return largura + sobras <= conteudo.width() - 2 * margemEdicao;
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(campo)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        const QRect campoTexto =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        return largura <= campoTexto.width() - 2; // the style draws the text a pixel in from each side
    }
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(campo)) {
        // A spin box draws its text in an inner line edit, so the room is measured there, without
        // the buttons.
        if (const auto* edit = spin->findChild<const QLineEdit*>())
            return cabe(edit, texto, fonte);
    }
    return true;
}

class AjusteAoValor : public QObject {
public:
    explicit AjusteAoValor(QWidget* campo)
        : QObject(campo), campo_(campo), maior_(campo->font().pixelSize()) {
        // The field is also this object's parent, so the filter lives exactly as long as the
        // field.
        campo->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == campo_ && event->type() == QEvent::Paint)
            ajusta();
        // The event goes on to the field, which still has to paint itself.
        return false;
    }

private:
    void ajusta() {
        const QString texto = textoMostrado(campo_);
        const QSize tamanho = campo_->size();
        // Setting the font below asks for another paint; this test ends that round. The first
        // paint always passes, since tamanho_ starts as an invalid size.
        if (texto == texto_ && tamanho == tamanho_)
            return;
        texto_ = texto;
        tamanho_ = tamanho;
        QFont fonte = campo_->font();
        const int pixels = tamanhoQueCabe(fonte, texto);
        if (pixels == fonte.pixelSize())
            return;
        fonte.setPixelSize(pixels);
        campo_->setFont(fonte); // this paint already draws with it
    }

    int tamanhoQueCabe(QFont fonte, const QString& texto) const {
        auto cabeEm = [&](int pixels) {
            fonte.setPixelSize(pixels);
            return cabe(campo_, texto, fonte);
        };
        // Each search starts from the full size, not the current one, which is how a shrunken font
        // grows back.
        if (cabeEm(maior_))
            return maior_;
        // The width grows about in step with the size: start near the answer, then step down.
        fonte.setPixelSize(maior_);
        const qreal largura = QFontMetricsF(fonte).horizontalAdvance(texto);
        const qreal espaco = campo_->width();
        // With maior_ 20, a text 300 wide and a field 200 wide, the start is ceil(13.3) = 14, if
        // the minimum is lower. Rounding up and using the field's full width keep the estimate on
        // the high side. The cap is maior_ - 1 because maior_ has just failed; the clamp needs
        // fonteMinimaValor to be no higher than that.
        int pixels =
            std::clamp(static_cast<int>(std::ceil(maior_ * espaco / largura)), fonteMinimaValor, maior_ - 1);
        // The minimum is returned untested, so a very long text can still be cut off there.
        while (pixels > fonteMinimaValor && !cabeEm(pixels))
            --pixels;
        return pixels;
    }

    QWidget* campo_;
    const int maior_;
    QString texto_;
    QSize tamanho_;
};

} // namespace

void mostraValorInteiro(QWidget* campo) {
    new AjusteAoValor(campo);
}

} // namespace station::tela
