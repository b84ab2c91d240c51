/*
 * Builds the report's six charts from its Figures and paints them on any painter or into a PNG.
 * makeCharts calls one builder per chart; each copies the counts into Qt series, tracks the
 * highest count to size the count axis, and joins series and axes. Chart then puts the finished
 * QChart in a scene of its own, through which draw renders it, and png goes through draw as well.
 * Bars and their names are matched by position alone, so each builder must fill categories and
 * values in the same order.
 */
#include "report/charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QBuffer>
#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsScene>
#include <QHorizontalBarSeries>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QSet>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <algorithm>

namespace report {

namespace {

QChart* newChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(reportFont(11, true));
    // A chart may be rendered right after it is built; an animated one would be caught before its
    // bars had grown.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->legend()->setFont(reportFont(8));
    chart->setMargins(QMargins(4, 4, 4, 4));
    return chart;
}

// A count axis that starts at 0 and shows whole numbers only.
QValueAxis* countAxis(int most) {
    auto* axis = new QValueAxis;
    const int top = std::max(most, 1);
    // Leaves a tenth of headroom, rounded up, for the counts printed past the bars' ends: 20 gives
    // 0 to 22, 21 gives 0 to 24. With no carcasses top is 1 and the range 0 to 2, never empty.
    axis->setRange(0, top + (top + 9) / 10);
    // Small counts ask for fewer ticks, since ticks at fractions would print as repeated whole
    // numbers under "%d". applyNiceNumbers may then change both the range and the tick count.
    axis->setTickCount(std::min(top + 1, 6));
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setLabelsFont(reportFont(8));
    return axis;
}

QBarCategoryAxis* categoryAxis(const QStringList& categories, bool upright) {
    auto* axis = new QBarCategoryAxis;
    axis->append(categories);
    axis->setLabelsFont(reportFont(upright ? 7 : 8));
    if (upright)
        axis->setLabelsAngle(-90);
    return axis;
}

// The order matters: a series can be attached to an axis only once both belong to the chart. The
// chart takes ownership of the series and the axes, so callers do not delete them.
void attach(QChart* chart, QAbstractSeries* series, QAbstractAxis* x, QAbstractAxis* y) {
    chart->addSeries(series);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
}

QBarSet* barSet(const QString& label, const QList<qreal>& values) {
    auto* set = new QBarSet(label);
    set->append(values);
    return set;
}

// With 12 lots the numbers lie flat, with 13 to 24 they stand upright, and from 25 on they are
// hidden and perLotTitle adds the count, as in "(25 lotes)". Both functions must use the same
// kNamedLots, or a chart could lose its names without saying how many lots it shows.
constexpr qsizetype kUprightLots = 12;
constexpr qsizetype kNamedLots = 24;

// The lots' axis: their numbers upright when more than a few, and none when even so they would not fit (Qt
// cuts a label wider than its lot to dots): the table per lot names them in the same order.
QBarCategoryAxis* lotAxis(const Figures& f) {
    QBarCategoryAxis* axis = categoryAxis(lotLabels(f), f.lots.size() > kUprightLots);
    axis->setLabelsVisible(f.lots.size() <= kNamedLots);
    return axis;
}

// A chart per lot's title, with the count of lots when the axis does not name them (in the order of the
// slaughter, as the table per lot).
QString perLotTitle(const QString& title, const Figures& f) {
    return f.lots.size() <= kNamedLots ? title
                                       : QStringLiteral("%1 (%2 lotes)").arg(title).arg(f.lots.size());
}

QChart* classesOfThePeriod(const Figures& f) {
    QChart* chart = newChart(QStringLiteral("Classes de idade (classificadas neste ponto)"));
    QStringList categories;
    QList<qreal> values;
    int most = 0;
    // Youngest at the top of the chart: a horizontal chart draws its first category at the bottom.
    for (auto c = f.classes.crbegin(); c != f.classes.crend(); ++c) {
        categories << classLabel(*c);
        // A class without carcasses still gets its 0, which keeps the values in step with the
        // categories.
        values << f.byClass.value(c->id);
        most = std::max(most, f.byClass.value(c->id));
    }
    auto* series = new QHorizontalBarSeries;
    QBarSet* set = barSet(QStringLiteral("Carcaças"), values);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    set->setLabelColor(Qt::black);
    chart->legend()->hide();
    // The bars are horizontal, so the count axis goes to the bottom and the categories to the
    // left, the reverse of the charts with upright bars.
    attach(chart, series, countAxis(most), categoryAxis(categories, false));
    return chart;
}

QChart* classesPerLot(const Figures& f) {
    QChart* chart = newChart(perLotTitle(QStringLiteral("Classes de idade por lote"), f));
    auto* series = new QStackedBarSeries;
    // One set per class, holding one value per lot in the order of f.lots; lotAxis names the lots
    // in that same order.
    for (const AgeClass& c : f.classes) {
        QList<qreal> values;
        for (const LotFigures& lot : f.lots)
            values << lot.byClass.value(c.id);
        series->append(barSet(classLabel(c), values));
    }
    int most = 0;
    for (const LotFigures& lot : f.lots)
        most = std::max(most, lot.classified);
    chart->legend()->setAlignment(Qt::AlignRight);
    attach(chart, series, lotAxis(f), countAxis(most));
    return chart;
}

QChart* perMotive(const Figures& f) {
    QChart* chart = newChart(QStringLiteral("Carcaças desclassificadas por motivo"));
    QStringList categories;
    QList<qreal> values;
    int most = 0;
    // Walked backwards, as in classesOfThePeriod, so that the first motive of byMotive ends at the
    // top.
    for (auto m = f.byMotive.crbegin(); m != f.byMotive.crend(); ++m) {
        // The kind in the label also keeps apart a motive that occurs under two kinds: the
        // category axis drops a repeated name, and the names after it would shift against their
        // bars.
        categories << QStringLiteral("%1 (%2)").arg(m->motive, kindLabel(m->kind));
        values << m->carcasses;
        most = std::max(most, m->carcasses);
    }
    auto* series = new QHorizontalBarSeries;
    QBarSet* set = barSet(QStringLiteral("Carcaças"), values);
    set->setColor(QColor(192, 57, 43));
    set->setLabelColor(Qt::black);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->legend()->hide();
    attach(chart, series, countAxis(most), categoryAxis(categories, false));
    return chart;
}

QChart* perDestination(const Figures& f) {
    QChart* chart = newChart(QStringLiteral("Carcaças desclassificadas por destino"));
    QStringList categories;
    QList<qreal> values;
    int most = 0;
    for (const Count& d : f.byDestination) {
        categories << (d.name.isEmpty() ? QStringLiteral("sem destino") : d.name);
        values << d.carcasses;
        most = std::max(most, d.carcasses);
    }
    auto* series = new QBarSeries;
    QBarSet* set = barSet(QStringLiteral("Carcaças"), values);
    set->setColor(QColor(192, 57, 43));
    set->setLabelColor(Qt::black);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->legend()->hide();
    attach(chart, series, categoryAxis(categories, false), countAxis(most));
    return chart;
}

QChart* changedPerLot(const Figures& f) {
    QChart* chart = newChart(
        perLotTitle(QStringLiteral("Classe do primeiro ponto mantida ou alterada aqui, por lote"), f));
    QList<qreal> kept;
    QList<qreal> changed;
    int most = 0;
    for (const LotFigures& lot : f.lots) {
        // The two parts add up to the lot's classified count: 40 classified with 6 changed stack
        // as 34 and 6. This relies on changed being counted among classified.
        kept << lot.classified - lot.changed;
        changed << lot.changed;
        most = std::max(most, lot.classified);
    }
    auto* series = new QStackedBarSeries;
    QBarSet* keptSet = barSet(QStringLiteral("Mantida"), kept);
    keptSet->setColor(QColor(149, 165, 166));
    QBarSet* changedSet = barSet(QStringLiteral("Alterada neste ponto"), changed);
    changedSet->setColor(QColor(230, 126, 34));
    series->append(keptSet);
    series->append(changedSet);
    // Below, so that the lots keep the width their numbers need (Qt cuts a label wider than its lot).
    chart->legend()->setAlignment(Qt::AlignBottom);
    attach(chart, series, lotAxis(f), countAxis(most));
    return chart;
}

QChart* pace(const Figures& f) {
    QChart* chart = newChart(QStringLiteral("Ritmo: carcaças classificadas a cada 15 minutos, por usuário"));
    auto* x = new QDateTimeAxis;
    x->setFormat(f.from == f.to ? QStringLiteral("HH:mm") : QStringLiteral("dd/MM HH:mm"));
    x->setLabelsFont(reportFont(8));
    x->setTickCount(9);
    int most = 0;
    QDateTime first;
    QDateTime last;
    QList<QLineSeries*> lines;
    // With more than one user, all of them together, dashed: a stop of the line is a drop of this one.
    QMap<QDateTime, int> together;
    for (auto user = f.pace.cbegin(); user != f.pace.cend(); ++user) {
        auto* line = new QLineSeries;
        line->setName(user.key().isEmpty() ? QStringLiteral("(sem usuário)") : user.key());
        for (const PaceSlot& slot : user.value()) {
            // A date-time axis places its points by milliseconds since the epoch, so the series
            // must use the same unit.
            line->append(static_cast<qreal>(slot.start.toMSecsSinceEpoch()), slot.carcasses);
            // A slot's sum starts at 0 when first met. The map keeps the slots sorted by time, so
            // the dashed line runs from left to right whatever the order of the users.
            together[slot.start] += slot.carcasses;
            if (!first.isValid() || slot.start < first)
                first = slot.start;
            if (!last.isValid() || slot.start > last)
                last = slot.start;
        }
        lines << line;
    }
    // The sum of a slot is at least as high as any one user's count in it, so this maximum fits
    // the users' lines as well as the dashed one.
    for (const int carcasses : together)
        most = std::max(most, carcasses);
    if (f.pace.size() > 1) {
        auto* all = new QLineSeries;
        all->setName(QStringLiteral("Todos"));
        for (auto t = together.cbegin(); t != together.cend(); ++t)
            all->append(static_cast<qreal>(t.key().toMSecsSinceEpoch()), t.value());
        all->setPen(QPen(Qt::darkGray, 1.5, Qt::DashLine));
        lines << all;
    }
    if (first.isValid()) {
        // A single slot would give a range of no width; it is widened to 15 minutes, so one slot
        // at 08:00 shows 08:00 to 08:15. Without any slot the axis keeps its default range.
        x->setRange(first, std::max(last, first.addSecs(15 * 60)));
    }
    QValueAxis* y = countAxis(most);
    // The axes are added once, ahead of the loop, because the lines share them; attach would add
    // them again for each line.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QLineSeries* line : lines) {
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
    }
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
}

} // namespace

// The scene takes ownership of the chart with addItem and deletes it when it goes itself, so
// chart_ must not be deleted separately.
Chart::Chart(QString name, QChart* chart)
    : name_(std::move(name)), scene_(std::make_unique<QGraphicsScene>()), chart_(chart) {
    scene_->addItem(chart_);
}

Chart::~Chart() = default;

// The chart is laid out at layoutSize and then scaled into target with its proportions kept, fonts
// included: a layout of 800 by 400 in a target of 400 by 400 is drawn at 400 by 200. The layout is
// redone on each call, so one Chart can be drawn at several sizes.
void Chart::draw(QPainter& painter, const QRectF& target, const QSizeF& layoutSize) {
    chart_->resize(layoutSize);
    const QRectF source(QPointF(0, 0), layoutSize);
    scene_->setSceneRect(source);
    scene_->render(&painter, target, source, Qt::KeepAspectRatio);
}

QByteArray Chart::png(const QSize& size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the chart need not cover them all.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRectF(QPointF(0, 0), QSizeF(size)), QSizeF(size));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// All six are made even when their counts are empty. The builders copy what they need, so f may go
// once this returns.
std::vector<std::unique_ptr<Chart>> makeCharts(const Figures& f) {
    std::vector<std::unique_ptr<Chart>> charts;
    charts.push_back(std::make_unique<Chart>(QStringLiteral("classes-dia"), classesOfThePeriod(f)));
    charts.push_back(std::make_unique<Chart>(QStringLiteral("classes-lote"), classesPerLot(f)));
    charts.push_back(std::make_unique<Chart>(QStringLiteral("desclassificacoes-motivo"), perMotive(f)));
    charts.push_back(std::make_unique<Chart>(QStringLiteral("desclassificacoes-destino"), perDestination(f)));
    charts.push_back(std::make_unique<Chart>(QStringLiteral("alteradas-lote"), changedPerLot(f)));
    charts.push_back(std::make_unique<Chart>(QStringLiteral("ritmo"), pace(f)));
    return charts;
}

QStringList lotLabels(const Figures& f) {
    QStringList labels;
    QSet<QString> taken;
    for (const LotFigures& lot : f.lots) {
        QString label = lot.number;
        // Two lots numbered 12 with ids 7 and 9 become "12" and "12 (9)". The category axis drops
        // repeated names, which would leave later lots under the wrong label.
        if (taken.contains(label))
            label = QStringLiteral("%1 (%2)").arg(lot.number).arg(lot.id);
        taken.insert(label);
        labels << label;
    }
    return labels;
}

QString kindLabel(const QString& kind) {
    if (kind == QLatin1String("IDADE"))
        return QStringLiteral("idade");
    if (kind == QLatin1String("DIA"))
        return QStringLiteral("DIA");
    if (kind == QLatin1String("CRONOLOGIA"))
        return QStringLiteral("janela de cronologia");
    // Codes are compared with letter case; an empty or unknown one ends here.
    return QStringLiteral("outro");
}

QFont reportFont(int points, bool bold) {
    return QFont(QStringLiteral("Liberation Sans"), points, bold ? QFont::Bold : QFont::Normal);
}

QString classLabel(const AgeClass& c) {
    // One arg call fills both markers in a single pass, so a "%2" inside the code would stay as
    // text.
    return c.description.isEmpty() ? c.code : QStringLiteral("%1 - %2").arg(c.code, c.description);
}

} // namespace report
