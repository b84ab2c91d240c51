#pragma once

// A station on a suite database built for one test, on the test's engine: an empty suite database, the
// module's session connected to it (Global_Library) for a company, the work directory in a temporary folder
// of its own (so "PORT.INI" is the test's), dialogs answered by a script, and the station window, shown
// and active.
// Fixture rows go in through insert() and the small builders below, exactly the rows a case needs.

#include "platform/dialogs.h"
#include "support/controls.h"
#include "support/sessionfixture.h"
#include "support/suitedbfixture.h"

#include <QDate>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class TF_ClassificacaoCronologia;

class StationFixture {
public:
    // The slaughter date of the fixture's records; station() sets the screen to it.
    static inline const QDate dataAbate{2025, 6, 25};
    static inline const QString dataAbateIso = QStringLiteral("2025-06-25");

    explicit StationFixture(qint64 company = 1, Engine engine = currentEngine());
    ~StationFixture();
    StationFixture(const StationFixture&) = delete;
    StationFixture& operator=(const StationFixture&) = delete;

    SuiteDbFixture db;
    SessionFixture session;
    platform::ScriptedDialogs dialogs;

    // The module's work directory for this fixture (ends in "/"); "PORT.INI" goes here.
    QString workDir() const;
    void writePortIni(const QByteArray& contents) const;

    // Inserts one row into a table of the suite (TULKO_PEC); values are bound as given (dates as QDate or
    // ISO text, NULL as a null QVariant, on either engine).
    void insert(const QString& table, const QVariantMap& row) const;

    // The company's parameter row: badge station, no DIA rule, CRO station, genres not restricted to the
    // purchase order; `overrides` replaces columns (a null QVariant writes NULL).
    void parametros(const QVariantMap& overrides = {}) const;
    // A destination with its chronology window; a motive is registered first when it is not yet.
    void destino(int id, const QString& sigla, int exigencia = 0, const QVariant& minimo = {},
                 const QVariant& maximo = {}, const QString& motivo = {}) const;
    void motivo(const QString& sigla) const;
    // A purchase order of the fixture's company (created once) and a lot of it.
    void lote(int idLote, const QVariant& idDestino, int sequencia = 1, int numero = 100,
              int idOrdem = 1) const;
    // A slaughter record on the fixture's date; `row` sets or overrides columns.
    void registro(int id, int idLote, const QVariantMap& row = {}) const;

    // The station window: created and shown at the first call, active, its slaughter date then set to
    // dataAbate. Null when it could not be activated.
    TF_ClassificacaoCronologia* station();
    // Creates a new window and shows it, active, with the slaughter date its start-up chose (the previous
    // window is closed and released). Null when it could not be activated.
    TF_ClassificacaoCronologia* showNewStation();
    void closeStation();

private:
    QTemporaryDir tmp_;
    QByteArray savedTmpdir_;
    bool hadTmpdir_ = false;
    qint64 company_;
    std::unique_ptr<TF_ClassificacaoCronologia> station_;
};
