// KavriEngine.Transform: position, rotation and scale in local and world space, the hierarchy,
// conversions between spaces and the rotation helpers.
#include <climits>
#include "Runtime/Foundation/Math/Matrix3x3.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/ObjectModel/Transform/Transform.h"

namespace
{
// Hands back a reference, so the bindings below do not test for a missing native object; that case
// has to be settled inside ScriptingSelf.
Transform& Self(MonoObject* self) { return ScriptingSelf<Transform>(self); }

// Takes a pointer so that the results of GetParent and the path search can go in untested; a null
// among them is left to ScriptingWrapperFor.
MonoObject* WrapperOf(Transform* transform) { return Scripting::ScriptingWrapperFor(transform); }

// The property getters write their result through the reference given by the caller, while the
// conversion calls further down return theirs by value. Each form has to match the managed
// declaration of the call.
void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f& value) { Self(self).GetPosition(value); }

void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f& value) { Self(self).SetPosition(value); }

void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f& value)
{
    value = Self(self).GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f& value)
{
    Self(self).SetLocalPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f& value)
{
    value = Self(self).GetLocalEulerAngles();
}

void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f& value)
{
    // Several angle triples describe one rotation: (180, 0, 0) and (0, 180, 180) are the same
    // turn. A script may therefore read back other numbers than it set.
    Self(self).SetLocalEulerAngles(value);
}

void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf& value) { value = Self(self).GetRotation(); }

void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf& value)
{
    // A script can pass any four numbers, also a quaternion that is not of unit length, so this
    // and the local setter use the Safe variants and do no check of their own.
    Self(self).SetRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf& value)
{
    value = Self(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf& value)
{
    Self(self).SetLocalRotationSafe(value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f& value) { value = Self(self).GetLocalScale(); }

void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f& value)
{
    Self(self).SetLocalScale(value);
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f& value)
{
    // Three numbers cannot hold every world scale: a child turned by 45 degrees about z under a
    // parent scaled (2, 1, 1) is sheared. The value is thus an approximation and has no setter
    // here.
    value = Self(self).GetWorldScaleLossy();
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = Self(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f& value)
{
    value = Self(self).GetLocalToWorldMatrix();
}

MonoObject* Transform_Get_Custom_PropParentInternal(MonoObject* self) { return WrapperOf(Self(self).GetParent()); }

void Transform_Set_Custom_PropParentInternal(MonoObject* self, MonoObject* parent)
{
    // Assigning the parent property is the same as calling SetParent with worldPositionStays set
    // to true.
    Self(self).SetParent(ScriptingObjectArgument<Transform>(parent), Transform::kKeepWorldPose);
}

void Transform_CUSTOM_SetParent(MonoObject* self, MonoObject* parent, bool worldPositionStays)
{
    // With the world pose kept, a child at world (1, 0, 0) that moves under an unrotated, unscaled
    // parent at (5, 0, 0) ends with the local position (-4, 0, 0).
    Self(self).SetParent(ScriptingObjectArgument<Transform>(parent),
                         worldPositionStays ? Transform::kKeepWorldPose : Transform::kDefaultParentingOptions);
}

MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self) { return WrapperOf(&Self(self).GetRoot()); }

int Transform_CUSTOM_GetChildCount(MonoObject* self) { return Self(self).GetChildrenCount(); }

MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index)
{
    Transform& transform = Self(self);
    // With three children the indices 0 to 2 pass, while -1 and 3 raise; without children every
    // index raises. The raise must not return, since GetChild below would then run with the bad
    // index.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseFormattedException("Transform child out of bounds");
    return WrapperOf(&transform.GetChild(index));
}

void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform& transform = Self(self);
    // A child the object model refuses to move (its game object is being activated) stays, and
    // so would every later one: the loop stops instead of spinning.
    while (transform.GetChildrenCount() > 0)
    {
        // Child 0 is taken each time because the remaining children move up once it has left; a
        // rising index would skip every second one. Children detached before a refusal stay
        // detached.
        if (!transform.GetChild(0).SetParent(nullptr, Transform::kKeepWorldPose))
            break;
    }
}

void Transform_CUSTOM_SetAsFirstSibling(MonoObject* self) { Self(self).SetSiblingIndexInternal(0, true); }

// INT_MAX lies at or beyond any real position, so this relies on SetSiblingIndexInternal to bring
// the index into range. Transform_CUSTOM_SetSiblingIndex relies on it too, as it passes the
// script's index unchecked.
void Transform_CUSTOM_SetAsLastSibling(MonoObject* self) { Self(self).SetSiblingIndexInternal(INT_MAX, true); }

void Transform_CUSTOM_SetSiblingIndex(MonoObject* self, int index) { Self(self).SetSiblingIndexInternal(index, true); }

int Transform_CUSTOM_GetSiblingIndex(MonoObject* self) { return Self(self).GetOrder(); }

MonoObject* Transform_CUSTOM_Find(MonoObject* self, ICallString name)
{
    Transform& transform = Self(self);
    // The temporary string from AsUTF8 lives until the end of this statement, so the pointer is
    // valid during the search but must not be kept after it.
    Transform* found = FindRelativeTransformWithPath(transform, name.AsUTF8().c_str(), false);
    return WrapperOf(found);
}

bool Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    Transform& transform = Self(self);
    // The parent is resolved like self and not as an optional argument, because the test below
    // needs two real transforms.
    Transform& candidate = ScriptingSelf<Transform>(parent);
    // A transform counts as a child of itself, so asking with the same object twice gives true.
    return IsChildOrSameTransform(transform, candidate);
}

bool Transform_Get_Custom_PropHasChanged(MonoObject* self) { return Self(self).GetChangedFlag(); }

void Transform_Set_Custom_PropHasChanged(MonoObject* self, bool value) { Self(self).SetChangedFlag(value); }

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f& direction)
{
    return Self(self).TransformDirection(direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f& direction)
{
    return Self(self).InverseTransformDirection(direction);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformVector(MonoObject* self, const Vector3f& vector)
{
    return Self(self).TransformVector(vector);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(MonoObject* self, const Vector3f& vector)
{
    return Self(self).InverseTransformVector(vector);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f& point)
{
    return Self(self).TransformPoint(point);
}

Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f& point)
{
    return Self(self).InverseTransformPoint(point);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f& axis, float angle)
{
    // The angle is passed on as it comes, with no change of unit, and the axis is not normalised
    // here.
    Self(self).RotateAroundSafe(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f& axis, float angle)
{
    Self(self).RotateAroundLocalSafe(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform& transform = Self(self);
    const Vector3f position = transform.GetPosition();
    // Each component is subtracted in double and rounded to float once, at the end.
    const Vector3f direction(static_cast<float>(static_cast<double>(worldPosition.x) - position.x),
                             static_cast<float>(static_cast<double>(worldPosition.y) - position.y),
                             static_cast<float>(static_cast<double>(worldPosition.z) - position.z));
    Quaternionf rotation = Quaternionf::identity();
    // Fails when no sideways axis can be formed, as with direction (0, 5, 0) and up (0, 1, 0),
    // which are parallel. A direction of zero length also has to end up here as a failure, and the
    // length test below then catches it.
    if (LookRotationToQuaternion(direction, worldUp, rotation))
    {
        transform.SetRotationSafe(rotation);
        return;
    }
    // Degenerate up vector: turn the forward axis onto the direction, when there is one.
    const float length = Magnitude(direction);
    // Guards the division below. When the target is the transform's own position the length is 0
    // and the rotation stays as it was.
    if (length > Vector3f::epsilon)
    {
        Matrix3x3f turn;
        // Both vectors must have unit length: (0, 5, 0) is divided by 5 to (0, 1, 0), and the
        // forward axis then makes a quarter turn about x. The up vector plays no part, so the roll
        // is whatever this turn gives.
        turn.SetFromToRotation(Vector3f::zAxis, direction / length);
        MatrixToQuaternion(turn, rotation);
        transform.SetRotationSafe(rotation);
    }
}
} // namespace
