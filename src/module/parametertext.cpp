/*
 * Walks the text line by line on views, copying only the value it returns.
 */
#include "module/parametertext.h"

namespace module {

QString parameterValue(QStringView text, QStringView name) {
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = text.sliced(start, end - start);
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.first(equals).compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(equals + 1).toString();
        // CR LF is skipped as one line end. In "A=1\r\nB=2" the first line ends at 3 and the next
        // starts at 5.
        const bool crlf = end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n';
        start = end + (crlf ? 2 : 1);
    }
    return {};
}

} // namespace module
