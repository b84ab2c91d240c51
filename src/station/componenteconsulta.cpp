/*
 * Creates the query on first use and then keeps that same object, so closing it leaves it ready to
 * reopen.
 */
#include "station/componenteconsulta.h"

#include "platform/error.h"
#include "session/globallibrary.h"

namespace station {

platform::Query& ComponenteConsulta::query() {
    if (!query_) {
        query_ = std::make_unique<platform::Query>(session::sessionConnection());
        query_->setStatement(statement_);
    }
    return *query_;
}

const platform::Query* ComponenteConsulta::operator->() const {
    // A const caller cannot create the query, so it throws here where the non-const arrow would
    // create one.
    if (!query_)
        throw platform::Error(QStringLiteral("%1 was never opened.").arg(QLatin1String(statement_.name())));
    return query_.get();
}

void ComponenteConsulta::close() {
    if (query_)
        query_->close();
}

} // namespace station
