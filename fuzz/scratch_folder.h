// A private temporary folder for one harness process, removed with everything in it at exit.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

class scratch_folder {
public:
    explicit scratch_folder(const std::string& harness)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("quorlin-fuzz-" + harness + "-XXXXXX")).string();
        // mkdtemp creates the folder and replaces the X's in place, so pattern then holds the real
        // name.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~scratch_folder()
    {
        // With an error_code, remove_all reports a failed removal there instead of throwing out of
        // the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy's destructor would remove the folder while the other object still uses it.
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace fuzz
