// A fresh host folder for a test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class KqTempDir {
public:
    KqTempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kqtestXXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~KqTempDir() { std::filesystem::remove_all(path_); }
    KqTempDir(const KqTempDir&) = delete;
    KqTempDir& operator=(const KqTempDir&) = delete;

    const std::string& path() const { return path_; }

    // Writes a file below the folder, making its folders first.
    void write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(std::filesystem::path(path_) / name); }

private:
    std::string path_;
};
