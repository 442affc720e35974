#pragma once
// The printer behind a print job, in a library of its own (libquorlin_printer, platform/printer/)
// that the print job loads when it first prints. Only the error window prints, so Qt's printing
// support and the printing system's libraries it brings stay out of every start-up.

class QPainter;
class QString;

namespace platform {

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    // Starts a document named `document_name` on the default printer, or in the PDF file
    // `pdf_file` when that is not empty. The painter to draw the pages with, or nullptr when no
    // printer (or file) can be opened.
    virtual QPainter* begin(const QString& document_name, const QString& pdf_file) = 0;
    virtual void new_page() = 0;
    // Ends the document and sends it. Harmless when not begun.
    virtual void end() = 0;
};

// The library's one export: a new printer, owned by the caller.
using MakePrinter = PrinterDevice*();
inline constexpr const char* printer_library = "quorlin_printer";
inline constexpr const char* make_printer_function = "quorlin_make_printer";

}  // namespace platform
