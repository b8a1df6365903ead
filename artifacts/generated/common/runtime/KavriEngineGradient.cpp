// KavriEngine.Gradient: a wrapper of a native gradient the managed object owns (up to 8 colour
// and 8 alpha keys, stored as bytes and 16-bit times). Key arrays are checked before the
// gradient: a null array or more than 8 keys is logged and changes nothing.
#include <algorithm>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// The colour keys carry no alpha of their own: scripts read 255 there.
constexpr float kColorKeyAlpha = 255.0f;

MonoClass* KeyClass(MonoClass* CommonScriptingClasses::*member)
{
    const CommonScriptingClasses* classes = WrappedValueClasses();
    return classes != nullptr ? classes->*member : nullptr;
}

// False (logged) when a key array is null or too long. Nothing is allocated before the gradient
// is resolved, which may raise.
bool IsValidKeyArray(MonoArray* array, const char* kind)
{
    if (array == nullptr)
    {
        ErrorString(Format("SetKeys: Invalid input %sKey array", kind));
        return false;
    }
    const uintptr_t count = mono_array_length_safe_wrapper(array);
    if (count > uintptr_t(GradientNEW::kMaxKeys))
    {
        ErrorString(Format("Max number of %s keys is %d (given %d)", kind[0] == 'C' ? "color" : "alpha",
                           GradientNEW::kMaxKeys, int(count)));
        return false;
    }
    return true;
}

void Gradient_CUSTOM_Init(MonoObject* self) { InitWrappedValue<GradientNEW>(self); }

void Gradient_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<GradientNEW>(self); }

ColorRGBAf Gradient_CUSTOM_Evaluate(MonoObject* self, float time)
{
    return WrappedValueSelf<GradientNEW>(self).Evaluate(std::clamp(time, 0.0f, 1.0f)).ToColorRGBAf();
}

MonoArray* Gradient_Get_Custom_PropColorKeys(MonoObject* self)
{
    const GradientNEW& gradient = WrappedValueSelf<GradientNEW>(self);
    std::vector<GradientNEW::ColorKey> keys;
    for (int i = 0; i < gradient.m_NumColorKeys; ++i)
    {
        ColorRGBAf color = gradient.m_Keys[i].ToColorRGBAf();
        color.a = kColorKeyAlpha;
        keys.push_back(GradientNEW::ColorKey{color, gradient.m_ColorTimes[i] / 65535.0f});
    }
    return NewManagedValueArray(KeyClass(&CommonScriptingClasses::gradientColorKey), keys.data(), keys.size(),
                                sizeof(GradientNEW::ColorKey));
}

MonoArray* Gradient_Get_Custom_PropAlphaKeys(MonoObject* self)
{
    const GradientNEW& gradient = WrappedValueSelf<GradientNEW>(self);
    std::vector<GradientNEW::AlphaKey> keys;
    for (int i = 0; i < gradient.m_NumAlphaKeys; ++i)
        keys.push_back(GradientNEW::AlphaKey{gradient.m_Keys[i].a / 255.0f, gradient.m_AlphaTimes[i] / 65535.0f});
    return NewManagedValueArray(KeyClass(&CommonScriptingClasses::gradientAlphaKey), keys.data(), keys.size(),
                                sizeof(GradientNEW::AlphaKey));
}

void Gradient_Set_Custom_PropColorKeys(MonoObject* self, MonoArray* array)
{
    if (!IsValidKeyArray(array, "Color"))
        return;
    GradientNEW& gradient = WrappedValueSelf<GradientNEW>(self);
    const std::vector<GradientNEW::ColorKey> keys = CopyManagedValues<GradientNEW::ColorKey>(array);
    gradient.SetColorKeys(keys.data(), int(keys.size()));
}

void Gradient_Set_Custom_PropAlphaKeys(MonoObject* self, MonoArray* array)
{
    if (!IsValidKeyArray(array, "Alpha"))
        return;
    GradientNEW& gradient = WrappedValueSelf<GradientNEW>(self);
    const std::vector<GradientNEW::AlphaKey> keys = CopyManagedValues<GradientNEW::AlphaKey>(array);
    gradient.SetAlphaKeys(keys.data(), int(keys.size()));
}
// Both arrays are checked, colours first, before either replaces the gradient's keys.
void Gradient_CUSTOM_SetKeys(MonoObject* self, MonoArray* colorArray, MonoArray* alphaArray)
{
    if (!IsValidKeyArray(colorArray, "Color") || !IsValidKeyArray(alphaArray, "Alpha"))
        return;
    GradientNEW& gradient = WrappedValueSelf<GradientNEW>(self);
    const std::vector<GradientNEW::ColorKey> colorKeys = CopyManagedValues<GradientNEW::ColorKey>(colorArray);
    const std::vector<GradientNEW::AlphaKey> alphaKeys = CopyManagedValues<GradientNEW::AlphaKey>(alphaArray);
    gradient.SetKeys(colorKeys.data(), int(colorKeys.size()), alphaKeys.data(), int(alphaKeys.size()));
}
} // namespace
