// Documents as files below one folder of a local disk: D:\MRDATA\78\3.doc is root/D/MRDATA/78/3.doc.
// A store is staged in a temporary file beside its target and renamed into place (staged_store).
#pragma once

#include <string>

#include "server/record_store.h"

namespace vantord {

class local_store final : public record_store {
public:
    // root_fd: the served folder, opened once and kept by the caller. With sync, a stored
    // document and its name are on disk before its commit succeeds.
    local_store(int root_fd, std::string root, bool sync) : root_fd_(root_fd), root_(std::move(root)), sync_(sync) {}

    wire_status begin_store(const mapped_name& name, bool replace, std::unique_ptr<pending_store>& store) override;
    wire_status open_document(const mapped_name& name, std::unique_ptr<document_source>& source) override;
    wire_status remove(const mapped_name& name) override;
    std::string describe() const override { return "root " + root_; }

private:
    int root_fd_;
    std::string root_;
    bool sync_;
};

}  // namespace vantord
