// The start-up movie the game plays after the straps: the game's logo appearing over a soft ground,
// then fading to black, as the engine's "KQVD" video, with a chime as its sound. The stream player
// plays the sound file beside the video (the video's name with ".snd") as a voice, because the
// console's driver takes no stream sound through its double buffer. config/Movies.cfg lists it.
#pragma once

#include <string>
#include <vector>

#include "tools/datagen/gfx/datagen_gui.h"

struct datagen_tcontext;
struct datagen_tvalidation;

extern const char* const DATAGEN_MOVIE;       // the video, as Movies.cfg names it
extern const char* const DATAGEN_MOVIESOUND;  // its sound, where the player looks for it
// The frame size (scaled to the whole screen by the player), the rate and the length: the player
// shows at most one frame a presented frame, so the rate is the console's.
constexpr int DATAGEN_MOVIEX = 320, DATAGEN_MOVIEY = 240, DATAGEN_MOVIEFPS = 60, DATAGEN_MOVIEFRAMES = 150;

// Frame k of the movie.
tkqcanvas datagen_movie_frame(int k, const tkqcanvas& logo);
// The logo as the movie shows it at its full size.
tkqcanvas datagen_movie_logo(const datagen_tguifonts& fonts);
// The chime: interleaved 16-bit samples at DATAGEN_EFFECTRATE, as long as the movie.
std::vector<int16_t> datagen_movie_chime();

bool datagen_movie_run(datagen_tcontext& context);
// Every movie Movies.cfg lists opens from the pack and reads to its last frame, with pictures and
// a rate; the sound beside each loads.
void datagen_movie_validate(const datagen_tvalidation& validation, std::vector<std::string>& errors);
