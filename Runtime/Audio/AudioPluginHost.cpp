/*
 * Runs audio effect definitions as kit DSP units. An effect holds its own copy of a definition,
 * and CreateDSP gives each unit a state whose address is the unit's user data; the read callback
 * and the parameter, reset, position and release functions find the state through it. The
 * description is shared by the effect and its states, so it lives until the last of them is gone.
 * Host units must go through ReleaseAudioPluginDSP, which frees the state as well. The registry
 * keeps one effect per name and is refreshed by marking and sweeping.
 */
#include "Runtime/Audio/AudioPluginHost.h"
#include <algorithm>
#include <cstring>
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"

using namespace AudioKit;

// A definition as the host keeps it: the record, with its parameter table and the texts the
// table points at copied, so only the callbacks stay the definition owner's.
struct AudioPluginEffectDescription
{
    // The three members point into one another: definition.parameters into the table, and each
    // parameter's description into the strings. Copying the struct or growing a vector after
    // MakeDescription would leave stale pointers.
    KavriAudioEffectDefinition definition = {};
    std::vector<KavriAudioParameterDefinition> parameters;
    std::vector<std::string> descriptions;
};

struct AudioPluginEffectState
{
    KavriAudioEffectState state = {}; // what the definition's callbacks see
    // Shared, so a unit that outlives its effect, as one without an instance list can, still has
    // its callbacks and parameter table.
    std::shared_ptr<AudioPluginEffectDescription> description;
    AudioPluginEffect* effect = nullptr; // the effect whose instance list holds the state, or null
    // The unit this state was made for. The public functions compare it with the DSP they are
    // given before they treat the unit as the host's.
    DSP* unit = nullptr;

    // Leaves the effect's instance list and frees the state.
    void Destroy()
    {
        if (effect != nullptr)
        {
            std::vector<AudioPluginEffectState*>& list = effect->m_Instances;
            // Takes out this state's pointer only; the order of the others is kept.
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
        delete this;
    }
};

namespace
{
// Plug-in data is not trusted: a parameter count above this is refused as no parameters.
const uint32_t kMaxPluginParameters = 1024;

const int kResultUnsupported = kErrUnsupported;

std::shared_ptr<AudioPluginEffectDescription> MakeDescription(const KavriAudioEffectDefinition& source)
{
    auto description = std::make_shared<AudioPluginEffectDescription>();
    KavriAudioEffectDefinition& copy = description->definition;
    copy = source;
    // The record comes from outside and may fill the whole array. A name of 32 characters without
    // a terminator keeps its first 31.
    copy.name[sizeof(copy.name) - 1] = '\0';
    // A count of 1024 is still accepted, while 1025 gives an effect without parameters. The zero
    // also makes the range below empty, so a null table is never read.
    if (source.parameters == nullptr || source.parameterCount > kMaxPluginParameters)
        copy.parameterCount = 0;
    description->parameters.assign(source.parameters, source.parameters + copy.parameterCount);
    for (KavriAudioParameterDefinition& parameter : description->parameters)
    {
        parameter.name[sizeof(parameter.name) - 1] = '\0';
        parameter.unit[sizeof(parameter.unit) - 1] = '\0';
        // A missing text becomes an empty string, so that descriptions and parameters keep the
        // same indexes.
        description->descriptions.push_back(parameter.description != nullptr ? parameter.description : "");
    }
    // The pointers are taken only once all strings are in place: a growing vector moves its
    // strings, and the text of a short one may move with it.
    for (size_t i = 0; i < description->parameters.size(); ++i)
        description->parameters[i].description = description->descriptions[i].c_str();
    copy.parameters = description->parameters.empty() ? nullptr : description->parameters.data();
    return description;
}

AudioPluginEffectState* StateOf(DSP* dsp)
{
    void* data = nullptr;
    if (dsp == nullptr || dsp->getUserData(&data) != kOk)
        return nullptr;
    return static_cast<AudioPluginEffectState*>(data);
}

// The clock record's flags (bits 0-1), tick and rate, as every block and the creation see them.
void RefreshFromClock(KavriAudioEffectState& state)
{
    const AudioClockRecord& clock = GetAudioClockRecord();
    // Only bits 0-1 are replaced; the mute and side-chain bits stay. With state flags 13 and clock
    // flags 2, 13 & ~3 is 12, and 12 | 2 gives 14.
    state.flags = (state.flags & ~3u) | (__atomic_load_n(&clock.flags, __ATOMIC_RELAXED) & 3u);
    // The relaxed loads give whole values but no order between flags and tick, so the two may come
    // from different clock updates.
    state.currentDSPTick = __atomic_load_n(&clock.dspTick, __ATOMIC_RELAXED);
    state.sampleRate = clock.sampleRate;
}

Result HostRead(DSPState* kitState, float* in, float* out, unsigned length, int inChannels, int outChannels)
{
    AudioPluginEffectState* host = StateOf(kitState->instance);
    // ReleaseAudioPluginDSP clears the user data before it releases the unit, so a late call ends
    // here.
    if (host == nullptr)
        return kErrInvalidHandle;
    KavriAudioEffectState& state = host->state;
    RefreshFromClock(state);
    float* sideChain = state.sideChainBuffer;
    bool clearAfter = false;
    if (sideChain != nullptr && (state.flags & kKavriAudioEffectStateSideChainTarget) != 0)
    {
        // Sends of one block reach the receivers once; after a gap nothing stale is heard.
        if (state.currentDSPTick - state.previousDSPTick == length)
            clearAfter = true;
        else
            std::memset(sideChain, 0, size_t(length) * size_t(inChannels) * sizeof(float));
    }
    int result = 0;
    const KavriAudioEffectDefinition& definition = host->description->definition;
    // A definition without a process callback passes its input through unchanged.
    if (definition.process != nullptr)
        result = definition.process(&state, in, out, length, inChannels, outChannels);
    else
        std::memcpy(out, in, size_t(length) * size_t(inChannels) * sizeof(float));
    // Moved on only after the callback, which can still compare the two ticks to notice a gap.
    state.previousDSPTick = state.currentDSPTick;
    if (clearAfter)
        std::memset(sideChain, 0, size_t(length) * size_t(inChannels) * sizeof(float));
    return result != 0 ? kErrUnsupported : kOk;
}

std::vector<AudioPluginEffect*>*& Registry()
{
    // A pointer rather than a plain vector, so clearing can free it and set it to null, and a
    // later refresh starts again from nothing.
    static std::vector<AudioPluginEffect*>* registry = nullptr;
    return registry;
}
} // namespace

AudioPluginEffect* AudioPluginEffect::Create(const KavriAudioEffectDefinition& definition, bool withInstanceList)
{
    AudioPluginEffect* effect = new AudioPluginEffect();
    effect->m_Description = MakeDescription(definition);
    effect->m_HasInstanceList = withInstanceList;
    return effect;
}

AudioPluginEffect::~AudioPluginEffect() = default;

const KavriAudioEffectDefinition& AudioPluginEffect::GetDefinition() const { return m_Description->definition; }
const char* AudioPluginEffect::GetName() const { return m_Description->definition.name; }

DSP* AudioPluginEffect::CreateDSP(System* system, void* effectData, float* sideChainBuffer)
{
    if (system == nullptr)
        return nullptr;
    AudioPluginEffectState* host = new AudioPluginEffectState();
    KavriAudioEffectState& state = host->state;
    state.structSize = sizeof(KavriAudioEffectState);
    state.effectData = effectData;
    state.sideChainBuffer = sideChainBuffer;
    state.clockRecord = &GetAudioClockRecord();
    const KavriAudioEffectDefinition& definition = m_Description->definition;
    // The definition's flag has the value 1 and the state's has 8, since the state's low two bits
    // belong to the clock. HostRead tests the state's bit.
    if ((definition.flags & kKavriAudioEffectFlagSideChainTarget) != 0)
        state.flags |= kKavriAudioEffectStateSideChainTarget;
    host->description = m_Description;
    DSPDescription kit = {};
    std::memcpy(kit.name, definition.name, sizeof(kit.name));
    kit.read = &HostRead;
    kit.userdata = host;
    if (system->createDSP(&kit, &host->unit) != kOk || host->unit == nullptr)
    {
        delete host;
        return nullptr;
    }
    // The create callback may need the sample rate and tick, so they are filled in before it is
    // called.
    RefreshFromClock(state);
    if (definition.create != nullptr && definition.create(&state) != 0)
    {
        // The unit never ran: it goes without the release callback.
        host->unit->setUserData(nullptr);
        host->unit->release();
        delete host;
        return nullptr;
    }
    // Done last, so the failure paths above never have to take a state out of the list. Without a
    // list, host->effect stays null and Release does not reach the unit.
    if (m_HasInstanceList)
    {
        host->effect = this;
        m_Instances.push_back(host);
    }
    return host->unit;
}

void ReleaseAudioPluginDSP(DSP* dsp)
{
    if (dsp == nullptr)
        return;
    AudioPluginEffectState* host = StateOf(dsp);
    if (host != nullptr && host->unit == dsp)
    {
        // Out of the graph first, so the mixer thread no longer reads the state.
        dsp->setUserData(nullptr);
        dsp->release();
        // The callback still gets the state, including effectData, so it must run before Destroy
        // frees it.
        if (host->description->definition.release != nullptr)
            host->description->definition.release(&host->state);
        host->Destroy();
        return;
    }
    dsp->release();
}

void AudioPluginEffect::Release()
{
    // Walks a copy, because each release removes its state from m_Instances and would upset a loop
    // over the list itself.
    for (AudioPluginEffectState* host : std::vector<AudioPluginEffectState*>(m_Instances))
        ReleaseAudioPluginDSP(host->unit);
    delete this;
}

KavriAudioEffectState* GetAudioPluginEffectState(DSP* dsp)
{
    AudioPluginEffectState* host = StateOf(dsp);
    return host != nullptr && host->unit == dsp ? &host->state : nullptr;
}

int SetAudioPluginParameter(DSP* dsp, int index, float value)
{
    AudioPluginEffectState* host = StateOf(dsp);
    // A null DSP also has no state, so it ends as an invalid handle; a unit of the kit goes to the
    // kit's own call.
    if (host == nullptr || host->unit != dsp)
        return dsp != nullptr ? dsp->setParameter(index, value) : kErrInvalidHandle;
    const KavriAudioEffectDefinition& definition = host->description->definition;
    // A definition that takes no parameters counts as success, and the value is dropped.
    if (definition.setFloatParameter == nullptr)
        return kOk;
    return definition.setFloatParameter(&host->state, index, value) != 0 ? kResultUnsupported : kOk;
}

int GetAudioPluginParameter(DSP* dsp, int index, float* value)
{
    AudioPluginEffectState* host = StateOf(dsp);
    if (host == nullptr || host->unit != dsp)
        return dsp != nullptr ? dsp->getParameter(index, value) : kErrInvalidHandle;
    const KavriAudioEffectDefinition& definition = host->description->definition;
    // Success here leaves *value as the caller set it.
    if (definition.getFloatParameter == nullptr)
        return kOk;
    // The callback can also write the value as text; it gets room for 32 bytes, and the text is
    // dropped.
    char text[32] = {};
    return definition.getFloatParameter(&host->state, index, value, text) != 0 ? kResultUnsupported : kOk;
}

int ResetAudioPluginDSP(DSP* dsp)
{
    AudioPluginEffectState* host = StateOf(dsp);
    // Having nothing to reset is success, so callers can reset a whole chain of mixed units
    // without checking each one.
    if (host == nullptr || host->unit != dsp || host->description->definition.reset == nullptr)
        return kOk;
    return host->description->definition.reset(&host->state) != 0 ? kResultUnsupported : kOk;
}

int SetAudioPluginPosition(DSP* dsp, unsigned position)
{
    AudioPluginEffectState* host = StateOf(dsp);
    if (host == nullptr || host->unit != dsp || host->description->definition.setPosition == nullptr)
        return kOk;
    return host->description->definition.setPosition(&host->state, position) != 0 ? kResultUnsupported : kOk;
}

AudioPluginHostHooks& GetAudioPluginHostHooks()
{
    static AudioPluginHostHooks hooks;
    return hooks;
}

const std::vector<AudioPluginEffect*>& GetRegisteredAudioEffectDefinitions()
{
    std::vector<AudioPluginEffect*>*& registry = Registry();
    if (registry == nullptr)
    {
        registry = new std::vector<AudioPluginEffect*>();
        registry->reserve(1024);
    }
    // Marking starts with every effect unseen; those still unseen after the plug-ins are asked are
    // released below.
    for (AudioPluginEffect* effect : *registry)
        effect->seen = false;
    const AudioPluginHostHooks& hooks = GetAudioPluginHostHooks();
    // Unless both hooks are set there are no plug-ins, and the sweep then releases every
    // registered effect.
    const int plugins = hooks.getPluginCount != nullptr && hooks.getDefinitions != nullptr ? hooks.getPluginCount() : 0;
    for (int p = 0; p < plugins; ++p)
    {
        KavriAudioEffectDefinition** definitions = nullptr;
        const int count = hooks.getDefinitions(p, &definitions);
        for (int d = 0; definitions != nullptr && d < count; ++d)
        {
            const KavriAudioEffectDefinition* definition = definitions[d];
            if (definition == nullptr)
                continue;
            char name[32];
            std::memcpy(name, definition->name, sizeof(name));
            // Cut in the same way as in MakeDescription. Otherwise a name filling all 32 bytes
            // would never match its registered copy.
            name[sizeof(name) - 1] = '\0';
            // The name alone identifies an effect. A second definition with a known name adds
            // nothing, and the copy made from the first stays in use.
            auto known = std::find_if(registry->begin(), registry->end(), [&](AudioPluginEffect* effect) {
                return std::strcmp(effect->GetName(), name) == 0;
            });
            if (known != registry->end())
                (*known)->seen = true;
            else
            {
                AudioPluginEffect* effect = AudioPluginEffect::Create(*definition, true);
                effect->seen = true;
                registry->push_back(effect);
            }
        }
    }
    // The index moves on only past a kept effect, because a removed one's slot is filled by the
    // last entry, which still needs its check. With A, B, C and A unseen, the list becomes C, B
    // and C is looked at next. The order is therefore not stable.
    for (size_t i = 0; i < registry->size();)
    {
        if ((*registry)[i]->seen)
        {
            ++i;
            continue;
        }
        (*registry)[i]->Release();
        (*registry)[i] = registry->back();
        registry->pop_back();
    }
    // The vector stays in place until the registry is cleared, but a later refresh may release
    // effects in it, so callers should not keep the pointers.
    return *registry;
}

void ClearRegisteredAudioEffectDefinitions()
{
    std::vector<AudioPluginEffect*>*& registry = Registry();
    if (registry == nullptr)
        return;
    for (AudioPluginEffect* effect : *registry)
        effect->Release();
    // Each effect has deleted itself in Release, so only the vector is left to free.
    delete registry;
    registry = nullptr;
}
