#pragma once
// The keys that name a record list row's document, exactly as the database gave them, or why
// they cannot: the numbers travel in 16 bits, so one beyond them (or with a fraction) names no
// document and must not become another's number.

#include "browser/read_words.h"
#include "platform/core/dataview/store.h"
#include "platform/core/text.h"

#include <variant>

struct document_keys {
    platform::Text patient_id;
    short visit_id;
    short file_no;
};

std::variant<document_keys, no_document> row_document(const platform::dataview::Store& records, long row);
