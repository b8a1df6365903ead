// Movie textures: decoding 300 pictures of a 640 x 360 Theora movie, converting each into the
// texture's picture buffer and handing it to the device (no device here: the padding and the
// upload call), against libtheora decoding the same pictures alone (its own Ogg demuxing and
// picture output, no conversion). The movie is made with the encoders once, in memory.
#include <cstring>
#include <benchmark/benchmark.h>
#include <ogg/ogg.h>
#include <theora/theoradec.h>
#include "Benchmarks/Support/BenchmarkMain.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Player/PlayerCoreClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace
{
// 300 pictures at 30 per second make a clip of ten seconds, and the benchmark's clock below is
// stepped through exactly that span.
constexpr int kFrames = 300;
constexpr int kFramesPerSecond = 30;

const std::vector<uint8_t>& Movie()
{
    // Encoded on the first call and then kept, so both benchmarks decode the same bytes. Each
    // calls Movie() before its timed loop, which leaves the encoding out of the figures.
    static const std::vector<uint8_t> movie = [] {
        MovieTests::MovieShape shape;
        shape.width = 640;
        shape.height = 360;
        shape.frames = kFrames;
        shape.framesPerSecond = kFramesPerSecond;
        // Without sound the file holds a single Theora stream, which the libtheora loop relies on:
        // it opens one Ogg stream and feeds it every page.
        shape.audioChannels = 0;
        return MovieTests::MakeMovie(shape);
    }();
    return movie;
}

// The time manager reads this variable through BenchmarkClock, so movie time advances only when
// the loop sets it, however long decoding takes.
double s_Now = 0;
double BenchmarkClock() { return s_Now; }

void BM_MovieTextureDecodeAndUpload(benchmark::State& state)
{
    TimeManager* time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
    time->SetClock(&BenchmarkClock);
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    MovieTexture* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
    movie->SetMovieData(Movie().data(), Movie().size());
    movie->LoadMovie();
    int shown = 0;
    for (auto _ : state)
    {
        // The clock goes back to zero before the time manager is reset and the movie restarted, so
        // each iteration plays from the beginning.
        s_Now = 0;
        time->ResetTime(true);
        movie->Stop();
        movie->Play();
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Frame 0 sets the clock to 1/30 s and frame 299 to 10 s, one picture's duration per
            // step.
            s_Now = double(frame + 1) / kFramesPerSecond;
            // Cleared before each update, so the flag read afterwards tells of this step alone and
            // a step without a new picture is not counted.
            movie->ClearDidUpdateThisFrame();
            movie->UpdateVideoTexture();
            shown += movie->DidUpdateThisFrame() ? 1 : 0;
        }
    }
    state.counters["pictures"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
    // The context lets go of the time manager before it is destroyed, so no dangling pointer stays
    // behind.
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroySingleObject(movie);
    DestroySingleObject(time);
}
BENCHMARK(BM_MovieTextureDecodeAndUpload)->Unit(benchmark::kMillisecond);

void BM_LibtheoraDecodeAlone(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = Movie();
    int shown = 0;
    for (auto _ : state)
    {
        ogg_sync_state sync;
        ogg_sync_init(&sync);
        // The whole movie goes into one sync buffer, so the page loop needs no refill and ends
        // when the pages run out.
        char* buffer = ogg_sync_buffer(&sync, long(bytes.size()));
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, long(bytes.size()));
        ogg_stream_state stream;
        bool streamOpen = false;
        th_info info;
        th_comment comment;
        th_info_init(&info);
        th_comment_init(&comment);
        th_setup_info* setup = nullptr;
        th_dec_ctx* decoder = nullptr;
        int headers = 0;
        ogg_page page;
        ogg_packet packet;
        while (ogg_sync_pageout(&sync, &page) > 0)
        {
            if (!streamOpen)
            {
                ogg_stream_init(&stream, ogg_page_serialno(&page));
                streamOpen = true;
            }
            ogg_stream_pagein(&stream, &page);
            while (ogg_stream_packetout(&stream, &packet) > 0)
            {
                // A Theora stream opens with three header packets. The decoder can be allocated
                // only after the third, since it needs both the filled info and the setup tables.
                if (headers < 3)
                {
                    th_decode_headerin(&info, &comment, &setup, &packet);
                    if (++headers == 3)
                        decoder = th_decode_alloc(&info, setup);
                    continue;
                }
                // Zero means a newly decoded picture. A repeated frame gives a positive code and
                // is not counted.
                if (th_decode_packetin(decoder, &packet, nullptr) == 0)
                {
                    th_ycbcr_buffer picture;
                    th_decode_ycbcr_out(decoder, picture);
                    benchmark::DoNotOptimize(picture[0].data);
                    ++shown;
                }
            }
        }
        th_decode_free(decoder);
        th_setup_free(setup);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_stream_clear(&stream);
        ogg_sync_clear(&sync);
    }
    state.counters["pictures"] = benchmark::Counter(double(shown), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LibtheoraDecodeAlone)->Unit(benchmark::kMillisecond);
} // namespace

// Declared outside the unnamed namespace, where it would name a different function with internal
// linkage.
void RegisterClass_MovieTexture();

int main(int argc, char** argv)
{
    BenchmarkMainThread mainThread;
    RunStaticInitializers();
    RegisterPlayerCoreClasses();
    RegisterAllCoreClasses();
    RegisterClass_MovieTexture();
    Object::InitializeAllClasses();
    return RunSelectedBenchmarks(argc, argv);
}
