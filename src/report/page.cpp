/*
 * Builds the report in memory: a PNG of each chart and an A4 PDF. The charts are made once and
 * serve both, drawn first as images and then, scaled, on the PDF's first page. That page has a
 * fixed layout, while the tables after it flow over as many pages as they need. The sections pass
 * on one y by reference, the top of the free space on the current page, and move it down past what
 * they draw. Whoever starts a new page has to set y back to 0.
 */
#include "report/page.h"

#include "report/charts.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace report {

namespace {

constexpr int kResolution = 96; // page units per inch: an A4 page is 794 by 1123
const QSize kPngSize(1000, 500);
// Charts are laid out larger than their place on the page, so that their texts come out small.
constexpr qreal kChartScale = 1.35;

QFont font(int points, bool bold = false) {
    return reportFont(points, bold);
}

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString periodText(const Figures& f) {
    return f.from == f.to ? dateText(f.from)
                          : QStringLiteral("%1 a %2").arg(dateText(f.from), dateText(f.to));
}

// Rows of text in columns, going on to a new page (with the heading again) when the page is full.
class Table {
public:
    // The width, in page units, includes 2 units of padding at each side of the text.
    struct Column {
        qreal width;
        bool number; // aligned right
    };

    // Keeps references, so writer, painter and y must outlive the table. Moving the caller's own y
    // lets the next section go on below the last row.
    Table(QPdfWriter& writer, QPainter& painter, qreal& y, QVector<Column> columns)
        : writer_(writer), painter_(painter), y_(y), columns_(std::move(columns)) {}

    void heading(const QStringList& cells) {
        heading_ = cells;
        row(cells, true);
    }

    void row(const QStringList& cells, bool bold = false) {
        // The lowest y at which a whole row still fits: with a height of 1030 it is 1015, so a row
        // at 1015 stays and one at 1016 goes to a new page.
        const qreal bottom = painter_.viewport().height() - kRowHeight;
        if (y_ > bottom) {
            writer_.newPage();
            y_ = 0;
            // The repeated heading is passed as bold, which ends the recursion and keeps a heading
            // that itself opens a page from being drawn twice. A bold row such as the total goes
            // on to a new page without the heading.
            if (!bold && !heading_.isEmpty())
                row(heading_, true);
        }
        // Set after the page change, as a repeated heading leaves the bold font, and before the
        // text is cut, as fontMetrics() measures the current font.
        painter_.setFont(font(8, bold));
        qreal x = 0;
        for (qsizetype i = 0; i < cells.size() && i < columns_.size(); ++i) {
            const QRectF cell(x + 2, y_, columns_[i].width - 4, kRowHeight);
            const Qt::Alignment align = columns_[i].number ? Qt::AlignRight : Qt::AlignLeft;
            painter_.drawText(
                cell, static_cast<int>(align | Qt::AlignVCenter),
                painter_.fontMetrics().elidedText(cells[i], Qt::ElideRight, static_cast<int>(cell.width())));
            x += columns_[i].width;
        }
        y_ += kRowHeight;
        if (bold) {
            // x has reached the sum of the drawn widths, so the rule under a bold row is as wide
            // as its columns.
            painter_.drawLine(QPointF(0, y_), QPointF(x, y_));
        }
    }

private:
    static constexpr qreal kRowHeight = 15;

    QPdfWriter& writer_;
    QPainter& painter_;
    qreal& y_;
    QVector<Column> columns_;
    QStringList heading_;
};

void title(QPainter& p, qreal& y, const QString& text) {
    p.setFont(font(12, true));
    p.drawText(QRectF(0, y, p.viewport().width(), 22), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += 26;
}

// The period in numbers: each figure big, its meaning beside it on the same line.
void numbers(QPainter& p, qreal& y, const Figures& f) {
    const QString day = f.from == f.to ? QStringLiteral("no dia") : QStringLiteral("no período");
    const std::pair<int, QString> figures[] = {
        {f.carcasses, QStringLiteral("carcaças %1").arg(day)},
        {f.classified, QStringLiteral("classificadas neste ponto")},
        {f.waiting, QStringLiteral("aguardando classificação")},
        {f.changed, QStringLiteral("com a classe alterada neste ponto")},
        {f.disqualified, QStringLiteral("desclassificadas")},
    };
    // The divisor has to match the number of entries in figures, or they no longer share the width
    // evenly.
    const qreal width = p.viewport().width() / 5.0;
    qreal x = 0;
    for (const auto& [value, meaning] : figures) {
        p.setFont(font(18, true));
        p.drawText(QRectF(x, y, width - 6, 28), Qt::AlignLeft | Qt::AlignBottom, QString::number(value));
        p.setFont(font(8));
        p.drawText(QRectF(x, y + 28, width - 6, 26), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                   meaning);
        x += width;
    }
    y += 58;
}

void firstPage(QPainter& p, qreal& y, const Figures& f, std::vector<std::unique_ptr<Chart>>& charts,
               const QDateTime& madeAt) {
    p.setFont(font(15, true));
    p.drawText(QRectF(0, y, p.viewport().width(), 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Classificação de cronologia - %1").arg(periodText(f)));
    y += 26;
    p.setFont(font(9));
    p.drawText(QRectF(0, y, p.viewport().width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Empresa %1 · emitido em %2")
                   .arg(f.company)
                   .arg(madeAt.toString(QStringLiteral("dd/MM/yyyy HH:mm"))));
    y += 22;
    numbers(p, y, f);

    // Two charts side by side, or one across the page, row after row down to the foot of the page.
    const qreal width = p.viewport().width();
    // The divisor has to match the number of rows below. The heading and the numbers take 26 + 22
    // + 58 = 106, so a height of 1030 leaves 924 and gives rows of 231.
    const qreal rowHeight = (p.viewport().height() - y) / 4;
    // The result is dereferenced without a test for the end, so a name asked for must be one that
    // makeCharts gives its charts.
    const auto byName = [&charts](const char* name) -> Chart& {
        return **std::find_if(charts.begin(), charts.end(),
                              [name](const auto& c) { return c->name() == QLatin1String(name); });
    };
    // Each chart with its share of its row's width: the charts per lot need the room for their lots.
    const std::vector<std::vector<std::pair<const char*, qreal>>> rows{
        {{"classes-dia", 0.5}, {"desclassificacoes-motivo", 0.5}},
        {{"classes-lote", 1}},
        {{"desclassificacoes-destino", 0.35}, {"alteradas-lote", 0.65}},
        {{"ritmo", 1}}};
    for (const auto& row : rows) {
        qreal x = 0;
        for (const auto& [name, share] : row) {
            const QRectF target(x, y, width * share - 4, rowHeight - 4);
            // Both sides grow by the same factor, so the chart keeps its proportions when scaled
            // back into the target: 300 by 200 is laid out at 405 by 270.
            byName(name).draw(p, target, target.size() * kChartScale);
            x += width * share;
        }
        y += rowHeight;
    }
}

void ordersTable(QPdfWriter& writer, QPainter& p, qreal& y, const Figures& f) {
    title(p, y, QStringLiteral("Por ordem de compra (fornecedor)"));
    const qreal width = p.viewport().width();
    QVector<Table::Column> columns{{100, false}, {70, true}, {90, true}, {100, true}};
    // The sum of the four widths above (100 + 70 + 90 + 100), to be changed with them. The classes
    // share the rest: on a width of 700, five classes get 68 each.
    const qreal fixed = 360;
    const qreal perClass = f.classes.isEmpty() ? 0 : (width - fixed) / static_cast<qreal>(f.classes.size());
    QStringList heading{QStringLiteral("Ordem de compra"), QStringLiteral("Cabeças"),
                        QStringLiteral("Classificadas"), QStringLiteral("Desclassificadas")};
    for (const AgeClass& c : f.classes) {
        columns << Table::Column{perClass, true};
        heading << QStringLiteral("Classe %1").arg(c.code);
    }
    Table table(writer, p, y, columns);
    table.heading(heading);
    for (const OrderFigures& o : f.orders) {
        QStringList cells{QString::number(o.order), QString::number(o.carcasses),
                          QString::number(o.classified), QString::number(o.disqualified)};
        // Same order as the class columns of the heading; value() gives 0 for a class the order
        // has none of.
        for (const AgeClass& c : f.classes)
            cells << QString::number(o.byClass.value(c.id));
        table.row(cells);
    }
    QStringList total{QStringLiteral("Total"), QString::number(f.carcasses), QString::number(f.classified),
                      QString::number(f.disqualified)};
    for (const AgeClass& c : f.classes)
        total << QString::number(f.byClass.value(c.id));
    table.row(total, true);
    y += 12;
}

void lotsTable(QPdfWriter& writer, QPainter& p, qreal& y, const Figures& f) {
    title(p, y, QStringLiteral("Por lote"));
    // Matched to the lots by position, so there must be one label per lot, in the order of f.lots.
    const QStringList labels = lotLabels(f);
    Table table(
        writer, p, y,
        {{80, false}, {40, true}, {100, true}, {60, false}, {70, true}, {90, true}, {80, true}, {100, true}});
    table.heading({QStringLiteral("Lote"), QStringLiteral("Seq."), QStringLiteral("Ordem de compra"),
                   QStringLiteral("Destino"), QStringLiteral("Carcaças"), QStringLiteral("Classificadas"),
                   QStringLiteral("Alteradas"), QStringLiteral("Desclassificadas")});
    for (qsizetype i = 0; i < f.lots.size(); ++i) {
        const LotFigures& lot = f.lots[i];
        table.row({labels[i], QString::number(lot.sequence), QString::number(lot.order), lot.destination,
                   QString::number(lot.carcasses), QString::number(lot.classified),
                   QString::number(lot.changed), QString::number(lot.disqualified)});
    }
    y += 12;
}

// What each motive code of the charts and the list means.
void motivesTable(QPdfWriter& writer, QPainter& p, qreal& y, const Figures& f) {
    // Returns before the title, so that a period without motives leaves no empty section.
    if (f.byMotive.isEmpty())
        return;
    title(p, y, QStringLiteral("Motivos de desclassificação"));
    // The description gets what the other three columns leave: 110 + 130 + 90 = 330.
    Table table(writer, p, y,
                {{110, false}, {130, false}, {p.viewport().width() - 330.0, false}, {90, true}});
    table.heading({QStringLiteral("Motivo"), QStringLiteral("Tipo"), QStringLiteral("Descrição"),
                   QStringLiteral("Carcaças")});
    for (const MotiveCount& m : f.byMotive)
        table.row({m.motive, kindLabel(m.kind), m.description, QString::number(m.carcasses)});
    y += 12;
}

void disqualifiedList(QPdfWriter& writer, QPainter& p, qreal& y, const Figures& f) {
    title(p, y, QStringLiteral("Carcaças desclassificadas (%1)").arg(f.disqualifiedCarcasses.size()));
    if (f.disqualifiedCarcasses.isEmpty()) {
        p.setFont(font(9));
        p.drawText(QRectF(0, y, p.viewport().width(), 16), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Nenhuma carcaça desclassificada."));
        y += 16;
        return;
    }
    // The date only when the report spans several days.
    const bool range = f.from != f.to;
    QVector<Table::Column> columns{{80, false}, {60, true}, {90, true}, {50, true}, {60, false}};
    QStringList heading{QStringLiteral("Lote"), QStringLiteral("Sequência"), QStringLiteral("Crachá"),
                        QStringLiteral("Classe"), QStringLiteral("Destino")};
    // Column, heading and, further down, the cell of each row are put in front under the same
    // condition, as row() pairs cells with columns by position.
    if (range) {
        columns.prepend({70, false});
        heading.prepend(QStringLiteral("Data"));
    }
    // The motives take the rest of the width: the columns before them use 340, or 410 with the
    // date. A list too long for it is cut with an ellipsis by row().
    qreal used = 0;
    for (const Table::Column& c : columns)
        used += c.width;
    columns << Table::Column{p.viewport().width() - used, false};
    heading << QStringLiteral("Motivos");
    Table table(writer, p, y, columns);
    table.heading(heading);
    for (const DisqualifiedCarcass& c : f.disqualifiedCarcasses) {
        QStringList cells{c.lot,         QString::number(c.sequence),         c.badge, c.ageClass,
                          c.destination, c.motives.join(QStringLiteral(", "))};
        if (range)
            cells.prepend(dateText(c.date));
        table.row(cells);
    }
}

} // namespace

ReportFiles makeReport(const Figures& f, const QDateTime& madeAt) {
    ReportFiles files;
    std::vector<std::unique_ptr<Chart>> charts = makeCharts(f);
    for (const auto& chart : charts)
        files.images << ReportFiles::Image{chart->name(), chart->png(kPngSize)};

    QBuffer buffer(&files.pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // Resolution and page layout are set before the painter starts, because its viewport, from
        // which the sections take their width and height, comes from them at that moment.
        writer.setResolution(kResolution);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        writer.setTitle(QStringLiteral("Classificação de cronologia - %1").arg(periodText(f)));
        writer.setCreator(QStringLiteral("cronologia-report"));
        // Declared after the writer, so it is destroyed first: ending the painter completes the
        // document while writer and buffer still exist, and the block closes before files is
        // returned.
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        qreal y = 0;
        firstPage(painter, y, f, charts, madeAt);
        writer.newPage();
        // The writer knows nothing of y; without this the first table would start at the foot of
        // the new page.
        y = 0;
        ordersTable(writer, painter, y, f);
        lotsTable(writer, painter, y, f);
        motivesTable(writer, painter, y, f);
        disqualifiedList(writer, painter, y, f);
    }
    return files;
}

} // namespace report
