#pragma once

#include <QString>
#include <optional>

namespace merge {

// The copy's schema, before any of its rows is read: the tables read are tables (not views or
// virtual tables) with the columns read, none of them computed; no trigger or view anywhere; no
// index on an expression. Returns a refusal, none when the schema is sound.
std::optional<QString> schemaRefusal(const QString& copyPath);

} // namespace merge
