#pragma once
// A real vantord for an end-to-end test, serving a temporary root on one loopback address, with
// the documents the test stores on it through the library's put_file.

#include "tests/support/vantord_process.h"

#include <QTemporaryDir>

#include <memory>
#include <string>

namespace e2e {

class RecordServer {
public:
    explicit RecordServer(std::string address);

    bool listening() const { return server_ && server_->listening(); }
    std::string log() const { return server_ ? server_->log() : std::string(); }
    // put_file's result for `bytes` stored as `remote_name`.
    int store(const char* remote_name, const char* bytes);

private:
    std::string address_;
    QTemporaryDir dir_;
    std::unique_ptr<vantor_test::vantord_process> server_;
};

}  // namespace e2e
