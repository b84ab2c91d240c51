#include "station/componenteconsulta.h"

#include "session/globallibrary.h"

namespace station {

platform::Query& ComponenteConsulta::query() {
    if (!query_) {
        query_ = std::make_unique<platform::Query>(session::sessionConnection());
        query_->setStatement(statement_);
    }
    return *query_;
}

void ComponenteConsulta::close() {
    if (query_)
        query_->close();
}

} // namespace station
