// Age class and genre validation: the typed age class code against the age table, the valid genres under
// key 10 of the key table, the genre list of the animal's lot and sex, and the age-genre compatibility.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"

#include <QLineEdit>

using station::Nullable;

void TF_ClassificacaoCronologia::ligaGeneros() {
    connect(DBLkGenero, &QComboBox::activated, this, [this] { runGuarded([this] { DBLkGeneroSelect(); }); });
    // The drop-down closes before the box takes the row chosen in it: the close-up runs after that.
    connect(
        DBLkGenero, &station::LookupBox::fechado, this,
        [this] { runGuarded([this] { DBLkGeneroCloseUp(); }); }, Qt::QueuedConnection);
}

void TF_ClassificacaoCronologia::ValidaIdade() {
    road_.ValidaIdade(edtIdade->text().trimmed());
}

void TF_ClassificacaoCronologia::CarregaGeneros() {
    road_.CarregaGeneros(edtSexo->text().trimmed());
    mostraListaGeneros();
}

void TF_ClassificacaoCronologia::DBLkGeneroCloseUp() {
    // The box also closes when the screen closes its panel, as after a save: a list no longer open holds no
    // choice to take, and reloading it would ask for the genres of a record no longer on screen.
    if (!road_.genresOpen())
        return;
    // The genre the operator chose in the box becomes the record's genre before the list is reloaded, so
    // that the reload stands on it and the confirmation saves what the box shows.
    const Nullable escolhido = chaveGenero();
    if (!escolhido.isNull())
        road_.RegistroAbate.especie.idEspecieGado = escolhido;
    CarregaGeneros();
    mostraGeneroDaLista();
}

void TF_ClassificacaoCronologia::mostraListaGeneros() {
    // The box lists the genre list's rows; reloading them keeps the key it shows.
    const Nullable chave = chaveGenero();
    preencheGeneros(road_.genres());
    setChaveGenero(chave);
}

void TF_ClassificacaoCronologia::mostraGeneroDaLista() {
    const std::optional<TEspecieGado> genero = road_.currentGenre();
    setChaveGenero(genero ? genero->idEspecieGado : Nullable());
}

void TF_ClassificacaoCronologia::DBLkGeneroSelect() {
    // Choosing a genre in the box makes it the genre list's current row, as a data-aware lookup box does.
    road_.locateGenre(chaveGenero());
}
