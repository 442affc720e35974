#pragma once
// Every statement text the program runs against the hospital's database, by name: the
// catalogue's, the five views' queries, and the age-in-months expression in a statement of its
// own. tools/quorlin-statements prints them per dialect, so that texts no database here runs
// (Oracle's) can still be checked.

#include "platform/core/transaction.h"

#include <string_view>
#include <vector>

namespace views {

struct named_statement {
    std::string_view name;
    const platform::Sql& sql;
};

std::vector<named_statement> every_statement();

}  // namespace views
