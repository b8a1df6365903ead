// One input is a sound file as the audio kit opens it: the first byte chooses the container the
// caller suggests (none, MP3, tracker module), the rest is the file. It is decoded, and what
// decodes is played through a non-real-time mixer at another rate for two blocks, so that odd
// channel counts and rates reach the mixer and the resampler. A hostile file must give a kit
// error, never a read outside its bytes or an allocation its size cannot justify.
#include <cstddef>
#include <cstdint>
#include "External/AudioKit/AudioKit.h"
#include "Tests/Fuzz/FuzzTargets.h"

namespace
{
AudioKit::System* FuzzAudioSystem()
{
    static AudioKit::System* s_System = [] {
        AudioKit::System* system = nullptr;
        AudioKit::System_Create(&system);
        system->setOutput(AudioKit::kOutputNoSoundNrt);
        system->setDSPBufferSize(256, 2);
        system->setSoftwareFormat(44100, AudioKit::kFormatPcmFloat, 0, 8, 0);
        system->init(8, AudioKit::kInitNormal, nullptr);
        return system;
    }();
    return s_System;
}
} // namespace

static int TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    static const AudioKit::SoundType kSuggested[] = {AudioKit::kSoundTypeUnknown, AudioKit::kSoundTypeMpeg,
                                                     AudioKit::kSoundTypeTracker};
    AudioKit::System* system = FuzzAudioSystem();
    AudioKit::CreateSoundExInfo info = {};
    info.cbsize = sizeof(info);
    info.length = unsigned(size - 1);
    info.suggestedsoundtype = kSuggested[data[0] % 3];
    AudioKit::Sound* sound = nullptr;
    if (system->createSound(reinterpret_cast<const char*>(data + 1), AudioKit::kModeOpenMemory, &info, &sound) !=
        AudioKit::kOk)
        return 0;
    AudioKit::Channel* channel = nullptr;
    if (system->playSound(AudioKit::kChannelFree, sound, false, &channel) == AudioKit::kOk)
    {
        channel->setFrequency(float(data[0]) * 331.0f);
        system->update();
        system->update();
    }
    sound->release();
    return 0;
}

KAVRI_FUZZ_TARGET(AudioDecodingFuzzer, nullptr, TestOneInput);
