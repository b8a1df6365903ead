#pragma once
// Ogg movies made in memory with the Theora and Vorbis encoders, for the movie tests, the fuzz
// seeds and the benchmark: each picture one solid colour (a different colour per frame), the sound
// a sine tone.
#include <cstdint>
#include <vector>

namespace MovieTests
{
struct Rgb
{
    int r, g, b;
};

struct MovieShape
{
    int width = 64, height = 48; // the picture; the coded frame is rounded up to 16
    int framesPerSecond = 10;
    int frames = 8;
    bool video = true;
    int audioChannels = 2; // 0: no sound
    int audioRate = 44100;
    float toneHz = 440.0f;
    const char* durationTag = nullptr; // the video's "DURATION" comment in seconds, when given
};

// The colour of picture `frame` (distinct for neighbouring frames).
Rgb FrameColour(int frame);
// The Ogg file; pictures are studio-range 4:2:0 of FrameColour.
std::vector<uint8_t> MakeMovie(const MovieShape& shape);
} // namespace MovieTests
