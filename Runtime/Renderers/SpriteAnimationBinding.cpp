/*
 * Lets animation curves drive the sprite of a sprite renderer. GenerateBinding accepts the
 * m_Sprite attribute of an object-reference curve, BindValue checks the target's class and reports
 * the class of the objects its keys name, and the two PPtr accessors then write and read the
 * sprite as an instance ID, with 0 for none.
 */
#include "Runtime/Renderers/SpriteAnimationBinding.h"
#include "Runtime/Renderers/SpriteRenderer.h"

namespace
{
SpriteRenderer* SpriteRendererOf(const BoundCurve& bound) { return dynamic_cast<SpriteRenderer*>(bound.targetObject); }
} // namespace

bool SpriteAnimationBinding::GenerateBinding(const KavriStr& attribute, bool isPPtrCurve,
                                             GenericBinding& outBinding) const
{
    if (!isPPtrCurve || attribute != "m_Sprite")
        return false;
    outBinding.attribute = 0;
    return true;
}

int SpriteAnimationBinding::BindValue(Object& target, const GenericBinding&, BoundCurve& outBound) const
{
    if (dynamic_cast<SpriteRenderer*>(&target) == nullptr)
        return -1;
    outBound.boundIndex = 0;
    return ClassID(Sprite);
}

void SpriteAnimationBinding::SetPPtrValue(const BoundCurve& bound, int32_t instanceID) const
{
    // A bound object that is null or of another class makes this a no-op and makes the getter
    // return 0.
    SpriteRenderer* renderer = SpriteRendererOf(bound);
    if (renderer == nullptr)
        return;
    // The renderer draws whatever its reference resolves to: only a sprite may go there.
    const Sprite* sprite = PPtr<Sprite>(instanceID);
    renderer->SetSprite(sprite != nullptr ? instanceID : 0);
}

int32_t SpriteAnimationBinding::GetPPtrValue(const BoundCurve& bound) const
{
    const SpriteRenderer* renderer = SpriteRendererOf(bound);
    const Sprite* sprite = renderer != nullptr ? renderer->GetSprite() : nullptr;
    return sprite != nullptr ? sprite->GetInstanceID() : 0;
}
