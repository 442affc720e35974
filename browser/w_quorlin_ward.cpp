// w_quorlin: the helpers of a busy ward: type-to-find in the patient list, reading and refilling
// from the keyboard, the idle lock and the access trail. None of them changes what a user who
// does not use it sees.
#include "browser/w_quorlin.h"

#include "browser/access_trail.h"
#include "browser/idle_lock_setting.h"
#include "browser/patient_search.h"
#include "browser/read_session.h"
#include "browser/window_lock.h"
#include "globals/mr.h"
#include "platform/core/idle_watch.h"
#include "platform/core/pinyin.h"
#include "platform/widgets/page_source.h"
#include "platform/widgets/page_view.h"
#include "platform/widgets/dataview/control.h"
#include "platform/widgets/message_box.h"

#include <QKeyEvent>
#include <QShortcut>

w_quorlin::~w_quorlin() = default;

void w_quorlin::make_ward_helpers()
{
    // The transliterator is made on a thread of its own while the window opens.
    pinyin_ = std::make_unique<platform::Pinyin>();
    patient_search_ = std::make_unique<patient_search>(*dw_patinward_, *pinyin_);
    trail_ = std::make_unique<access_trail>(system_log());

    // Enter on the record list reads, as a double-click does.
    dw_mr_list_->installEventFilter(this);
    dw_mr_list_->presenter().installEventFilter(this);
    auto* refill = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refill, &QShortcut::activated, this, [this] {
        if (!locked() && !reading())
            cb_retrieve_clicked();
    });

    lock_ = std::make_unique<WindowLock>(*centralWidget(), *dw_patinward_, idle_lock_setting(gs_ini_file), sqlca,
                                         g_db_user, g_operator);
    connect(&lock_->idle_watch(), &platform::IdleWatch::idle, this, &w_quorlin::lock);
    // The helper starts again while the user finds the next patient.
    connect(lock_.get(), &WindowLock::unlocked, this, [this] {
        if (pages_)
            pages_->start();
    });
    // Three wrong passwords end the program, as three failed logins do.
    connect(lock_.get(), &WindowLock::given_up, this, &w_quorlin::close, Qt::QueuedConnection);
    centralWidget()->installEventFilter(this);  // the controls follow its size
}

void w_quorlin::set_access_trail(std::unique_ptr<platform::LogSink> sink)
{
    trail_->send_to(std::move(sink));
}

bool w_quorlin::idle_lock_on() const
{
    return lock_->on();
}

bool w_quorlin::locked() const
{
    return lock_->locked();
}

void w_quorlin::lock()
{
    if (locked() || reading())
        return;
    // The documents on screen go first: a patient's record must not stay open beside the lock.
    // Only the word processor shows them: a copy kept after a read it could not open was never
    // on screen, so its removal closes nothing the user would look for again.
    const bool documents_open = word_processor_.running() || (pane_ && !pane_->empty());
    end_pane();
    word_processor_.close_documents();
    copies_.remove_shown();
    // A message nobody answered (a failed read's, an outage's) does not hold the lock off, nor
    // stays on the screen beside it: it goes as if dismissed, and its handler ends as after that.
    platform::close_modal_boxes();
    patient_search_->keys().finish();
    lock_->lock(documents_open);
}

bool w_quorlin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == centralWidget())
        follow_window_size();
    if (event->type() == QEvent::KeyPress && (watched == dw_mr_list_ || watched == &dw_mr_list_->presenter())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & ~Qt::KeypadModifier)) {
            cb_read_clicked();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
