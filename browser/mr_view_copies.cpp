#include "browser/mr_view_copies.h"

#include "platform/core/gbk.h"

#include "platform/widgets/word_processor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Every copy's name begins so; whatever begins so directly in the private folder is a copy that
// an earlier version of the program left behind (the fixed file of old included).
const QString copy_prefix = QStringLiteral("mr_view");

// Where the earlier versions kept their copies, and every run's copies when the session has no
// runtime folder.
QString cache_folder()
{
    return platform::program_cache_folder();
}

// The word processor of a run that was killed still shows its documents.
void end_word_processor_of(const QString& run_folder)
{
    platform::WordProcessorInstance::end_left_behind(run_folder + QStringLiteral("/office"));
}

void remove_old_copies(const QString& path)
{
    if (!QFileInfo::exists(path))
        return;
    const platform::PrivateFolder old(path);
    for (const QString& name : old.names_starting(copy_prefix))
        old.remove(name);
}

}  // namespace

mr_view_copy::mr_view_copy(platform::PrivateFolder folder, QString name, QString refusal)
    : folder_(std::move(folder)), name_(std::move(name)), refusal_(std::move(refusal))
{
}

mr_view_copy::mr_view_copy(mr_view_copy&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)), pipe_(std::move(other.pipe_)),
      refusal_(std::move(other.refusal_))
{
    other.name_.clear();
    other.pipe_.clear();
}

mr_view_copy& mr_view_copy::operator=(mr_view_copy&& other) noexcept
{
    if (this != &other) {
        remove();
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        pipe_ = std::move(other.pipe_);
        refusal_ = std::move(other.refusal_);
        other.name_.clear();
        other.pipe_.clear();
    }
    return *this;
}

mr_view_copy::~mr_view_copy()
{
    remove();
}

void mr_view_copy::remove()
{
    if (!name_.isEmpty())
        folder_.remove(name_);
    if (!pipe_.isEmpty())
        folder_.remove(pipe_);
    name_.clear();
    pipe_.clear();
}

platform::Text mr_view_copy::path_of(const QString& name) const
{
    if (name.isEmpty())
        return platform::Text();
#ifdef _WIN32
    return platform::to_text(folder_.file_path(name));
#else
    return platform::Text(QFile::encodeName(folder_.file_path(name)).toStdString());
#endif
}

platform::Text mr_view_copy::file() const
{
    return made() ? path_of(name_) : platform::Text();
}

platform::Text mr_view_copy::pipe() const
{
    return made() ? path_of(pipe_) : platform::Text();
}

QString mr_view_copies::folder()
{
#ifdef _WIN32
    // Per user (every account of a shared PC has its own), on the local disk, not roaming.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/quorlin");
#else
    // The session's own memory file system: gone at log-out, never on a network home or in a backup.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime) + QStringLiteral("/quorlin");
    return cache_folder();
#endif
}

QString mr_view_copies::pages_folder() const
{
    return run_.trusted() ? run_.path() + QStringLiteral("/pages") : QString();
}

QString mr_view_copies::office_folder() const
{
    return run_.trusted() ? run_.path() + QStringLiteral("/office") : QString();
}

void mr_view_copies::remove_ended_runs()
{
    platform::RunFolder::remove_ended(folder(), end_word_processor_of);
}

mr_view_copies::mr_view_copies() : run_(folder(), end_word_processor_of)
{
    remove_old_copies(folder());
    if (cache_folder() != folder())
        remove_old_copies(cache_folder());
}

mr_view_copies::~mr_view_copies()
{
    remove_shown();
}

mr_view_copy mr_view_copies::make()
{
    if (!run_.trusted())
        return mr_view_copy(platform::PrivateFolder(folder()), QString(), run_.refusal());
    // Both checked again at every read: a folder swapped for a link meanwhile is refused.
    const platform::PrivateFolder root(folder());
    if (!root.trusted())
        return mr_view_copy(root, QString(), root.refusal());
    platform::PrivateFolder copies(run_.path());
    const QString number = run_.tag() + QLatin1Char('-') + QString::number(++next_);
    const QString name = copy_prefix + QLatin1Char('-') + number;
    QString why;
    if (!copies.create_new(name, why))
        return mr_view_copy(std::move(copies), QString(), why);
    mr_view_copy copy(copies, name, QString());
#ifndef _WIN32
    const QString pipe = QStringLiteral("transfer-") + number;
    if (!copies.create_pipe(pipe, why))
        return mr_view_copy(std::move(copies), QString(), why);  // `copy` takes its file with it
    copy.pipe_ = pipe;
#endif
    return copy;
}

platform::Text mr_view_copies::keep_shown(mr_view_copy&& copy, viewer by)
{
    const platform::Text file = copy.file();
    if (!copy.pipe_.isEmpty())
        copy.folder_.remove(copy.pipe_);
    copy.pipe_.clear();
    if (copy.made())
        shown_.push_back({std::move(copy.name_), file, static_cast<unsigned>(by)});
    copy.name_.clear();
    return file;
}

void mr_view_copies::show_also(const platform::Text& file, viewer by)
{
    for (shown_copy& shown : shown_) {
        if (shown.file == file)
            shown.viewers |= static_cast<unsigned>(by);
    }
}

void mr_view_copies::let_go(viewer by, const platform::Text& file)
{
    for (shown_copy& shown : shown_) {
        if (shown.file == file)
            shown.viewers &= ~static_cast<unsigned>(by);
    }
    remove_unshown();
}

void mr_view_copies::let_go(viewer by)
{
    for (shown_copy& shown : shown_)
        shown.viewers &= ~static_cast<unsigned>(by);
    remove_unshown();
}

void mr_view_copies::remove_shown()
{
    for (shown_copy& shown : shown_)
        shown.viewers = 0;
    remove_unshown();
}

void mr_view_copies::remove_unshown()
{
    if (shown_.empty())
        return;
    const platform::PrivateFolder copies(run_.path());
    std::vector<shown_copy> staying;
    for (shown_copy& shown : shown_) {
        if (shown.viewers != 0 || !copies.remove(shown.name))
            staying.push_back(std::move(shown));
    }
    shown_ = std::move(staying);
}
