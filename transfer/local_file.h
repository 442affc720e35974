// The local file of a transfer: one descriptor, raw bytes, closed on every path.
#pragma once

#include <cstddef>

namespace vantor {

class local_file {
public:
    local_file() = default;
    local_file(const local_file&) = delete;
    local_file& operator=(const local_file&) = delete;
    ~local_file();

    // Opens an existing file for reading.
    bool open_for_reading(const char* path);
    // Creates the file (owner read/write only: these are patients' documents) or empties it;
    // an exclusive create never touches a file that is already there.
    bool create_or_empty(const char* path, bool exclusive = false);
    bool is_open() const { return fd_ >= 0; }
    // False when the system reports that the file could not be closed cleanly.
    bool close();

    // Bytes read (0 at the end of the file), or -1.
    long read_some(void* buffer, std::size_t count);
    // True only when every byte reached the file.
    bool write_all(const void* bytes, std::size_t count);

private:
    int fd_ = -1;
};

}  // namespace vantor
