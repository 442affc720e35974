// A store in progress: written to a temporary file beside its target and renamed into place
// only when complete, so no reader ever sees half a document and a store cut off leaves nothing.
#pragma once

#include <cstddef>
#include <string>

#include "server/unique_fd.h"
#include "server/background_sync.h"
#include "transfer/codec.h"

namespace vantord {

class staged_store {
public:
    staged_store() = default;
    staged_store(const staged_store&) = delete;
    staged_store& operator=(const staged_store&) = delete;
    ~staged_store();  // an uncommitted store is discarded

    // Starts a store of file inside folder (which it keeps open). Returns 0, or errno. With sync,
    // the document and its name are on disk before commit returns 0.
    int begin(unique_fd folder, std::string file, bool sync = true);
    bool active() const { return bool(data_); }
    bool write(const void* bytes, std::size_t count);
    std::size_t bytes() const { return bytes_; }

    // Makes the document visible under its name: ok; refused when it exists and may not be
    // replaced; failed when the server's storage fails. The store is over either way.
    vantor::wire_status commit(bool replace);
    void discard();

private:
    unique_fd folder_;
    unique_fd data_;
    std::string file_;
    std::string temporary_;
    std::size_t bytes_ = 0;
    bool sync_ = true;
    background_sync early_sync_;  // declared after data_: gone before the file closes
};

}  // namespace vantord
