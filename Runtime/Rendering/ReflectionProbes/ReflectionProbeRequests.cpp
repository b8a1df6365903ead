// A probe's dealings with the reflection-probe manager (ReflectionProbe.h, ReflectionProbes.h):
// joining and leaving it, the render requests it queues there, the destination of a realtime
// render and the manager's copy of the probe's texture.
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbe.h"
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Transform/Transform.h"
#include "Runtime/Rendering/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/SerializationTransfer/Transfer/BitField.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/PlayerManagers/TimeManager.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderTexture.h"

void ReflectionProbe::AddToManager()
{
    // AddProbe only appends to the list. The index that ties the probe to its snapshot comes with
    // the manager's next RebuildProbeData.
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->AddProbe(*this);
}

void ReflectionProbe::RemoveFromManager()
{
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->RemoveProbe(*this);
    // RemoveProbe has already done this when there is a manager; the line covers the case without
    // one.
    m_ManagerIndex = -1;
    DestroyRealtimeTexture();
    // A request of a probe that left stops here: its queued steps are gone, so a probe enabled
    // again accepts new requests, and its pair is free for others.
    if (m_TexturePair != nullptr)
        m_TexturePair->inUse = false;
    m_TexturePair = nullptr;
    m_RequestPending = false;
    m_RealtimeTextureRendered = false;
}

void ReflectionProbe::RequestFullRender()
{
    if (m_Mode != kReflectionProbeRealtime)
        return;
    // 63 is 0b111111, one bit for each of the six cube faces. Enqueue itself marks the new request
    // as pending, provided the probe is registered.
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->Enqueue(kProbeRequestFullRender, *this, 63);
}

int32_t ReflectionProbe::RenderProbe(int timeSlicingMode, PPtr<Texture> target, bool force)
{
    // An unfinished request answers with its own frame number, so repeated calls queue nothing
    // twice. With force, the call goes on to a new request.
    if (m_RequestPending && !force)
        return m_LastRequestFrame;
    m_RequestPending = false;
    if (m_TexturePair != nullptr)
        m_TexturePair->inUse = false;
    m_TexturePair = nullptr;
    m_TargetTexture = target;
    ReflectionProbes* manager = GetReflectionProbesPtr();
    if (timeSlicingMode == 2)
        RequestFullRender();
    else if (manager != nullptr && IsAddedToManager())
    {
        // Mode 1 queues each face alone, with masks 1, 2, 4, 8, 16 and 32, which makes eight steps
        // with the two filter steps; other values that reach this branch make three.
        // PopTimeSlicedRequest hands out one step at a time.
        if (timeSlicingMode == 1)
            for (int face = 0; face < 6; ++face)
                manager->Enqueue(kProbeRequestRenderFaces, *this, 1 << face);
        else
            manager->Enqueue(kProbeRequestRenderFaces, *this, 63);
        // The queue is first in, first out, so filtering starts after the faces queued above.
        manager->Enqueue(kProbeRequestFilterFirstMip, *this, 63);
        manager->Enqueue(kProbeRequestFilterRestAndFinish, *this, 63);
        m_RequestPending = true;
    }
    const TimeManager* time = GetTimeManagerPtr();
    m_LastRequestFrame = time != nullptr ? time->GetFrameCount() : 0;
    return m_LastRequestFrame;
}

RenderTexture* ReflectionProbe::PrepareRenderDestination()
{
    // A render texture given as target replaces the probe's own, which is destroyed. Another kind
    // of target falls through to the probe's own texture.
    if (Texture* target = m_TargetTexture; target != nullptr && dynamic_pptr_cast<RenderTexture>(target) != nullptr)
    {
        DestroyRealtimeTexture();
        return static_cast<RenderTexture*>(target);
    }
    // Created when first needed and reused while it exists.
    if (m_RealtimeTexture.IsNull())
        m_RealtimeTexture = CreateReflectionProbeRenderTexture(*this);
    m_RealtimeTextureRendered = true;
    return m_RealtimeTexture;
}

void ReflectionProbe::TextureChanged()
{
    if (ReflectionProbes* manager = GetReflectionProbesPtr())
        manager->UpdateProbeData(*this, m_ManagerIndex);
}
