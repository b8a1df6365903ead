#pragma once
// Transform (class 4): the component that places a game object in space and in the scene
// hierarchy. It stores the pose relative to its parent (rotation, position, scale), a direct
// pointer to its parent and the ordered list of its children; everything in world space is
// derived by walking up the parent chain. Each transform caches its local-to-world matrix; a
// change of a pose or of the hierarchy invalidates the caches of the transform's subtree and is
// announced ("OnTransformChanged" with a change mask) to the game objects that handle it.
//
// Every complete game object has exactly one transform, first in its component list. The
// RectTransform derives from Transform and inherits everything here.
//
// Main thread only: the hierarchy, every pose change and every query that computes a
// local-to-world matrix (the queries write the caches of the transform and its ancestors).
#include <atomic>
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/ObjectModel/GameObject/Component.h"
#include "Runtime/ObjectModel/PPtr.h"

struct MessageIdentifier;
struct MessageData;
namespace Kavri
{
class GameObject;
}

// The bits of the change mask passed to SendTransformChanged and delivered as the integer
// argument of "OnTransformChanged". 0x4 and 0x10 are not produced by transforms.
enum TransformChangeMask
{
    kChangePosition = 0x1, // always added for the descendants of a changed transform
    kChangeRotation = 0x2,
    kChangeScale = 0x8,         // the notifying scale setters send it with position and rotation
    kChangeParent = 0x20,       // reparenting and detaching
    kChangeInternal = 0x40,     // made by the transform system itself (awakening, rect layout)
    kChangeSiblingOrder = 0x80, // sibling-index changes and MoveAfter
    kChangeTRS = kChangePosition | kChangeRotation | kChangeScale // 11
};

// Bit of a component's supported-messages mask: the game object handles "OnTransformChanged".
enum
{
    kSupportsTransformChanged = 8
};

class Transform : public Kavri::Component
{
    REGISTER_CLASS(Transform, Kavri::Component)
    DECLARE_OBJECT_SERIALIZE(Transform)

public:
    typedef ImmediatePtr<Transform> TransformPtr;
    typedef dynamic_array<TransformPtr> TransformComList;
    typedef TransformComList::iterator iterator;
    typedef TransformComList::const_iterator const_iterator;

    // Bits of SetParent's options.
    enum SetParentOption
    {
        kDefaultParentingOptions = 0,
        kKeepWorldPose = 1,  // keep the world position, rotation and (as nearly as a
                             // diagonal scale can) the world scale
        kNoNotifications = 8 // no messages and no restoration of the world pose
    };

    // Local position and scale (0, 0, 0), rotation identity (Reset or loading set the pose),
    // pending mask 11, has-changed set, no valid cache, no children, no father.
    Transform(MemLabelId label, ObjectCreationMode mode);
    ~Transform() override;

    // --- Overrides of Object and Component ---
    // Identity rotation, zero position, unit scale; announced with 11 when attached.
    void Reset() override;
    // In the default mode only: caches of the subtree invalid, then announced with 0x4B.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Repairs loaded data: non-finite pose components, a father that does not list this
    // transform, null, duplicate and foreign entries in the child list.
    void CheckConsistency() override;
    // Leaves a father chain that loops, joins the father's children, and keeps only children
    // that name this transform as their father (once each).
    void RepairLoadedLinks() override;
    // kSupportsTransformChanged when the game object would handle "OnTransformChanged".
    uint32_t CalculateSupportedMessages() override;
    void SupportedMessagesDidChange(int mask) override;
    // The place in the hierarchy as the game objects see it: the father and the children.
    Transform* GetHierarchyParent() const final { return m_Father; }
    int GetHierarchyChildCount() const final { return GetChildrenCount(); }
    Transform* GetHierarchyChild(int index) const final { return GetChildPtr(index); }

    // --- Virtual operations added after Component's, in this order ---
    // SetParent keeping the world pose: before the move the kind saves what it keeps besides
    // position, rotation and scale (four floats; it may also take the world position to keep),
    // and puts it back once the pose is restored. Nothing to keep by default (RectTransform
    // keeps its rectangle).
    virtual void SaveLayoutBeforeParenting(float (&)[4], Vector3f&) {}
    virtual void RestoreLayoutAfterParenting(const float (&)[4], const Vector3f&) {}

    // --- Local pose ---
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    // Degrees, each in [0, 360) up to the wrap tolerance of the Euler conversion.
    Vector3f GetLocalEulerAngles() const;

    // The notifying setters that compare use exact equality and do nothing when unchanged.
    void SetLocalPosition(const Vector3f& position);
    // Stores q as given (not normalised).
    void SetLocalRotation(const Quaternionf& rotation);
    // Normalises q first (identity when shorter than epsilon).
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalEulerAngles(const Vector3f& eulerDegrees);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Stores both without comparing; announced with 3.
    void SetLocalPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);

    // --- World pose (computed by walking up the chain; no matrix is built) ---
    Vector3f GetPosition() const;
    // The same, written into position: a caller that stores the result (the scripting binding)
    // avoids the round trip of a returned three-float value through the stack.
    // A root's position and a remembered one are read here; only a walk calls out.
    void GetPosition(Vector3f& position) const
    {
        if (m_Father == nullptr)
            position = m_LocalPosition;
        else if (m_CachedPositionGeneration == s_LocalValuesGeneration.load(std::memory_order_relaxed))
            position = m_CachedPosition;
        else
            ComputePosition(position);
    }
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Returns the combined TransformType of the chain.
    TransformType GetPositionAndRotationWithTransformType(Vector3f& position, Quaternionf& rotation) const;

    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    // Moves the transform so that its local point offset lands on the world point.
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& offset);
    // The world position SetPositionWithLocalOffset would give; changes nothing.
    Vector3f TransformPointWithLocalOffset(const Vector3f& position, const Vector3f& offset) const;

    // Parent's rotation-and-scale · R(local rotation) · diag(local scale).
    Matrix3x3f GetWorldRotationAndScale() const;
    // R(conjugate world rotation) · GetWorldRotationAndScale: the world scale with any skew.
    Matrix3x3f GetWorldScale() const;
    // The diagonal of GetWorldScale.
    Vector3f GetWorldScaleLossy() const;
    // Sets the local scale so that GetWorldRotationAndScale comes as near to m as a diagonal
    // scale can; the rotation is not changed. Announced with 11.
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

    // Radians; the axis is used as given (RotateAroundLocal) or normalised (the safe forms).
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    void RotateAroundLocalSafe(const Vector3f& localAxis, float angle);
    void RotateAround(const Vector3f& worldAxis, float angle);
    void RotateAroundSafe(const Vector3f& worldAxis, float angle);

    // --- Space conversions (read only) ---
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    // Rotation only.
    Vector3f TransformDirection(const Vector3f& direction) const;
    // Zero scale components map to 0 (the safe reciprocal), never to infinity.
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;

    // --- Matrices ---
    // The local matrix (TRS, or TR without scale); returns the internal type.
    TransformType CalculateLocalTransformMatrix(Matrix4x4f& matrix) const;
    // The cached local-to-world matrix, computed when invalid.
    Matrix4x4f GetLocalToWorldMatrix() const;
    // The same into out; returns the combined TransformType of the chain.
    TransformType CalculateTransformMatrix(Matrix4x4f& matrix) const;
    // T(world position) · R(world rotation); returns the combined type.
    TransformType CalculateTransformMatrixDisableScale(Matrix4x4f& matrix) const;
    void GetLocalToWorldMatrixNoScale(Matrix4x4f& matrix) const;
    void GetWorldToLocalMatrixNoScale(Matrix4x4f& matrix) const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    // Computed afresh on every call (not cached).
    Matrix4x4f GetWorldToLocalMatrix() const;
    // scaleOnly := world-to-local-no-scale · worldMatrix with translation zeroed; worldMatrix is
    // then overwritten with the local-to-world matrix without scale.
    void CalculateScaleOnlyMatrix(Matrix4x4f& worldMatrix, Matrix4x4f& scaleOnly) const;
    // The scale part of the local-to-world matrix (identity without scale); returns the type.
    TransformType CalculateTransformMatrixScaleDelta(Matrix4x4f& scaleDelta) const;
    // Cached type bits (valid while the cache is valid) and the type of the local scale alone.
    TransformType GetInternalTransformType() const { return TransformType(m_LocalScaleType); }

    // --- Hierarchy ---
    Transform* GetParent() const { return m_Father; }
    // For list surgery: the father link itself (taking it counts as setting it).
    TransformPtr& GetParentPtrInternal()
    {
        NoteFatherLinkSet();
        return m_Father;
    }
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    Transform& GetChild(int index) const { return *m_Children[index]; }
    // The child at index, or null for an entry that could not be loaded.
    Transform* GetChildPtr(int index) const { return m_Children[index]; }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    const_iterator begin() const { return m_Children.begin(); }
    const_iterator end() const { return m_Children.end(); }
    TransformComList& GetChildrenInternal() { return m_Children; }
    const TransformComList& GetChildrenInternal() const { return m_Children; }

    // The top-most ancestor (this transform at a root).
    Transform& GetRoot();
    // Index in the father's list; 0 at a root.
    int GetOrder() const;
    // The position of child in the list, or end().
    iterator Find(const Transform* child);
    // The sibling before this one; null when first or at a root.
    Transform* FindPreviousSibling() const;

    // Reparenting. False (nothing changed) when this or the new parent's game object is being
    // destroyed, when either father's game object is (de)activating (logged), or when the new
    // parent is this transform or one of its descendants. True at once when unchanged.
    bool SetParent(Transform* parent, SetParentOption options = kKeepWorldPose);
    // The list surgery alone: no checks, messages or pose changes.
    void SetParentInternal(Transform* parent);
    // Takes the transform out of its father's list (m_Father itself is left; destruction
    // discards the transform afterwards). With notify: the parenting messages.
    void RemoveFromParent(bool notify);
    // Removes child from the list (order kept); no messages; the child's father is unchanged.
    void ClearChild(Transform* child);
    // Nulls the father link of every child whose father is this transform; the list stays.
    void ClearChildrenParentPointer();

    void SetSiblingIndex(int index) { SetSiblingIndexInternal(index, true); }
    void SetAsFirstSibling() { SetSiblingIndexInternal(0, true); }
    void SetAsLastSibling() { SetSiblingIndexInternal(0x7FFFFFFF, true); }
    // The index is treated as unsigned: a negative index moves the transform last.
    void SetSiblingIndexInternal(int index, bool notify);
    // Null: first sibling. Announced with 0x80 even when the order did not change.
    void MoveAfter(Transform* sibling);

    // Snaps position and scale components within 1e-5 of an integer onto it; no notification.
    void MakeEditorValuesLookNice();

    // --- Change notification ---
    // Invalidates the subtree's caches, sets its has-changed flags and sends the messages.
    void SendTransformChanged(int mask);
    // Announces the pending masks of the silent setters, stopping at the first changed
    // transform of each branch.
    void SendTransformChangedToModifiedTransforms();
    // "OnBeforeTransformParentChanged" to this game object and every descendant's.
    void SendBeforeParentingChanged();
    // Caches invalid and has-changed set on the subtree; no messages.
    void SetCacheDirty();
    // The message to this game object, then to each child's subtree in order.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);
    bool GetChangedFlag() const { return m_ChangedFlag; }
    void SetChangedFlag(bool changed) { m_ChangedFlag = changed; }
    int GetPendingChangeMask() const { return m_PendingChangeMask; }

    // --- Silent setters: no message, no cache invalidation (the chain-walking queries see
    // the new values; matrices only after the next announcement) ---
    void SetLocalPositionWithoutNotification(const Vector3f& position);
    void SetLocalRotationWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleWithoutNotification(const Vector3f& scale);
    void DirtyPositionMaskWithoutNotification() { m_PendingChangeMask |= kChangePosition; }
    void SetLocalPositionOnCompareWithoutNotification(const Vector3f& position);
    void SetLocalRotationOnCompareWithoutNotification(const Quaternionf& rotation);
    void SetLocalScaleOnCompareWithoutNotification(const Vector3f& scale);
    // World values converted into local ones; no pending bit.
    void SetPositionWithoutNotification(const Vector3f& position);
    void SetRotationWithoutNotification(const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldRotationAndScaleWithoutNotification(const Matrix3x3f& worldRotationAndScale);
    // Local rotation, position, scale and scale type of other; nothing else.
    void CopyTRSNoNotification(const Transform& other);

    // The TransformType of a local scale.
    static TransformType CalculateScaleType(const Vector3f& scale);
    void RecalculateTransformType() { m_LocalScaleType = static_cast<uint8_t>(CalculateScaleType(m_LocalScale)); }

private:
    // Any father link set anywhere may close a loop: chains found free of loops before must be
    // checked again (see RepairHierarchyLinks).
    static void NoteFatherLinkSet()
    {
        s_FatherLinkGeneration.fetch_add(1, std::memory_order_relaxed);
        NoteLocalValuesChanged();
    }
    // Any local position, rotation, scale or father link set anywhere may move any transform's
    // world position: the world positions remembered before are computed again.
    static void NoteLocalValuesChanged() { s_LocalValuesGeneration.fetch_add(1, std::memory_order_relaxed); }
    // One transform's part of SendTransformChanged: invalidation, flag and messages. Returns the
    // mask announced (the given bits and the pending ones).
    int AnnounceChange(int mask);
    // The hierarchy part of the repairs after loading (see RepairLoadedLinks).
    void RepairHierarchyLinks();
    // Drops children that could not be loaded and links to this transform itself.
    void DropUnloadableLinks();
    template<class TransferFunction>
    friend void TransferTransformHierarchy(Transform& transform, TransferFunction& transfer);

    // The world position by a walk up the parents, remembered for the current generation.
    void ComputePosition(Vector3f& position) const;
    // The world position and rotation of this transform (one walk).
    void ComputeWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    // Local pose from world values through the parent; the rotation normalised when safe.
    Vector3f WorldToLocalPosition(const Vector3f& position) const;
    Quaternionf WorldToLocalRotation(const Quaternionf& rotation, bool safe) const;
    // Fills the cache (work list of at most 31 transforms, then the iterative method).
    void UpdateCachedLocalToWorld() const;
    void CalculateTransformMatrixIterative() const;
    // The accumulated type with the mirroring parity recomputed and uniform cleared when
    // non-uniform is set.
    TransformType FinishCachedType(int accumulated) const;
    void ApplyWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

protected:
    Quaternionf m_LocalRotation;              // relative to the parent
    Vector3f m_LocalPosition;                 // in the parent's space
    Vector3f m_LocalScale;                    // along the local axes, before the rotation
    mutable Matrix4x4f m_CachedLocalToWorld;  // valid only while m_CachedLocalToWorldValid
    mutable uint8_t m_CachedLocalToWorldType; // TransformType bits of the cached matrix
    mutable bool m_CachedLocalToWorldValid;
    bool m_ChangedFlag;          // "hasChanged"; set by every announcement
    uint8_t m_PendingChangeMask; // bits of the silent setters not announced yet
    uint8_t m_LocalScaleType;    // TransformType of m_LocalScale alone
    bool m_WantsChangeMessage;   // the game object handles "OnTransformChanged"
    TransformComList m_Children; // sibling order; the transform's own label
    TransformPtr m_Father;       // null at a root
    // The father-link generation at which this transform's chain of fathers was last found free
    // of loops (0: never); the generation counts the father links set in any transform.
    uint32_t m_LoopFreeGeneration = 0;
    static std::atomic<uint32_t> s_FatherLinkGeneration;
    // The world position GetPosition computed last for a transform below a root, valid while the
    // local-values generation is still m_CachedPositionGeneration (which counts every change of
    // any transform's local values, see NoteLocalValuesChanged): reading a deep transform's
    // position again before anything moves walks no parents. Generation 0 is never current
    // (the count starts at 1 and, in 64 bits, never wraps).
    mutable Vector3f m_CachedPosition = Vector3f::zero;
    mutable uint64_t m_CachedPositionGeneration = 0;
    static std::atomic<uint64_t> s_LocalValuesGeneration;
};

// The number of ancestors of t.
int GetTransformDepth(const Transform& t);
// True when candidate is t or one of t's ancestors.
bool IsChildOrSameTransform(const Transform& t, const Transform& candidate);
// Depth first, t itself first: the first transform whose game object is named exactly name.
Transform* FindTransformInHierarchy(Transform& t, const char* name);
// "/"-separated search below t ("..": the father; a leading "/": from the roots). With
// activeOnly, only children of active game objects match the first segment. Null when not
// found or nested deeper than 2000 segments.
Transform* FindRelativeTransformWithPath(Transform& t, const char* path, bool activeOnly = false);
// Search from the active game objects (tagged ones first, then untagged, each in list order)
// whose name is the path's first segment; a leading "/" requires that one to be a root.
Transform* FindTransformByRootedPath(const char* path);
// Names from t up to, not including, root (all ancestors with a null root), top down, "/"-joined.
KavriStr CalculateTransformPath(const Transform& t, const Transform* root);
// path + "/" + name, or name when path is empty.
void AppendPathComponent(KavriStr& path, const char* name);
