/*
 * Reads and saves the station's slaughter records, sending questions ahead of the steps that need
 * them. A cycle starts with buscaRegistroAbate, which drops what was remembered of the previous
 * carcass and leaves the found row open in Q_RegistroAbate_ for copiaRegistro and the askAhead
 * methods. Later steps bind the same values and go through openOrTake, which takes a waiting
 * answer or runs the query itself. gravaClassificacao writes the outcome in one transaction, and
 * lastSaveRecorded can check afterwards whether it reached the database.
 */
#include "station/registroabatestore.h"

#include "platform/query.h"
#include "platform/querybatch.h"
#include "platform/sqlparameters.h"
#include "session/globallibrary.h"
#include "session/serverhelpers.h"
#include "session/transaction.h"

#include <QRegularExpression>
#include <QScopeGuard>

#include <cstdlib>
#include <memory>
#include <vector>

using platform::ParamType;

namespace station {

namespace {

// Goes into RESULTADO_CLASSIFICACAO of each anomaly row that gravaNaTransacao inserts.
const QString resultadoNaoEnquadrado = QStringLiteral("NE");
// Reaches the operator as the text of a FalhaGravacao, when the class on file is no longer the one
// the lookup read.
const QString registroAlterado = QStringLiteral(
    "A idade do animal foi alterada por outra estação depois da leitura. Faça a leitura novamente.");

// A null column stays null, so callers can tell a missing value from 0 or an empty text. A column
// of a kind Nullable cannot hold throws.
Nullable coluna(const platform::Query& q, const QString& nome) {
    return Nullable::fromVariant(q.value(nome));
}

// A count column as a flag: more than none.
bool existe(const platform::Query& q, const QString& nome) {
    return q.asInteger(nome) > 0;
}

// The age table's codes and the badges are numbers. A code that does not read as one (the age field lets
// punctuation through, a reader may misread or read a label at a badge station) is simply not on file: it
// is never handed to the numeric parameter, where the suite's database would fail on the conversion.
bool codigoNumerico(const QString& codigo) {
    // Accepts an optional sign, digits and one decimal point, with blanks around: " 12", "+3." and
    // ".5" pass, while an empty text, "1,5", "1e3" and "12A" do not.
    static const QRegularExpression numero(QStringLiteral("^\\s*[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)\\s*$"));
    return numero.match(codigo).hasMatch();
}

// How each question is bound, the same when a step asks it as when it is asked ahead of the step.
void bindRegistro(platform::Query& q, const QDate& dataAbate, const QString& cracha, const QString& tipo,
                  qint32 sequencia, const Nullable& empresa) {
    // A null company throws in toNumber(), so the lookup fails before anything is sent.
    q.setParam(QStringLiteral("DATA_ABATE"), ParamType::Date, dataAbate);
    q.setParam(QStringLiteral("SEQUENCIA_ABATE"), ParamType::Integer, sequencia);
    q.setParam(QStringLiteral("TIPO"), ParamType::Text, tipo);
    q.setParam(QStringLiteral("CRACHA"), ParamType::Text, cracha);
    q.setParam(QStringLiteral("CODIGO_EMPRESA"), ParamType::Decimal, empresa.toNumber());
}

void bindSiglas(platform::Query& q, double idLoteAbate) {
    q.setParam(QStringLiteral("ID_LOTE_ABATE"), ParamType::Decimal, idLoteAbate);
}

void bindOrdem(platform::Query& q, double idLoteAbate) {
    q.setParam(QStringLiteral("id_lote_abate"), ParamType::Decimal, idLoteAbate);
}

// Uses toVariant() because an animal without a DIA record has a null id: it is bound as NULL,
// where toNumber() would throw.
void bindDIA(platform::Query& q, const Nullable& idDia) {
    q.setParam(QStringLiteral("id_dia"), ParamType::Decimal, idDia.toVariant());
}

// Serves two questions: with species 0, keepOnlyValidGenresOf lists the genres of a class; with
// one species, idadeCompativelGenero tests that single pair.
void bindGenerosValidos(platform::Query& q, double idIdade, double idEspecie) {
    q.setParam(QStringLiteral("ID_IDADE"), ParamType::Decimal, idIdade);
    q.setParam(QStringLiteral("ID_ESPECIE_GADO"), ParamType::Decimal, idEspecie);
}

void bindMotivo(platform::Query& q, const QString& siglaDestino, const QString& motivo) {
    q.setParam(QStringLiteral("sigla_destino"), ParamType::Text, siglaDestino);
    q.setParam(QStringLiteral("sigla_motivo"), ParamType::Text, motivo);
}

// Whether the compatibility question has anything to ask: no genre is compatible with nothing (the query
// reads species 0 as "any").
bool temGenero(const Nullable& idEspecie) {
    // The null test has to come first, since toNumber() throws on a null.
    return !idEspecie.isNull() && idEspecie.toNumber() > 0;
}

// The compatibility question's class: 0 (the class-free genres) for none.
double classeOuNenhuma(const Nullable& idIdade) {
    return idIdade.isNull() ? 0.0 : idIdade.toNumber();
}

// The platform's own errors give their text through message(); other exceptions only have what(),
// which is read as UTF-8.
QString mensagemDe(const std::exception& erro) {
    const auto* proprio = dynamic_cast<const platform::Error*>(&erro);
    return proprio ? proprio->message() : QString::fromUtf8(erro.what());
}

} // namespace

// Drops the time of day from the server's clock, leaving a plain date of the kind
// buscaRegistroAbate takes.
QDate RegistroAbateStore::dataServidor() {
    return session::GetDataServidor().date();
}

// Puts the parameters back to null, except the session's company and the fixed printer port. It
// has to run before carregaParametros, which binds the company set here and leaves the other
// values as they are when it finds no row.
void RegistroAbateStore::iniciaParametros(TParametros& parametros) {
    parametros.defaultCompany = Nullable::fromVariant(session::GetEmpresa());
    parametros.metodoIdentificaAnimalAbate = {};
    parametros.idLayoutEtqIdentificaAbate = {};
    parametros.modoDesclassificacaoRastreab = {};
    parametros.utiliza_tolerancia_descl_idade = {};
    parametros.tolerancia_mes = {};
    parametros.ponto_desclass_cronologia = {};
    parametros.portaImpressora = QStringLiteral("TSPRN");
}

// Reads one row, for the company in defaultCompany. When there is none the parameters stay as they
// came in; after iniciaParametros they are null, so modoDesclassificacaoRastreab, for one, does
// not equal 2 and the DIA age rule stays off.
void RegistroAbateStore::carregaParametros(TParametros& parametros) {
    platform::Query q(session::sessionConnection());
    q.setStatement(statements::CarregaParametros);
    q.setParam(QStringLiteral("EMPRESA"), ParamType::Decimal, parametros.defaultCompany.toVariant());
    q.open();
    if (q.isEmpty())
        return;
    parametros.metodoIdentificaAnimalAbate = coluna(q, QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"));
    parametros.idLayoutEtqIdentificaAbate = coluna(q, QStringLiteral("ID_LAYOUT_ETQ_IDENTIFICA_ABATE"));
    parametros.modoDesclassificacaoRastreab = coluna(q, QStringLiteral("MODO_DESCLASSIFICACAO_RASTREAB"));
    parametros.utiliza_tolerancia_descl_idade = coluna(q, QStringLiteral("UTILIZA_TOLERANCIA_DESCL_IDADE"));
    parametros.tolerancia_mes = coluna(q, QStringLiteral("TOLERANCIA_MES"));
    parametros.ponto_desclass_cronologia = coluna(q, QStringLiteral("PONTO_DESCLASS_CRONOLOGIA"));
}

// The query must be fully bound before the call: when no answer is waiting, it is opened just as
// it stands.
void RegistroAbateStore::openOrTake(platform::Query& query) {
    if (!ahead_.take(query))
        query.open();
}

// buscaRegistroAbate sends this same question along with the record's, so right after a lookup the
// answer can be waiting in ahead_. Called at another moment, it runs on its own. The lines keep
// the order in which the query delivers them.
QStringList RegistroAbateStore::ageLegend() {
    platform::Query q(session::sessionConnection());
    q.setStatement(statements::CarregaLegendaIdade);
    openOrTake(q);
    QStringList linhas;
    for (; !q.eof(); q.next())
        linhas << q.asString(QStringLiteral("LEGENDA"));
    return linhas;
}

// Does nothing unless the connection is PostgreSQL. A failing statement throws to the caller, and
// the ones after it are then not warmed up.
void RegistroAbateStore::warmUp() {
    const QSqlDatabase conexao = session::sessionConnection();
    if (platform::dialectOf(conexao) != platform::Dialect::PostgreSQL)
        return;
    // Each is prepared and run once as the steps run it, alone and sent with others (the connection keeps
    // each text prepared for both ways, whichever query object runs it); with every value null none of them
    // finds a row or locks one.
    std::vector<std::unique_ptr<platform::Query>> perguntas;
    for (const platform::Statement* statement :
         {&statements::Q_RegistroAbate, &statements::Q_SiglaRastreabilidade, &statements::qryBuscaOrdemAbate,
          &statements::Q_DIA, &statements::Q_ValidaIdadeGenero, &statements::Q_Genero,
          &statements::Q_MotivoDesclassifica, &statements::Q_Idade, &statements::ExisteIdade,
          &statements::Q_ValidaMotivoCronologia, &statements::IdadeGravadaRegistroAbate,
          &statements::CarregaLegendaIdade}) {
        auto q = std::make_unique<platform::Query>(conexao);
        q->setStatement(*statement);
        // The parameter names come from the statement's own text, so a parameter added to a
        // statement needs no change here.
        for (const QString& nome :
             platform::toPositional(statement->text(platform::Dialect::PostgreSQL)).names)
            q->setParam(nome, ParamType::Text, QVariant());
        q->open();
        perguntas.push_back(std::move(q));
    }
    // The same query objects go a second time, now in one batch, so they are kept alive in
    // perguntas until run() returns.
    platform::QueryBatch juntas(conexao);
    for (const auto& q : perguntas)
        juntas.open(*q);
    juntas.run();
}

// Sends together the questions that the steps after the lookup will ask. Q_RegistroAbate_ must
// stand on the found row, because idDiaLido() and idIdadeLida() read it, and registro must already
// be filled by copiaRegistro, which supplies the lot and the destination code. A null lot throws
// at once.
void RegistroAbateStore::askAheadOfRecord(const TRegistroAbate& registro) {
    const auto ask = [this](ComponenteConsulta& component, const auto& bind) {
        // Asks with a copy that carries the component's statement. The step later binds the
        // component itself and collects the answer through openOrTake, so both have to be bound
        // with the same values.
        platform::Query question = *component;
        bind(question);
        ahead_.ask(question);
    };
    const double idLote = registro.idLoteAbate.toNumber();
    ask(Q_SiglaRastreabilidade_, [&](platform::Query& q) { bindSiglas(q, idLote); });
    ask(Q_DIA_, [&](platform::Query& q) { bindDIA(q, idDiaLido()); });
    ask(qryBuscaOrdemAbate_, [&](platform::Query& q) { bindOrdem(q, idLote); });
    // The class as read, with species 0, is exactly what keepOnlyValidGenresOf asks while the
    // operator has not changed the class. Once another class is typed, that step runs its own
    // query.
    ask(Q_ValidaIdadeGenero_, [&](platform::Query& q) { bindGenerosValidos(q, idIdadeLida(), 0); });
    // One question for each motive to validate, since desclassifica asks about a single
    // destination and motive at a time.
    for (const QString& motivo : desclassificacao::motivosValidados(registro))
        ask(Q_MotivoDesclassifica_,
            [&](platform::Query& q) { bindMotivo(q, registro.destino.siglaDestinoAbate.text(), motivo); });
    ahead_.send();
}

// Sends what the confirmation needs: the DIA record and, when the class is already known, whether
// it goes with the chosen genre. If the class is not known, only the first is sent and
// idadeCompativelGenero asks for itself later.
void RegistroAbateStore::askAheadOfConfirmation(const QString& codigoIdade, const Nullable& idEspecieGado) {
    platform::Query dia = *Q_DIA_;
    bindDIA(dia, idDiaLido());
    ahead_.ask(dia);
    // The class the code resolves to, when this carcass already looked it up (as the age step did).
    const std::optional<QString> codigo = codigoIdade.isEmpty() ? std::nullopt : std::optional(codigoIdade);
    // An empty code matches a null one, which buscaIdade remembers as no code. With "2" remembered
    // as class 7 and genre 4 chosen, the pair (7, 4) is asked; with "3" on screen nothing is, as
    // the remembered class belongs to another code.
    if (ageClassAsked_ && ageClassAsked_->codigo == codigo && temGenero(idEspecieGado)) {
        platform::Query compativel = *Q_ValidaIdadeGenero_;
        bindGenerosValidos(compativel, classeOuNenhuma(ageClassAsked_->idade.idFaixa),
                           idEspecieGado.toNumber());
        ahead_.ask(compativel);
    }
    ahead_.send();
}

// Starts a new carcass. On true, Q_RegistroAbate_ stays open on the row found, which
// copiaRegistro, idIdadeLida, idEspecieLida and idDiaLido read until the next call.
bool RegistroAbateStore::buscaRegistroAbate(const QDate& dataAbate, const QString& cracha,
                                            const QString& tipo, qint32 sequencia, const Nullable& empresa) {
    // All of this is cleared before the first return, so even a badge that is refused leaves no
    // answer, class or genre list of the previous animal to be taken for the new one.
    Q_RegistroAbate_.close();
    ahead_.forget();
    ageClassAsked_.reset();
    keyHoldsOnly_.reset();
    // A badge such as "12A" ends here as not found. With another tipo the text goes to the query
    // unchecked.
    if (tipo == QLatin1String("C") && !codigoNumerico(cracha))
        return false;
    platform::Query& ra = *Q_RegistroAbate_;
    bindRegistro(ra, dataAbate, cracha, tipo, sequencia, empresa);
    // The legend the lookup shows next waits on nothing: it goes with the record's question.
    ahead_.ask(ra);
    platform::Query legenda(session::sessionConnection());
    legenda.setStatement(statements::CarregaLegendaIdade);
    ahead_.ask(legenda);
    ahead_.send();
    // Takes the record's answer from the batch just sent; the legend's is left waiting for
    // ageLegend().
    openOrTake(ra);
    return !ra.isEmpty();
}

// Call it only after buscaRegistroAbate returned true. It does not touch especie, DIA, anomalias
// or the first and last month of the class, so a reused record would carry those over from the
// previous animal.
void RegistroAbateStore::copiaRegistro(TRegistroAbate& r) const {
    const platform::Query& ra = *Q_RegistroAbate_;
    r.idRegistroAbate = coluna(ra, QStringLiteral("ID_REGISTRO_ABATE"));
    r.idOrdemCompraGado = coluna(ra, QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    r.idLoteAbate = coluna(ra, QStringLiteral("ID_LOTE_ABATE"));
    r.numeroLoteAbate = coluna(ra, QStringLiteral("NUMERO_LOTE"));
    r.sequenciaLote = coluna(ra, QStringLiteral("SEQUENCIA_LOTE"));
    r.quantidadeCbLote = coluna(ra, QStringLiteral("QUANTIDADE_CABECAS"));
    r.quantidadeCbCrachaLote = coluna(ra, QStringLiteral("QUANTIDADE_CABECAS_CRACHA"));
    r.sequenciaAbate = coluna(ra, QStringLiteral("SEQUENCIA_ABATE"));
    r.numeroCracha = coluna(ra, QStringLiteral("CRACHA"));
    r.numeroBrinco = coluna(ra, QStringLiteral("NUMERO_BRINCO"));
    r.sexo.value = coluna(ra, QStringLiteral("SEXO"));
    r.sexo.existeAnomalia = existe(ra, QStringLiteral("EXISTE_DESCLASSIFICACAO_SEXO"));
    r.idade.idFaixa = coluna(ra, QStringLiteral("ID_IDADE"));
    r.idade.codigoFaixa = coluna(ra, QStringLiteral("CODIGO_IDADE"));
    r.idade.meses = coluna(ra, QStringLiteral("IDADE_MESES"));
    r.idade.existeAnomalia = existe(ra, QStringLiteral("EXISTE_DESCLASSIFICACAO_IDADE"));
    r.raca.idRaca = coluna(ra, QStringLiteral("ID_RACA"));
    r.raca.descricao = coluna(ra, QStringLiteral("DESCRICAO_RACA"));
    r.raca.existeAnomalia = existe(ra, QStringLiteral("EXISTE_DESCLASSIFICACAO_RACA"));
    r.destino.exigenciaCronologia = coluna(ra, QStringLiteral("EXIGENCIA_CRONOLOGIA"));
    r.destino.mesMinimoCronologia = coluna(ra, QStringLiteral("MES_MININO_CRONOLOGIA"));
    r.destino.mesMaximoCronologia = coluna(ra, QStringLiteral("MES_MAXIMO_CRONOLOGIA"));
    r.destino.motivoDesclassCronologia = coluna(ra, QStringLiteral("MOTIVO_DESCLASS_CRONOLOGIA"));
    // Never null: a lot without a destination has an empty code and key 0.
    r.destino.siglaDestinoAbate = Nullable(ra.asString(QStringLiteral("SIGLA")));
    // A null key would make proximoDestino throw, as it calls toNumber() on the destination it is
    // given.
    r.destino.idDestinoAbate = ra.isNull(QStringLiteral("ID_DESTINO_ABATE"))
                                   ? Nullable(0)
                                   : coluna(ra, QStringLiteral("ID_DESTINO_ABATE"));
}

// Reads the open row and not the record on screen, so it still gives the class found by the lookup
// after the operator has typed another. gravaClassificacao needs that earlier class to see what
// changed.
double RegistroAbateStore::idIdadeLida() const {
    return Q_RegistroAbate_->asFloat(QStringLiteral("ID_IDADE"));
}

// copiaRegistro leaves especie alone, so this is how the genre on file at the lookup is obtained.
double RegistroAbateStore::idEspecieLida() const {
    return Q_RegistroAbate_->asFloat(QStringLiteral("ID_ESPECIE"));
}

// Gives null when no record is open or none was found, instead of reading a row that is not there.
// bindDIA accepts that null.
Nullable RegistroAbateStore::idDiaLido() const {
    if (!Q_RegistroAbate_.isOpen() || Q_RegistroAbate_->eof())
        return {};
    return coluna(*Q_RegistroAbate_, QStringLiteral("ID_DIA"));
}

// Without rows, the three codes stand for themselves. With rows, only the codes that appear are
// replaced: if just "SB" comes back, NR and SB_EX keep what the caller had in them. Other codes
// are ignored.
void RegistroAbateStore::carregaSiglaRastreabilidade(double idLoteAbate, TSiglaRastreabilidade& siglas) {
    Q_SiglaRastreabilidade_.close();
    platform::Query& q = *Q_SiglaRastreabilidade_;
    bindSiglas(q, idLoteAbate);
    openOrTake(q);
    if (q.isEmpty()) {
        siglas.NR = QStringLiteral("NR");
        siglas.SB = QStringLiteral("SB");
        siglas.SB_EX = QStringLiteral("SB-EX");
        return;
    }
    for (; !q.eof(); q.next()) {
        const QString sigla = q.asString(QStringLiteral("SIGLA"));
        const QString identificacao = q.asString(QStringLiteral("IDENTIFICACAO_SIGLA"));
        if (sigla == QLatin1String("NR"))
            siglas.NR = identificacao;
        else if (sigla == QLatin1String("SB"))
            siglas.SB = identificacao;
        else if (sigla == QLatin1String("SB-EX"))
            siglas.SB_EX = identificacao;
    }
}

// Walks the lot's rows until it meets the record and returns that row's ORDEM. In a lot of 12
// records that no longer includes this one the result is 13, and in an empty lot it is 1.
qint32 RegistroAbateStore::buscaOrdemLote(double idLoteAbate, double idRegistroAbate) {
    qryBuscaOrdemAbate_.close();
    platform::Query& q = *qryBuscaOrdemAbate_;
    bindOrdem(q, idLoteAbate);
    openOrTake(q);
    for (; !q.eof(); q.next())
        if (q.asFloat(QStringLiteral("ID_REGISTRO_ABATE")) == idRegistroAbate)
            return q.asInteger(QStringLiteral("ORDEM"));
    // Not among the lot's records (it left the lot meanwhile): it counts after them, as the only record of
    // an empty lot is the first.
    return q.recordCount() + 1;
}

void RegistroAbateStore::carregaDIA(const Nullable& idDia, TDia& dia) {
    Q_DIA_.close();
    // Closes the query on the way out, also when reading a column throws.
    const auto fecha = qScopeGuard([this] { Q_DIA_.close(); });
    platform::Query& q = *Q_DIA_;
    bindDIA(q, idDia);
    openOrTake(q);
    // Cleared before the row is looked at, so a null idDIA afterwards means there is no DIA
    // record. The months and the class are left as they were in that case, so test idDIA before
    // using them; gravaNaTransacao decides by it too.
    dia.idDIA = {};
    if (!q.isEmpty()) {
        dia.idDIA = coluna(q, QStringLiteral("id_dia"));
        dia.idade.meses = coluna(q, QStringLiteral("idade_meses"));
        dia.idade.idFaixa = coluna(q, QStringLiteral("id_idade"));
    }
}

// Finds the class of a code and remembers the last answer until the next lookup of a record. It
// changes only the key and the first and last month in idade; codigoFaixa and meses remain the
// caller's.
bool RegistroAbateStore::buscaIdade(const Nullable& codigo, TIdade& idade) {
    const std::optional<QString> asked = codigo.isNull() ? std::nullopt : std::optional(codigo.text());
    // The display texts are compared, so the number 2 loaded with the record and a typed "2" share
    // one answer, while "2.0" is asked afresh.
    if (ageClassAsked_ && ageClassAsked_->codigo == asked) {
        idade.idFaixa = ageClassAsked_->idade.idFaixa;
        idade.faixaInicial = ageClassAsked_->idade.faixaInicial;
        idade.faixaFinal = ageClassAsked_->idade.faixaFinal;
        return ageClassAsked_->achou;
    }
    // Should the query throw, no answer is left remembered.
    ageClassAsked_.reset();
    Q_Idade_.close();
    // A null code is asked as NULL. A text that is not a number skips the query, so Q_Idade_ stays
    // closed and the code counts as not found.
    if (codigo.isNull() || codigoNumerico(codigo.text())) {
        platform::Query& q = *Q_Idade_;
        q.setParam(QStringLiteral("MES"), ParamType::Decimal, 0);
        // Declared without a value: between calls, only CODIGO_IDADE varies.
        q.declareParam(QStringLiteral("IDADE_MESES"), ParamType::Decimal);
        q.setParam(QStringLiteral("CODIGO_IDADE"), ParamType::Decimal, codigo.toVariant());
        q.open();
    }
    const bool achou = Q_Idade_.isOpen() && !Q_Idade_->eof();
    // Gives null when nothing was found, so the class of an earlier code does not linger in idade.
    const auto daFaixa = [&](const char* nome) {
        return achou ? coluna(*Q_Idade_, QLatin1String(nome)) : Nullable();
    };
    idade.idFaixa = daFaixa("ID_IDADE");
    idade.faixaInicial = daFaixa("MESES_INICIO");
    idade.faixaFinal = daFaixa("MESES_FIM");
    // A code that was not found is remembered as well, so asking for it again costs no second
    // query.
    ageClassAsked_ = AgeClassAsked{asked, achou, idade};
    return achou;
}

// Uses a query of its own, so checking a code disturbs neither Q_Idade_ nor the class buscaIdade
// remembers.
bool RegistroAbateStore::existeIdade(const QString& codigo) {
    if (!codigoNumerico(codigo))
        return false;
    platform::Query q(session::sessionConnection());
    q.setStatement(statements::ExisteIdade);
    q.setParam(QStringLiteral("id_dade"), ParamType::Text, codigo);
    q.open();
    return !q.isEmpty();
}

// Adds the valid genres to the session's list under chaveGenerosValidos without emptying it first.
// To hold one class alone, call limpaGenerosValidos before it, as keepOnlyValidGenresOf does.
void RegistroAbateStore::carregaGenerosValidos(double idIdade, double idEspecie) {
    Q_ValidaIdadeGenero_.close();
    platform::Query& q = *Q_ValidaIdadeGenero_;
    bindGenerosValidos(q, idIdade, idEspecie);
    openOrTake(q);
    QList<double> generos;
    for (; !q.eof(); q.next())
        generos << q.asFloat(QStringLiteral("ID_GENERO"));
    // Marked unknown before the list is touched: after an addition it may hold genres of several
    // classes, and a failure midway leaves it in doubt.
    keyHoldsOnly_.reset();
    session::addNumbersToClausulaIn(chaveGenerosValidos, generos);
}

// keyHoldsOnly_ has three states: empty when the list's content is not known, a null when the list
// is empty, and a class when it holds that class's genres alone. It turns to null only after the
// clearing has succeeded.
void RegistroAbateStore::limpaGenerosValidos() {
    keyHoldsOnly_.reset();
    session::LimpaClausulaIn(chaveGenerosValidos);
    keyHoldsOnly_ = Nullable();
}

void RegistroAbateStore::keepOnlyValidGenresOf(const Nullable& idIdade) {
    // An unknown state equals nothing, so the list is then rebuilt. With class 5 held, asking for
    // 5 again returns here; asking for null clears the list, and a second null returns here, as
    // two nulls are equal.
    if (keyHoldsOnly_ == idIdade)
        return;
    limpaGenerosValidos();
    if (idIdade.isNull())
        return;
    carregaGenerosValidos(idIdade.toNumber(), 0);
    // Set last, because carregaGenerosValidos has just marked the content unknown.
    keyHoldsOnly_ = idIdade;
}

// A null or zero genre is incompatible without any query. Otherwise one row is enough for a yes,
// and the answer may already be waiting from askAheadOfConfirmation.
bool RegistroAbateStore::idadeCompativelGenero(const Nullable& idIdade, const Nullable& idEspecie) {
    if (!temGenero(idEspecie))
        return false;
    Q_ValidaIdadeGenero_.close();
    platform::Query& q = *Q_ValidaIdadeGenero_;
    bindGenerosValidos(q, classeOuNenhuma(idIdade), idEspecie.toNumber());
    openOrTake(q);
    return !q.isEmpty();
}

// Leaves the list open for localizaGenero, generos and generoAtual, until fechaGeneros or the next
// call. An empty sexo is bound as "X", so the query never receives an empty text.
void RegistroAbateStore::abreGeneros(const Nullable& idLoteAbate, const QString& sexo) {
    Q_Genero_.close();
    platform::Query& q = *Q_Genero_;
    q.setParam(QStringLiteral("id_lote_abate"), ParamType::Decimal, idLoteAbate.toVariant());
    q.setParam(QStringLiteral("sexo"), ParamType::Text, sexo.isEmpty() ? QStringLiteral("X") : sexo);
    q.open();
}

// From here on localizaGenero returns false, generos an empty list and generoAtual nothing.
void RegistroAbateStore::fechaGeneros() {
    Q_Genero_.close();
}

// Searches the open query itself, the one whose current row generoAtual returns. A closed list
// gives false.
bool RegistroAbateStore::localizaGenero(const Nullable& idEspecieGado) {
    return Q_Genero_.isOpen() &&
           Q_Genero_->locate(QStringLiteral("id_especie_gado"), idEspecieGado.toVariant());
}

QList<TEspecieGado> RegistroAbateStore::generos() {
    QList<TEspecieGado> linhas;
    if (!Q_Genero_.isOpen())
        return linhas;
    platform::Query& q = *Q_Genero_;
    // The position is noted and put back after the walk, so listing the genres does not change the
    // one generoAtual returns.
    const int atual = q.recNo();
    for (q.first(); !q.eof(); q.next())
        linhas << TEspecieGado{coluna(q, QStringLiteral("id_especie_gado")),
                               coluna(q, QStringLiteral("descricao"))};
    q.setRecNo(atual);
    return linhas;
}

// Gives nothing when the list is closed or has no current row, as when it is empty.
std::optional<TEspecieGado> RegistroAbateStore::generoAtual() const {
    if (!Q_Genero_.isOpen() || Q_Genero_->eof())
        return std::nullopt;
    const platform::Query& q = *Q_Genero_;
    return TEspecieGado{coluna(q, QStringLiteral("id_especie_gado")), coluna(q, QStringLiteral("descricao"))};
}

// Three outcomes: nothing when the destination has no rule for the motive, true when DESCLASSIFICA
// is 1, and false for another value, null included.
std::optional<bool> RegistroAbateStore::desclassifica(const QString& siglaDestino, const QString& motivo) {
    Q_MotivoDesclassifica_.close();
    platform::Query& q = *Q_MotivoDesclassifica_;
    bindMotivo(q, siglaDestino, motivo);
    openOrTake(q);
    if (q.isEmpty())
        return std::nullopt;
    return coluna(q, QStringLiteral("DESCLASSIFICA")) == Nullable(1);
}

// Uses the first row the query gives and returns nothing when there is none. A null idDestino
// throws. No step asks this question ahead, so it is opened directly.
std::optional<desclassificacao::ProximoDestino> RegistroAbateStore::proximoDestino(const QString& motivo,
                                                                                   double idRegistroAbate,
                                                                                   const Nullable& idDestino,
                                                                                   qint32 mesFinal) {
    Q_ValidaMotivoCronologia_.close();
    platform::Query& q = *Q_ValidaMotivoCronologia_;
    q.setParam(QStringLiteral("motivo"), ParamType::Text, motivo);
    q.setParam(QStringLiteral("id_registro_abate"), ParamType::Decimal, idRegistroAbate);
    q.setParam(QStringLiteral("id_procedencia"), ParamType::Decimal, idDestino.toNumber());
    q.setParam(QStringLiteral("faixa_mes_final"), ParamType::Integer, mesFinal);
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return desclassificacao::ProximoDestino{q.asString(QStringLiteral("motivo_desclass_cronologia")),
                                            coluna(q, QStringLiteral("id_destino_abate"))};
}

// Saves everything or nothing. A failure inside the transaction reaches the caller as
// FalhaGravacao with the original message, except a lost connection, which passes through
// unchanged: the commit may or may not have arrived, and lastSaveRecorded can tell which.
void RegistroAbateStore::gravaClassificacao(const TRegistroAbate& registro, double idIdadeLida,
                                            const QString& motivoCronologia) {
    // Cleared first, so a save that fails before its writes cannot be confirmed with the values of
    // an earlier one.
    lastSave_.reset();
    session::Transaction transacao(session::sessionConnection());
    try {
        gravaNaTransacao(registro, idIdadeLida, motivoCronologia);
        transacao.commit();
    } catch (const platform::ConnectionLost&) {
        throw; // the server undid the transaction with the session
    } catch (const std::exception& erro) {
        // Rolled back here, before the failure is shown: the caller shows it in a modal box, and the write
        // lock must not stay held (other stations waiting on it) while the operator reads it.
        try {
            transacao.rollback();
        } catch (const std::exception&) {
            // The database already undid the transaction (a statement that rolls it back itself).
        }
        throw FalhaGravacao(mensagemDe(erro));
    }
}

// Runs inside gravaClassificacao's transaction and leaves the commit to it. idIdadeLida must be
// the class read by the lookup, not the one on screen. A null class or genre throws in toNumber()
// before any write is sent.
void RegistroAbateStore::gravaNaTransacao(const TRegistroAbate& registro, double idIdadeLida,
                                          const QString& motivoCronologia) {
    const QSqlDatabase conexao = session::sessionConnection();
    const double idRegistro = registro.idRegistroAbate.toNumber();

    // Another station may have saved this record since the lookup read it. Everything below was decided
    // from the class the lookup read: whether the class changes, and so which history rows stay. Once another
    // station's save changed that class, no decision taken from the screen can leave what this save alone
    // would have left (the history the other save removed is gone), so the save is refused before it writes
    // anything. The class on file is read under the transaction's lock (Oracle locks the row; the embedded
    // database's write transaction already holds its lock), so no other save can slip in after the check.
    platform::Query Q_Auxiliar(conexao);
    Q_Auxiliar.setStatement(statements::IdadeGravadaRegistroAbate);
    Q_Auxiliar.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
    platform::Query relogio(conexao);
    // The server's clock is read in the same batch as the class on file; it supplies the
    // DATA_CRONOLOGIA stamp.
    session::perguntaDataServidor(relogio);
    platform::QueryBatch leitura(conexao);
    leitura.open(Q_Auxiliar);
    leitura.open(relogio);
    leitura.run();
    // If the lookup read class 3 and another station has since saved 4, the save is refused. If
    // the class on file is still 3, it goes on, whatever class the operator chose.
    const bool alteradoPorOutraEstacao =
        !Q_Auxiliar.eof() && Q_Auxiliar.asFloat(QStringLiteral("ID_IDADE")) != idIdadeLida;
    if (alteradoPorOutraEstacao)
        throw platform::Error(registroAlterado);

    // The writes wait on no answer of each other: they go together, in the order the rules ask for them.
    const Save gravacao{idRegistro, registro.idade.idFaixa.toNumber(),
                        registro.especie.idEspecieGado.toNumber(), session::dataServidorDe(relogio),
                        session::GetUsuario()};
    std::vector<std::unique_ptr<platform::Query>> escritas;
    // Queues one write with the record's key already bound. The returned reference stays valid
    // while the vector grows, because each query lives in its own allocation.
    const auto escrita = [&](const platform::Statement& statement) -> platform::Query& {
        escritas.push_back(std::make_unique<platform::Query>(conexao));
        escritas.back()->setStatement(statement);
        escritas.back()->setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, idRegistro);
        return *escritas.back();
    };
    platform::Query& atualiza = escrita(statements::AtualizaRegistroAbate);
    atualiza.setParam(QStringLiteral("ID_IDADE"), ParamType::Decimal, gravacao.idIdade);
    atualiza.setParam(QStringLiteral("DATA_CRONOLOGIA"), ParamType::DateTime, gravacao.dataCronologia);
    atualiza.setParam(QStringLiteral("USUARIO_CRONOLOGIA"), ParamType::Text, gravacao.usuario);
    atualiza.setParam(QStringLiteral("ID_ESPECIE"), ParamType::Decimal, gravacao.idEspecie);
    auto excluiMotivo = [&](const QString& motivo) {
        escrita(statements::ExcluiHistoricoMotivo)
            .setParam(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), ParamType::Text, motivo);
    };
    // Each insert below follows a delete of the same motive, so saving a record again does not
    // pile up rows for it.
    auto insereAnomalia = [&](const QString& motivo) {
        platform::Query& insere = escrita(statements::InsereHistoricoAnomalia);
        insere.setParam(QStringLiteral("RESULTADO_CLASSIFICACAO"), ParamType::Text, resultadoNaoEnquadrado);
        insere.setParam(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), ParamType::Text, motivo);
        insere.setParam(QStringLiteral("PONTO_CONTROLE"), ParamType::Text,
                        QString::fromLatin1(desclassificacao::pontoCronologia));
    };

    const TAnomaliaItem& idade = registro.anomalias.idade;
    // With a DIA record the row of motivoIdadeDIA is removed in any case, and the age motive is
    // written again only if the age still disqualifies, so a corrected age loses its old row.
    // Without a DIA record these rows are left alone.
    if (!registro.DIA.idDIA.isNull()) {
        excluiMotivo(QString::fromLatin1(desclassificacao::motivoIdadeDIA));
        if (idade.desclassificado) {
            excluiMotivo(idade.siglaMotivo);
            insereAnomalia(idade.siglaMotivo);
        }
    }
    // Going from class 3 to 4 removes the chronology history; saving 3 again keeps it. Numbers
    // compare by value, so a decimal 3 equals a whole 3. The removal is queued ahead of the age
    // window's own insert.
    if (Nullable(idIdadeLida) != registro.idade.idFaixa)
        escrita(statements::ExcluiHistoricoCronologia);
    const TAnomaliaItem& cronologia = registro.anomalias.cronologia;
    // Both flags are needed: an animal outside the window gets no row when its destination does
    // not ask for the check.
    if (cronologia.validar && cronologia.desclassificado) {
        excluiMotivo(motivoCronologia);
        insereAnomalia(motivoCronologia);
    }
    // None of the writes has been sent before this batch runs, so an exception while preparing
    // them leaves the record as it was.
    platform::QueryBatch gravacoes(conexao);
    for (const auto& q : escritas)
        gravacoes.execute(*q);
    gravacoes.run();
    // Noted after the writes but before the commit, so that if the connection drops during the
    // commit, lastSaveRecorded still has the values to look for.
    lastSave_ = gravacao;
}

// Reads the record back and compares its class, genre, user and stamp with the last save's. Also
// false when no save got as far as finishing its writes.
bool RegistroAbateStore::lastSaveRecorded() {
    if (!lastSave_)
        return false;
    const Save& esperada = *lastSave_;
    const QSqlDatabase conexao = session::sessionConnection();
    session::Transaction leitura(conexao);
    platform::Query q(conexao);
    q.setStatement(statements::ClassificacaoRegistroAbate);
    q.setParam(QStringLiteral("ID_REGISTRO_ABATE"), ParamType::Decimal, esperada.idRegistro);
    q.open();
    // The clock stamp goes to a column of whole seconds, which may round it.
    const QDateTime data = q.asDateTime(QStringLiteral("DATA_CRONOLOGIA"));
    // A stamp of 10:00:05.700 stored as 10:00:06 is 300 ms away, and stored as 10:00:05 it is 700
    // ms away; both are accepted. isValid() is needed because msecsTo() gives 0 for an invalid
    // date, which would look like a match.
    const bool gravada = !q.eof() && q.asFloat(QStringLiteral("ID_IDADE")) == esperada.idIdade &&
                         q.asFloat(QStringLiteral("ID_ESPECIE")) == esperada.idEspecie &&
                         q.asString(QStringLiteral("USUARIO_CRONOLOGIA")) == esperada.usuario &&
                         data.isValid() && std::abs(data.msecsTo(esperada.dataCronologia)) < 1000;
    q.close();
    // Nothing was written, so the rollback merely ends the reading transaction.
    leitura.rollback();
    return gravada;
}

} // namespace station
