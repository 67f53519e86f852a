// The programs this build made, as a test starts them: found beside the running test program (both
// go to the build's bin/ folder), so that the test runs from any working folder, and started
// through the emulator in a cross build.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

inline std::string kq_siblingprogram(const std::string& name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// The emulator that runs a cross build's programs, with its arguments (KQ_EMULATOR, CMake's
// CMAKE_CROSSCOMPILING_EMULATOR: "qemu-aarch64 -L <sysroot>"); none in a native build. Without a
// binfmt registration the host starts no program of another processor by itself, so neither can a
// test program running under the emulator: it starts each one through the emulator.
inline std::vector<std::string> kq_emulator()
{
    std::vector<std::string> words;
#ifdef KQ_EMULATOR
    std::istringstream line(KQ_EMULATOR);
    for (std::string word; line >> word;) words.push_back(word);
#endif
    return words;
}

// A shell command's start that runs the program given (a path, quoted as the command needs it).
inline std::string kq_programcommand(const std::string& program)
{
    std::string command;
    for (const std::string& word : kq_emulator()) command += word + " ";
    return command + program;
}
