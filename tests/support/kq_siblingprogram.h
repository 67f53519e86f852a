// A program built beside the running test program (both go to the build's bin/ folder), found from
// the test's own location, so that the test runs from any working folder.
#pragma once

#include <filesystem>
#include <string>

inline std::string kq_siblingprogram(const std::string& name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}
