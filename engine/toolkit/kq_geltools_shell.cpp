// Script tools: the command shell and the console tool's entry.
#include <cstdio>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_geltools_internal.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

// The width "ls" pads each name to (after at least one blank) before its marker or size.
constexpr int GELTOOLS_LISTWIDTH = 59;

// Printed in this order, one console line per string, an empty string giving a blank line. This is
// text alone: dispatch goes by geltools_commands, so a new command word needs an entry in both
// tables.
constexpr const char* geltools_helplines[] = {
    "Usage",
    "-----",
    "Usage 1: compil -> Enter interactive mode.",
    "Usage 2: compil filename.zad -> Execute a Zad file.",
    "Usage 3: compil command -> Execute a command.",
    "",
    "Commands",
    "--------",
    "help -> This help.",
    "exit -> Exit interactive mode.",
    "echo \"Text\" -> Print a text.",
    "uname -> Print Kestrune Kq version.",
    "pwd -> Print current directory.",
    "cd \"dirname\" -> Change current directory.",
    "ls -> Print current directory.",
    "mkdir \"dirname\" -> Create a new directory.",
    "rmdir \"dirname\" -> Delete a directory.",
    "mk \"filename\" -> Create a new empty file.",
    "rm \"filename\" -> Delete a file.",
    "exec \"filename\",\"arguments\" -> Execute an executable process without waiting it.",
    "run \"filename\",\"arguments\" -> Run an executable process and wait while not terminated.",
    "open \"filename\" -> Open and process a file.",
    "other -> Execute an Kestrune Kq Zad command.",
};

// One command line cut into its command word and its two arguments (missing ones are empty).
struct geltools_commandline {
    // Borrowed from the buffer in kq_geltools_command, which outlives this struct's use. Each new
    // console line overwrites that buffer, so the pointer is set once and stays right for the
    // whole session.
    const char* line;
    char word[KQ_STR_BUFFERSIZE];
    char first[KQ_STR_BUFFERSIZE];
    char second[KQ_STR_BUFFERSIZE];
    // True while a session should go on reading lines: set when the first line is empty, cleared
    // by "exit".
    bool interactive;
};

int geltools_help(geltools_commandline&)
{
    for (const char* line : geltools_helplines) kq_winbox_printconsol(line);
    return 0;
}

// Clearing the flag is enough, since the loop in kq_geltools_command tests it once this line is
// done. For a single command the flag is already false and nothing changes.
int geltools_exit(geltools_commandline& command)
{
    command.interactive = false;
    return 0;
}

int geltools_echo(geltools_commandline& command)
{
    kq_winbox_printconsol(command.first);
    return 0;
}

int geltools_uname(geltools_commandline&)
{
    // Starts empty, so the print below has a valid string even if no serial is written.
    char serial[KQ_STR_BUFFERSIZE] = {};
    kq_driver_gethardwareserial(serial);
    int date = 0;
    int time = 0;
    // The date call's answer becomes the command's result; the lines below are printed either way,
    // with zeros if nothing was filled in.
    const int result = kq_driver_getdate(&date, &time);
    kq_winbox_printconsol(kq_kestrune_getname());
    kq_geltools_printconsolformat("Machine name: %s", kq_driver_getmachinename());
    kq_geltools_printconsolformat("Hardware id: %s", serial);
    kq_geltools_printconsolformat("Date: 0x%08x", static_cast<unsigned>(date));
    kq_geltools_printconsolformat("Time: 0x%08x", static_cast<unsigned>(time));
    return result;
}

int geltools_pwd(geltools_commandline&)
{
    char volume[KQ_STR_BUFFERSIZE] = {};
    char directory[KQ_STR_BUFFERSIZE] = {};
    kq_file_getcurrentvolume(volume);
    // The result reports on the directory alone; the volume call's answer is not looked at.
    const int result = kq_file_getcurrentdirectory(directory);
    kq_geltools_printconsolformat("%s:%s", volume, directory);
    return result;
}

// One pass of "ls": every name the pass gives, padded, then what follows it.
void geltools_listpass(int (*first)(char*), int (*next)(char*), int (*close)(), const char* marker)
{
    // The empty name is the end signal, not the return values of first and next. That is why it
    // starts empty and is cleared again before each next: a call that writes nothing then ends the
    // loop instead of repeating the last name.
    char name[KQ_STR_BUFFERSIZE] = {};
    for (first(name); name[0] != 0; next(name)) {
        char line[KQ_STR_BUFFERSIZE];
        kq_str_copy(line, name);
        // The blank is added before the width is tested, so even an overlong name stays apart from
        // what follows. A 10 character name gets 49 blanks to reach 59; a 70 character name gets
        // one.
        do kq_str_appendchar(line, ' ');
        while (kq_str_getsize(line) < GELTOOLS_LISTWIDTH);
        if (marker != nullptr)
            kq_str_append(line, marker);
        else
            kq_str_appenddec(line, kq_file_getsize(name));
        kq_winbox_printconsol(line);
        name[0] = 0;
    }
    // Runs even when the pass found no name, so each first is paired with a close.
    close();
}

int geltools_ls(geltools_commandline&)
{
    geltools_listpass(kq_file_getfirstvolume, kq_file_getnextvolume, kq_file_closegetvolume, "<vol>");
    geltools_listpass(kq_file_getfirstdirectory, kq_file_getnextdirectory, kq_file_closegetdirectory, "<dir>");
    // The null marker makes this pass print each file's size instead of a tag.
    geltools_listpass(kq_file_getfirstfile, kq_file_getnextfile, kq_file_closegetfile, nullptr);
    return 0;
}

// For these three, the file layer's answer is the command's result. A missing argument reaches it
// as an empty string.
int geltools_cd(geltools_commandline& command) { return kq_file_setcurrentdirectory(command.first); }
int geltools_mkdir(geltools_commandline& command) { return kq_file_createdirectory(command.first); }
int geltools_rmdir(geltools_commandline& command) { return kq_file_deletedirectory(command.first); }

// An empty file in the place of any old one, replaced whole: a failed write keeps the old file.
int geltools_mk(geltools_commandline& command)
{
    int handle = -1;
    kq_file_saveopen(command.first, &handle);
    // Nothing is written between open and close, and true declares the content complete, which is
    // what leaves an empty file. A failed open and a failed close both fall through to the report.
    if (handle >= 0 && kq_file_saveclose(handle, command.first, true) == 0) return 0;
    kq_geltools_reportunsaved("kq_geltools_command", command.first);
    return -1;
}

int geltools_rm(geltools_commandline& command)
{
    // The outcome of the delete is not passed on; the command answers 0 in either case.
    kq_file_kill(command.first);
    return 0;
}

int geltools_exec(geltools_commandline& command) { return kq_driver_execute(command.first, command.second); }
int geltools_run(geltools_commandline& command) { return kq_driver_run(command.first, command.second); }
// Goes through the same hook that kq_geltools_main offers the whole command line to.
int geltools_open(geltools_commandline& command) { return kq_toolshooks.kestrune_command(command.first); }

// Any other line: compiled as a one-line program with every engine binding, run once from its
// first instruction and released.
int geltools_script(geltools_commandline& command)
{
    kq_tgel* program = nullptr;
    {
        // The inner block ends the memory file's life as soon as compiling is over, before the
        // program runs.
        kq_geltoolsmemoryfile source(command.line, kq_str_getsize(command.line));
        program = kq_geltools_compile(source.name());
    }
    // A line that yields no program also answers 0, so the result alone does not tell it from a
    // successful run.
    if (program == nullptr) return 0;
    // The result is taken before the release, as the program must stay alive until its run is
    // over.
    const int result = kq_zad_execute(program, 0, 0, 0.0f, 0);
    kq_zad_freelink(program);
    return result;
}

struct geltools_knowncommand {
    const char* word;
    int (*run)(geltools_commandline& command);
};

// Searched from the top by geltools_runline. A word missing here is not an error: the whole line
// is then compiled as script.
constexpr geltools_knowncommand geltools_commands[] = {
    {"help", geltools_help}, {"exit", geltools_exit},   {"echo", geltools_echo}, {"uname", geltools_uname},
    {"pwd", geltools_pwd},   {"cd", geltools_cd},       {"ls", geltools_ls},     {"mkdir", geltools_mkdir},
    {"rmdir", geltools_rmdir}, {"mk", geltools_mk},     {"rm", geltools_rm},     {"exec", geltools_exec},
    {"run", geltools_run},   {"open", geltools_open},
};

int geltools_runline(geltools_commandline& command)
{
    // All three fields are cut afresh for every line, so no argument survives from the line
    // before. The handlers read the fields, while geltools_script takes the uncut line.
    kq_zad_getfield(command.word, command.line, 0);
    kq_zad_getfield(command.first, command.line, 1);
    kq_zad_getfield(command.second, command.line, 2);
    for (const geltools_knowncommand& known : geltools_commands)
        if (kq_str_cmpcase(command.word, known.word) == 0) return known.run(command);
    return geltools_script(command);
}

} // namespace

int kq_geltools_command(const char* line)
{
    char buffer[KQ_STR_BUFFERSIZE];
    // The text is copied because console input later reuses this buffer. A null line becomes an
    // empty one, which starts a session.
    kq_str_copy(buffer, line != nullptr ? line : "");
    geltools_commandline command{};
    command.line = buffer;
    command.interactive = buffer[0] == 0;
    // The first line runs before the loop, even when it is empty; an empty one matches no command
    // word and goes to geltools_script.
    int result = geltools_runline(command);
    while (command.interactive) {
        if (!kq_driver_isconsolemode()) {
            // The console window's own command line sends each entry back here.
            kq_winbox_consol(-1, -1);
            break;
        }
        // A text console that gives no more lines ends the session as "exit" would.
        if (kq_driver_inputconsol("> ", buffer) < 0) break;
        result = geltools_runline(command);
    }
    // The answer is that of the last line run: 0 after "exit", and the previous line's result when
    // the console gives no more input.
    return result;
}

int kq_geltools_main()
{
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Kestrune Kq Zad compiler");
    kq_winbox_printconsol("Made with the Kestrune Kq 3d game engine");
    kq_geltools_printconsolformat("%s - %s - Sep 25 2009 - 16:03:32", kq_kestrune_getname(), kq_driver_getmachinename());
    kq_winbox_printconsol("");
    const char* line = kq_sys_getcommandline();
    // The hook sees the line first, and a nonzero answer ends the tool with that value. On 0 the
    // shell takes the same line, so starting with no arguments leads to a session.
    if (int opened = kq_toolshooks.kestrune_command(line)) return opened;
    return kq_geltools_command(line);
}
