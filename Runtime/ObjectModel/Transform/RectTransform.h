#pragma once
// RectTransform (class 224): the transform of user-interface objects. Besides the pose of
// Transform it places a rectangle inside the parent's rectangle through two anchors, an anchored
// position, a size delta and a pivot, keeps its local position consistent with that layout, and
// tells its game object and the rect transforms below it when their rectangles change
// ("OnRectTransformDimensionsChange"). Outside changes of its local position are turned back
// into an anchored position.
//
// Animation writes a rect transform's float fields (a layout or pose component) straight into
// the fields, so no setter sees them: the writer marks the transform (MarkAnimatedChange), and
// the animation awakening that follows announces the change to the transform and its children
// (the world matrices recomputed, "hasChanged" set) and refreshes the layout below it; the mark
// is then cleared.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

class RectTransform : public Transform
{
    REGISTER_SEALED_CLASS(RectTransform, Transform)
    DECLARE_OBJECT_SERIALIZE(RectTransform)

public:
    // Bits returned by UpdateCachedRect.
    enum
    {
        kPositionChanged = 1,
        kRectChanged = 2
    };
    // Bits of the animated-change flags.
    enum
    {
        kAnimatedFloatWrite = 1 // a float field written directly by animation, not announced yet
    };

    // Anchors (0.5, 0.5), anchored position 0, size delta (100, 100), pivot (0.5, 0.5), the
    // cached rectangle not computed.
    RectTransform(MemLabelId label, ObjectCreationMode mode);
    ~RectTransform() override;

    // The class statics: the "OnTransformChanged" handler and the stored-name conversion
    // "m_Position" -> "m_AnchoredPosition".
    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // A rect transform always receives its own transform-change messages.
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(DeactivateOperation operation) override;

    // The rectangle relative to the pivot in local space, computed first when not computed.
    const Rectf& GetRect();
    // The rectangle in the parent's local space.
    Rectf GetRectInParentSpace() const;

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Each does nothing when the value is approximately the stored one; otherwise it stores it
    // and runs UpdateRectAndNotify.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // Marks animated-change bits; the next animation awakening announces them.
    void MarkAnimatedChange(uint8_t bits) { m_AnimatedChange |= bits; }
    uint8_t GetAnimatedChange() const { return m_AnimatedChange; }

    // Recomputes the local position and the cached rectangle; kPositionChanged | kRectChanged.
    int UpdateCachedRect();
    // UpdateCachedRect, and when the rectangle changed the dimension messages down the tree.
    void UpdateRectAndNotify();

    // Transform::SetParent keeping the world pose: the rectangle (as four floats) and the world
    // position before the change, then the restoration after it.
    void SaveLayoutBeforeParenting(float (&rect)[4], Vector3f& worldPosition) override;
    void RestoreLayoutAfterParenting(const float (&rect)[4], const Vector3f& worldPosition) override;

    // The handler of "OnTransformChanged" (mask in the data's value).
    void OnTransformChanged(int mask);

    // Approximate equality of the setters: |a - b| < max(max(|a|, |b|) * 1e-6, 8e-5).
    static bool ApproximatelyEqual(float a, float b);
    static bool ApproximatelyEqual(const Vector2f& a, const Vector2f& b);

    // What the scripting host and the sprite renderer offer, installed by them (null: no
    // scripting host / no sprite information).
    typedef void (*ReapplyDrivenPropertiesFunction)(RectTransform& rectTransform);
    struct SpriteInfo
    {
        Vector2f rectSize; // pixels
        float pixelsPerUnit;
        Vector3f boundsCenter; // local bounds of the sprite
        Vector3f boundsExtent;
    };
    // True and info filled when the sprite renderer has a sprite.
    typedef bool (*GetSpriteInfoFunction)(Kavri::Component& spriteRenderer, SpriteInfo& info);
    static void SetReapplyDrivenPropertiesFunction(ReapplyDrivenPropertiesFunction function);
    static void SetGetSpriteInfoFunction(GetSpriteInfoFunction function);

private:
    void SetLayoutValue(Vector2f& field, const Vector2f& value);
    // The dimension messages below this transform, after UpdateCachedRect returned kRectChanged.
    void PropagateRectChange();
    void SendReapplyDrivenProperties();

    Rectf m_RectCache;    // relative to the pivot; all 0 means not computed
    Vector2f m_AnchorMin; // normalised in the parent's rectangle
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition; // the pivot relative to the anchors
    Vector2f m_SizeDelta;        // the size relative to the distance between the anchors
    Vector2f m_Pivot;            // normalised point of the rectangle it is placed around
    uint8_t m_AnimatedChange;    // kAnimatedFloatWrite; not stored
};
