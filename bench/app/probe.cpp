/*
 * Times the start-up of the program it is linked into. Static initialisation stamps the first
 * moment, a Qt start-up hook installs an application-wide event filter, and the filter stamps
 * windows as they show and paint. Once a dialog is painted, the record is sent and the dialog
 * rejected.
 */
#include "probe.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <unistd.h>

namespace {

using namespace startup_probe;

record moments{};

void note(moment m)
{
    // The first stamp wins; later repaints change nothing.
    if (moments.at[m] == 0)
        moments.at[m] = now_ns();
}

const bool noted_loaded = (note(loaded), true);

void report()
{
    const char* bytes = reinterpret_cast<const char*>(&moments);
    std::size_t left = sizeof moments;
    while (left > 0) {
        // A write may take only part of the record. After an error the record stays short, which
        // the driver rejects.
        const ssize_t n = ::write(report_fd, bytes, left);
        if (n <= 0)
            break;
        bytes += n;
        left -= std::size_t(n);
    }
    ::close(report_fd);
}

// Watches every object from outside the program's own code: nothing in the program under
// measurement knows it is being measured.
class watcher : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The type check must precede the static_cast below.
        if (done_ || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!widget->isWindow())
            return false;
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (event->type() == QEvent::Show) {
            note(dialog ? dialog_shown : first_window);
            note(first_window);
        } else if (event->type() == QEvent::Paint) {
            // Queued, so the moment falls after the whole frame (children included) is painted
            // and flushed.
            QTimer::singleShot(0, this, [this, dialog = QPointer<QDialog>(dialog)] {
                note(first_painted);
                // Several paints can queue several calls, and the dialog may be gone by then; only
                // one call reports.
                if (!dialog || done_)
                    return;
                note(dialog_painted);
                // Cuts the name to 31 characters plus the terminator.
                qstrncpy(moments.dialog, dialog->objectName().toLatin1().constData(), sizeof moments.dialog);
                done_ = true;
                report();
                dialog->reject();
            });
        }
        return false;
    }

private:
    bool done_ = false;
};

void install()
{
    note(application);
    qApp->installEventFilter(new watcher(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
