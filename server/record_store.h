// Where vantord keeps the documents it serves: the operations a session needs, whatever holds
// them (a folder on a local disk, a RADOS pool). Each operation answers with the status the client
// is sent: ok; refused (no such document, a name that may not be stored or replaced); failed (the
// storage failed).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "server/path_mapping.h"
#include "transfer/codec.h"

namespace vantord {

using vantor::wire_status;

// A document being fetched: its bytes in order, all of one version.
class document_source {
public:
    virtual ~document_source() = default;
    // Up to count bytes into buffer: how many (0 at the end), or -1 when it cannot be read on.
    virtual long read(void* buffer, std::size_t count) = 0;
};

// A store in progress. The document gets its name only at commit; one destroyed before then
// leaves nothing behind.
class pending_store {
public:
    virtual ~pending_store() = default;
    // False once the document cannot be kept (failure() says why).
    virtual bool write(const void* bytes, std::size_t count) = 0;
    virtual std::size_t bytes() const = 0;
    // ok; refused when the name exists and may not be replaced; failed. Over either way.
    virtual wire_status commit() = 0;
    // Why a write or the commit failed, for the audit trail; empty when none did.
    virtual const std::string& failure() const = 0;
};

class record_store {
public:
    virtual ~record_store() = default;
    // Begins a store under name; with replace an existing document may be replaced at commit.
    // The store in `store` when ok.
    virtual wire_status begin_store(const mapped_name& name, bool replace, std::unique_ptr<pending_store>& store) = 0;
    // The document in `source` when ok.
    virtual wire_status open_document(const mapped_name& name, std::unique_ptr<document_source>& source) = 0;
    virtual wire_status remove(const mapped_name& name) = 0;
    // What is served, for the trail: "root /srv/mrdata", "rados pool vantor".
    virtual std::string describe() const = 0;
};

}  // namespace vantord
