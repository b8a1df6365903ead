/*
 * Checks script numbers and reports bad ones against the object. Call IsFiniteSetting first and
 * ClampedSetting only when it answers true, since clamping does not remove a NaN.
 */
#include "artifacts/generated/ScriptValueChecks.h"
#include <algorithm>
#include <cmath>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

bool IsFiniteSetting(const Object& object, const char* className, const char* field, float value)
{
    if (std::isfinite(value))
        return true;
    ErrorStringObject(Format("%s '%s': %s must be a finite number, not %s; the old value is kept.", className,
                             object.GetName(), field, FloatToString(value, "%g").c_str()),
                      object.GetInstanceID());
    return false;
}

float ClampedSetting(const Object& object, const char* className, const char* field, float value, float low, float high)
{
    // low must not exceed high, as std::clamp requires. With a range of 0 to 10, 12 returns 10
    // with a warning, while 10 itself passes silently.
    const float clamped = std::clamp(value, low, high);
    if (clamped != value)
        WarningStringObject(Format("%s '%s': %s of %g is outside %g to %g; %g is used.", className, object.GetName(),
                                   field, double(value), double(low), double(high), double(clamped)),
                            object.GetInstanceID());
    return clamped;
}
