/*
 * Runs one helper process and exchanges framed messages with it over its standard input and
 * output. request() launches a helper when needed, writes a frame and sets the watchdog; receive()
 * collects output, cuts it into frames and emits the page or the failure. A broken frame, the
 * helper's end and the watchdog all lead to fail_outstanding(). stop() resets the buffer, the
 * current file and the counters together, so the next helper starts with none of the last one's
 * state.
 */
#include "platform/widgets/page_source.h"

#include "platform/core/external_library.h"
#include "platform/core/private_folder.h"
#include "platform/pages/page_protocol.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#ifdef __linux__
#include <unistd.h>
#endif

namespace platform {

namespace pages_pipe = platform::pages;

namespace {

// Told to the user when the helper could not be started, ended or sent a frame that cannot be
// read.
QString helper_failed_words()
{
    return QStringLiteral("阅读窗格的绘页程序已中止");
}

QString helper_stuck_words()
{
    return QStringLiteral("阅读窗格的绘页程序无响应");
}

// For a single refused page: the helper answered, so it keeps running.
QString cannot_draw_words()
{
    return QStringLiteral("阅读窗格不能显示这份病历");
}

}  // namespace

PageSource::PageSource(const QString& folder, Settings settings)
    : folder_(folder), settings_(std::move(settings)), watchdog_(new QTimer(this))
{
    watchdog_->setSingleShot(true);
    connect(watchdog_, &QTimer::timeout, this, &PageSource::stuck);
}

PageSource::~PageSource()
{
    stop();
}

QString PageSource::helper_path()
{
    for (const QString& place : own_file_places(QStringLiteral("quorlin-pages")))
        if (QFileInfo(place).isExecutable())
            return place;
    return {};
}

bool PageSource::running() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

void PageSource::start()
{
    if (!running())
        launch();
}

// The helper's folder, emptied: its profile and its temporary files, nothing left of an earlier one.
void PageSource::wipe()
{
    if (folder_.isEmpty())
        return;
    // Split in two because the parent removes the folder by name: /run/x/pages is "pages" removed
    // from /run/x.
    const QFileInfo place(folder_);
    PrivateFolder(place.absolutePath()).remove_folder(place.fileName());
}

void PageSource::launch()
{
    // Must come before the folders are set up, since stop() wipes the folder they lie in.
    stop();
    const QString helper = settings_.helper.isEmpty() ? helper_path() : settings_.helper;
    if (helper.isEmpty() || folder_.isEmpty())
        return;
    const PrivateFolder folder(folder_);
    const PrivateFolder profile(folder.file_path(QStringLiteral("profile")));
    const PrivateFolder temporary(folder.file_path(QStringLiteral("tmp")));
    // Returning here leaves no process, which request() notices through running() and reports as a
    // failure.
    if (!folder.trusted() || !profile.trusted() || !temporary.trusted())
        return;
    process_ = new QProcess(this);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary.path());
    process_->setProcessEnvironment(environment);
    // The helper's error output goes to the program's own, so its standard output carries frames
    // alone.
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process_, &QProcess::readyReadStandardOutput, this, &PageSource::receive);
    connect(process_, &QProcess::finished, this, &PageSource::helper_ended);
    // QProcess does not emit finished() for a program that failed to start, so that case is passed
    // on here.
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            helper_ended();
    });
    QStringList arguments = settings_.arguments;
    arguments << settings_.engine_folder << profile.path();
    process_->start(helper, arguments);
}

long PageSource::resident_kb() const
{
#ifdef __linux__
    if (!running())
        return -1;
    // statm: sizes in pages; the second is the resident set.
    QFile statm(QStringLiteral("/proc/%1/statm").arg(process_->processId()));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool number = false;
    const long pages = fields.size() > 1 ? fields.at(1).toLong(&number) : 0;
    // Pages times KiB per page: 1000 pages of 4096 bytes are 4000 KiB.
    return number ? pages * (::sysconf(_SC_PAGESIZE) / 1024) : -1;
#else
    return -1;
#endif
}

void PageSource::stop()
{
    watchdog_->stop();
    if (QProcess* helper = process_) {
        // Cleared and disconnected before the kill, so that the helper's end, which arrives during
        // the wait, is not taken for a crash and reported.
        process_ = nullptr;
        helper->disconnect(this);
        if (helper->state() != QProcess::NotRunning) {
            helper->kill();
            // The wipe at the end should find a helper that no longer writes to the folder, hence
            // the wait of up to three seconds.
            helper->waitForFinished(3000);
        }
        // Perhaps in one of its own signals: deleted once that is over.
        helper->deleteLater();
    }
    buffer_.clear();
    file_.clear();
    outstanding_ = 0;
    outstanding_read_ = 0;
    documents_ = 0;
    wipe();
}

void PageSource::request(unsigned read, const QByteArray& file, int page, int width_px, int zoom_permille)
{
    // Checked only when the file changes, so a document is not interrupted between its pages. With
    // the default of 100, the 101st document goes to a new helper. An unknown memory size is -1
    // and does not exceed a limit of 0 or more.
    if (file != file_ && (documents_ >= settings_.recycle_after || resident_kb() > settings_.recycle_above_kb))
        stop();
    start();
    // A helper still starting counts as running; QProcess holds what is written to it until it is
    // up.
    if (!running()) {
        emit failed(read, helper_failed_words());
        return;
    }
    if (file != file_) {
        file_ = file;
        ++documents_;
    }
    pages_pipe::request q;
    q.read = read;
    // Values out of range are pulled in before they become unsigned: page -1 becomes 0, and a zoom
    // of 9000 becomes 8000, eight times the size.
    q.page = static_cast<std::uint32_t>(std::max(page, 0));
    q.width_px = static_cast<std::uint32_t>(std::clamp(width_px, 0, int(pages_pipe::largest_side)));
    q.zoom_permille = static_cast<std::uint32_t>(std::clamp(zoom_permille, 1, 8000));
    q.path = file.toStdString();
    const std::string frame = pages_pipe::encode(q);
    process_->write(frame.data(), static_cast<qint64>(frame.size()));
    ++outstanding_;
    outstanding_read_ = read;
    // A document's first page may take the engine's loading; every later answer is far quicker.
    watchdog_->start(settings_.watchdog_ms);
}

void PageSource::close_document()
{
    if (!running() || file_.isEmpty())
        return;
    // Forgotten here too, so asking for the same file again counts as a new document. The empty
    // request is not counted as outstanding and does not set the watchdog.
    file_.clear();
    const std::string frame = pages_pipe::encode(pages_pipe::request{});
    process_->write(frame.data(), static_cast<qint64>(frame.size()));
}

void PageSource::receive()
{
    buffer_ += process_->readAllStandardOutput();
    // Output arrives in pieces of any length: one signal may bring several frames or part of one,
    // and the rest waits in buffer_.
    for (;;) {
        const std::string head = buffer_.left(4).toStdString();
        const auto size = pages_pipe::frame_size(head, 24, pages_pipe::largest_reply);
        if (!size)
            return;
        if (*size == 0 || static_cast<std::size_t>(buffer_.size()) < *size) {
            if (*size == 0)
                return fail_outstanding(helper_failed_words());
            return;
        }
        const auto r = pages_pipe::decode_reply(buffer_.left(static_cast<qsizetype>(*size)).toStdString());
        // Taken out before any signal is emitted, because a slot may call stop() and clear the
        // buffer; the next pass then starts from the empty one.
        buffer_.remove(0, static_cast<qsizetype>(*size));
        if (!r)
            return fail_outstanding(helper_failed_words());
        // The helper reports its version unasked, so this does not count as the answer to a
        // request.
        if (r->status == pages_pipe::version) {
            version_ = QString::fromUtf8(r->payload.data(), static_cast<qsizetype>(r->payload.size()));
            continue;
        }
        // With two requests open, the first answer gives the second the full time again, and the
        // second answer stops the watchdog.
        if (outstanding_ > 0 && --outstanding_ == 0)
            watchdog_->stop();
        else if (outstanding_ > 0)
            watchdog_->start(settings_.watchdog_ms);
        if (r->status != pages_pipe::page) {
            emit failed(r->read, cannot_draw_words());
            continue;
        }
        QImage image(reinterpret_cast<const uchar*>(r->payload.data()), int(r->width), int(r->height),
                     int(r->width) * 4, QImage::Format_ARGB32_Premultiplied);
        // The pixels belong to the reply; the page keeps a copy of its own.
        emit page_ready(r->read, int(r->page), int(r->pages), image.copy());
    }
}

void PageSource::helper_ended()
{
    fail_outstanding(helper_failed_words());
}

void PageSource::stuck()
{
    fail_outstanding(helper_stuck_words());
}

// The helper is gone or can no longer be trusted to answer: it is ended, its folder wiped, and
// the read it owed is reported; the next request starts a new one.
void PageSource::fail_outstanding(const QString& why)
{
    // Noted before stop() sets both to zero. The signal follows the stop, so a slot may make a new
    // request at once. However many requests were open, one failure is emitted, for the latest
    // read: with reads 7 and 8 open, it is 8.
    const unsigned read = outstanding_read_;
    const bool owed = outstanding_ > 0;
    stop();
    if (owed)
        emit failed(read, why);
}

}  // namespace platform
