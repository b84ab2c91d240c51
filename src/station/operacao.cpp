/*
 * Translates Qt's own key numbers, which differ from the virtual-key codes atalhoAcionado holds:
 * Qt::Key_F6, for example, becomes 117.
 */
#include "station/operacao.h"

#include <QtCore/qnamespace.h>

namespace station::atalho {

std::optional<qint32> daTecla(int qtKey) {
    switch (qtKey) {
    case Qt::Key_F4:
        return cracha;
    case Qt::Key_F6:
        return idade;
    case Qt::Key_F9:
        return genero;
    case Qt::Key_F12:
        return confirma;
    default:
        return std::nullopt;
    }
}

} // namespace station::atalho
