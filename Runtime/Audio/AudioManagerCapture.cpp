// The WAV capture ("audio-output-wav"): the kit's non-real-time writer mixes what the game's
// time adds up to, so the file plays as long as the game ran in game time, however fast or slow
// its frames came; its size stops at a stated limit so that a long batch run cannot fill a disk.
#include <algorithm>
#include <cstdlib>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Foundation/Utility/CommandLine.h"

namespace
{
const int kMaxCaptureLimitMegabytes = 4095; // what a WAV file's 32-bit sizes hold

// The limit the option asks for in megabytes; the default for none, and with a warning for a
// value that is not a whole number from 1 to 4095.
int CaptureLimitMegabytes()
{
    const KavriStr value = GetFirstValueForARGV(kAudioOutputWavLimitOption);
    if (value.empty())
        return kDefaultCaptureLimitMegabytes;
    char* end = nullptr;
    const long megabytes = std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || megabytes < 1 || megabytes > kMaxCaptureLimitMegabytes)
    {
        WarningString(Format("-%s '%s' is not a size in megabytes from 1 to %d; the audio capture keeps to %d MB.",
                             kAudioOutputWavLimitOption, value.c_str(), kMaxCaptureLimitMegabytes,
                             kDefaultCaptureLimitMegabytes));
        return kDefaultCaptureLimitMegabytes;
    }
    return int(megabytes);
}
} // namespace

void AudioManager::PrepareCapture()
{
    const uint64_t megabyte = 1024u * 1024u;
    m_CaptureLimitBytes = std::min<uint64_t>(uint64_t(CaptureLimitMegabytes()) * megabyte, AudioKit::kMaxWavDataBytes);
    m_KitSystem->setOutputFileLimit(m_CaptureLimitBytes);
    m_CaptureGameTime = -1.0;
    m_CaptureLimitReported = false;
}

void AudioManager::KeepCaptureAtGameTime(double gameTime)
{
    if (!m_Capturing || m_KitSystem == nullptr)
        return;
    int rate = 0, channels = 0;
    m_KitSystem->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
    if (m_CaptureGameTime < 0.0)
    {
        // The first frame mixes one block: the capture runs up to a block ahead of the game.
        unsigned block = 0;
        m_KitSystem->getDSPBufferSize(&block, nullptr);
        if (rate > 0)
            m_KitSystem->advanceNonRealTime(double(block) / double(rate));
    }
    else if (gameTime > m_CaptureGameTime)
        m_KitSystem->advanceNonRealTime(gameTime - m_CaptureGameTime);
    m_CaptureGameTime = gameTime;
    const uint64_t written = GetDSPClock() * uint64_t(channels) * sizeof(float);
    if (!m_CaptureLimitReported && rate > 0 && channels > 0 && written > m_CaptureLimitBytes)
    {
        m_CaptureLimitReported = true;
        ErrorString(Format("The audio capture '%s' reached its limit of %llu MB (%.1f seconds of sound); the rest of "
                           "the mix is not written. -%s <megabytes> (at most %d) sets another limit.",
                           GetFirstValueForARGV(kAudioOutputWavOption).c_str(),
                           (unsigned long long)(m_CaptureLimitBytes / (1024u * 1024u)),
                           double(m_CaptureLimitBytes) / (double(channels) * sizeof(float) * double(rate)),
                           kAudioOutputWavLimitOption, kMaxCaptureLimitMegabytes));
    }
}
