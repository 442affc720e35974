/*
 * Collects letters and digits typed in a list into a search text and shows it in a label over the
 * list's lower left corner. A filter on the application sees keys before the widgets do and passes
 * them to key(), which edits typed_; changed() then runs the search and refreshes the label. A
 * pause, a mouse press or a key that is no part of the search leads to finish(). An empty typed_
 * means that no search is running.
 */
#include "platform/widgets/type_ahead.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace platform {

namespace {

// ASCII only, so a space, punctuation or a Chinese character does not extend the search.
bool is_search_character(QChar c)
{
    return c.unicode() < 128 && (c.isLetter() || c.isDigit());
}

bool inside(const QWidget* outer, const QObject* object)
{
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && (widget == outer || outer->isAncestorOf(widget));
}

}  // namespace

TypeAhead::TypeAhead(QWidget& list, Search search, std::chrono::milliseconds pause)
    : list_(&list), search_(std::move(search)), label_(new QLabel(&list))
{
    label_->setObjectName(QStringLiteral("type_ahead"));
    label_->setFrameShape(QFrame::Box);
    label_->setAutoFillBackground(true);
    QPalette colours = label_->palette();
    colours.setColor(QPalette::Window, QColor(255, 255, 225));
    colours.setColor(QPalette::WindowText, Qt::black);
    label_->setPalette(colours);
    label_->setMargin(2);
    label_->hide();
    pause_.setSingleShot(true);
    pause_.setInterval(pause);
    connect(&pause_, &QTimer::timeout, this, &TypeAhead::finish);
    qApp->installEventFilter(this);
}

TypeAhead::~TypeAhead()
{
    qApp->removeEventFilter(this);
}

void TypeAhead::finish()
{
    pause_.stop();
    if (typed_.isEmpty())
        return;
    // Cleared before the signal, so a slot that calls finish() again returns at once and emits
    // nothing more.
    typed_.clear();
    label_->hide();
    emit finished();
}

bool TypeAhead::eventFilter(QObject* watched, QEvent* event)
{
    if (!list_)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Keys start a search in the list; a running search takes them anywhere in its window.
        const QWidget* scope = active() ? list_->window() : list_.data();
        if (!inside(scope, watched)) {
            // A key sent to another window's widget ends the search. Receivers that are not
            // widgets are ignored, because Qt gives each key to the window object first and the
            // search would otherwise end before the key arrived.
            if (active() && watched->isWidgetType())
                finish();
            return false;
        }
        return key(static_cast<QKeyEvent&>(*event));
    }
    case QEvent::MouseButtonPress:
        // A press anywhere in the application ends the search, and the click still does its usual
        // work.
        if (active())
            finish();
        return false;
    default:
        return false;
    }
}

bool TypeAhead::key(QKeyEvent& event)
{
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event.text();
    // Shift is not among the command keys, so capitals are accepted, while Ctrl+C or Alt+F stay
    // shortcuts.
    if (!(event.modifiers() & commands) && text.size() == 1 && is_search_character(text.front())) {
        const bool first = typed_.isEmpty();
        typed_ += text;
        changed(first);
        return true;
    }
    if (!active())
        return false;
    if (event.key() == Qt::Key_Backspace) {
        // "ab" becomes "a" and is searched again; removing the last character ends the search
        // instead of looking for an empty text.
        typed_.chop(1);
        if (typed_.isEmpty())
            finish();
        else
            changed(false);
        return true;
    }
    if (event.key() == Qt::Key_Escape) {
        finish();
        return true;
    }
    // Any other key ends the search and is passed on, so Down, for example, still moves the row.
    finish();
    return false;
}

void TypeAhead::changed(bool first)
{
    // Restarted at each change, so the pause is measured from the latest key.
    pause_.start();
    const QString typed = typed_;
    const bool found = search_(typed, first);
    if (typed_ != typed)
        return;  // the row change ended the search (another window took the keys)
    label_->setText(found ? typed : typed + QStringLiteral("  未找到"));
    label_->adjustSize();
    if (list_)
        label_->move(4, list_->height() - label_->height() - 4);
    // Raised above the list's other child widgets, which could otherwise cover it.
    label_->raise();
    label_->show();
}

}  // namespace platform
