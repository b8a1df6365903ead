// One input is a movie file as a movie texture stores it: the Ogg demuxer parses its headers and,
// when they hold, decodes up to 64 steps of pictures and sound. A hostile file (cut pages, wrong
// header counts, huge pictures, odd channel counts) must be refused with a message or play out,
// never read outside its bytes or allocate for a picture no texture could hold.
#include <cstddef>
#include <cstdint>
#include "Runtime/Audio/movie/MoviePlayback.h"
#include "Tests/Fuzz/FuzzTargets.h"

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    MoviePlayback movie;
    if (!movie.LoadMovieData(data, int32_t(size)))
        return 0;
    movie.SetLoop(size % 2 == 0);
    movie.Play();
    for (int step = 0; step < 64 && movie.IsPlaying(); ++step)
        movie.UpdateMovie();
    movie.Stop();
    return 0;
}

KAVRI_FUZZ_TARGET(MovieDataFuzzer, nullptr, TestOneInput);
