#pragma once
// A folder of the user's own, for files no other account may read or swap under us: a real
// directory (its own name never a link), owned by the user and open to the owner alone (POSIX:
// mode 0700, narrowed when it is ours and wider; Windows: no reparse point, owned by the user, a
// protected DACL for the owner alone). A folder that cannot be made so is refused, with a reason
// the user can pass on. Files in it are only ever created new (never over anything already there,
// never through a link) and removed by name (a link is removed, never followed).
//
// Each PrivateFolder checks the folder when it is made; make one for each use.

#include <QString>
#include <QStringList>

namespace platform {

class PrivateFolder {
public:
    // Makes the folder when missing (its parents too, as the system's defaults make them).
    explicit PrivateFolder(const QString& path);

    bool trusted() const { return refusal_.isEmpty(); }
    // Why the folder cannot be used, naming it; empty when trusted.
    const QString& refusal() const { return refusal_; }
    const QString& path() const { return path_; }
    QString file_path(const QString& name) const;

    // Creates `name` in the folder: new, empty, a regular file for the owner alone. Refused (false,
    // `why` set) when the folder is not trusted or anything at all is there already.
    bool create_new(const QString& name, QString& why) const;
    // Creates `name` as a new named pipe (FIFO) for the owner alone; refused as create_new is.
    // Not on Windows (false, `why` empty).
    bool create_pipe(const QString& name, QString& why) const;
    // Writes `bytes` as the whole of `name`, made when missing. Refused (false, `why` naming the
    // file) when the folder is not trusted or `name` is anything but a regular file (a link, a
    // pipe, a folder): it is never followed, and a pipe never holds the program up.
    bool replace_file(const QString& name, const QByteArray& bytes, QString& why) const;
    // Removes `name` when it is there; false only when it is there and stays.
    bool remove(const QString& name) const;
    // Removes the folder `name` and everything in it; a link in it is removed, never followed.
    // False only when something of it stays.
    bool remove_folder(const QString& name) const;
    // The names in the folder that begin with `prefix`.
    QStringList names_starting(const QString& prefix) const;

private:
    // What the user is told, naming the folder or the file.
    static QString not_ours(const QString& path);
    static QString cannot_use(const QString& path, const QString& reason);
    static QString already_there(const QString& path);
    static QString cannot_create(const QString& path, const QString& reason);
    static QString not_a_file(const QString& path);

    QString path_;
    QString refusal_;
};

// The program's folder in the user's cache ("quorlin" in the system's cache location), for
// files that may be lost at any time and are made again.
QString program_cache_folder();

}  // namespace platform
