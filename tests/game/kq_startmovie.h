// The start-up movie's place in a run of the program. The game plays the movies of
// config/Movies.cfg after the straps: the generated data lists one, which takes a black frame and
// then one presented frame a picture. The program tests count frames from the run's start, so each
// frame of theirs past the straps is written as the frame it would be without the movie moved by
// the movie's frames: a longer or shorter movie moves them all here.
#pragma once

#include <cstdint>

constexpr uint32_t KQ_STARTMOVIE_PICTURES = 150;
constexpr uint32_t KQ_STARTMOVIE_FRAMES = 1 + KQ_STARTMOVIE_PICTURES;

constexpr uint32_t kq_pastmovie(uint32_t frame) { return frame + KQ_STARTMOVIE_FRAMES; }
