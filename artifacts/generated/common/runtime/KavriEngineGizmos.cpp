// KavriEngine.Gizmos: the scene view's drawing aids. The player has no scene view, so nothing is
// drawn and nothing is kept: the colour always reads white and the matrix the identity.
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Matrix4x4.h"
#include "Runtime/Foundation/Math/Quaternion.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector3.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoTypes.h"

namespace
{
void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf& value) { value = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f); }
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf&) {}
void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f& value) { value.SetIdentity(); }
void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&) {}
// Wire and solid shapes take the same arguments: one body each.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f&, float) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f&, const Vector3f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawMesh(MonoObject*, const Vector3f&, const Quaternionf&, const Vector3f&, int) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f&, ICallString, bool) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture(const Rectf&, MonoObject*, int, int, int, int, MonoObject*) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f&, float, float, float, float) {}
} // namespace
