/*
 * Builds the condition and sort lines of a search statement and puts them into its list of lines.
 * searchCondition yields a line with a parameter name and, apart from it, the value to bind;
 * replaceCondition and replaceOrder find their place by marker lines and throw when one is
 * missing. Field names and operators do enter the statement as text, so searchCondition quotes the
 * name and accepts only operators from operadores.
 */
#include "forms/pesquisasql.h"

#include "platform/error.h"

namespace forms {

namespace {

const QString contendo = QStringLiteral("Contendo");
const QString iniciado = QStringLiteral("Iniciado");
const QString finalizado = QStringLiteral("Finalizado");

bool isBlankOrControl(QChar c) {
    return c.unicode() <= u' ';
}

// The backslash is escaped too, being the escape character itself: 50%_A becomes 50\%\_A.
QString likeLiteral(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

// Searches from the end, so that an equal line higher up in the list is not picked.
qsizetype lastLine(const QStringList& lines, const QString& marker) {
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (lines[i].trimmed() == marker)
            return i;
    throw platform::Error(QStringLiteral("A instrução da pesquisa não tem a linha \"%1\"!").arg(marker));
}

} // namespace

const QStringList& operadores() {
    static const QStringList list{iniciado,
                                  finalizado,
                                  contendo,
                                  QStringLiteral("="),
                                  QStringLiteral("<"),
                                  QStringLiteral("<="),
                                  QStringLiteral(">"),
                                  QStringLiteral(">="),
                                  QStringLiteral("<>")};
    return list;
}

QString trimmedText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text[begin]))
        ++begin;
    while (end > begin && isBlankOrControl(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString quotedName(const QString& name) {
    QString inner = name;
    return u'"' + inner.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Here % and _ in the value keep their LIKE meaning, and an operator other than the three named
// ones is written as it stands: = with D'AGUA gives = 'D''AGUA'.
QString Predicado(const QString& operador, const QString& valor) {
    QString value = trimmedText(valor);
    value.replace(u'\'', QStringLiteral("''"));
    if (operador == contendo)
        return QStringLiteral("LIKE '%") + value + QStringLiteral("%' ");
    if (operador == iniciado)
        return QStringLiteral("LIKE '") + value + QStringLiteral("%' ");
    if (operador == finalizado)
        return QStringLiteral("LIKE '%") + value + QStringLiteral("' ");
    return operador + QStringLiteral(" '") + value + QStringLiteral("' ");
}

// Example: NOME, Contendo, " 10% " and Upper give the line WHERE Upper("NOME") LIKE :PESQUISA
// ESCAPE '\' and the value %10\%%, in which only the first and last percent signs are wildcards.
Condition searchCondition(const QString& field, const QString& operador, const QString& text,
                          LetterCase rule) {
    if (field.isEmpty())
        throw platform::Error(QStringLiteral("Escolha o campo da pesquisa!"));
    if (!operadores().contains(operador))
        throw platform::Error(QStringLiteral("Escolha o operador da pesquisa!"));

    QString value = trimmedText(text);
    QString expression = quotedName(field);
    // Text and column must be converted the same way, or a match would depend on the case in which
    // the stored value is written.
    switch (rule) {
    case LetterCase::Upper:
        value = value.toUpper();
        expression = QStringLiteral("Upper(") + expression + u')';
        break;
    case LetterCase::Lower:
        value = value.toLower();
        expression = QStringLiteral("Lower(") + expression + u')';
        break;
    case LetterCase::Identical:
        break;
    }

    const QString parameter = u':' + searchParameter;
    const bool pattern = operador == contendo || operador == iniciado || operador == finalizado;
    if (!pattern)
        return {QStringLiteral("WHERE ") + expression + u' ' + operador + u' ' + parameter + u' ', value};

    const QString any = QStringLiteral("%");
    // An empty text leaves only wildcards, % or %%, and so finds each row whose field is not null.
    const QString before = operador == iniciado ? QString() : any;
    const QString after = operador == finalizado ? QString() : any;
    return {QStringLiteral("WHERE ") + expression + QStringLiteral(" LIKE ") + parameter +
                QStringLiteral(" ESCAPE '\\' "),
            before + likeLiteral(value) + after};
}

void replaceCondition(QStringList& lines, const QString& conditionLine) {
    // With the marker at 3, an old condition at 4 and the order marker at 5, two lines are removed
    // from 3 on; the marker and the new condition then go in at 3 and 4, above the order marker.
    const qsizetype where = lastLine(lines, whereMarker);
    const qsizetype order = lastLine(lines, orderMarker);
    if (order > where)
        lines.remove(where, order - where);
    lines.insert(where, whereMarker);
    lines.insert(where + 1, conditionLine);
}

void replaceOrder(QStringList& lines, const QString& field, platform::Dialect dialect) {
    const qsizetype order = lastLine(lines, orderMarker);
    // Removing the old marker and ordering first keeps repeated sorts from piling up.
    lines.remove(order, lines.size() - order);
    lines << orderMarker
          << QStringLiteral("ORDER BY ") + quotedName(field) +
                 (dialect == platform::Dialect::SQLite ? QStringLiteral(" NULLS LAST") : QString());
}

} // namespace forms
