#pragma once

#include "report/figures.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

// The supervisor's report as files, made in memory so that nothing is written until all of it is made.
namespace report {

struct ReportFiles {
    QByteArray pdf;
    struct Image {
        QString name; // the chart's ("classes-lote")
        QByteArray png;
    };
    QVector<Image> images;
};

// The report of the figures, in Portuguese: an A4 PDF whose first page holds the period in numbers and
// every chart, followed by the table per purchase order and the list of disqualified carcasses; and a
// PNG of each chart. Needs the application object of Qt Widgets (see charts.h).
ReportFiles makeReport(const Figures& figures, const QDateTime& madeAt);

} // namespace report
