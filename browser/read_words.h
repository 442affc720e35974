#pragma once
// What a ward user reads about a read of a record document, beside the library's code in
// st_result: the meaning in a few words for the status line, and for a failed fetch the message
// that says what to do about it. The codes are get_file's (tools/result_meaning.cpp gives IT
// staff the same codes in English).

#include <QString>

struct read_words {
    QString meaning;  // a few words, for the status line and st_result's tool tip
    QString advice;  // the message box of a failed fetch: what went wrong and who can help
};

// A fetch that failed with `code` (any code but VANTOR_OK).
read_words fetch_words(int code);

// After a fetch of VANTOR_OK: the document is on the screen, or the word processor could not show it.
QString shown_words();
QString not_shown_words();
// Abandoned by the user before the fetch returned.
QString abandoned_words();
// While the fetch runs; until its turn comes, it waits for an abandoned one to return.
QString waiting_words();
QString receiving_words(qint64 bytes);

// Why there is no document to read: none chosen (none current, or the patient has none), or the
// row's keys cannot be carried to the database and the record path as the database gave them.
// `meaning` is the short note beside the record list's title ("" when none was chosen), `advice`
// what "阅读病历" says instead of reading.
enum class no_document { none_chosen, patient_id_not_carried, visit_out_of_range, file_no_out_of_range };
read_words no_document_words(no_document why);

// The title of a failed fetch's message box.
QString fetch_failure_title();
