// A fresh host folder for a test, removed with everything in it when the test ends.
#pragma once

#include <cstdint>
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

    // A file of `size` bytes holding `head` at its start and `tail` at its end, and a hole between
    // (no room on the disc): how a test makes a file of gigabytes.
    void sparse(const std::string& name, int64_t size, const std::string& head, const std::string& tail) const
    {
        write(name, head);
        std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::resize_file(file, static_cast<uintmax_t>(size));
        std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
        out.seekp(static_cast<std::streamoff>(size - static_cast<int64_t>(tail.size())));
        out << tail;
    }

    // The last `count` bytes of a file, read without the rest.
    std::string tail(const std::string& name, size_t count) const
    {
        std::ifstream in(std::filesystem::path(path_) / name, std::ios::binary);
        in.seekg(-static_cast<std::streamoff>(count), std::ios::end);
        std::string bytes(count, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(count));
        return bytes;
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
