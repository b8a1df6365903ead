/*
 * Returns a loaded value unchanged when it is acceptable, and otherwise logs a warning tied to the
 * object's instance ID and returns the replacement. CheckLoadedFinite goes through
 * CheckLoadedFloat, while whole numbers have their own range test.
 */
#include "Runtime/ObjectModel/BaseObject/LoadedValueChecks.h"

#include <cmath>
#include <limits>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"

float CheckLoadedFloat(const Object& object, const char* what, float value, float minimum, float maximum,
                       float replacement)
{
    // Both bounds are inclusive. The replacement is returned without being tested, so callers must
    // pass one the object can work with.
    if (std::isfinite(value) && value >= minimum && value <= maximum)
        return value;
    const char* reason = std::isfinite(value) ? "out of range" : "not a finite number";
    WarningStringObject(Format("%s '%s': the stored %s (%g) is %s; using %g.", object.GetClassName().c_str(),
                               object.GetName(), what, double(value), reason, double(replacement)),
                        object.GetInstanceID());
    return replacement;
}

float CheckLoadedFinite(const Object& object, const char* what, float value, float replacement)
{
    // The bounds span every finite float, so only NaN and the infinities are replaced.
    constexpr float kLargest = std::numeric_limits<float>::max();
    return CheckLoadedFloat(object, what, value, -kLargest, kLargest, replacement);
}

int CheckLoadedInt(const Object& object, const char* what, int value, int minimum, int maximum, int replacement)
{
    if (value >= minimum && value <= maximum)
        return value;
    WarningStringObject(Format("%s '%s': the stored %s (%d) is out of range; using %d.", object.GetClassName().c_str(),
                               object.GetName(), what, value, replacement),
                        object.GetInstanceID());
    return replacement;
}
