#pragma once
// A fresh folder per test, removed with everything in it afterwards, and plain
// byte-for-byte file access for checking what the storage layer wrote.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "storage/write_error.h"

namespace testing_support {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessarix-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string path() const { return path_.string(); }
    // Names of everything in the folder, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the file with a new one: truncating it in place would make the file
// system flush it on every close, which slows loops of writes badly.
inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The text a refused write must show: "nach <path> kann nicht geschrieben werden".
inline std::string refusedIniWrite(const std::string& path) {
    return "nach " + path + " kann nicht geschrieben werden";
}

// Runs the write and checks that it throws WriteError with exactly this text.
template <class Write>
void expectWriteError(Write&& write, const std::string& text) {
    try {
        write();
        ADD_FAILURE() << "no error; expected: " << text;
    } catch (const storage::WriteError& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

}  // namespace testing_support
