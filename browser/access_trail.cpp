/*
 * Turns each read of a document into one line of text and hands it to a log sink. document()
 * stores which document is meant, and read() joins that with the user, remote file, result,
 * current time and host name, so document() has to come first. The stored values serve further
 * reads until document() is called again.
 */
#include "browser/access_trail.h"

#include "platform/core/gbk.h"

#include <QSysInfo>

#ifdef _WIN32
#include "platform/core/event_log_sink.h"
#else
#include "platform/core/syslog_sink.h"
#endif

namespace {

// Percent-encodes what would break the line into other fields or other lines.
std::string field(const QString& value)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Works on UTF-8 bytes; those from 0x80 up pass unchanged, so Chinese text stays readable. The
    // type must be unsigned: as negative values such bytes would pass the <= 0x20 test and index
    // outside hex. "A B" becomes A%20B, and encoding the percent sign itself keeps decoding
    // unambiguous.
    for (unsigned char c : value.toStdString()) {
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string field(const platform::Text& gbk)
{
    return field(platform::from_gbk(gbk.bytes()));
}

}  // namespace

std::string access_trail_line(const access_trail_read& read)
{
    // Qt's ISODate format leaves the UTC offset out for a local time, so the time is first
    // converted to one with a fixed offset.
    const QDateTime time = read.time.toOffsetFromUtc(read.time.offsetFromUtc());
    return "read time=" + field(time.toString(Qt::ISODate)) + " workstation=" + field(read.workstation) +
           " user=" + field(read.db_user) + " patient=" + field(read.patient_id) +
           " visit=" + std::to_string(read.visit_id) + " file=" + std::to_string(read.file_no) +
           " remote=" + field(read.remote_file) + " result=" + std::to_string(read.result);
}

access_trail::access_trail(std::unique_ptr<platform::LogSink> sink) : sink_(std::move(sink))
{
}

void access_trail::document(const platform::Text& patient_id, short visit_id, short file_no)
{
    patient_id_ = patient_id;
    visit_id_ = visit_id;
    file_no_ = file_no;
}

void access_trail::read(const platform::Text& db_user, const platform::Text& remote_file, long result)
{
    sink_->write(access_trail_line({.time = QDateTime::currentDateTime(),
                                    .workstation = QSysInfo::machineHostName(),
                                    .db_user = db_user,
                                    .patient_id = patient_id_,
                                    .visit_id = visit_id_,
                                    .file_no = file_no_,
                                    .remote_file = remote_file,
                                    .result = result}));
}

std::unique_ptr<platform::LogSink> system_log()
{
#ifdef _WIN32
    return std::make_unique<platform::EventLogSink>("quorlin");
#else
    return std::make_unique<platform::SyslogSink>("quorlin");
#endif
}
