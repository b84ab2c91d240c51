// Age class and genre validation: the typed age class code against the age table, the valid genres under
// key 10 of the key table, the genre list of the animal's lot and sex, and the age-genre compatibility.
#include "station/classificacaocronologia.h"

#include "platform/dialogs.h"
#include "station/registroabatestore.h"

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
    TIdade& idade = RegistroAbate.idade;
    const QString codigo = edtIdade->text().trimmed();
    idade.codigoFaixa = codigo.isEmpty() ? Nullable() : Nullable(codigo);

    const bool achou = store_->buscaIdade(idade.codigoFaixa, idade);
    store_->keepOnlyValidGenresOf(achou ? idade.idFaixa : Nullable());

    VerificaIdadeDIA();
    VerificaJanelaCronologia();
}

bool TF_ClassificacaoCronologia::ExisteIdade(const QString& codigo) {
    return store_->existeIdade(codigo);
}

void TF_ClassificacaoCronologia::CarregaGeneros() {
    // Without a record on screen there is no lot: the list is then empty rather than an error.
    store_->abreGeneros(RegistroAbate.idLoteAbate, edtSexo->text().trimmed());

    TEspecieGado& especie = RegistroAbate.especie;
    bool inteiro = false;
    const int chave = especie.idEspecieGado.text().trimmed().toInt(&inteiro);
    if (inteiro && chave > 0) {
        if (store_->localizaGenero(especie.idEspecieGado))
            especie = *store_->generoAtual();
        else
            especie.idEspecieGado = Nullable();
    }
    mostraListaGeneros();
}

void TF_ClassificacaoCronologia::DBLkGeneroCloseUp() {
    // The genre the operator chose in the box becomes the record's genre before the list is reloaded, so
    // that the reload stands on it and the confirmation saves what the box shows.
    const Nullable escolhido = chaveGenero();
    if (!escolhido.isNull())
        RegistroAbate.especie.idEspecieGado = escolhido;
    CarregaGeneros();
    mostraGeneroDaLista();
}

bool TF_ClassificacaoCronologia::IdadeCompativelGenero() {
    const Nullable& especie = RegistroAbate.especie.idEspecieGado;
    // No genre (an empty list) is compatible with nothing: the check's query reads species 0 as "any".
    if (especie.isNull() || especie.toNumber() <= 0)
        return false;
    const Nullable& idFaixa = RegistroAbate.idade.idFaixa;
    return store_->idadeCompativelGenero(idFaixa.isNull() ? 0.0 : idFaixa.toNumber(), especie.toNumber());
}

void TF_ClassificacaoCronologia::mostraListaGeneros() {
    // The box lists the genre list's rows; reloading them keeps the key it shows.
    const Nullable chave = chaveGenero();
    preencheGeneros(store_->generos());
    setChaveGenero(chave);
}

void TF_ClassificacaoCronologia::mostraGeneroDaLista() {
    const std::optional<TEspecieGado> genero = store_->generoAtual();
    setChaveGenero(genero ? genero->idEspecieGado : Nullable());
}

void TF_ClassificacaoCronologia::DBLkGeneroSelect() {
    // Choosing a genre in the box makes it the genre list's current row, as a data-aware lookup box does.
    store_->localizaGenero(chaveGenero());
}
