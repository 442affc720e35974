#pragma once
// The fixed local file every read writes and the word processor opens: "c:\mr_view" on Windows;
// elsewhere ~/.cache/quorlin/mr_view (the user's cache folder, XDG_CACHE_HOME when set), in a
// folder only its owner may enter and readable by its owner alone: patient documents are not for
// other accounts. The file outlives the program; the next read empties and rewrites it.

#include "platform/text.h"

// The file's name as the file system takes it (bytes for the transfer library). Makes the folder
// if needed and narrows the rights of folder and of an existing file; a failure there is left to
// the fetch, which then reports that it could not write the file.
platform::Text mr_view_file();
