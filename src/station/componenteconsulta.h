#pragma once

#include "platform/query.h"
#include "platform/statement.h"

#include <memory>

namespace station {

// A query component of the screen: it lives as long as the screen, runs one statement of the catalog on
// the session's connection and keeps its result (and its current row) until it is closed or reopened,
// so that later steps can read the row an earlier step chose. It is bound to the connection at its first
// use, so a screen can be built before the session connects.
class ComponenteConsulta {
public:
    explicit ComponenteConsulta(const platform::Statement& statement) : statement_(statement) {}

    platform::Query& query();
    platform::Query* operator->() { return &query(); }
    platform::Query& operator*() { return query(); }
    // The result as it stands; throws platform::Error when the component was never used.
    const platform::Query* operator->() const;
    const platform::Query& operator*() const { return *operator->(); }

    // Open with a result; false before the first use.
    bool isOpen() const { return query_ && query_->isOpen(); }
    // Closes it when it was ever used.
    void close();

private:
    const platform::Statement& statement_;
    std::unique_ptr<platform::Query> query_;
};

} // namespace station
