// A private temporary folder for one test, removed with everything in it.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace vantor_test {

// Creates a uniquely named folder and removes it with its contents on destruction; copying is
// barred because two owners would both remove it.
class temp_dir {
public:
    temp_dir()
    {
        std::string templ = (std::filesystem::temp_directory_path() / "vantor-test-XXXXXX").string();
        // mkdtemp overwrites the six X's in place, so it needs a writable string.
        path_ = ::mkdtemp(templ.data());
    }
    ~temp_dir()
    {
        // Keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::optional<std::string> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives no value, an empty one gives "".
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace vantor_test
