#pragma once

// The demo plant as rows: one generator (reference data, slaughter days, anomaly history) that hands each
// row to a sink, so the embedded database (SQLite statements) and the server (COPY) get the same plant
// from the same seed.

#include "suitedb/demo.h"

#include <QByteArray>

#include <initializer_list>
#include <span>
#include <variant>

namespace suitedb::demo {

// The tables the demo fills, parents before children: a sink that holds rows back may write them table by
// table in this order without breaking a reference.
enum class Table {
    Parametros,
    Idade,
    Genero,
    GeneroIdade,
    EspecieGado,
    Raca,
    MotivoDesclassificacao,
    DestinoAbate,
    DestinoAbateMotivo,
    ProximaProcedencia,
    SiglaIdentRastreabilidade,
    Dia,
    OrdemCompraGado,
    ItemOrdemCompraGado,
    RecebimentoGado,
    ItemRecebimentoGado,
    LoteAbate,
    LoteAbateCurral,
    RegistroAbate,
    HistoricoAnomalia,
};
inline constexpr int kTableCount = static_cast<int>(Table::HistoricoAnomalia) + 1;

struct TableColumns {
    const char* table;                    // upper case, as both schemas name it (unquoted)
    std::span<const char* const> columns; // in the order a row gives its values
};
const TableColumns& columnsOf(Table table);

// A value of a row: NULL, a whole number, a real number or a UTF-8 text (dates as ISO texts,
// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS").
using Value = std::variant<std::monostate, qint64, double, QByteArray>;

class RowSink {
public:
    virtual ~RowSink() = default;
    // One row of the table, a value per column of columnsOf(table).
    virtual void row(Table table, std::initializer_list<Value> values) = 0;
};

// Throws platform::Error for options the plant cannot have.
void checkOptions(const DemoOptions& options);

// Writes the whole plant of the options into the sink.
void writePlant(RowSink& sink, const DemoOptions& options);

} // namespace suitedb::demo
