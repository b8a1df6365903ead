#pragma once
// The scripting host with the bindings' answers: the runtime's host (MonoScriptingHost) plus
// what needs the libraries above it. It registers every internal call when the runtime starts,
// builds the managed "Collision" and "Collision2D" of the 3D and 2D collision messages, asks a script-made clip's
// managed PCM reader for its samples and raises "AudioSettings.InvokeOnAudioConfigurationChanged".
// InstallScriptingBindings hands it to the runtime.
#include "Runtime/Mono/MonoScriptingHost.h"

class BoundScriptingHost final : public MonoScriptingHost
{
public:
    constexpr BoundScriptingHost() = default;

    // RegisterAllInternalCalls.
    void RegisterInternalCalls() override;
    // The other party, the relative velocity as the receiver sees it and the contact points with
    // normals facing the receiver; null before the managed classes are known.
    void* ConvertCollision(const Collision& record) override;
    // The other party's body and collider, the contact points with normals towards the receiver
    // (each with the other party's collider, then the receiver's), the receiver's velocity relative
    // to the other party and the enabled flag; null before the managed classes are known.
    void* ConvertCollision2D(const ContactRecord2D& record) override;
    // Under the PCM array's lock; false without the audio manager, a wrapper or an array. A
    // thread other than the main one (the kit's mixing thread) is attached for the call.
    bool ReadAudioClipPCM(AudioClip& clip, float* data, uint32_t count) override;
    // The clip's "InvokePCMSetPositionCallback_Internal", attached like the reader.
    void SetAudioClipPCMPosition(AudioClip& clip, uint32_t position) override;
    // Nothing while the runtime has no such class.
    void AudioConfigurationChanged(bool deviceWasChanged) override;
};

BoundScriptingHost& GetBoundScriptingHost();

// Hands the host to the runtime, which installs it when it starts; the host calls
// RegisterAllInternalCalls (BindingTables.h) then.
void InstallScriptingBindings();
