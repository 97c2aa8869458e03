#ifndef KELVO_TESTS_APP_TTEMPDIRECTORY_H
#define KELVO_TESTS_APP_TTEMPDIRECTORY_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvo {

// A fresh directory under the system's temporary directory, removed with everything in it
// when the object goes.
class TTempDirectory {
public:
    TTempDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-test-XXXXXX");
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (mkdtemp(buffer.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        fPath = buffer.data();
    }
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;
    ~TTempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }

    const std::string& Path() const { return fPath; }
    // The full name of a file in the directory.
    std::string operator/(const std::string& name) const { return fPath + "/" + name; }

    // Writes the bytes as they are (no line end translation) and returns the full name.
    std::string Write(const std::string& name, const std::string& bytes) const {
        const std::string path = *this / name;
        std::ofstream file(path, std::ios::binary);
        file << bytes;
        return path;
    }

    // The whole file; "<missing>" when it cannot be opened.
    static std::string Read(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            return "<missing>";
        }
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    // The names of the entries of the directory.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fPath)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

private:
    std::string fPath;
};

} // namespace kelvo

#endif
