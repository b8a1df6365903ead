#pragma once
// The fixture of the movie texture tests: the real time manager on a test clock, the texture and
// audio classes, non-power-of-two textures, and movies and clips destroyed after each test.
#include <cstdlib>
#include <vector>
#include <gtest/gtest.h>
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/movie/MovieTexture.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"
#include "Runtime/Audio/Tests/MovieTestFile.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/PlayerManagers/PlayerManagerClasses.h"
#include "Runtime/PlayerManagers/TimeManager.h"

namespace MovieTests
{
// The test clock the time manager reads.
inline double s_Now = 0.0;
inline double FakeClock() { return s_Now; }

class MovieTextureFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The real time manager and texture classes, not their stand-ins.
        RegisterPlayerManagerClasses();
        RegisterTextureClasses();
        AudioTests::EnsureAudioClassesRegistered();
        s_Now = 0.0;
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        m_Time->SetClock(&FakeClock);
        m_Time->ResetTime(true);
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_SavedNpot = GetGraphicsCaps().npot;
        GetGraphicsCaps().npot = 2;
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DestroySingleObject(object);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        GetGraphicsCaps().npot = m_SavedNpot;
    }

    MovieTexture* NewMovie(const std::vector<uint8_t>& bytes, bool loop = false)
    {
        auto* movie = static_cast<MovieTexture*>(Object::Produce(ClassID(MovieTexture)));
        m_Objects.insert(m_Objects.begin(), movie);
        movie->SetMovieData(bytes.data(), bytes.size());
        movie->SetLoop(loop);
        return movie;
    }
    AudioClip* NewClip()
    {
        auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        m_Objects.push_back(clip);
        return clip;
    }

    // The colour of the picture's centre pixel (buffer bytes: alpha, red, green, blue).
    static Rgb Centre(const MovieTexture& movie)
    {
        const int row = movie.GetVideoHeight() / 2, column = movie.GetVideoWidth() / 2;
        const uint8_t* pixel =
            reinterpret_cast<const uint8_t*>(movie.GetImageBuffer() + size_t(row) * movie.GetPaddedWidth() + column);
        return Rgb{pixel[1], pixel[2], pixel[3]};
    }
    // The frame whose colour is nearest (each channel within 6 of it), or -1.
    static int FrameOf(const Rgb& colour)
    {
        for (int frame = 0; frame < 8; ++frame)
        {
            const Rgb c = FrameColour(frame);
            if (std::abs(c.r - colour.r) <= 6 && std::abs(c.g - colour.g) <= 6 && std::abs(c.b - colour.b) <= 6)
                return frame;
        }
        return -1;
    }

    TimeManager* m_Time = nullptr;
    std::vector<Object*> m_Objects;
    int m_SavedNpot = 0;
};
} // namespace MovieTests
