#pragma once
// The binary interface between the player and native audio plug-ins (shared libraries in the data
// folder's "Plugins" folder exporting "KavriGetAudioEffectDefinitions"), and the engine's own
// effects that use it (the mixer's faders, sends, receives and ducking; "MasterDSP"). Plain C so
// a plug-in can be written against it alone. Pointers are the platform's size; the fields keep
// their order. Every callback returns 0 on success.
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    struct KavriAudioEffectState;

    typedef int (*KavriAudioEffectCallback)(struct KavriAudioEffectState* state);
    typedef int (*KavriAudioEffectProcessCallback)(struct KavriAudioEffectState* state, float* inBuffer,
                                                   float* outBuffer, unsigned int length, int inChannels,
                                                   int outChannels);
    typedef int (*KavriAudioEffectSetPositionCallback)(struct KavriAudioEffectState* state, unsigned int position);
    typedef int (*KavriAudioEffectSetFloatParameterCallback)(struct KavriAudioEffectState* state, int index,
                                                             float value);
    typedef int (*KavriAudioEffectGetFloatParameterCallback)(struct KavriAudioEffectState* state, int index,
                                                             float* value, char* valueText);
    typedef int (*KavriAudioEffectGetFloatBufferCallback)(struct KavriAudioEffectState* state, const char* name,
                                                          float* buffer, int count);

    // One parameter: name and unit zero-terminated when shorter than 16 bytes.
    struct KavriAudioParameterDefinition
    {
        char name[16];
        char unit[16];
        const char* description;
        float min;
        float max;
        float defaultValue;
        float displayScale;    // not read by the host
        float displayExponent; // not read by the host
    };

    enum
    {
        kKavriAudioEffectFlagSideChainTarget = 1 // the effect receives a side chain
    };

    struct KavriAudioEffectDefinition
    {
        uint32_t structSize;          // not read by the host
        uint32_t parameterStructSize; // not read by the host
        uint32_t apiVersion;          // not read by the host
        uint32_t pluginVersion;       // not read by the host
        uint32_t channels;            // not read by the host
        uint32_t parameterCount;
        uint64_t flags;
        char name[32];
        KavriAudioEffectCallback create;
        KavriAudioEffectCallback release;
        KavriAudioEffectCallback reset;
        KavriAudioEffectProcessCallback process;
        KavriAudioEffectSetPositionCallback setPosition;
        struct KavriAudioParameterDefinition* parameters;
        KavriAudioEffectSetFloatParameterCallback setFloatParameter;
        KavriAudioEffectGetFloatParameterCallback getFloatParameter;
        KavriAudioEffectGetFloatBufferCallback getFloatBuffer; // not read by the host
    };

    enum
    {
        kKavriAudioEffectStateMuted = 4,          // set by the mixer while the effect's group is muted
        kKavriAudioEffectStateSideChainTarget = 8 // the state has a side-chain buffer to receive into
    };

    // What a plug-in's callbacks see of one running effect (the host keeps more behind it).
    struct KavriAudioEffectState
    {
        uint32_t structSize; // sizeof(KavriAudioEffectState)
        uint32_t sampleRate;
        uint64_t currentDSPTick;  // the clock at this block
        uint64_t previousDSPTick; // the clock at the last processed block
        float* sideChainBuffer;   // or null
        void* effectData;         // given at creation; a create callback may replace it
        uint32_t flags;           // bits 0-1: the clock record's flags; kKavriAudioEffectState*
        void* clockRecord;        // the player's clock record (tick, flags, rate)
        uint32_t reserved[6];
    };

    // The entry point a plug-in exports: stores its array of definition pointers and answers
    // their count.
    typedef int (*KavriAudioEffectDefinitionsEntry)(struct KavriAudioEffectDefinition*** definitions);

#ifdef __cplusplus
}
#endif
