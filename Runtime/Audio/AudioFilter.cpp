/*
 * Keeps at most one kit DSP unit for a filter component and feeds it settings through Update.
 * GetDSP makes the unit when it is first needed; switching the component on or off then flips its
 * bypass and leaves the unit alive, until ReleaseDSP gives it up.
 */
#include "Runtime/Audio/AudioFilter.h"
#include "External/AudioKit/AudioKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"

AudioFilter::AudioFilter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_DSPType(kNoDSP), m_DSP(nullptr)
{
}

void AudioFilter::MainThreadCleanup()
{
    ReleaseDSP();
    Super::MainThreadCleanup();
}

void AudioFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    Update();
}

void AudioFilter::AddToManager()
{
    GetDSP();
    Update();
    // GetDSP sets the bypass only when it makes the unit, so one that RemoveFromManager bypassed
    // is switched on again here.
    if (m_DSP != nullptr)
        m_DSP->setBypass(false);
}

void AudioFilter::RemoveFromManager()
{
    if (m_DSP != nullptr)
        m_DSP->setBypass(true);
}

AudioKit::DSP* AudioFilter::GetDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    if (m_DSP == nullptr && m_DSPType != kNoDSP && manager != nullptr && manager->GetKitSystem() != nullptr)
    {
        manager->GetKitSystem()->createDSPByType(m_DSPType, &m_DSP);
        if (m_DSP != nullptr)
        {
            m_DSP->setBypass(!GetEnabled());
            // SetDSPParameter drops values while there is no unit, so a new one needs the settings
            // sent now.
            Update();
        }
    }
    return m_DSP;
}

void AudioFilter::ReleaseDSP()
{
    if (m_DSP == nullptr)
        return;
    m_DSP->release();
    m_DSP = nullptr;
}

void AudioFilter::SetDSPParameter(int index, float value)
{
    if (m_DSP != nullptr)
        m_DSP->setParameter(index, value);
}

template<class TransferFunction> void AudioFilter::Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

IMPLEMENT_REGISTER_CLASS(AudioFilter)
IMPLEMENT_OBJECT_SERIALIZE(AudioFilter)
