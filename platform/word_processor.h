#pragma once
// The word processor that shows a fetched document: on Windows Word through automation, elsewhere
// LibreOffice (`soffice` found on PATH), started detached so the document stays with the user.
// One connection per use: connect(), set_visible(), open(), release() (the destructor releases).

#include "platform/text.h"

#include <memory>

namespace platform {

class WordProcessor {
public:
    WordProcessor();
    ~WordProcessor();
    WordProcessor(const WordProcessor&) = delete;
    WordProcessor& operator=(const WordProcessor&) = delete;

    // To a new instance: 0 or more when connected, negative when no word processor can be reached.
    long connect();
    void set_visible(bool visible);
    // Opens a local file (in the file system's own encoding); `confirm_conversions` false: no
    // question about the file's format. false when the word processor could not be started.
    bool open(const Text& file, bool confirm_conversions);
    // Leaves the word processor and the document with the user.
    void release();

private:
    struct Instance;
    std::unique_ptr<Instance> instance_;
};

}  // namespace platform
