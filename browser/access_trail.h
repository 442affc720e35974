#pragma once
// The access trail: one line in the system log for every read of a record document, refused
// reads included, so that a site can see who read which patient's document from where. It names
// the document, never its content, and holds no password. Nothing goes to the hospital database.
//
// A line (UTF-8, fields in this order, values percent-encoded where they hold a space, a double
// quote, a percent sign or a control character; an absent value is empty):
//   read time=2026-12-23T08:15:02+08:00 workstation=WARD12-PC user=DOCTOR1 patient=12345678
//        visit=3 file=2 remote=D:\MRDATA\78\12345678\2.doc result=0

#include "platform/core/log_sink.h"
#include "platform/core/text.h"

#include <QDateTime>
#include <memory>
#include <string>

struct access_trail_read {
    QDateTime time;
    QString workstation;
    platform::Text db_user;
    platform::Text patient_id;
    short visit_id = 0;
    short file_no = 0;
    platform::Text remote_file;
    long result = 0;
};

std::string access_trail_line(const access_trail_read& read);

class access_trail {
public:
    explicit access_trail(std::unique_ptr<platform::LogSink> sink);

    // The document whose remote name the record row change has just worked out: the read that
    // follows names it, whichever patient row is current by then.
    void document(const platform::Text& patient_id, short visit_id, short file_no);
    // A read of that document has returned `result` (0 the document arrived).
    void read(const platform::Text& db_user, const platform::Text& remote_file, long result);

    // Another sink for the lines that follow (tests read them back); the document stays.
    void send_to(std::unique_ptr<platform::LogSink> sink) { sink_ = std::move(sink); }

private:
    std::unique_ptr<platform::LogSink> sink_;
    platform::Text patient_id_;
    short visit_id_ = 0;
    short file_no_ = 0;
};

// The system's own log: syslog (ident "quorlin", facility authpriv) or the Windows Event Log.
std::unique_ptr<platform::LogSink> system_log();
