#pragma once

#include "platform/statement.h"

#include <QString>
#include <QStringList>

// The statement text of the search dialogs: the caller's SELECT wrapped in an outer query whose search
// and sort sections sit below marker lines, so that a search replaces only its condition and a sort only
// its ordering.
namespace forms {

inline const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString orderMarker = QStringLiteral("/* Clausula ORDER BY */");
// The search text never enters the statement: it is bound to this parameter.
inline const QString searchParameter = QStringLiteral("PESQUISA");

// The comparison operators offered, in the order of the operator list.
const QStringList& operadores();

// How the search text and the field are compared with respect to letter case.
enum class LetterCase { Upper, Lower, Identical };

// Leading and trailing blanks and control characters removed.
QString trimmedText(const QString& text);

// A name written as a quoted identifier, inner double quotes doubled.
QString quotedName(const QString& name);

// The comparison text for one operator with the value written as a string literal (quotes doubled):
// "Contendo" gives "LIKE '%value%' ". Kept for callers that build their own conditions; the dialogs
// bind the search text instead (see searchCondition).
QString Predicado(const QString& operador, const QString& valor);

// One search condition: the line to put below the search marker, and the value to bind to
// searchParameter. The text is trimmed and matched literally (LIKE wildcards included) and with the
// letter-case rule (LIKE is case-sensitive in both dialects: the embedded database's sessions make it so).
// Throws platform::Error when the field or the operator is not chosen.
struct Condition {
    QString line;
    QString value;
};
Condition searchCondition(const QString& field, const QString& operador, const QString& text,
                          LetterCase rule);

// Replaces the search section (the search marker and the condition below it) with the marker and the
// given condition line.
void replaceCondition(QStringList& lines, const QString& conditionLine);

// Replaces the sort section (the sort marker and every line after it) with an ascending order by field,
// empty values last as Oracle and the server engine order them: the embedded database, which would put
// them first, is told so.
void replaceOrder(QStringList& lines, const QString& field, platform::Dialect dialect);

} // namespace forms
