// KavriEngine.AudioSettings and KavriEngine.AudioListener: the audio manager's configuration,
// clock, master volume and pause. Without the audio manager (or its kit) the getters answer 0
// and the setters do nothing. The deprecated setters restart the audio system with one value of
// the configuration changed.
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioErrorCheck.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
// The deprecated setters: one value of the current configuration changed, then a restart.
void ResetWithChangedConfiguration(void (*change)(AudioConfiguration&, int), int value, const char* deprecation,
                                   const char* failure)
{
    // Logged before the manager is looked up, so a script hears of the deprecation even when there
    // is no audio manager to change.
    WarningString(deprecation);
    AudioManager* manager = GetAudioManagerPtr();
    if (manager == nullptr)
        return;
    // A local copy: the values the caller does not change keep their current setting, and the
    // manager sees nothing until SetConfiguration is called.
    AudioConfiguration config = manager->GetConfiguration();
    // The callers pass lambdas without captures, because only those convert to a plain function
    // pointer; that is why the new value travels as a separate argument.
    change(config, value);
    // The script properties return nothing, so a refused configuration can only show up as this
    // second warning.
    if (!manager->SetConfiguration(config))
        WarningString(failure);
}

// Reports the speaker mode of the driver, not the one in use; the property below gives the active
// mode, and the two may differ.
int32_t AudioSettings_Get_Custom_PropDriverCapabilities()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDriverSpeakerMode() : 0;
}

int32_t AudioSettings_Get_Custom_PropSpeakerMode()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetActiveSpeakerMode() : 0;
}

// Changes the requested mode in the configuration, while the getter reads the active one, so the
// number read back need not be the number set.
void AudioSettings_Set_Custom_PropSpeakerMode(int32_t mode)
{
    ResetWithChangedConfiguration(
        [](AudioConfiguration& config, int value) { config.speakerMode = value; }, mode,
        "Setting AudioSettings.speakerMode is deprecated and has been replaced by audio project "
        "settings and the AudioSettings.GetConfiguration/AudioSettings.Reset API.",
        "Setting AudioSettings.speakerMode failed");
}

double AudioSettings_Get_Custom_PropDspTime()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetDSPTime() : 0.0;
}

int32_t AudioSettings_Get_Custom_PropOutputSampleRate()
{
    const AudioManager* manager = GetAudioManagerPtr();
    int rate = 0;
    // The order matters: the manager is tested before its kit, and the kit before the query. The
    // five null arguments are outputs of the query that are not wanted here. A failed query gives
    // 0 whatever rate holds by then.
    if (manager == nullptr || manager->GetKitSystem() == nullptr ||
        manager->GetKitSystem()->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr) != AudioKit::kOk)
        return 0;
    return rate;
}

void AudioSettings_Set_Custom_PropOutputSampleRate(int32_t rate)
{
    ResetWithChangedConfiguration([](AudioConfiguration& config, int value) { config.sampleRate = value; }, rate,
                                  "Setting AudioSettings.outputSampleRate is deprecated and has been replaced by audio "
                                  "project settings and the AudioSettings.GetConfiguration/AudioSettings.Reset API.",
                                  "Setting AudioSettings.outputSampleRate failed");
}

void AudioSettings_CUSTOM_GetDSPBufferSize(int32_t* bufferLength, int32_t* numBuffers)
{
    *bufferLength = 0;
    *numBuffers = 0;
    const AudioManager* manager = GetAudioManagerPtr();
    // The outputs are already 0 here, so leaving early still gives the script defined numbers.
    if (manager == nullptr || manager->GetKitSystem() == nullptr)
        return;
    // The kit fills an unsigned length and an int count, so the results go through locals of those
    // types, started at 0, and are converted afterwards.
    unsigned length = 0;
    int count = 0;
    CHECK_AUDIO_KIT_ERROR(
        manager->GetKitSystem()->getDSPBufferSize(&length, &count),
        "artifacts/generated/common/modules/KavriEngineAudio",
        "GetAudioManager().GetKitSystem()->getDSPBufferSize((unsigned int*)bufferLength, numBuffers)");
    *bufferLength = int32_t(length);
    *numBuffers = count;
}

void AudioSettings_CUSTOM_SetDSPBufferSize(int32_t bufferLength, int32_t /*numBuffers: not used*/)
{
    // Only the buffer length enters the configuration; the other values stay as the manager has
    // them.
    ResetWithChangedConfiguration(
        [](AudioConfiguration& config, int value) { config.dspBufferSize = value; }, bufferLength,
        "SetDSPBufferSize is deprecated and has been replaced by audio project settings and the "
        "AudioSettings.GetConfiguration/AudioSettings.Reset API.",
        "SetDSPBufferSize failed");
}

AudioConfiguration AudioSettings_CUSTOM_GetConfiguration()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the script gets a value-initialised configuration.
    return manager != nullptr ? manager->GetConfiguration() : AudioConfiguration{};
}

bool AudioSettings_CUSTOM_INTERNAL_CALL_Reset(AudioConfiguration* config)
{
    AudioManager* manager = GetAudioManagerPtr();
    // Evaluated left to right, so a missing manager or null configuration gives false before
    // anything is dereferenced. Unlike the deprecated setters, a refusal is returned to the script
    // and no warning is logged here.
    return manager != nullptr && config != nullptr && manager->SetConfiguration(*config);
}

float AudioListener_Get_Custom_PropVolume()
{
    const AudioManager* manager = GetAudioManagerPtr();
    // A 0 can therefore mean either a silent listener or no manager.
    return manager != nullptr ? manager->GetListenerVolume() : 0.0f;
}

void AudioListener_Set_Custom_PropVolume(float volume)
{
    // A volume set while there is no manager is dropped, not kept for later.
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetVolume(volume);
}

bool AudioListener_Get_Custom_PropPause()
{
    const AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr && manager->GetListenerPause();
}

void AudioListener_Set_Custom_PropPause(bool paused)
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->SetPause(paused);
}
} // namespace
