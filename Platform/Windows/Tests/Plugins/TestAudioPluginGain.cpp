// A native audio plug-in for the host's tests: "Test Gain" multiplies its input by its one
// parameter ("Gain", 0 to 4, default 1) and counts its create and release calls. Its list also
// holds what a careless plug-in may give: the same definition twice, a null entry, and
// "Test Careless" with a huge parameter count and no parameter table (and no callbacks at all).
#include <cstring>
#include "Runtime/Audio/AudioPluginInterface.h"

namespace
{
int g_Created = 0;
int g_Released = 0;

struct GainData
{
    float gain;
};

int Create(KavriAudioEffectState* state)
{
    ++g_Created;
    GainData* data = new GainData{1.0f};
    state->effectData = data;
    return 0;
}

int Release(KavriAudioEffectState* state)
{
    ++g_Released;
    delete static_cast<GainData*>(state->effectData);
    return 0;
}

int Process(KavriAudioEffectState* state, float* in, float* out, unsigned length, int inChannels, int)
{
    const float gain = static_cast<GainData*>(state->effectData)->gain;
    for (unsigned i = 0; i < length * unsigned(inChannels); ++i)
        out[i] = in[i] * gain;
    return 0;
}

int SetFloat(KavriAudioEffectState* state, int index, float value)
{
    if (index != 0)
        return 1;
    static_cast<GainData*>(state->effectData)->gain = value;
    return 0;
}

int GetFloat(KavriAudioEffectState* state, int index, float* value, char*)
{
    if (index != 0 || value == nullptr)
        return 1;
    *value = static_cast<GainData*>(state->effectData)->gain;
    return 0;
}

KavriAudioParameterDefinition g_GainParameter = {"Gain", "x", "Linear gain", 0.0f, 4.0f, 1.0f, 1.0f, 1.0f};

KavriAudioEffectDefinition MakeGain()
{
    KavriAudioEffectDefinition definition = {};
    definition.structSize = sizeof(KavriAudioEffectDefinition);
    definition.parameterStructSize = sizeof(KavriAudioParameterDefinition);
    definition.parameterCount = 1;
    std::strcpy(definition.name, "Test Gain");
    definition.create = &Create;
    definition.release = &Release;
    definition.process = &Process;
    definition.parameters = &g_GainParameter;
    definition.setFloatParameter = &SetFloat;
    definition.getFloatParameter = &GetFloat;
    return definition;
}

KavriAudioEffectDefinition MakeCareless()
{
    KavriAudioEffectDefinition definition = {};
    definition.parameterCount = 0x7FFFFFFF;
    std::memset(definition.name, 'C', sizeof(definition.name)); // no terminating zero
    return definition;
}

KavriAudioEffectDefinition g_Gain = MakeGain();
KavriAudioEffectDefinition g_Careless = MakeCareless();
KavriAudioEffectDefinition* g_List[] = {&g_Gain, nullptr, &g_Careless, &g_Gain};
} // namespace

extern "C" __attribute__((visibility("default"))) int KavriGetAudioEffectDefinitions(void* definitions)
{
    *static_cast<KavriAudioEffectDefinition***>(definitions) = g_List;
    return 4;
}

extern "C" __attribute__((visibility("default"))) int TestAudioPluginCreated() { return g_Created; }
extern "C" __attribute__((visibility("default"))) int TestAudioPluginReleased() { return g_Released; }
