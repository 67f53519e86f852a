// The start-up movies, played full screen one after the other from a list file.
#pragma once

#include "engine/core/kq_singleton.h"

class WGMoviePlayer : public kq_singleton<WGMoviePlayer> {
public:
    WGMoviePlayer() = default;
    ~WGMoviePlayer() override = default;

    // After "MOVIE_COUNT" the keys come in pairs, whatever their names: the movie file, then 1 to
    // play it from memory.
    void PlayMoviesFromCFG(const char* file);
};
