// NAND stand-in: the console's flash memory over a host folder. The program's home directory and
// "/tmp" are folders below it. Moving a file replaces the target at once, so a file written aside
// and then moved never leaves a half-written file behind.
#pragma once

#include <cstdint>

enum : int32_t {
    NAND_RESULT_OK = 0,
    NAND_RESULT_ACCESS = -1,
    NAND_RESULT_ALLOC_FAILED = -2,
    NAND_RESULT_CORRUPT = -4,
    NAND_RESULT_ECC_CRIT = -5,
    NAND_RESULT_EXISTS = -6,
    NAND_RESULT_INVALID = -8,
    NAND_RESULT_NOEXISTS = -12,
    NAND_RESULT_AUTHENTICATION = -15,
    NAND_RESULT_UNKNOWN = -64,
};

enum : uint8_t { NAND_ACCESS_READ = 1, NAND_ACCESS_WRITE = 2, NAND_ACCESS_RW = 3 };
enum : uint8_t { NAND_PERM_OWNER_READ = 0x10, NAND_PERM_OWNER_WRITE = 0x20 };
// Answer bits of NANDCheck.
enum : uint32_t {
    NAND_CHECK_HOME_NOSPACE = 1,
    NAND_CHECK_HOME_NOINODE = 2,
    NAND_CHECK_SYS_NOSPACE = 4,
    NAND_CHECK_SYS_NOINODE = 8,
};

constexpr uint32_t NAND_BLOCK_SIZE = 16384;
constexpr int NAND_MAX_PATH = 64;

struct NANDFileInfo {
    int fd;
    uint8_t access;
};

// The save banner as stored: header, title and comment, banner picture and up to 8 icon frames.
// Multi-byte fields are big-endian.
constexpr uint32_t NAND_BANNER_TEXTURE_SIZE = 24576;
constexpr uint32_t NAND_BANNER_ICON_SIZE = 4608;
constexpr uint32_t NAND_BANNER_ICON_MAX = 8;
struct NANDBanner {
    uint8_t signature[4];
    uint8_t flag[4];
    uint8_t iconspeed[2];
    uint8_t reserved[22];
    uint8_t comment[2][64]; // title, then comment: 32 UTF-16 units each
    uint8_t bannertexture[NAND_BANNER_TEXTURE_SIZE];
    uint8_t icontexture[NAND_BANNER_ICON_MAX][NAND_BANNER_ICON_SIZE];
};
constexpr uint32_t NAND_BANNER_HEADER_SIZE = 160;
static_assert(sizeof(NANDBanner) == NAND_BANNER_HEADER_SIZE + NAND_BANNER_TEXTURE_SIZE +
                                        NAND_BANNER_ICON_MAX * NAND_BANNER_ICON_SIZE);

int32_t NANDGetHomeDir(char path[NAND_MAX_PATH]);
int32_t NANDChangeDir(const char* path);
int32_t NANDOpen(const char* path, NANDFileInfo* info, uint8_t access);
int32_t NANDClose(NANDFileInfo* info);
// Bytes read or written, or a negative result.
int32_t NANDRead(NANDFileInfo* info, void* buffer, uint32_t length);
int32_t NANDWrite(NANDFileInfo* info, const void* buffer, uint32_t length);
int32_t NANDGetLength(NANDFileInfo* info, uint32_t* length);
int32_t NANDCreate(const char* path, uint8_t permission, uint8_t attribute);
int32_t NANDDelete(const char* path);
// Moves the file into the folder, replacing a file of the same name there.
int32_t NANDMove(const char* path, const char* folder);
// Whether `blocks` more blocks of 16 KB and `files` more files fit: the answer bits tell what is short.
int32_t NANDCheck(uint32_t blocks, uint32_t files, uint32_t* answer);
// Signature, flag, title and comment (UTF-16 texts of at most 31 units, cut there).
void NANDInitBanner(NANDBanner* banner, uint32_t flag, const uint16_t* title, const uint16_t* comment);

// Host controls.
// The host folder holding the flash; the home directory and /tmp are created below it.
bool NANDHostSetRoot(const char* folder);
const char* NANDHostGetRoot();
void NANDHostSetFree(uint32_t blocks, uint32_t files);
// The next write stores at most `bytes` bytes and returns the count it stored.
void NANDHostLimitNextWrite(uint32_t bytes);
