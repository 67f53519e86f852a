// Feeds arbitrary bytes, as a memory file, to the framework's sound bank reader and movie list
// reader: counts, names and file lists are taken only as far as the file holds keys.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with files of
// the form the game's data holds.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/wg_movieplayer.h"
#include "framework/wg_soundmanager.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.cfg";

void writetext(const char* folder, const char* name, const std::string& text)
{
    kq_fuzz_writeseed(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    writetext(folder, "sounds.cfg",
              "NumSounds(\"2\",\"\")\nName0(\"Click\",\"\")\nVolume0(\"0.8\",\"\")\nFileCount0(\"2\",\"\")\n"
              "Filename0_0(\"click1.wav\",\"\")\nFilename0_1(\"click2.wav\",\"\")\nName1(\"Music\",\"\")\n"
              "Volume1(\"1.0\",\"\")\nFileCount1(\"1\",\"\")\nFilename1_0(\"music.wav\",\"\")\n");
    writetext(folder, "movies.cfg",
              "MOVIE_COUNT(\"2\",\"\")\nMOVIE1(\"movies/logo.vid\",\"\")\nMEMORY1(\"1\",\"\")\n"
              "MOVIE2(\"movies/intro.vid\",\"\")\nMEMORY2(\"0\",\"\")\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    WGSoundManager* bank = WGSoundManager::getsingleton();
    bank->LoadSoundsFromFile(fuzzname);
    for (int i = 0; i < bank->m_pSoundArray->getnbcell(); ++i) {
        WGSoundData* entry = *bank->m_pSoundArray->getcell(i);
        for (int j = 0; j < entry->m_pFiles->getnbcell(); ++j) (void)(*entry->m_pFiles->getcell(j))->buffer[0];
    }
    WGSoundManager::deletesingleton();
    WGMoviePlayer::getsingleton()->PlayMoviesFromCFG(fuzzname);
    WGMoviePlayer::deletesingleton();
    kq_filememory_uninstall(fuzzname);
    return 0;
}
