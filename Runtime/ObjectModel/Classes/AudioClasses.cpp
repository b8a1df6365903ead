#include "Runtime/ObjectModel/Classes/AudioClasses.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/ClassRegistry/CoreClassRegistrationHooks.h"

IMPLEMENT_PLACEHOLDER_CLASS(AudioManager)
IMPLEMENT_PLACEHOLDER_CLASS(AudioBehaviour)
IMPLEMENT_PLACEHOLDER_CLASS(AudioListener)
IMPLEMENT_PLACEHOLDER_CLASS(AudioSource)
IMPLEMENT_PLACEHOLDER_CLASS(SampleClip)
IMPLEMENT_PLACEHOLDER_CLASS(AudioClip)
IMPLEMENT_PLACEHOLDER_CLASS(AudioFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioReverbFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioHighPassFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioChorusFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioEchoFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioLowPassFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioDistortionFilter)
IMPLEMENT_PLACEHOLDER_CLASS(AudioReverbZone)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixer)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixerSnapshot)
IMPLEMENT_PLACEHOLDER_CLASS(AudioMixerGroup)

namespace PlaceholderTextures
{
void RegisterClass_BaseVideoTexture();
void RegisterClass_MovieTexture();
void RegisterClass_WebCamTexture();
} // namespace PlaceholderTextures

namespace
{
void RegisterTextureFamilyClass(void (*handedIn)(), void (*standIn)()) { (handedIn != nullptr ? handedIn : standIn)(); }
} // namespace

void RegisterModuleClasses_Audio(ClassRegistrationContext& /*context*/)
{
    const TextureClassRegistrationHooks& textures = GetCoreClassRegistrationHooks().textures;
    RegisterClass_AudioManager();
    RegisterClass_AudioListener();
    RegisterClass_AudioSource();
    RegisterClass_AudioClip();
    RegisterTextureFamilyClass(textures.registerMovieTexture, &PlaceholderTextures::RegisterClass_MovieTexture);
    RegisterTextureFamilyClass(textures.registerWebCamTexture, &PlaceholderTextures::RegisterClass_WebCamTexture);
    RegisterClass_AudioReverbFilter();
    RegisterClass_AudioHighPassFilter();
    RegisterClass_AudioChorusFilter();
    RegisterClass_AudioReverbZone();
    RegisterClass_AudioEchoFilter();
    RegisterClass_AudioLowPassFilter();
    RegisterClass_AudioDistortionFilter();
    RegisterClass_AudioBehaviour();
    RegisterClass_AudioFilter();
    RegisterTextureFamilyClass(textures.registerBaseVideoTexture, &PlaceholderTextures::RegisterClass_BaseVideoTexture);
    RegisterClass_AudioMixer();
    RegisterClass_SampleClip();
    RegisterClass_AudioMixerSnapshot();
    RegisterClass_AudioMixerGroup();
}
