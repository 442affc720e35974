#pragma once
// What the program's own LibreOffice profile holds besides what LibreOffice writes itself: the
// settings (no tips, no first-start pages, no list of recent documents with pictures of their
// pages; the interface in the user's language), and a macro library of ours that gives each
// document the program opens its title. The title travels in a note, never in a file name or on
// a command line (other accounts can read those): when LibreOffice has loaded a document, the
// macro reads the note of the document's file name, removes it and sets the document's title, which
// the window's title bar and the task bar then show. The notes lie in the profile, named as the
// documents' files are.

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <utility>
#include <vector>

namespace platform {

// The interface language of a locale (the user's: QLocale::system()) as LibreOffice names it
// ("zh-CN", "en-US"); Chinese for the C and POSIX locales, since the program itself is Chinese.
QString office_interface_language(const QLocale& locale);

// registrymodifications.xcu of the profile, with the interface in `language`.
QByteArray office_settings(const QString& language);

// The macro library's files, as paths below the profile's user folder with their contents.
std::vector<std::pair<QString, QByteArray>> office_macro_files();

// The folder of the title notes, below the profile's user folder.
QString title_notes_folder();

}  // namespace platform
