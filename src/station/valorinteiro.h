#pragma once

class QWidget;

// Record values are shown whole: a value longer than its field was made for takes a smaller type instead of
// being cut at the field's edges.
namespace station::tela {

// The smallest type a record value takes, in pixels. The longest value each column of the suite's database
// may hold fits its field at this size.
inline constexpr int fonteMinimaValor = 10;

// Keeps the text of `campo` (a label, an edit, a drop-down list or a date edit) inside its width: before
// each paint its type takes the largest pixel size, from the size it has when this is called down to
// fonteMinimaValor, at which the text fits. Fitting at the paint covers every way a value arrives: the
// lookup, the reader, the operator's typing, a choice in the list.
void mostraValorInteiro(QWidget* campo);

} // namespace station::tela
