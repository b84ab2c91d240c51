/*
 * Fills a combo box with keyed rows and finds them again by key, each key travelling as a QVariant
 * in its item's data.
 */
#include "station/lookupbox.h"

namespace station {

LookupBox::LookupBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
}

void LookupBox::setLinhas(const QList<Linha>& linhas) {
    clear();
    for (const Linha& linha : linhas)
        addItem(linha.descricao, linha.chave.toVariant());
    // QComboBox selects the first item added to an empty list, so the choice is cleared after
    // filling.
    setCurrentIndex(-1);
}

Nullable LookupBox::chave() const {
    return currentIndex() < 0 ? Nullable() : Nullable::fromVariant(currentData());
}

void LookupBox::setChave(const Nullable& chave) {
    if (!chave.isNull()) {
        for (int i = 0; i < count(); ++i) {
            if (Nullable::fromVariant(itemData(i)) == chave) {
                setCurrentIndex(i);
                return;
            }
        }
    }
    setCurrentIndex(-1);
}

void LookupBox::hidePopup() {
    QComboBox::hidePopup();
    emit fechado();
}

} // namespace station
