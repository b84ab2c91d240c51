#pragma once

#include "report/figures.h"

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>
#include <vector>

class QChart;
class QFont;
class QGraphicsScene;
class QPainter;

namespace report {

// One chart of the report, in a scene of its own so that it draws with no window. Needs the application
// object of Qt Widgets (Qt Charts draws through graphics widgets), on any platform, offscreen included.
class Chart {
public:
    Chart(QString name, QChart* chart);
    ~Chart();
    Chart(const Chart&) = delete;
    Chart& operator=(const Chart&) = delete;

    // The chart's part of its file names ("classes-lote").
    const QString& name() const { return name_; }
    // Draws the chart laid out at `layoutSize` into the target rectangle of a painter, scaled to fit.
    void draw(QPainter& painter, const QRectF& target, const QSizeF& layoutSize);
    // The chart as a PNG image of that size.
    QByteArray png(const QSize& size);

private:
    QString name_;
    std::unique_ptr<QGraphicsScene> scene_;
    QChart* chart_; // owned by the scene
};

// The charts of the page, by name:
//   classes-dia                age classes of the period
//   classes-lote               age classes per lot (stacked)
//   desclassificacoes-motivo   disqualified carcasses per motive
//   desclassificacoes-destino  disqualified carcasses per destination
//   alteradas-lote             classes kept and changed at this point per lot (stacked)
//   ritmo                      carcasses classified per quarter of an hour, per user and (with more than
//                              one) all together
std::vector<std::unique_ptr<Chart>> makeCharts(const Figures& figures);

// What names a lot on the page: its number, made unique when two lots of a period share one.
QStringList lotLabels(const Figures& figures);

// The type face of the page and its charts (Arial's metrics, as the suite's screens).
QFont reportFont(int points, bool bold = false);

// "2 - 2 dentes permanentes".
QString classLabel(const AgeClass& ageClass);

// The kind of a motive as the page names it: "idade", "DIA", "janela de cronologia" or "outro".
QString kindLabel(const QString& kind);

} // namespace report
