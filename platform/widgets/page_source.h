#pragma once
// The pages of a document, drawn by the program's page-drawing helper (quorlin-pages, a process of
// its own that holds the document engine) for the reading pane.
//
// The helper keeps its engine profile and its temporary files (TMPDIR) in `folder`, inside the
// run's owner-only folder (a memory file system where the session has one): the folder is wiped
// whenever a helper starts, stops or dies, so nothing of a document outlives its helper. It is
// started ahead of the first read (start()), recycled after `recycle_after` documents or once it
// has grown beyond `recycle_above_kb` of resident memory, and ended by stop() (the lock, the end
// of the run). A helper that draws nothing for `watchdog_ms` after
// a request is ended as stuck.
//
// Each request carries the read's number; every answer comes back with it, and the caller keeps
// only the pages of its current read.

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

class QTimer;

namespace platform {

class PageSource : public QObject {
    Q_OBJECT
public:
    struct Settings {
        QString helper;  // the executable; "" looks beside the program (helper_path())
        QStringList arguments;  // before the two of the protocol (for a stand-in)
        QString engine_folder;  // the engine's program folder
        int recycle_after = 100;
        // The engine keeps some of every document it drew; a helper this large is replaced before
        // its next document. About twice what it holds after drawing hundreds of records
        // (≈ 230 MB), so only a leak or a document that left it bloated brings it about.
        long recycle_above_kb = 450 * 1024;
        int watchdog_ms = 10000;
    };
    PageSource(const QString& folder, Settings settings);
    ~PageSource() override;  // stops the helper and wipes its folder
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    // quorlin-pages beside the program or among its installed modules; "" when there is none.
    static QString helper_path();

    // Starts a helper in the background unless one runs.
    void start();
    // Ends the helper at once and wipes its folder.
    void stop();
    bool running() const;
    // The document engine's version as the helper reported it ("" before it has).
    const QString& engine_version() const { return version_; }
    // How many documents the running helper has opened.
    int documents() const { return documents_; }
    // The running helper's resident memory in KiB, -1 when it cannot be told (or none runs).
    long resident_kb() const;

    // Asks for a page (0 the first) of `file` (file system bytes), `width_px` wide, or at
    // `zoom_permille` of its size at 96 dots an inch when `width_px` is 0. A new file starts a
    // new document (a helper that has drawn enough of them is recycled first).
    void request(unsigned read, const QByteArray& file, int page, int width_px, int zoom_permille);
    // Lets the document go: the helper closes it (its temporary files go with it).
    void close_document();

signals:
    void page_ready(unsigned read, int page, int pages, const QImage& image);
    // The read cannot be drawn: the helper could not open the document, stopped answering or
    // died. `why` in the user's words.
    void failed(unsigned read, const QString& why);

private:
    void launch();
    void wipe();
    void receive();
    void helper_ended();
    void stuck();
    void fail_outstanding(const QString& why);

    QString folder_;
    Settings settings_;
    QPointer<QProcess> process_;  // a child of the source: gone with it at the latest
    QTimer* watchdog_;
    QByteArray buffer_;
    QByteArray file_;  // the document the helper holds
    QString version_;
    unsigned outstanding_read_ = 0;  // the read of the last request not yet answered
    int outstanding_ = 0;
    int documents_ = 0;
};

}  // namespace platform
