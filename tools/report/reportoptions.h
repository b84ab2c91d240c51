#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

// What the report was asked for, from its command line, the environment and the host's settings files.
struct ReportOptions {
    QString database; // "SERVER NAME": the suite database file, or host:port/database on the server
    QString user;
    QString password; // from CRONOLOGIA_PASSWORD (never the command line)
    qint64 company = 0;
    bool companyGiven = false;
    QDate from;
    QDate to;
    QString out; // the PDF; the charts' PNGs go beside it
    bool demo = false;
    QString printOnly; // --help or --version: the text to print instead of running
};

// Reads the options; throws platform::Error for a bad command line, a range that runs backwards, or an
// output whose folder cannot be written. Needs no application object.
ReportOptions parseReportOptions(const QStringList& arguments);

// Where the PNG of a chart goes: beside the PDF, its name without ".pdf" followed by "-<chart>.png".
QString imagePath(const QString& pdfPath, const QString& chart);
