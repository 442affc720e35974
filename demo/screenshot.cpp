// quorlin-screenshot FILE.png [WINDOW]: saves the whole screen of the X display in DISPLAY, or
// only the window with that id (as xdotool gives it).
#include <QByteArray>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fputs("usage: quorlin-screenshot FILE.png [WINDOW]\n", stderr);
        return 2;
    }
    WId window = 0;
    if (argc == 3) {
        bool number = false;
        window = QByteArray(argv[2]).toULongLong(&number, 0);
        if (!number) {
            std::fputs("quorlin-screenshot: WINDOW is a window id\n", stderr);
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        std::fputs("quorlin-screenshot: no screen\n", stderr);
        return 1;
    }
    const QPixmap shot = screen->grabWindow(window);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "quorlin-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
