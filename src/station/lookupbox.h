#pragma once

#include "station/nullable.h"

#include <QComboBox>
#include <QList>

namespace station {

// A drop-down list that shows the descriptions of a list of rows and is keyed on their keys (each item's
// data holds its key). The key of no item, or null, shows nothing chosen.
class LookupBox : public QComboBox {
    Q_OBJECT

public:
    struct Linha {
        Nullable chave;
        QString descricao;
    };

    explicit LookupBox(QWidget* parent = nullptr);

    // Replaces the rows, in their order; nothing is chosen afterwards.
    void setLinhas(const QList<Linha>& linhas);
    // The key of the chosen row; null when none is chosen.
    Nullable chave() const;
    void setChave(const Nullable& chave);

    void hidePopup() override;

signals:
    // The drop-down closed, whether a row was chosen or not.
    void fechado();
};

} // namespace station
