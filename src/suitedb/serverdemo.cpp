/*
 * Loads the generated demo plant into PostgreSQL. The generator hands its records to row(), which
 * writes each as one line of COPY text into the buffer of its table, and send() copies the filled
 * buffers and empties them. loadDemoPlant() must call send() once more after the generator, as the
 * sink does not flush on destruction, and only then moves the history sequence, whose new value is
 * read from the loaded rows.
 */
#include "suitedb/serverdemo.h"

#include "suitedb/demoplant.h"
#include "suitedb/serverconnection.h"

#include <QLocale>

#include <array>

namespace suitedb::server {

namespace {

// Holds the rows of each table in COPY's text format and sends them table by table, parents first, when
// they grow large and at the end: the rows of many tables come interleaved, and one connection copies
// into one table at a time.
class CopySink : public demo::RowSink {
public:
    explicit CopySink(Connection& connection) : connection_(connection) {}

    // The values carry no column names: their order must be that of columnsOf(table).columns,
    // which send() puts in the COPY statement.
    void row(demo::Table table, std::initializer_list<demo::Value> values) override {
        QByteArray& rows = rows_[static_cast<size_t>(table)];
        const qsizetype before = rows.size();
        bool first = true;
        for (const demo::Value& value : values) {
            if (!first)
                rows += '\t';
            first = false;
            append(rows, value);
        }
        rows += '\n';
        held_ += rows.size() - before;
        // Tested after the newline, so a COPY always carries whole rows.
        if (held_ >= kSendAt)
            send();
    }

    void send() {
        // Tables go out in the order of demo::Table, so that order decides which is copied first.
        for (size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].isEmpty())
                continue;
            const demo::TableColumns& t = demo::columnsOf(static_cast<demo::Table>(i));
            QByteArray copy = QByteArrayLiteral("COPY tulko_pec.") + t.table + " (";
            for (size_t c = 0; c < t.columns.size(); ++c)
                copy += (c ? ", " : "") + QByteArray(t.columns[c]);
            copy += ") FROM STDIN";
            connection_.copyIn(copy, rows_[i]);
            rows_[i] = QByteArray();
        }
        held_ = 0;
    }

private:
    static constexpr qsizetype kSendAt = 64 << 20;

    static void append(QByteArray& rows, const demo::Value& value) {
        if (const auto* integer = std::get_if<qint64>(&value)) {
            rows += QByteArray::number(*integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            // The shortest digits that read back as the same double: 0.1 goes out as 0.1.
            rows += QByteArray::number(*real, 'g', QLocale::FloatingPointShortest);
        } else if (const auto* text = std::get_if<QByteArray>(&value)) {
            // These four characters would otherwise be read as an escape, a column end or a row
            // end; a, tab, b goes out as the four characters a\tb.
            for (const char c : *text) {
                switch (c) {
                case '\\':
                    rows += "\\\\";
                    break;
                case '\t':
                    rows += "\\t";
                    break;
                case '\n':
                    rows += "\\n";
                    break;
                case '\r':
                    rows += "\\r";
                    break;
                default:
                    rows += c;
                }
            }
        } else {
            // Empty text writes nothing between its tabs, so it stays distinct from NULL.
            rows += "\\N";
        }
    }

    Connection& connection_;
    std::array<QByteArray, demo::kTableCount> rows_;
    qsizetype held_ = 0;
};

} // namespace

void loadDemoPlant(Connection& connection, const DemoOptions& options) {
    CopySink sink(connection);
    demo::writePlant(sink, options);
    sink.send();
    // The station's history keys follow the demo's.
    connection.exec("SELECT pg_catalog.setval('tulko_pec.sq_historico_anomalia'::regclass, "
                    "max(id_historico_anomalia)::bigint) "
                    "FROM tulko_pec.historico_anomalia");
}

} // namespace suitedb::server
