/*
 * Appends a backslash to a folder name that lacks one: D:\mr becomes D:\mr\.
 */
#include "recordpath/trailing_backslash.h"

namespace recordpath {

platform::Text with_trailing_backslash(const platform::Text& folder)
{
    if (folder.is_null() || platform::right(folder, 1).bytes() == "\\")
        return folder;
    return folder + platform::Text("\\");
}

}  // namespace recordpath
