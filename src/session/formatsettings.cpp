/*
 * Reads and writes numbers and dates by a regional locale and a short date format kept apart from
 * it. Both date directions translate that format anew at each call, so a changed format or
 * separator applies at once.
 */
#include "session/formatsettings.h"

namespace session {

namespace {

// The separator that the regional short date format puts between its parts; "/" when it has none.
QChar dateSeparatorOf(const QLocale& locale) {
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    for (const QChar c : format)
        if (!c.isLetter() && !c.isSpace() && c != u'\'')
            return c;
    return u'/';
}

} // namespace

FormatSettings& FormatSettings::module() {
    static FormatSettings settings;
    return settings;
}

FormatSettings::FormatSettings(const QLocale& regional) {
    setRegional(regional);
}

void FormatSettings::setRegional(const QLocale& regional) {
    locale_ = regional;
    // Without the rejection, "1.234" under a decimal-comma locale would read as 1234 instead of
    // giving the fallback.
    locale_.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    dateSeparator_ = dateSeparatorOf(regional);
    // Filled only while empty: the constructor takes the regional format, and later calls keep the
    // one in place.
    if (shortDateFormat_.isEmpty())
        shortDateFormat_ = locale_.dateFormat(QLocale::ShortFormat);
}

QChar FormatSettings::decimalSeparator() const {
    const QString point = locale_.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.front();
}

double FormatSettings::toFloatDef(const QString& text, double fallback) const {
    bool ok = false;
    const double value = locale_.toDouble(text.trimmed(), &ok);
    return ok ? value : fallback;
}

QString FormatSettings::qtDateFormat() const {
    QString qt;
    for (const QChar c : shortDateFormat_) {
        // Qt reads "m" as minutes, so both cases become "M": with separator "-", "dd/mm/yyyy"
        // gives "dd-MM-yyyy".
        if (c == u'm' || c == u'M')
            qt += u'M';
        else if (c == u'D')
            qt += u'd';
        else if (c == u'Y')
            qt += u'y';
        else if (c == u'/')
            qt += dateSeparator_;
        else
            qt += c;
    }
    return qt;
}

QString FormatSettings::formatDate(const QDate& date) const {
    return date.toString(qtDateFormat());
}

QDate FormatSettings::parseDate(const QString& text) const {
    return QDate::fromString(text.trimmed(), qtDateFormat());
}

} // namespace session
