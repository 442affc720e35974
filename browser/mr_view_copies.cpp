/*
 * Hands out uniquely named files in one private folder and sees to their removal. make() creates a
 * file and returns a move-only object that removes it on destruction, unless keep_shown() has
 * moved the name into the list that remove_shown() works through. An empty name means there is
 * nothing to remove, so each transfer of ownership must clear the name it leaves behind.
 */
#include "browser/mr_view_copies.h"

#include "platform/core/gbk.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

namespace {

// Every copy's name begins so; whatever else begins so in the folder is a copy left behind (the
// fixed file of old included).
const QString copy_prefix = QStringLiteral("mr_view");

}  // namespace

mr_view_copy::mr_view_copy(platform::PrivateFolder folder, QString name, QString refusal)
    : folder_(std::move(folder)), name_(std::move(name)), refusal_(std::move(refusal))
{
}

mr_view_copy::mr_view_copy(mr_view_copy&& other) noexcept
    : folder_(other.folder_), name_(std::move(other.name_)), refusal_(std::move(other.refusal_))
{
    // A moved-from QString is not guaranteed to be empty; a name left here would let this object
    // remove a file that now belongs to the other.
    other.name_.clear();
}

mr_view_copy& mr_view_copy::operator=(mr_view_copy&& other) noexcept
{
    if (this != &other) {
        // The file held so far goes first, as its name is about to be overwritten. The
        // self-assignment test keeps an object from removing its own file.
        remove();
        folder_ = other.folder_;
        name_ = std::move(other.name_);
        refusal_ = std::move(other.refusal_);
        other.name_.clear();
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
    name_.clear();
}

platform::Text mr_view_copy::file() const
{
    if (!made())
        return platform::Text();
#ifdef _WIN32
    return platform::to_text(folder_.file_path(name_));
#else
    return platform::Text(QFile::encodeName(folder_.file_path(name_)).toStdString());
#endif
}

QString mr_view_copies::folder()
{
#ifdef _WIN32
    return QStringLiteral("c:/mr_views");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quorlin");
#endif
}

mr_view_copies::mr_view_copies()
    : run_(QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0')))
{
    const platform::PrivateFolder copies(folder());
    for (const QString& name : copies.names_starting(copy_prefix))
        copies.remove(name);
}

mr_view_copies::~mr_view_copies()
{
    remove_shown();
}

mr_view_copy mr_view_copies::make()
{
    platform::PrivateFolder copies(folder());
    // The number advances even if creation is refused, so the next call tries a different name.
    const QString name = copy_prefix + QLatin1Char('-') + run_ + QLatin1Char('-') + QString::number(++next_);
    QString why;
    if (!copies.create_new(name, why))
        return mr_view_copy(std::move(copies), QString(), why);
    return mr_view_copy(std::move(copies), name, QString());
}

platform::Text mr_view_copies::keep_shown(mr_view_copy&& copy)
{
    // Must be read before the name is moved out, since file() returns an empty text without one.
    const platform::Text file = copy.file();
    if (copy.made())
        shown_.push_back(std::move(copy.name_));
    copy.name_.clear();
    return file;
}

void mr_view_copies::remove_shown()
{
    const platform::PrivateFolder copies(folder());
    std::vector<QString> staying;
    for (const QString& name : shown_) {
        // A file that could not be removed stays listed, so any_shown() remains true and the next
        // call tries again.
        if (!copies.remove(name))
            staying.push_back(name);
    }
    shown_ = std::move(staying);
}
