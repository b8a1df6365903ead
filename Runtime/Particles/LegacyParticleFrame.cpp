// The legacy particles' frame step: every active emitter emits, then its animator, world collider
// and renderer run; the collision messages of the pass are delivered once it is over.
#include <vector>
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/ObjectModel/Messages/MessageData.h"
#include "Runtime/ObjectModel/Messages/MessageIdentifiers.h"
#include "Runtime/Particles/LegacyParticleAnimator.h"
#include "Runtime/Particles/LegacyParticleEmitter.h"
#include "Runtime/Particles/LegacyWorldParticleCollider.h"

namespace
{
// Frames shorter than this do not advance the emitters at all.
constexpr float kMinFrameTime = 0.0001f;
LegacyRendererUpdateHook gRendererHook = nullptr;

// The collision messages of the running pass; delivered when the outermost update returns, so a
// handler that destroys an emitter never frees particles the pass still walks.
struct QueuedCollisionMessage
{
    int32_t receiver;
    int32_t other;
};
std::vector<QueuedCollisionMessage> gQueuedMessages;
int gUpdateDepth = 0;

void DeliverQueuedMessages()
{
    std::vector<QueuedCollisionMessage> messages;
    messages.swap(gQueuedMessages);
    for (const QueuedCollisionMessage& message : messages)
    {
        auto* receiver = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(message.receiver));
        auto* other = dynamic_cast<Kavri::GameObject*>(Object::IDToPointer(message.other));
        if (receiver == nullptr || other == nullptr || !receiver->IsActive())
            continue;
        MessageData data;
        data.SetObject(other, ClassID(GameObject));
        receiver->SendMessageAny(kParticleCollisionEvent, data);
    }
}

// Counts the nested updates; the outermost one delivers the queued messages when it ends.
struct UpdateScope
{
    UpdateScope() { ++gUpdateDepth; }
    ~UpdateScope()
    {
        if (--gUpdateDepth == 0 && !gQueuedMessages.empty())
            DeliverQueuedMessages();
    }
};

} // namespace

void SetLegacyRendererUpdateHook(LegacyRendererUpdateHook hook) { gRendererHook = hook; }

void QueueLegacyCollisionMessage(int32_t receiverGameObject, int32_t otherGameObject)
{
    gQueuedMessages.push_back({receiverGameObject, otherGameObject});
    if (gUpdateDepth == 0)
        DeliverQueuedMessages();
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    const float deltaTime = FrameDeltaTime();
    if (!(deltaTime >= kMinFrameTime))
        return;
    UpdateScope scope;
    for (ParticleEmitter* emitter = s_FirstActive; emitter != nullptr;)
    {
        // The member may leave the list during its own update.
        ParticleEmitter* next = emitter->m_Next;
        emitter->UpdateParticleSystem(deltaTime);
        emitter = next;
    }
}

void ParticleEmitter::UpdateParticleSystem(float deltaTime)
{
    if (!GameObjectActive() || !m_Enabled)
        return;
    UpdateScope scope;
    m_PrivateInfo.maxEmitterParticleSize = maxSize;
    m_PrivateInfo.maxParticleSize = maxSize;
    m_PrivateInfo.maxEnergy = maxEnergy == maxEnergy ? std::clamp(maxEnergy, 0.0f, 1e20f) : 0.0f;
    m_PrivateInfo.useWorldSpace = useWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hadEverEmitOn = true;
    m_PrivateInfo.isEmitOn = m_Emit;

    ParticleAnimator* animator = QueryComponent<ParticleAnimator>();
    if (m_Emit)
    {
        const bool burstWouldOutliveObject =
            animator != nullptr && oneShot && m_Particles.empty() && animator->WillAutoDestruct(m_PrivateInfo);
        if (!burstWouldOutliveObject)
            TimedEmit(deltaTime);
    }
    if (animator != nullptr)
        animator->UpdateAnimator(m_Particles, m_PrivateInfo, deltaTime);
    if (WorldParticleCollider* collider = QueryComponent<WorldParticleCollider>())
        collider->UpdateParticleCollider(m_Particles, m_PrivateInfo, deltaTime);
    if (gRendererHook != nullptr)
        gRendererHook(*this);
}
