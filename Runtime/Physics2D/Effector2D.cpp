/*
 * Holds what effectors share: the layer mask, the contact records and the list of effectors to
 * run. Joining and leaving the manager edits that list, and UpdateEffectors walks it to run those
 * that have records. A mask change or a suitable load refilters the colliders, so that existing
 * contacts are judged again under the new settings.
 */
#include "Runtime/Physics2D/Effector2D.h"
#include <algorithm>
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"

Effector2D::Effector2D(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_ColliderMask(0xFFFFFFFFu) {}

void Effector2D::MainThreadCleanup()
{
    // The list holds raw pointers, so the effector must leave it before it goes away.
    Physics2D::RemoveEffector(*this);
    m_Contacts.clear();
    Super::MainThreadCleanup();
}

void Effector2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (mode == kDefaultAwakeFromLoad || (mode & (kCreatedFromCodeAwakeFromLoad | kAnimationAwakeFromLoad)) != 0)
        RefilterColliders();
}

void Effector2D::Reset()
{
    Super::Reset();
    m_ColliderMask = BitField(0xFFFFFFFFu);
}

void Effector2D::AddToManager()
{
    // An effector that needs no contacts stays out of the list and so gets no FixedUpdate from
    // UpdateEffectors.
    if (RequiresContacts())
        Physics2D::AddEffector(*this);
}

void Effector2D::RemoveFromManager() { Physics2D::RemoveEffector(*this); }

void Effector2D::RefilterColliders()
{
    if (!GetEnabled() || GetGameObjectPtr() == nullptr)
        return;
    const Kavri::GameObject& gameObject = GetGameObject();
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Collider2D* collider = dynamic_pptr_cast<Collider2D>(gameObject.GetComponentPtrAtIndex(i));
        // Only enabled colliders that use the effector and have shapes are refiltered; the others
        // have no contacts this mask could change.
        if (collider != nullptr && collider->GetEnabled() && collider->GetUsedByEffector() &&
            collider->GetShapeCount() > 0)
            collider->RefilterFixtures();
    }
}

void Effector2D::SetColliderMask(int mask)
{
    // The bits are kept as they are, so -1 selects all 32 layers.
    m_ColliderMask = BitField(static_cast<uint32_t>(mask));
    RefilterColliders();
}

bool Effector2D::AcceptsLayer(int layer) const
{
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 or
    // more is undefined. Mask 5 accepts layers 0 and 2.
    return layer >= 0 && layer < 32 && ((m_ColliderMask.m_Bits >> layer) & 1u) != 0;
}

void Effector2D::RemoveContact(const b2Contact* contact)
{
    const auto it = std::find_if(m_Contacts.begin(), m_Contacts.end(),
                                 [contact](const EffectorContact2D& record) { return record.m_Contact == contact; });
    if (it != m_Contacts.end())
        m_Contacts.erase(it);
}

template<class TransferFunction> void Effector2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_ColliderMask, "m_ColliderMask");
}

namespace Physics2D
{
std::vector<Effector2D*>& GetEffectors()
{
    static std::vector<Effector2D*> s_Effectors;
    return s_Effectors;
}

void AddEffector(Effector2D& effector)
{
    // Removing first keeps the list free of duplicates, so joining twice does not run the effector
    // twice per step; it moves to the end instead.
    RemoveEffector(effector);
    GetEffectors().push_back(&effector);
}

void RemoveEffector(Effector2D& effector)
{
    std::vector<Effector2D*>& effectors = GetEffectors();
    effectors.erase(std::remove(effectors.begin(), effectors.end(), &effector), effectors.end());
}

void UpdateEffectors(float deltaTime)
{
    // A copy: an effector's pass may wake scripts' bodies but never joins or leaves the list,
    // yet the copy keeps the walk safe whatever happens.
    const std::vector<Effector2D*> effectors = GetEffectors();
    for (Effector2D* effector : effectors)
        if (!effector->GetContacts().empty())
            effector->FixedUpdate(deltaTime);
}

void ForgetEffectorContacts()
{
    for (Effector2D* effector : GetEffectors())
        effector->ForgetContacts();
}
} // namespace Physics2D

IMPLEMENT_REGISTER_CLASS(Effector2D)
IMPLEMENT_OBJECT_SERIALIZE(Effector2D)
