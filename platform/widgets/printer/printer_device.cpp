// libquorlin_printer: the printer of the print job (platform/widgets/printer_device.h) on Qt's QPrinter.
#include "platform/widgets/printer_device.h"

#include <QPainter>
#include <QPrinter>
#include <QString>

namespace {

class Printer final : public platform::PrinterDevice {
public:
    QPainter* begin(const QString& document_name, const QString& pdf_file) override
    {
        printer_.setDocName(document_name);
        if (!pdf_file.isEmpty()) {
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(pdf_file);
        }
        // When the printer or file cannot be opened the painter stays inactive, so a later end()
        // has nothing to do.
        return painter_.begin(&printer_) ? &painter_ : nullptr;
    }
    void new_page() override { printer_.newPage(); }
    void end() override
    {
        if (painter_.isActive())
            painter_.end();
    }

private:
    QPrinter printer_{QPrinter::HighResolution};
    // Declared after printer_ so that it is destroyed first: a painter must not outlive the device
    // it paints on.
    QPainter painter_;
};

}  // namespace

// C linkage keeps the exported name unmangled, so the print job can look it up by its plain text.
extern "C" Q_DECL_EXPORT platform::PrinterDevice* quorlin_make_printer()
{
    return new Printer;
}
