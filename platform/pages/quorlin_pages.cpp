// quorlin-pages: draws a document's pages for the program's reading pane, in a process of its
// own, so that the document engine (LibreOfficeKit) never runs inside the ward program: a crash
// or a leak in it ends this helper alone, which the program then starts again or does without.
//
//   quorlin-pages PROGRAM_FOLDER PROFILE_FOLDER
//
// Requests arrive on standard input, pages leave on standard output (page_protocol.h); whatever
// the engine itself prints goes to standard error. The engine keeps its profile in
// PROFILE_FOLDER; the program gives the helper a TMPDIR of its own beside it and wipes both.
// Documents are opened for reading only and never saved.
#include "platform/core/fd_io.h"
#include "platform/pages/page_protocol.h"

#define LOK_USE_UNSTABLE_API
#include <LibreOfficeKit/LibreOfficeKit.h>
#include <LibreOfficeKit/LibreOfficeKitEnums.h>
#include <LibreOfficeKit/LibreOfficeKitInit.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace pages = platform::pages;

#if defined(__SANITIZE_ADDRESS__)
// Under the sanitizers the engine's own allocations, never freed before the process ends, are
// not ours to report.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
#endif

namespace {

struct twips_rect {
    long x = 0, y = 0, w = 0, h = 0;
};

// "x, y, w, h; x, y, w, h; …" as the engine lists the pages.
std::vector<twips_rect> page_rectangles(const char* text)
{
    std::vector<twips_rect> rects;
    if (!text)
        return rects;
    const char* at = text;
    while (*at) {
        twips_rect r;
        char* end = nullptr;
        long* fields[] = {&r.x, &r.y, &r.w, &r.h};
        bool whole = true;
        for (long* f : fields) {
            while (*at == ' ' || *at == ',' || *at == ';')
                ++at;
            errno = 0;
            *f = std::strtol(at, &end, 10);
            if (end == at || errno) {
                whole = false;
                break;
            }
            at = end;
        }
        if (!whole)
            break;
        if (r.w > 0 && r.h > 0)
            rects.push_back(r);
        while (*at == ' ' || *at == ';')
            ++at;
    }
    return rects;
}

std::string file_url(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

bool write_all(int fd, const std::string& bytes)
{
    return platform::write_all(fd, bytes.data(), bytes.size());
}

struct engine_deleter {
    void operator()(LibreOfficeKit* kit) const
    {
        if (kit && LIBREOFFICEKIT_HAS(kit, destroy))
            kit->pClass->destroy(kit);
    }
};
struct document_deleter {
    void operator()(LibreOfficeKitDocument* doc) const
    {
        if (doc && LIBREOFFICEKIT_DOCUMENT_HAS(doc, destroy))
            doc->pClass->destroy(doc);
    }
};
using engine_ptr = std::unique_ptr<LibreOfficeKit, engine_deleter>;
using document_ptr = std::unique_ptr<LibreOfficeKitDocument, document_deleter>;

struct free_text {
    void operator()(char* text) const { std::free(text); }
};
using engine_text = std::unique_ptr<char, free_text>;

// The document of the current read, opened once for all its pages.
class held_document {
public:
    explicit held_document(LibreOfficeKit* kit) : kit_(kit) {}

    void close()
    {
        doc_.reset();
        path_.clear();
        pages_.clear();
    }

    pages::reply draw(const pages::request& q)
    {
        pages::reply r;
        r.read = q.read;
        r.page = q.page;
        if (q.path != path_ && !open(q.path)) {
            r.status = status_;
            return r;
        }
        r.pages = static_cast<std::uint32_t>(pages_.size());
        if (q.page >= pages_.size()) {
            r.status = pages::no_such_page;
            return r;
        }
        const twips_rect& rect = pages_[q.page];
        // 1,440 twips an inch, 96 pixels an inch at 100 %.
        long width = q.width_px ? long(q.width_px) : rect.w * 96L * q.zoom_permille / 1440L / 1000L;
        width = std::max(1L, std::min(width, long(pages::largest_side)));
        long height = std::max(1L, std::min(rect.h * width / rect.w, long(pages::largest_side)));
        r.width = static_cast<std::uint32_t>(width);
        r.height = static_cast<std::uint32_t>(height);
        r.payload.assign(static_cast<std::size_t>(width * height * 4), '\0');
        doc_->pClass->paintTile(doc_.get(), reinterpret_cast<unsigned char*>(r.payload.data()), int(width), int(height),
                                int(rect.x), int(rect.y), int(rect.w), int(rect.h));
        r.status = pages::page;
        return r;
    }

private:
    bool open(const std::string& path)
    {
        close();
        status_ = pages::cannot_load;
        if (!LIBREOFFICEKIT_HAS(kit_, documentLoadWithOptions))
            return fail(pages::unsupported);
        // No macro runs, nothing is asked: a record document is only looked at.
        doc_.reset(kit_->pClass->documentLoadWithOptions(kit_, file_url(path).c_str(), "Language=zh-CN"));
        if (!doc_)
            return false;
        if (!LIBREOFFICEKIT_DOCUMENT_HAS(doc_.get(), paintTile) ||
            !LIBREOFFICEKIT_DOCUMENT_HAS(doc_.get(), initializeForRendering) ||
            !LIBREOFFICEKIT_DOCUMENT_HAS(doc_.get(), getPartPageRectangles))
            return fail(pages::unsupported);
        doc_->pClass->initializeForRendering(doc_.get(), "{}");
        if (LIBREOFFICEKIT_DOCUMENT_HAS(doc_.get(), getTileMode) &&
            doc_->pClass->getTileMode(doc_.get()) != LOK_TILEMODE_BGRA)
            return fail(pages::unsupported);
        engine_text list(doc_->pClass->getPartPageRectangles(doc_.get()));
        pages_ = page_rectangles(list.get());
        if (pages_.empty())
            return fail(pages::cannot_load);
        path_ = path;
        return true;
    }

    bool fail(pages::status why)
    {
        close();
        status_ = why;
        return false;
    }

    LibreOfficeKit* kit_;
    document_ptr doc_;
    std::string path_;
    std::vector<twips_rect> pages_;
    pages::status status_ = pages::cannot_load;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: quorlin-pages PROGRAM_FOLDER PROFILE_FOLDER\n");
        return 2;
    }
    // The pipe to the program is kept apart: whatever the engine prints lands on standard error.
    const int out = ::dup(STDOUT_FILENO);
    if (out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;

    const std::string profile = file_url(argv[2]);
    engine_ptr kit(lok_init_2(argv[1], profile.c_str()));
    if (!kit) {
        std::fprintf(stderr, "quorlin-pages: the document engine in %s could not be started\n", argv[1]);
        return 3;
    }
    pages::reply hello;
    hello.status = pages::version;
    if (LIBREOFFICEKIT_HAS(kit.get(), getVersionInfo)) {
        engine_text info(kit->pClass->getVersionInfo(kit.get()));
        hello.payload = info ? info.get() : "";
    }
    if (!write_all(out, pages::encode(hello)))
        return 0;

    held_document document(kit.get());
    std::string frame;
    for (;;) {
        frame.assign(4, '\0');
        if (!platform::read_all(STDIN_FILENO, frame.data(), 4))
            break;
        const auto size = pages::frame_size(frame, 16, pages::largest_request);
        if (!size || *size == 0)
            break;
        frame.resize(*size);
        if (!platform::read_all(STDIN_FILENO, frame.data() + 4, *size - 4))
            break;
        const auto q = pages::decode_request(frame);
        if (!q)
            break;
        if (q->read == 0) {
            document.close();
            continue;
        }
        if (!write_all(out, pages::encode(document.draw(*q))))
            break;
    }
    document.close();
    return 0;
}
