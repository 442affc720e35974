#pragma once
// A print job on the default printer: open, print lines, close (PrintOpen / Print / PrintClose).
// Each print() starts at the beginning of the current line and ends by moving to the next one;
// a CR LF (or a lone LF) inside the text starts a new line. Nothing is lost: a line wider than
// the page wraps onto the next printed line, and a full page continues on a new one.

#include "platform/core/text.h"

#include "platform/widgets/printer_device.h"

#include <QFont>
#include <QPainter>
#include <filesystem>
#include <memory>

namespace platform {

// Sends every later job to this PDF file instead of the default printer; an empty path goes back
// to the printer. For tests and for workstations that keep reports as files.
void set_print_output_file(const std::filesystem::path& pdf_file);
std::filesystem::path print_output_file();

class PrintJob {
public:
    // Opens the job; is_open() is false when no printer (or file) can be opened, or the printer
    // library cannot be loaded (said on standard error).
    explicit PrintJob(const Text& job_name);
    ~PrintJob();  // closes the job, sending it, when still open
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    bool is_open() const { return painter_ != nullptr; }
    // GBK text. Does nothing when the job is not open.
    void print(const Text& text);
    // Ends the job and sends it to the printer. Harmless when not open.
    void close();

private:
    void print_line(const QString& line);

    std::unique_ptr<PrinterDevice> printer_;
    QPainter* painter_ = nullptr;  // the printer's
    QFont font_;
    qreal y_ = 0;
};

}  // namespace platform
