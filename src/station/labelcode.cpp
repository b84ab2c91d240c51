#include "station/labelcode.h"

namespace station {

namespace {

// A part of the label as a whole number: decimal digits only (no sign, no blanks), at least one. Parts are
// at most four characters long, so the value cannot overflow.
std::optional<int> number(QStringView part) {
    if (part.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : part) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

} // namespace

std::optional<LabelCode> decodificaEtiqueta(const QString& barcode) {
    const QStringView code(barcode);
    const auto sequencia = number(code.mid(0, 4).trimmed());
    const auto dia = number(code.mid(4, 2));
    const auto mes = number(code.mid(6, 2));
    const auto ano = number(code.mid(8, 4));
    if (!sequencia || !dia || !mes || !ano)
        return std::nullopt;
    const QDate data(*ano, *mes, *dia);
    if (!data.isValid() || data == QDate(1899, 12, 30))
        return std::nullopt;
    return LabelCode{*sequencia, data};
}

std::optional<LabelCode> leEtiqueta(const QString& codigo) {
    const auto comoLido = decodificaEtiqueta(codigo);
    qsizetype inicio = 0;
    while (inicio < codigo.size() && codigo.at(inicio).isSpace())
        ++inicio;
    constexpr qsizetype etiquetaInteira = 12;
    if (inicio == 0 || codigo.size() - inicio < etiquetaInteira)
        return comoLido;
    const auto semBrancos = decodificaEtiqueta(codigo.mid(inicio));
    if (!comoLido || !semBrancos)
        return comoLido ? comoLido : semBrancos;
    if (comoLido->sequencia != semBrancos->sequencia || comoLido->dataAbate != semBrancos->dataAbate)
        return std::nullopt;
    return comoLido;
}

} // namespace station
