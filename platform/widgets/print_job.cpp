/*
 * Prints text line by line through a painter borrowed from a printer that is loaded from a library
 * at run time. The constructor begins the document, print() splits the text and print_line() wraps
 * and draws it, and close() ends the document. A null painter_ stands for a job that is not open,
 * and y_ carries the position on the page from one call to the next. The output file is read when
 * a job begins, so a later change does not move a running job.
 */
#include "platform/widgets/print_job.h"

#include "platform/core/external_library.h"
#include "platform/core/gbk.h"
#include "platform/widgets/fonts.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace platform {

namespace {

std::filesystem::path& output_file()
{
    static std::filesystem::path file;
    return file;
}

std::unique_ptr<PrinterDevice> make_printer()
{
    // Static, so one library object serves all jobs; the printers' code lives in that library.
    static ExternalLibrary library{QString::fromLatin1(printer_library)};
    auto* make = library.function<MakePrinter>(make_printer_function);
    if (!make) {
        qWarning("cannot print: %s", qPrintable(library.error()));
        return nullptr;
    }
    return std::unique_ptr<PrinterDevice>(make());
}

}  // namespace

void set_print_output_file(const std::filesystem::path& pdf_file)
{
    output_file() = pdf_file;
}

std::filesystem::path print_output_file()
{
    return output_file();
}

PrintJob::PrintJob(const Text& job_name) : printer_(make_printer())
{
    font_ = song_ti(10);
    if (!printer_)
        return;
    painter_ = printer_->begin(from_gbk(job_name.bytes()), QString::fromStdString(output_file().string()));
    if (painter_)
        painter_->setFont(font_);
}

PrintJob::~PrintJob()
{
    close();
}

void PrintJob::print(const Text& text)
{
    if (!painter_)
        return;
    QString all = from_gbk(text.bytes());
    // Pairs are joined first so that they count as one break. A text ending in a break yields an
    // empty last line: "a\r\n" prints "a" and then a blank line.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A CR left alone (a line cut between CR and LF) has nothing to show.
    all.remove(QLatin1Char('\r'));
    for (const QString& line : all.split(QLatin1Char('\n')))
        print_line(line);
}

void PrintJob::print_line(const QString& line)
{
    const qreal width = painter_->device()->width();
    const qreal height = painter_->device()->height();
    QTextLayout layout(line, font_, painter_->device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine text_line = layout.createLine(); text_line.isValid(); text_line = layout.createLine())
        text_line.setLineWidth(width);
    layout.endLayout();
    if (layout.lineCount() == 0) {  // an empty line still takes its place on the page
        y_ += QFontMetricsF(font_, painter_->device()).lineSpacing();
        return;
    }

    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine text_line = layout.lineAt(i);
        // On a page 1000 high, a line of 30 at y_ 980 would end at 1010 and goes to a new page.
        // The test for y_ > 0 keeps a line taller than the page from leaving an empty page before
        // it.
        if (y_ > 0 && y_ + text_line.height() > height) {
            printer_->new_page();
            y_ = 0;
        }
        // draw() adds the line's own place in the layout to the point given; subtracting it lets
        // y_ alone set the height on the page.
        text_line.draw(painter_, QPointF(-text_line.x(), y_ - text_line.y()));
        y_ += text_line.height();
    }
}

void PrintJob::close()
{
    if (painter_) {
        printer_->end();
        // The printer owns the painter, so it is only forgotten here. The destructor's close()
        // then does nothing after an explicit one.
        painter_ = nullptr;
    }
}

}  // namespace platform
