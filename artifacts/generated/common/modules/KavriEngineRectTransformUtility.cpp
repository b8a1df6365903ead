// KavriEngine.RectTransformUtility: null managed objects cross as null native ones and none of
// the three raises; see Runtime/UI/RectTransformUtility.h for the geometry.
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/ObjectModel/Transform/RectTransform.h"
#include "Runtime/Rendering/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransformUtility.h"

namespace
{
// The test itself is done by the function with the short name, and its answer is returned
// unchanged. It has to accept a null camera as well as a null rect.
bool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(MonoObject* rect, const Vector2f& point,
                                                                            MonoObject* camera)
{
    return RectangleContainsScreenPoint(ScriptingObjectArgument<RectTransform>(rect), point,
                                        ScriptingObjectArgument<Camera>(camera));
}
// Any Transform will do as the element here, while the rect version needs a RectTransform. output
// is assigned after the call returns, so point is still intact during the calculation even if both
// name one variable.
void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f& point, MonoObject* element,
                                                                MonoObject* canvas, Vector2f& output)
{
    output =
        PixelAdjustPoint(point, ScriptingObjectArgument<Transform>(element), ScriptingObjectArgument<Canvas>(canvas));
}
// Hands the rect back by value, unlike the point version, which fills a reference.
Rectf RectTransformUtility_CUSTOM_PixelAdjustRect(MonoObject* rect, MonoObject* canvas)
{
    return PixelAdjustRect(ScriptingObjectArgument<RectTransform>(rect), ScriptingObjectArgument<Canvas>(canvas));
}
} // namespace
