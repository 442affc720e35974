#include "app/mr_run.h"

#include "app/mr_application.h"
#include "app/mr_events.h"
#include "app/translations.h"
#include "browser/w_quorlin.h"
#include "platform/fonts.h"
#include "platform/termination_signals.h"

#include <memory>

int mr_run(mr_application& app)
{
    load_qt_translations(app);
    platform::install_font_substitutes();
    platform::on_termination_signals(app, [&app] {
        app.closeAllWindows();
        QCoreApplication::exit(0);
    });

    int code = 0;
    try {
        std::unique_ptr<w_quorlin> main_window = mr_open();
        if (main_window && !app.ended_by_system_error())
            code = app.exec();
    } catch (...) {
        // Start-up runs outside the event loop's handlers; its run-time errors end up here.
        app.system_error();
    }
    mr_close();
    return app.ended_by_system_error() ? 1 : code;
}
