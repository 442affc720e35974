// The local file of a transfer: one handle, raw bytes, closed on every path, never inherited by
// child programs.
#pragma once

#include <cstddef>

namespace vantor {

class local_file {
public:
    local_file() = default;
    local_file(const local_file&) = delete;
    local_file& operator=(const local_file&) = delete;
    ~local_file();

    // Opens an existing file for reading; others may go on reading and writing it (the word
    // processor may still hold a document being stored).
    bool open_for_reading(const char* path);
    // Creates the file (its owner alone may read and write it: these are patients' documents)
    // or empties it; an exclusive create never touches a file that is already there. On Windows
    // nobody else can open the file until it is closed, so no half-written document is read.
    bool create_or_empty(const char* path, bool exclusive = false);
    bool is_open() const;
    // False when the system reports that the file could not be closed cleanly.
    bool close();

    // Bytes read (0 at the end of the file), or -1.
    long read_some(void* buffer, std::size_t count);
    // True only when every byte reached the file.
    bool write_all(const void* bytes, std::size_t count);

private:
#if defined(_WIN32)
    void* handle_ = reinterpret_cast<void*>(-1);  // a HANDLE; INVALID_HANDLE_VALUE when closed
#else
    int fd_ = -1;
#endif
};

}  // namespace vantor
