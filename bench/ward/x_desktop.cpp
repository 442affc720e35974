/*
 * Drives windows on a private X display and measures when their drawing ends. Xvfb starts the
 * server and learns its display name, under which Desktop connects. A caller finds a window,
 * chooses it with watch or watch_screen, sends input, and hands the time returned by click or key
 * to last_damage_after, which waits for a quiet spell. Pointer moves and damage waits read window_
 * and damaged_, so a window must be chosen first.
 */
#include "x_desktop.h"

#include "floors.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <ctime>
#include <poll.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

// XTest, declared here as libXtst declares it: only its run-time library need be installed.
extern "C" {
int XTestFakeButtonEvent(Display* display, unsigned int button, Bool is_press, unsigned long delay);
int XTestFakeMotionEvent(Display* display, int screen, int x, int y, unsigned long delay);
int XTestFakeKeyEvent(Display* display, unsigned int keycode, Bool is_press, unsigned long delay);
}

namespace ward_bench {

std::int64_t now_ns()
{
    timespec t{};
    // The monotonic clock is not moved by changes to the system time, so two readings can be
    // subtracted.
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

Xvfb::Xvfb()
{
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output. -noreset keeps it from starting afresh when its last client leaves.
    process_.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                    QStringLiteral("-noreset")});
    QByteArray out;
    // The number is complete only once its newline has come: "99\n" gives the name ":99". If none
    // comes, the name stays empty.
    while (!out.contains('\n') && process_.waitForReadyRead(20000))
        out += process_.readAllStandardOutput();
    if (out.contains('\n'))
        name_ = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

Xvfb::~Xvfb()
{
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    process_.waitForFinished(5000);
}

Desktop::Desktop(const QString& name) : display_(XOpenDisplay(name.toLatin1().constData()))
{
    if (!display_)
        return;
    int error = 0;
    // The server assigns the number at which damage events start, and last_damage_time needs it to
    // recognise them. Without the extension the connection is closed, so that open() reports
    // false.
    if (!XDamageQueryExtension(display_, &damage_event_, &error)) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
}

Desktop::~Desktop()
{
    if (display_)
        XCloseDisplay(display_);
}

XWindow Desktop::wait_for_window(const QString& title, int ms, const std::set<XWindow>& known)
{
    QElapsedTimer t;
    t.start();
    // The title is looked for every 20 ms, so a window may be noticed that much late. With ms at 0
    // no search is made.
    while (t.elapsed() < ms) {
        if (const Window w = find_window([&](const QString& t) { return t == title; }, known))
            return w;
        QThread::msleep(20);
    }
    return 0;
}

void Desktop::watch(XWindow window)
{
    // A damage object goes with its window (the login dialog's when the dialog closes); the
    // events of earlier ones are told apart by their window.
    window_ = damaged_ = window;
    // Raw reports come for each drawing, even over an area already damaged, so the damage never
    // has to be subtracted to keep events coming.
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    // Waits until the server has handled these requests, so that drawing caused by later input is
    // already watched.
    XSync(display_, False);
}

void Desktop::watch_screen(XWindow window)
{
    window_ = window;
    damaged_ = DefaultRootWindow(display_);
    // One object on the root serves all later calls; a second would report the same drawing twice.
    if (!screen_damage_)
        screen_damage_ = XDamageCreate(display_, damaged_, XDamageReportRawRectangles);
    XSync(display_, False);
}

void Desktop::raise(XWindow window)
{
    XRaiseWindow(display_, window);
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
    // Lets the redrawing end here, so that it is not counted in the next measurement.
    settle();
}

std::optional<std::int64_t> Desktop::last_damage_time(std::int64_t from, const std::function<bool()>& drawn)
{
    std::int64_t last = 0;
    const std::int64_t end = from + std::int64_t(limit_ms) * 1'000'000;
    for (;;) {
        // The queue is emptied before polling, because events Xlib has already read would not wake
        // poll. Damage is stamped with the time it is read here.
        while (XPending(display_)) {
            XEvent e;
            XNextEvent(display_, &e);
            if (e.type == damage_event_ + XDamageNotify &&
                reinterpret_cast<const XDamageNotifyEvent&>(e).drawable == damaged_)
                last = now_ns();
        }
        const std::int64_t now = now_ns();
        // Until damage comes, the quiet spell counts from `from`; with last still 0 it would seem
        // long over. If input at 0 ms draws until 120 ms, the wait ends at about 420 ms and the
        // result is the 120 ms moment.
        const std::int64_t since = now - std::max(last, from);
        if (since >= std::int64_t(quiet_ms) * 1'000'000 && (!drawn || drawn()))
            return last;
        if (now > end)
            return std::nullopt;
        // Sleeps until the server sends something or the quiet spell could end: 120 ms into it,
        // for 180 + 1 ms. The added millisecond keeps the loop from spinning on a timeout of 0,
        // also while drawn still refuses.
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&p, 1,
               static_cast<int>(std::max<std::int64_t>(std::int64_t(quiet_ms) * 1'000'000 - since, 0) / 1'000'000) + 1);
    }
}

std::optional<double> Desktop::last_damage_after(std::int64_t from)
{
    const auto last = last_damage_time(from);
    if (!last)
        return std::nullopt;
    // 0 stands for no drawing, and subtracting from it would give a large negative time.
    return *last ? double(*last - from) / 1e6 : 0.0;
}

void Desktop::move_to(int x, int y)
{
    int rx = 0, ry = 0;
    Window child = 0;
    // XTest places the pointer in screen coordinates, so the point is first translated from the
    // window's.
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rx, ry, CurrentTime);
    XSync(display_, False);
    settle();
}

std::int64_t Desktop::click(int count)
{
    // Taken before the presses are sent, so their delivery is part of the measured time. XFlush
    // sends them without waiting for the server's answer.
    const std::int64_t at = now_ns();
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    }
    XFlush(display_);
    return at;
}

std::int64_t Desktop::key(XKeySym symbol)
{
    const KeyCode code = XKeysymToKeycode(display_, symbol);
    // The key is looked up before the time is taken, which keeps that work out of the measurement.
    const std::int64_t at = now_ns();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
    return at;
}

void Desktop::type(const QString& text)
{
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (const QChar c : text) {
        const bool upper = c.isUpper();
        // A key code names a key, not a case, so the lower-case symbol is looked up and Shift held
        // around it: "A" is Shift down, a down, a up, Shift up. Letters and digits are their own
        // symbol names; punctuation is not.
        const KeySym symbol = XStringToKeysym(QString(c.toLower()).toLatin1().constData());
        if (upper)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        const KeyCode code = XKeysymToKeycode(display_, symbol);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        if (upper)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
    }
    XSync(display_, False);
}

std::optional<QRect> Desktop::highlight(unsigned long colour, int left, int right)
{
    return colour_box(window_, colour, left, right);
}

std::optional<QRect> Desktop::colour_box(XWindow window, unsigned long colour, int left, int right)
{
    XWindowAttributes a;
    XGetWindowAttributes(display_, window, &a);
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return std::nullopt;
    // The box starts inside out, so the first matching pixel sets all four sides; x1 still at -1
    // means that none matched.
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    // Column left is included and right is not, both kept within the window. The mask drops bits
    // above the 24 of the colour.
    for (int y = 0; y < a.height; ++y)
        for (int x = std::max(0, left); x < std::min(a.width, right); ++x)
            if ((XGetPixel(image, x, y) & 0xffffff) == colour) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    XDestroyImage(image);
    if (x1 < 0)
        return std::nullopt;
    // Both corners belong to the rectangle: columns 10 to 19 give a width of 10.
    return QRect(QPoint(x0, y0), QPoint(x1, y1));
}

void Desktop::dump(const QString& file)
{
    XWindowAttributes a;
    XGetWindowAttributes(display_, window_, &a);
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return;
    QByteArray ppm = "P6\n" + QByteArray::number(a.width) + ' ' + QByteArray::number(a.height) + "\n255\n";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // Red goes first, one byte per colour: 0x336699 is written as 33, 66, 99 in hex.
            ppm += char((p >> 16) & 0xff);
            ppm += char((p >> 8) & 0xff);
            ppm += char(p & 0xff);
        }
    XDestroyImage(image);
    write_file(file, ppm);
}

int Desktop::width()
{
    XWindowAttributes a;
    XGetWindowAttributes(display_, window_, &a);
    return a.width;
}

XWindow Desktop::find_window(const std::function<bool(const QString&)>& title, const std::set<XWindow>& known)
{
    const Atom name = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
        return 0;
    // The server lists windows from the bottom of the stack up, so of several matches the lowest
    // is returned.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (known.count(children[i]) || !XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        QString shown;
        // The length counts 32-bit units, so up to 1024 bytes of title are read. A window without
        // the property also returns Success, but with no data, and falls to the older name.
        if (XGetWindowProperty(display_, children[i], name, 0, 256, False, utf8, &type, &format, &items, &after,
                               &data) == Success &&
            data) {
            shown = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(items));
            XFree(data);
        } else if (XTextProperty old{}; XGetWMName(display_, children[i], &old) && old.value) {
            // A window that names itself only the old way (in compound text): its Latin letters
            // come through as they are, enough to tell whose window it is.
            shown = QString::fromLatin1(reinterpret_cast<const char*>(old.value), static_cast<qsizetype>(old.nitems));
            XFree(old.value);
        }
        if (!shown.isEmpty() && title(shown))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

}  // namespace ward_bench
