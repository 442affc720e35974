#include "app/mr_run.h"

#include "app/mr_application.h"
#include "app/mr_events.h"
#include "app/translations.h"
#include "browser/w_quorlin.h"
#include "platform/core/file_size_signal.h"
#include "platform/core/termination_signals.h"
#include "platform/widgets/busy_pointer.h"
#include "platform/widgets/colours.h"
#include "platform/widgets/fonts.h"

#include <memory>

int mr_run(mr_application& app)
{
    // However Qt's own way out goes, sqlca is disconnected while Qt SQL is still there.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mr_close);
    qAddPostRoutine(&mr_close);
    load_qt_translations(app);
    platform::install_font_substitutes();
    platform::install_button_face();
    platform::show_waits_with_busy_pointer();  // while a statement runs
    // A document larger than the file-size limit fails its read instead of ending the program.
    platform::ignore_file_size_signal();
    platform::on_termination_signals(app, [&app] {
        app.closeAllWindows();
        QCoreApplication::exit(0);
    });

    int code = 0;
    try {
        std::unique_ptr<w_quorlin> main_window = mr_open();
        if (main_window && !app.ended_by_system_error())
            code = app.exec();
    } catch (const std::exception& error) {
        // Start-up runs outside the event loop's handlers; its run-time errors end up here.
        app.system_error(error.what());
    } catch (...) {
        app.system_error("未知的运行时错误");
    }
    mr_close();
    return app.ended_by_system_error() ? 1 : code;
}
