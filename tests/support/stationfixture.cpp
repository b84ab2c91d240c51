/*
 * Gives one test its own database, session, work folder and station window. The row builders all
 * end in insert(), which throws on a database error, so a bad fixture row stops the test where it
 * is made. Rows refer to each other by key, so the usual order is parameters, destination, lot,
 * records, and then station(), which creates the window only when first asked.
 */
#include "support/stationfixture.h"

#include "platform/error.h"
#include "session/serverhelpers.h"
#include "station/classificacaocronologia.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

// The session is built from db, so db must stay declared before it in the class.
StationFixture::StationFixture(qint64 company, Engine engine)
    : db(engine), session(db, QString::number(company)), company_(company) {
    hadTmpdir_ = qEnvironmentVariableIsSet("TMPDIR");
    savedTmpdir_ = qgetenv("TMPDIR");
    // Redirected after the old value is saved and before the session connects, so work files go to
    // this fixture's folder.
    qputenv("TMPDIR", QFile::encodeName(tmp_.path()));
    session.connect();
}

// The window is released by hand, ahead of the members' own destruction, so that it ends while
// TMPDIR still names the fixture's folder.
StationFixture::~StationFixture() {
    station_.reset();
    if (hadTmpdir_)
        qputenv("TMPDIR", savedTmpdir_);
    else
        qunsetenv("TMPDIR");
}

QString StationFixture::workDir() const {
    return session::DiretorioTrabalho();
}

// Replaces an earlier PORT.INI whole; a short write counts as a failure too.
void StationFixture::writePortIni(const QByteArray& contents) const {
    QFile file(workDir() + QStringLiteral("PORT.INI"));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
        throw platform::Error(QStringLiteral("Cannot write PORT.INI"));
}

// Names go into the SQL text and values are bound by position. Both loops walk the same map in key
// order, which keeps mark and value in step: SEXO "M" with ID_IDADE 1 becomes "(ID_IDADE, SEXO)
// VALUES (?, ?)", bound as 1, then "M".
void StationFixture::insert(const QString& table, const QVariantMap& row) const {
    QStringList columns, marks;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns << it.key();
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO TULKO_PEC.%1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QSqlQuery q(db.raw());
    if (!q.prepare(sql))
        throw platform::DatabaseError(q.lastError().text() + QStringLiteral(" in ") + sql);
    for (const QVariant& value : row)
        q.addBindValue(value);
    if (!q.exec())
        throw platform::DatabaseError(q.lastError().text() + QStringLiteral(" in ") + sql);
}

// Each call inserts a new row, so a test passes its changes as overrides in a single call, not in
// a second one.
void StationFixture::parametros(const QVariantMap& overrides) const {
    QVariantMap row{
        {QStringLiteral("CODIGO_EMPRESA"), company_},
        {QStringLiteral("METODO_IDENTIFICA_ANIMAL_ABATE"), QStringLiteral("C")},
        {QStringLiteral("ID_LAYOUT_ETQ_IDENTIFICA_ABATE"), 3},
        {QStringLiteral("MODO_DESCLASSIFICACAO_RASTREAB"), 1},
        {QStringLiteral("UTILIZA_TOLERANCIA_DESCL_IDADE"), 1},
        {QStringLiteral("TOLERANCIA_MES"), 0},
        {QStringLiteral("PONTO_DESCLASS_CRONOLOGIA"), QStringLiteral("CRO")},
        {QStringLiteral("ABATE_GENERO_NAO_NEGOCIADO"), 1},
    };
    // A column among the defaults is replaced, as TOLERANCIA_MES 3 over 0; another column is added
    // to the row.
    for (auto it = overrides.cbegin(); it != overrides.cend(); ++it)
        row.insert(it.key(), it.value());
    insert(QStringLiteral("PARAMETROS"), row);
}

// An invalid scalar means no row was found, so repeated calls with one sigla insert it once, and
// destinations can share a motive.
void StationFixture::motivo(const QString& sigla) const {
    if (!db.scalar(QStringLiteral("SELECT 1 FROM MOTIVO_DESCLASSIFICACAO WHERE SIGLA = '%1'").arg(sigla))
             .isValid())
        insert(QStringLiteral("MOTIVO_DESCLASSIFICACAO"), {{QStringLiteral("SIGLA"), sigla}});
}

// The motive is registered before the destination row that names it. An empty motive is written as
// NULL, not as empty text, and so are limits left at their defaults.
void StationFixture::destino(int id, const QString& sigla, int exigencia, const QVariant& minimo,
                             const QVariant& maximo, const QString& motivoCronologia) const {
    if (!motivoCronologia.isEmpty())
        motivo(motivoCronologia);
    insert(QStringLiteral("DESTINO_ABATE"),
           {{QStringLiteral("ID_DESTINO_ABATE"), id},
            {QStringLiteral("SIGLA"), sigla},
            {QStringLiteral("DESCRICAO"), QStringLiteral("Destino ") + sigla},
            {QStringLiteral("EXIGENCIA_CRONOLOGIA"), exigencia},
            {QStringLiteral("MES_MININO_CRONOLOGIA"), minimo},
            {QStringLiteral("MES_MAXIMO_CRONOLOGIA"), maximo},
            {QStringLiteral("MOTIVO_DESCLASS_CRONOLOGIA"),
             motivoCronologia.isEmpty() ? QVariant() : QVariant(motivoCronologia)}});
}

// The order is inserted only when its key is not there yet, so lots 1 and 2 made with the default
// idOrdem share order 1. The destination is not created here: call destino() first, or pass a null
// idDestino.
void StationFixture::lote(int idLote, const QVariant& idDestino, int sequencia, int numero,
                          int idOrdem) const {
    if (!db.scalar(
               QStringLiteral("SELECT 1 FROM ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = %1").arg(idOrdem))
             .isValid())
        insert(QStringLiteral("ORDEM_COMPRA_GADO"), {{QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdem},
                                                     {QStringLiteral("CODIGO_EMPRESA"), company_}});
    insert(QStringLiteral("LOTE_ABATE"), {{QStringLiteral("ID_LOTE_ABATE"), idLote},
                                          {QStringLiteral("SEQUENCIA"), sequencia},
                                          {QStringLiteral("NUMERO_LOTE"), numero},
                                          {QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdem},
                                          {QStringLiteral("ID_DESTINO_ABATE"), idDestino}});
}

// The caller's columns are laid over the three defaults, so a DATA_ABATE in `row` moves the record
// to another day.
void StationFixture::registro(int id, int idLote, const QVariantMap& row) const {
    QVariantMap all{{QStringLiteral("ID_REGISTRO_ABATE"), id},
                    {QStringLiteral("ID_LOTE_ABATE"), idLote},
                    {QStringLiteral("DATA_ABATE"), dataAbateIso}};
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        all.insert(it.key(), it.value());
    insert(QStringLiteral("REGISTRO_ABATE"), all);
}

// The date is set only when the window is created here; a later call returns the same window and
// keeps a date the test has changed since.
TF_ClassificacaoCronologia* StationFixture::station() {
    if (!station_ && showNewStation())
        station_->setDataAbate(dataAbate);
    return station_.get();
}

// Pointers from earlier calls are dangling after this, because the old window is destroyed before
// the new one is made.
TF_ClassificacaoCronologia* StationFixture::showNewStation() {
    closeStation();
    station_ = std::make_unique<TF_ClassificacaoCronologia>();
    station_->show();
    if (!QTest::qWaitForWindowActive(station_.get()))
        return nullptr;
    return station_.get();
}

// close() comes first so that the window gets its close event, which destruction alone would not
// send. Without a window this does nothing.
void StationFixture::closeStation() {
    if (station_)
        station_->close();
    station_.reset();
}
