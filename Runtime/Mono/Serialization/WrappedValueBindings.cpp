/*
 * Gives the managed wrapper classes their native side. Each wrapper keeps the address of its
 * native value in its first field; the functions load that address, act on the value, and fall
 * back to a default or do nothing when it is null. Init and Cleanup create and free the value, and
 * the accessors between them copy data in and out. Key arrays cross as raw bytes, so the managed
 * key structs must have the layout of the native ones. A table pairs each managed method name with
 * its function, and registration walks that table.
 */
#include "Runtime/Mono/Serialization/WrappedValueBindings.h"
#include <algorithm>
#include <cstring>
#include <vector>
#include "Runtime/Foundation/Math/Gradient.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Mono/Serialization/AnimationCurve.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptDataClasses.h"
#include "Runtime/Mono/Serialization/WrappedValueCommands.h"

using namespace MonoApi;

namespace
{
// The cast is unchecked: T must be the type that the wrapper's class was registered with in the
// table below. A null self gives null.
template<class T>
T* NativeOf(MonoObject* self)
{
    return static_cast<T*>(GetWrappedNativeValue(self));
}

// Unlike NativeOf, this needs a real object, since self is not tested.
void SetNativeOf(MonoObject* self, void* native)
{
    // The field holds a native address and not a managed reference, so a plain byte copy is enough
    // and the garbage collector need not be told.
    memcpy(reinterpret_cast<char*>(self) + kScriptObjectHeaderSize, &native, sizeof(native));
}

// Expects a wrapper that has no native value yet: an address already stored is overwritten without
// being freed. The memory label must stay the one CleanupValue deletes with.
template<class T>
void InitValue(MonoObject* self)
{
    SetNativeOf(self, KAVRI_NEW(T, kMemMono)());
}

template<class T>
void CleanupValue(MonoObject* self)
{
    T* native = NativeOf<T>(self);
    // Cleared before the delete, so a second Cleanup finds null and does nothing, and an accessor
    // called later falls back to its default instead of reading freed memory.
    SetNativeOf(self, nullptr);
    if (native != nullptr)
        KAVRI_DELETE(native, kMemMono);
}

// Null when the engine image is not loaded or has no such class; callers must allow for both.
MonoClass* EngineValueClass(const char* name)
{
    MonoImage* image = GetScriptDataClasses().engineImage;
    return image != nullptr ? mono_class_from_name(image, "KavriEngine", name) : nullptr;
}

// Builds a managed array by copying count elements in one block, which works only for structs
// without managed references whose managed size equals sizeof(T). An unknown class gives a null
// array.
template<class T>
MonoArray* NewValueArray(const char* className, const T* values, size_t count)
{
    MonoClass* klass = EngineValueClass(className);
    MonoArray* array = klass != nullptr ? scripting_array_new(klass, count) : nullptr;
    // An empty array has no element 0 to take the address of, and values may be null when count is
    // 0.
    if (array != nullptr && count != 0)
        memcpy(scripting_array_element_ptr(array, 0, sizeof(T)), values, count * sizeof(T));
    return array;
}

// A managed array of plain values, copied out (at most limit elements; null gives none).
template<class T>
std::vector<T> ValuesOf(MonoArray* array, size_t limit = SIZE_MAX)
{
    std::vector<T> values;
    if (array == nullptr)
        return values;
    // Elements past the limit are dropped from the end: an array of 10 with a limit of 8 gives the
    // first 8.
    values.resize(std::min<size_t>(mono_array_length_safe_wrapper(array), limit));
    if (!values.empty())
        memcpy(static_cast<void*>(values.data()), scripting_array_element_ptr(array, 0, sizeof(T)), values.size() * sizeof(T));
    return values;
}

// --- AnimationCurve ---
MonoArray* CurveGetKeys(MonoObject* self)
{
    const AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    // A curve without a native value gives an empty array and not null, so scripts can loop over
    // the result. The element type is spelled out because it cannot be deduced from nullptr.
    return curve != nullptr ? NewValueArray("Keyframe", curve->m_Curve.data(), curve->m_Curve.size())
                            : NewValueArray<AnimationCurve::Keyframe>("Keyframe", nullptr, 0);
}
// Replaces the whole key list. A null or empty array leaves the curve with no keys, whereas the
// gradient setters ignore such input.
void CurveSetKeys(MonoObject* self, MonoArray* keys)
{
    if (AnimationCurve* curve = NativeOf<AnimationCurve>(self))
        curve->m_Curve = ValuesOf<AnimationCurve::Keyframe>(keys);
}
int32_t CurveGetLength(MonoObject* self)
{
    const AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    return curve != nullptr ? int32_t(curve->m_Curve.size()) : 0;
}
int32_t CurveGetPreWrapMode(MonoObject* self)
{
    const AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    // The same fallback serves the mode after the last key, so a wrapper without a native value
    // reports one mode at both ends.
    return curve != nullptr ? curve->m_PreInfinity : kCurveWrapLoop;
}
void CurveSetPreWrapMode(MonoObject* self, int32_t mode)
{
    if (AnimationCurve* curve = NativeOf<AnimationCurve>(self))
        curve->m_PreInfinity = mode;
}
int32_t CurveGetPostWrapMode(MonoObject* self)
{
    const AnimationCurve* curve = NativeOf<AnimationCurve>(self);
    return curve != nullptr ? curve->m_PostInfinity : kCurveWrapLoop;
}
void CurveSetPostWrapMode(MonoObject* self, int32_t mode)
{
    if (AnimationCurve* curve = NativeOf<AnimationCurve>(self))
        curve->m_PostInfinity = mode;
}

// --- Gradient ---
MonoArray* GradientGetColorKeys(MonoObject* self)
{
    // Colour and alpha keys share the m_Keys slots: the colour part of slot i belongs to colour
    // key i and its alpha to alpha key i, each with its own count and times. Times are stored as
    // integers where 65535 means 1.0, so a stored 13107 comes back as 0.2.
    std::vector<GradientNEW::ColorKey> keys;
    if (const GradientNEW* gradient = NativeOf<GradientNEW>(self))
    {
        for (int i = 0; i < gradient->m_NumColorKeys; ++i)
        {
            ColorRGBAf color = gradient->m_Keys[i].ToColorRGBAf();
            // The alpha in this slot belongs to an unrelated alpha key, so the colour key is
            // reported as opaque.
            color.a = 1.0f;
            keys.push_back(GradientNEW::ColorKey{color, gradient->m_ColorTimes[i] / 65535.0f});
        }
    }
    return NewValueArray("GradientColorKey", keys.data(), keys.size());
}
MonoArray* GradientGetAlphaKeys(MonoObject* self)
{
    std::vector<GradientNEW::AlphaKey> keys;
    if (const GradientNEW* gradient = NativeOf<GradientNEW>(self))
    {
        // Alpha is scaled from 0-255 and the time from 0-65535: an alpha of 51 at time 65535
        // becomes 0.2 at 1.0.
        for (int i = 0; i < gradient->m_NumAlphaKeys; ++i)
            keys.push_back(GradientNEW::AlphaKey{gradient->m_Keys[i].a / 255.0f, gradient->m_AlphaTimes[i] / 65535.0f});
    }
    return NewValueArray("GradientAlphaKey", keys.data(), keys.size());
}
void GradientSetColorKeys(MonoObject* self, MonoArray* keys)
{
    // Keys beyond kMaxKeys are cut off here, before the gradient sees them. A null or empty array
    // leaves the present keys untouched.
    const std::vector<GradientNEW::ColorKey> values = ValuesOf<GradientNEW::ColorKey>(keys, GradientNEW::kMaxKeys);
    if (GradientNEW* gradient = NativeOf<GradientNEW>(self); gradient != nullptr && !values.empty())
        gradient->SetColorKeys(values.data(), int(values.size()));
}
void GradientSetAlphaKeys(MonoObject* self, MonoArray* keys)
{
    // Same cut and same handling of empty input as for the colour keys; the two counts may differ,
    // since each kind is set on its own.
    const std::vector<GradientNEW::AlphaKey> values = ValuesOf<GradientNEW::AlphaKey>(keys, GradientNEW::kMaxKeys);
    if (GradientNEW* gradient = NativeOf<GradientNEW>(self); gradient != nullptr && !values.empty())
        gradient->SetAlphaKeys(values.data(), int(values.size()));
}
// The colour is returned through a pointer, and is opaque white when there is no native gradient.
void GradientEvaluate(MonoObject* self, float time, ColorRGBAf* color)
{
    const GradientNEW* gradient = NativeOf<GradientNEW>(self);
    *color = gradient != nullptr ? gradient->Evaluate(time).ToColorRGBAf() : ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}

// --- RectOffset and GUIStyleState: their own record, or a view of one inside a style ---
template<int32_t RectOffset::*kMember>
int32_t OffsetGet(MonoObject* self)
{
    const RectOffset* offset = NativeOf<RectOffset>(self);
    return offset != nullptr ? offset->*kMember : 0;
}
// When the wrapper is a view made from GetRectOffsetPtr, the write lands in the style itself, with
// no copying back needed.
template<int32_t RectOffset::*kMember>
void OffsetSet(MonoObject* self, int32_t value)
{
    if (RectOffset* offset = NativeOf<RectOffset>(self))
        offset->*kMember = value;
}
// Opaque black stands in when the wrapper has no native state.
void StateGetTextColor(MonoObject* self, ColorRGBAf* color)
{
    const GUIStyleState* state = NativeOf<GUIStyleState>(self);
    *color = state != nullptr ? state->textColor : ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
}
void StateSetTextColor(MonoObject* self, const ColorRGBAf* color)
{
    if (GUIStyleState* state = NativeOf<GUIStyleState>(self))
        state->textColor = *color;
}

// --- GUIStyle ---
MonoString* StyleGetName(MonoObject* self)
{
    const GUIStyle* style = NativeOf<GUIStyle>(self);
    // Without a native style the managed string is made from a default-constructed KavriStr, so
    // the caller still gets a string object.
    return scripting_string_new_str(style != nullptr ? style->name : KavriStr());
}
void StyleSetName(MonoObject* self, MonoString* name)
{
    if (GUIStyle* style = NativeOf<GUIStyle>(self))
        style->name = scripting_cpp_string_for(name);
}
// The address of a state (0-7) or an offset (0-3) inside the style; null out of range.
void* StyleGetStatePtr(MonoObject* self, int32_t index)
{
    // The result points into the style's own array. It is valid only while the native style lives,
    // and it must not be passed to CleanupValue, which would try to free the middle of another
    // allocation.
    GUIStyle* style = NativeOf<GUIStyle>(self);
    return style != nullptr && index >= 0 && index < GUIStyle::kStateCount ? &style->states[index] : nullptr;
}
// The same lifetime and ownership rules hold as for the state pointer above.
void* StyleGetRectOffsetPtr(MonoObject* self, int32_t index)
{
    GUIStyle* style = NativeOf<GUIStyle>(self);
    return style != nullptr && index >= 0 && index < GUIStyle::kOffsetCount ? &style->offsets[index] : nullptr;
}
template<class T, T GUIStyle::*kMember>
T StyleGet(MonoObject* self)
{
    const GUIStyle* style = NativeOf<GUIStyle>(self);
    // The fallback is read from a freshly built GUIStyle, so the defaults are kept in one place,
    // the GUIStyle constructor. That builds a whole style per call, but only for wrappers without
    // a native one.
    return style != nullptr ? style->*kMember : GUIStyle().*kMember;
}
// One template serves every plain member. The member's type must be given first, because the type
// of the second argument depends on it.
template<class T, T GUIStyle::*kMember>
void StyleSet(MonoObject* self, T value)
{
    if (GUIStyle* style = NativeOf<GUIStyle>(self))
        style->*kMember = value;
}
// The vector passes by address in both directions, as colours do above, rather than as a return
// value.
void StyleGetContentOffset(MonoObject* self, Vector2f* value)
{
    const GUIStyle* style = NativeOf<GUIStyle>(self);
    *value = style != nullptr ? style->contentOffset : Vector2f(0.0f, 0.0f);
}
void StyleSetContentOffset(MonoObject* self, const Vector2f* value)
{
    if (GUIStyle* style = NativeOf<GUIStyle>(self))
        style->contentOffset = *value;
}

struct InternalCall
{
    const char* name;
    // The signature is lost in this pointer, so the compiler cannot check it against the managed
    // declaration. Parameter types, their order and the return type must be kept equal by hand.
    const void* function;
};

// Entries whose template has two arguments are put in parentheses, because the preprocessor would
// otherwise split them at the comma and see three macro arguments.
#define KAVRI_ICALL(name, function) \
    { \
        name, reinterpret_cast<const void*>(function) \
    }
// Names are written as Namespace.Class::Method with no parameter list, so Mono matches them by
// name alone and overloads would share one function. Init and Cleanup of a class must name the
// same type, or the value would be deleted as something else.
const InternalCall kInternalCalls[] = {
    KAVRI_ICALL("KavriEngine.AnimationCurve::Init", &InitValue<AnimationCurve>),
    KAVRI_ICALL("KavriEngine.AnimationCurve::Cleanup", &CleanupValue<AnimationCurve>),
    KAVRI_ICALL("KavriEngine.AnimationCurve::GetKeys", &CurveGetKeys),
    KAVRI_ICALL("KavriEngine.AnimationCurve::SetKeys", &CurveSetKeys),
    KAVRI_ICALL("KavriEngine.AnimationCurve::get_length", &CurveGetLength),
    KAVRI_ICALL("KavriEngine.AnimationCurve::GetPreWrapMode", &CurveGetPreWrapMode),
    KAVRI_ICALL("KavriEngine.AnimationCurve::SetPreWrapMode", &CurveSetPreWrapMode),
    KAVRI_ICALL("KavriEngine.AnimationCurve::GetPostWrapMode", &CurveGetPostWrapMode),
    KAVRI_ICALL("KavriEngine.AnimationCurve::SetPostWrapMode", &CurveSetPostWrapMode),
    KAVRI_ICALL("KavriEngine.Gradient::Init", &InitValue<GradientNEW>),
    KAVRI_ICALL("KavriEngine.Gradient::Cleanup", &CleanupValue<GradientNEW>),
    KAVRI_ICALL("KavriEngine.Gradient::get_colorKeys", &GradientGetColorKeys),
    KAVRI_ICALL("KavriEngine.Gradient::set_colorKeys", &GradientSetColorKeys),
    KAVRI_ICALL("KavriEngine.Gradient::get_alphaKeys", &GradientGetAlphaKeys),
    KAVRI_ICALL("KavriEngine.Gradient::set_alphaKeys", &GradientSetAlphaKeys),
    KAVRI_ICALL("KavriEngine.Gradient::INTERNAL_Evaluate", &GradientEvaluate),
    KAVRI_ICALL("KavriEngine.RectOffset::Init", &InitValue<RectOffset>),
    KAVRI_ICALL("KavriEngine.RectOffset::Cleanup", &CleanupValue<RectOffset>),
    KAVRI_ICALL("KavriEngine.RectOffset::get_left", &OffsetGet<&RectOffset::left>),
    KAVRI_ICALL("KavriEngine.RectOffset::set_left", &OffsetSet<&RectOffset::left>),
    KAVRI_ICALL("KavriEngine.RectOffset::get_right", &OffsetGet<&RectOffset::right>),
    KAVRI_ICALL("KavriEngine.RectOffset::set_right", &OffsetSet<&RectOffset::right>),
    KAVRI_ICALL("KavriEngine.RectOffset::get_top", &OffsetGet<&RectOffset::top>),
    KAVRI_ICALL("KavriEngine.RectOffset::set_top", &OffsetSet<&RectOffset::top>),
    KAVRI_ICALL("KavriEngine.RectOffset::get_bottom", &OffsetGet<&RectOffset::bottom>),
    KAVRI_ICALL("KavriEngine.RectOffset::set_bottom", &OffsetSet<&RectOffset::bottom>),
    KAVRI_ICALL("KavriEngine.GUIStyleState::Init", &InitValue<GUIStyleState>),
    KAVRI_ICALL("KavriEngine.GUIStyleState::Cleanup", &CleanupValue<GUIStyleState>),
    KAVRI_ICALL("KavriEngine.GUIStyleState::INTERNAL_get_textColor", &StateGetTextColor),
    KAVRI_ICALL("KavriEngine.GUIStyleState::INTERNAL_set_textColor", &StateSetTextColor),
    KAVRI_ICALL("KavriEngine.GUIStyle::Init", &InitValue<GUIStyle>),
    KAVRI_ICALL("KavriEngine.GUIStyle::Cleanup", &CleanupValue<GUIStyle>),
    KAVRI_ICALL("KavriEngine.GUIStyle::INTERNAL_GetName", &StyleGetName),
    KAVRI_ICALL("KavriEngine.GUIStyle::INTERNAL_SetName", &StyleSetName),
    KAVRI_ICALL("KavriEngine.GUIStyle::GetStyleStatePtr", &StyleGetStatePtr),
    KAVRI_ICALL("KavriEngine.GUIStyle::GetRectOffsetPtr", &StyleGetRectOffsetPtr),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_fontSize", (&StyleGet<int32_t, &GUIStyle::fontSize>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_fontSize", (&StyleSet<int32_t, &GUIStyle::fontSize>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_fontStyle", (&StyleGet<int32_t, &GUIStyle::fontStyle>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_fontStyle", (&StyleSet<int32_t, &GUIStyle::fontStyle>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_alignment", (&StyleGet<int32_t, &GUIStyle::alignment>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_alignment", (&StyleSet<int32_t, &GUIStyle::alignment>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_wordWrap", (&StyleGet<bool, &GUIStyle::wordWrap>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_wordWrap", (&StyleSet<bool, &GUIStyle::wordWrap>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_richText", (&StyleGet<bool, &GUIStyle::richText>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_richText", (&StyleSet<bool, &GUIStyle::richText>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_clipping", (&StyleGet<int32_t, &GUIStyle::textClipping>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_clipping", (&StyleSet<int32_t, &GUIStyle::textClipping>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_imagePosition", (&StyleGet<int32_t, &GUIStyle::imagePosition>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_imagePosition", (&StyleSet<int32_t, &GUIStyle::imagePosition>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_fixedWidth", (&StyleGet<float, &GUIStyle::fixedWidth>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_fixedWidth", (&StyleSet<float, &GUIStyle::fixedWidth>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_fixedHeight", (&StyleGet<float, &GUIStyle::fixedHeight>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_fixedHeight", (&StyleSet<float, &GUIStyle::fixedHeight>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_stretchWidth", (&StyleGet<bool, &GUIStyle::stretchWidth>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_stretchWidth", (&StyleSet<bool, &GUIStyle::stretchWidth>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::get_stretchHeight", (&StyleGet<bool, &GUIStyle::stretchHeight>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::set_stretchHeight", (&StyleSet<bool, &GUIStyle::stretchHeight>)),
    KAVRI_ICALL("KavriEngine.GUIStyle::INTERNAL_get_contentOffset", &StyleGetContentOffset),
    KAVRI_ICALL("KavriEngine.GUIStyle::INTERNAL_set_contentOffset", &StyleSetContentOffset),
};
#undef KAVRI_ICALL
} // namespace

void RegisterWrappedValueInternalCalls()
{
    // A new accessor needs only a table entry to be registered.
    for (const InternalCall& call : kInternalCalls)
        mono_add_internal_call(call.name, call.function);
}
