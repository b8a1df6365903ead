// KavriEngine.Audio.AudioMixer: the script API of mixers. Names cross as UTF-8; a weighted
// transition is checked here (every snapshot of this mixer, as many weights as snapshots)
// before the mixer's own checks.
#include <vector>
#include "Runtime/Audio/mixer/AudioMixer.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingWrappers.h"

namespace
{
// Turns script calls on a mixer into calls on the native AudioMixer and wraps what comes back.
// Each entry point gets its mixer from self through MixerSelf, converts any managed strings or
// arrays to native ones, and leaves the search or the change itself to the mixer. Nothing is kept
// here between calls. The weighted transition does the most work: it resolves the snapshots,
// compares them with the mixer and the weights, and reaches the mixer only when all of that has
// passed.
AudioMixer& MixerSelf(MonoObject* self) { return ScriptingSelf<AudioMixer>(self); }

MonoObject* AudioMixer_Get_Custom_PropOutputAudioMixerGroup(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(MixerSelf(self).GetOutputAudioMixerGroup());
}

void AudioMixer_Set_Custom_PropOutputAudioMixerGroup(MonoObject* self, MonoObject* group)
{
    MixerSelf(self).SetOutputAudioMixerGroup(ScriptingObjectArgument<AudioMixerGroup>(group));
}

MonoArray* AudioMixer_CUSTOM_FindMatchingGroups(MonoObject* self, MonoString* subPath)
{
    AudioMixer& mixer = MixerSelf(self);
    // A null subPath searches with an empty string. The temporary UTF-8 string lives until the end
    // of the full expression, so its c_str() stays valid during the call.
    const std::vector<AudioMixerGroup*> groups =
        mixer.FindMatchingGroups(subPath != nullptr ? scripting_cpp_string_for(subPath).c_str() : "");
    MonoArray* array = scripting_array_new(ClassIDToScriptingClass(ClassID(AudioMixerGroup)), groups.size());
    // The pointers are converted one by one, since an array of AudioMixerGroup* cannot be passed
    // as an array of Object*.
    std::vector<Object*> objects(groups.begin(), groups.end());
    CopyObjectArrayToManaged(array, objects.data(), int(objects.size()), 0);
    return array;
}

MonoObject* AudioMixer_CUSTOM_FindSnapshot(MonoObject* self, MonoString* name)
{
    AudioMixer& mixer = MixerSelf(self);
    // Unlike the calls that take a parameter name, a null name ends here and is not looked up as
    // an empty string.
    if (name == nullptr)
        return nullptr;
    return Scripting::ScriptingWrapperFor(mixer.FindSnapshot(scripting_cpp_string_for(name).c_str()));
}

void AudioMixer_CUSTOM_TransitionToSnapshots(MonoObject* self, MonoArray* snapshots, MonoArray* weights,
                                             float timeToReach)
{
    std::vector<int32_t> ids;
    const size_t count = snapshots != nullptr ? mono_array_length_safe_wrapper(snapshots) : 0;
    for (size_t i = 0; i < count; ++i)
    {
        Object* native = static_cast<Object*>(GetCachedPtrFromScriptingWrapper(*scripting_array_ref_ptr(snapshots, i)));
        // An element without a native object keeps its place as id 0, so the loop below meets it
        // and refuses the whole call.
        ids.push_back(native != nullptr ? native->GetInstanceID() : 0);
    }
    std::vector<AudioMixerSnapshot*> found;
    for (int32_t id : ids)
    {
        AudioMixerSnapshot* snapshot = PPtr<AudioMixerSnapshot>(id);
        AudioMixer& mixer = MixerSelf(self);
        // A null or destroyed snapshot belongs to no mixer: refused like one of another mixer.
        if (snapshot == nullptr || snapshot->m_AudioMixer.GetInstanceID() != mixer.GetInstanceID())
        {
            ErrorString(
                Format("Snapshot '%s' passed to AudioMixer.SetWeightedMix is not a snapshot from AudioMixer '%s'",
                       snapshot != nullptr ? snapshot->GetName() : "", mixer.GetName()));
            return;
        }
        found.push_back(snapshot);
    }
    const size_t weightCount = weights != nullptr ? mono_array_length_safe_wrapper(weights) : 0;
    // Snapshots and weights pair up by position: 2 snapshots with 3 weights log the error and
    // start no transition. Two null or empty arrays give 0 and 0, which passes and reaches the
    // mixer as empty lists.
    if (weightCount != found.size())
    {
        ErrorString("Number of items in name and weight lists don't match!");
        return;
    }
    // With no weights there is no element 0 to point at; the null range then makes an empty
    // vector.
    const float* values =
        weightCount > 0 ? static_cast<const float*>(scripting_array_element_ptr(weights, 0, sizeof(float))) : nullptr;
    MixerSelf(self).TransitionToSnapshots(found, std::vector<float>(values, values + weightCount), timeToReach);
}

bool AudioMixer_CUSTOM_SetFloat(MonoObject* self, MonoString* name, float value)
{
    AudioMixer& mixer = MixerSelf(self);
    return mixer.SetFloat(name != nullptr ? scripting_cpp_string_for(name).c_str() : "", value);
}

bool AudioMixer_CUSTOM_ClearFloat(MonoObject* self, MonoString* name)
{
    AudioMixer& mixer = MixerSelf(self);
    return mixer.ClearFloat(name != nullptr ? scripting_cpp_string_for(name).c_str() : "");
}

bool AudioMixer_CUSTOM_GetFloat(MonoObject* self, MonoString* name, float* value)
{
    AudioMixer& mixer = MixerSelf(self);
    // Nothing is written to value here: the pointer goes on to the mixer, and the result is the
    // mixer's.
    return mixer.GetFloat(name != nullptr ? scripting_cpp_string_for(name).c_str() : "", value);
}
} // namespace
