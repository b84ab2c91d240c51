#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>

namespace session {

// The module's own format settings: those of the regional settings, except the short date format, which
// the module's start-up replaces. The short date format is written the suite's way ("dd/mm/yyyy": d day,
// m month, y year, "/" the date separator of the regional settings).
class FormatSettings {
public:
    // The module-wide settings; they start as the system's regional settings.
    static FormatSettings& module();

    explicit FormatSettings(const QLocale& regional = QLocale::system());

    // Regional settings (decimal separator, date separator, ...); the short date format stays as it is.
    void setRegional(const QLocale& regional);
    const QLocale& locale() const { return locale_; }
    QChar decimalSeparator() const;
    QChar dateSeparator() const { return dateSeparator_; }

    void setShortDateFormat(const QString& format) { shortDateFormat_ = format; }
    const QString& shortDateFormat() const { return shortDateFormat_; }

    // A number written with the regional decimal separator (no thousands separators, blanks around allowed);
    // `fallback` when the text is not one.
    double toFloatDef(const QString& text, double fallback) const;
    QString formatDate(const QDate& date) const;
    QDate parseDate(const QString& text) const; // an invalid date when the text does not fit the format

private:
    QString qtDateFormat() const;

    QLocale locale_;
    QChar dateSeparator_;
    QString shortDateFormat_;
};

} // namespace session
