// Age class and genre validation: the typed age class code against the age table, the valid genres under
// the key table's key, the genre list of the animal's lot and sex with the genre box, and the age-genre
// compatibility.
#include "station/road.h"

#include "station/registroabatestore.h"

#include <utility>

namespace station {

void Road::ValidaIdade(const QString& codigo) {
    ageLeftUnvalidated_.reset(); // this validation is the one it waited for, or replaces it
    TIdade& idade = RegistroAbate.idade;
    idade.codigoFaixa = codigo.isEmpty() ? Nullable() : Nullable(codigo);
    const bool achou = store_->buscaIdade(idade.codigoFaixa, idade);
    store_->keepOnlyValidGenresOf(achou ? idade.idFaixa : Nullable());
    VerificaIdadeDIA();
    VerificaJanelaCronologia();
}

void Road::validateAgeField() {
    ValidaIdade(screen_.age.trimmed());
}

void Road::edtIdadeExit() {
    ageLeftUnvalidated_ = screen_.age.trimmed();
}

void Road::settleAgeValidation() {
    if (const auto codigo = std::exchange(ageLeftUnvalidated_, std::nullopt))
        ValidaIdade(*codigo);
}

bool Road::ExisteIdade(const QString& codigo) {
    return store_->existeIdade(codigo);
}

void Road::CarregaGeneros() {
    settleAgeValidation();
    // Without a record on screen there is no lot: the list is then empty rather than an error.
    store_->abreGeneros(RegistroAbate.idLoteAbate, screen_.sex.trimmed());
    TEspecieGado& especie = RegistroAbate.especie;
    bool inteiro = false;
    const int chave = especie.idEspecieGado.text().trimmed().toInt(&inteiro);
    if (inteiro && chave > 0) {
        if (store_->localizaGenero(especie.idEspecieGado))
            especie = *store_->generoAtual();
        else
            especie.idEspecieGado = Nullable();
    }
    showGenreList();
}

QList<TEspecieGado> Road::genres() {
    return store_->generos();
}

std::optional<TEspecieGado> Road::currentGenre() const {
    return store_->generoAtual();
}

bool Road::genresOpen() const {
    return store_->generosAbertos();
}

void Road::showGenreList() {
    // The box lists the genre list's rows; reloading them keeps the key it shows.
    showGenres(genres());
}

void Road::showListGenre() {
    const std::optional<TEspecieGado> genero = currentGenre();
    showGenre(genero ? genero->idEspecieGado : Nullable());
}

void Road::DBLkGeneroSelect(const Nullable& chosen) {
    // Choosing a genre in the box makes it the genre list's current row, as a data-aware lookup box does.
    // The box already shows it.
    screen_.genreKey = chosen;
    store_->localizaGenero(chosen);
}

void Road::DBLkGeneroCloseUp(const Nullable& shown) {
    // The box also closes when the screen closes its panel, as after a save: a list no longer open holds no
    // choice to take, and reloading it would ask for the genres of a record no longer on screen.
    if (!genresOpen())
        return;
    // The genre the operator chose in the box becomes the record's genre before the list is reloaded, so
    // that the reload stands on it and the confirmation saves what the box shows.
    if (!shown.isNull())
        RegistroAbate.especie.idEspecieGado = shown;
    CarregaGeneros();
    showListGenre();
}

bool Road::IdadeCompativelGenero() {
    return store_->idadeCompativelGenero(RegistroAbate.idade.idFaixa, RegistroAbate.especie.idEspecieGado);
}

} // namespace station
