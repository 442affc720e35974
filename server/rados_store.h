// Documents as objects of a Ceph RADOS pool, so that several vantord front-ends on several hosts
// serve the same records and a lost disk or host loses none (the pool keeps its copies).
// D:\MRDATA\78\3.doc is the object "D/MRDATA/78/3.doc". A store is staged here, in an unlinked
// temporary file, and handed to the pool as one write at commit: acknowledged only once the pool
// has it, so a store cut off leaves nothing and no reader sees half a document. A fetch reads in
// chunks, each asserting the version the first one read, so it never mixes two versions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/record_store.h"

namespace vantord {

class rados_store final : public record_store {
public:
    // Connects with the cluster's configuration file (monitors, keyring) to the pool. Null with
    // why in error when it cannot. staging: the folder for stores in progress.
    static std::unique_ptr<rados_store> connect(const std::string& conf, const std::string& pool,
                                                const std::string& staging, std::string& error);
    ~rados_store() override;
    rados_store(const rados_store&) = delete;
    rados_store& operator=(const rados_store&) = delete;

    wire_status begin_store(const mapped_name& name, bool replace, std::unique_ptr<pending_store>& store) override;
    wire_status open_document(const mapped_name& name, std::unique_ptr<document_source>& source) override;
    wire_status remove(const mapped_name& name) override;
    std::string describe() const override { return "rados pool " + pool_; }

    // The largest document the pool takes in one write.
    std::uint64_t largest_document() const { return largest_; }

private:
    rados_store(void* cluster, std::string pool, std::string staging, std::uint64_t largest)
        : cluster_(cluster), pool_(std::move(pool)), staging_(std::move(staging)), largest_(largest)
    {
    }
    void* cluster_;  // rados_t
    std::string pool_;
    std::string staging_;
    std::uint64_t largest_;
};

// The object name of a mapped remote name: its parts joined by '/'.
std::string object_name(const mapped_name& name);

}  // namespace vantord
