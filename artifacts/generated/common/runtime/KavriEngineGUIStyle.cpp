// KavriEngine.GUIStyleState, RectOffset and GUIStyle: wrappers of the native GUI style records.
// A state or offset either owns its record (made by Init) or views one inside a style
// (GetStyleStatePtr, GetRectOffsetPtr), which the managed view keeps alive through its style.
// Booleans are stored as 0 or 1.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyleDrawing.h"
#include "Runtime/IMGUI/GUIStyleMeasure.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Text/Font.h"
#include "artifacts/generated/GUIContentBinding.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/Serialization/GUIStyle.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// Binds the managed style, style state and offset objects to their native records. Property
// accessors find the record through the managed object, and simple fields share the GetField,
// SetField and SetFlag templates, which take the field as a template argument. Drawing and
// measuring calls get the style as a raw native address instead, fill a native record from the
// managed content and hand both to the GUI functions. State and offset pointers given to managed
// code point into the style's own record, so writes through them change the style at once.
// Textures and fonts are kept as instance IDs, where 0 means none.
template<class Record, class T, T Record::*kMember> T GetField(MonoObject* self)
{
    return WrappedValueSelf<Record>(self).*kMember;
}

// The value is stored exactly as given. A setter whose field has a legal range must limit the
// value first, as the fixed sizes do with FixedSize.
template<class Record, class T, T Record::*kMember> void SetField(MonoObject* self, T value)
{
    WrappedValueSelf<Record>(self).*kMember = value;
}

// A managed bool arrives as a byte whose low bit need not be the only one set.
template<bool GUIStyle::*kMember> void SetFlag(MonoObject* self, uint8_t value)
{
    // Comparing with 0 keeps every nonzero byte true, for example 2, whose low bit is clear. The
    // stored bool is then a proper 0 or 1.
    WrappedValueSelf<GUIStyle>(self).*kMember = value != 0;
}

// --- GUIStyleState ---
void GUIStyleState_CUSTOM_Init(MonoObject* self) { InitWrappedValue<GUIStyleState>(self); }

// Meant for a state that owns its record. A view's address lies inside a style's array and is no
// allocation of its own, so it must not be released here.
void GUIStyleState_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<GUIStyleState>(self); }

void GUIStyleState_CUSTOM_INTERNAL_get_textColor(MonoObject* self, ColorRGBAf* color)
{
    *color = WrappedValueSelf<GUIStyleState>(self).textColor;
}

void GUIStyleState_CUSTOM_INTERNAL_set_textColor(MonoObject* self, const ColorRGBAf* color)
{
    WrappedValueSelf<GUIStyleState>(self).textColor = *color;
}

// --- RectOffset ---
void RectOffset_CUSTOM_Init(MonoObject* self) { InitWrappedValue<RectOffset>(self); }

// The same ownership rule applies as for style states: an offset that views a style's record must
// not release it.
void RectOffset_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<RectOffset>(self); }

int32_t RectOffset_Get_Custom_PropLeft(MonoObject* self)
{
    return GetField<RectOffset, int32_t, &RectOffset::left>(self);
}

void RectOffset_Set_Custom_PropLeft(MonoObject* self, int32_t value)
{
    SetField<RectOffset, int32_t, &RectOffset::left>(self, value);
}

int32_t RectOffset_Get_Custom_PropRight(MonoObject* self)
{
    return GetField<RectOffset, int32_t, &RectOffset::right>(self);
}

void RectOffset_Set_Custom_PropRight(MonoObject* self, int32_t value)
{
    SetField<RectOffset, int32_t, &RectOffset::right>(self, value);
}

int32_t RectOffset_Get_Custom_PropTop(MonoObject* self)
{
    return GetField<RectOffset, int32_t, &RectOffset::top>(self);
}

void RectOffset_Set_Custom_PropTop(MonoObject* self, int32_t value)
{
    SetField<RectOffset, int32_t, &RectOffset::top>(self, value);
}

int32_t RectOffset_Get_Custom_PropBottom(MonoObject* self)
{
    return GetField<RectOffset, int32_t, &RectOffset::bottom>(self);
}

void RectOffset_Set_Custom_PropBottom(MonoObject* self, int32_t value)
{
    SetField<RectOffset, int32_t, &RectOffset::bottom>(self, value);
}

// The sums saturate at the int range (two offsets near it would overflow).
int32_t SaturatedSum(int32_t a, int32_t b)
{
    // Widening a to 64 bits makes the addition 64-bit, so it cannot overflow before the clamp. For
    // example 2147483647 + 1 gives 2147483648, which is cut back to 2147483647; cast straight to
    // 32 bits it would turn negative.
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

int32_t RectOffset_Get_Custom_PropHorizontal(MonoObject* self)
{
    const RectOffset& offset = WrappedValueSelf<RectOffset>(self);
    // A left of 3 and a right of 5 give 8. Negative offsets are allowed and simply lower the sum.
    return SaturatedSum(offset.left, offset.right);
}

int32_t RectOffset_Get_Custom_PropVertical(MonoObject* self)
{
    const RectOffset& offset = WrappedValueSelf<RectOffset>(self);
    return SaturatedSum(offset.top, offset.bottom);
}

// The rectangle grown by the offsets.
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Add(MonoObject* self, const Rectf& rect)
{
    const RectOffset& offset = WrappedValueSelf<RectOffset>(self);
    // The origin moves by the left and top offsets alone, while the size grows by both sides of
    // each axis. With left 1, right 2, top 3 and bottom 4, the rectangle (10, 20, 100, 50) becomes
    // (9, 17, 103, 57).
    return Rectf(rect.x - float(offset.left), rect.y - float(offset.top), rect.width + offset.Horizontal(),
                 rect.height + offset.Vertical());
}

// The rectangle shrunk by the offsets.
Rectf RectOffset_CUSTOM_INTERNAL_CALL_Remove(MonoObject* self, const Rectf& rect)
{
    const RectOffset& offset = WrappedValueSelf<RectOffset>(self);
    // The inverse of Add: with left 1, right 2, top 3 and bottom 4, (9, 17, 103, 57) goes back to
    // (10, 20, 100, 50). The size is not held at 0, so a width of 2 becomes -1 here, and callers
    // have to expect that.
    return Rectf(rect.x + float(offset.left), rect.y + float(offset.top), rect.width - offset.Horizontal(),
                 rect.height - offset.Vertical());
}

// --- GUIStyle ---
void GUIStyle_CUSTOM_Init(MonoObject* self) { InitWrappedValue<GUIStyle>(self); }

// A copy of the other style's record ("GetRef" when it has none).
void GUIStyle_CUSTOM_InitCopy(MonoObject* self, MonoObject* other)
{
    // Looking the source up first means that a missing record raises before anything is allocated
    // or self is changed.
    const GUIStyle& source = WrappedValueSelf<GUIStyle>(other);
    SetWrappedValuePointer(self, KAVRI_NEW(GUIStyle, kMemMono)(source));
}

// Addresses handed out by GetStyleStatePtr and GetRectOffsetPtr point into this record, so they
// are dead once it is released.
void GUIStyle_CUSTOM_Cleanup(MonoObject* self) { CleanupWrappedValue<GUIStyle>(self); }

MonoString* GUIStyle_Get_Custom_PropName(MonoObject* self)
{
    return scripting_string_new_str(WrappedValueSelf<GUIStyle>(self).name);
}

void GUIStyle_Set_Custom_PropName(MonoObject* self, ICallString name)
{
    GUIStyle& style = WrappedValueSelf<GUIStyle>(self);
    style.name = name.AsUTF8();
}

// The address of state record 0-7 / offset record 0-3 inside the style. The managed side asks
// only for those; any other index gives null rather than an address outside the style.
void* GUIStyle_CUSTOM_GetStyleStatePtr(MonoObject* self, int32_t index)
{
    GUIStyle& style = WrappedValueSelf<GUIStyle>(self);
    // The result is the address of the live record and not a copy. It may be used only while the
    // style's record exists.
    return index >= 0 && index < GUIStyle::kStateCount ? &style.states[index] : nullptr;
}

void* GUIStyle_CUSTOM_GetRectOffsetPtr(MonoObject* self, int32_t index)
{
    GUIStyle& style = WrappedValueSelf<GUIStyle>(self);
    return index >= 0 && index < GUIStyle::kOffsetCount ? &style.offsets[index] : nullptr;
}

// Copies the source record over state record 0-7 / offset record 0-3 of the style; another
// index, or no source, changes nothing.
void GUIStyle_CUSTOM_AssignStyleState(MonoObject* self, int32_t index, const GUIStyleState* source)
{
    GUIStyle& style = WrappedValueSelf<GUIStyle>(self);
    // The record is copied by value, so later edits to the source do not reach the style.
    if (source != nullptr && index >= 0 && index < GUIStyle::kStateCount)
        style.states[index] = *source;
}

void GUIStyle_CUSTOM_AssignRectOffset(MonoObject* self, int32_t index, const RectOffset* source)
{
    GUIStyle& style = WrappedValueSelf<GUIStyle>(self);
    if (source != nullptr && index >= 0 && index < GUIStyle::kOffsetCount)
        style.offsets[index] = *source;
}

void GUIStyle_CUSTOM_INTERNAL_get_contentOffset(MonoObject* self, Vector2f* offset)
{
    *offset = WrappedValueSelf<GUIStyle>(self).contentOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_contentOffset(MonoObject* self, const Vector2f* offset)
{
    WrappedValueSelf<GUIStyle>(self).contentOffset = *offset;
}

int32_t GUIStyle_Get_Custom_PropImagePosition(MonoObject* self)
{
    return GetField<GUIStyle, int32_t, &GUIStyle::imagePosition>(self);
}

void GUIStyle_Set_Custom_PropImagePosition(MonoObject* self, int32_t value)
{
    // The number is stored without checking that it names a known image position; alignment,
    // clipping and font style are treated the same way.
    SetField<GUIStyle, int32_t, &GUIStyle::imagePosition>(self, value);
}

int32_t GUIStyle_Get_Custom_PropAlignment(MonoObject* self)
{
    return GetField<GUIStyle, int32_t, &GUIStyle::alignment>(self);
}

void GUIStyle_Set_Custom_PropAlignment(MonoObject* self, int32_t value)
{
    SetField<GUIStyle, int32_t, &GUIStyle::alignment>(self, value);
}

bool GUIStyle_Get_Custom_PropWordWrap(MonoObject* self) { return GetField<GUIStyle, bool, &GUIStyle::wordWrap>(self); }

void GUIStyle_Set_Custom_PropWordWrap(MonoObject* self, uint8_t value) { SetFlag<&GUIStyle::wordWrap>(self, value); }

int32_t GUIStyle_Get_Custom_PropClipping(MonoObject* self)
{
    return GetField<GUIStyle, int32_t, &GUIStyle::textClipping>(self);
}

void GUIStyle_Set_Custom_PropClipping(MonoObject* self, int32_t value)
{
    SetField<GUIStyle, int32_t, &GUIStyle::textClipping>(self, value);
}

float GUIStyle_Get_Custom_PropFixedWidth(MonoObject* self)
{
    return GetField<GUIStyle, float, &GUIStyle::fixedWidth>(self);
}

// A fixed size is a width or height of 0 or more (0: not fixed); a script's NaN, infinity or
// negative value is 0, so that measuring stays finite.
float FixedSize(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

void GUIStyle_Set_Custom_PropFixedWidth(MonoObject* self, float value)
{
    // A script can read back something other than what it set: 120 stays 120, while -5 or NaN
    // reads back as 0.
    SetField<GUIStyle, float, &GUIStyle::fixedWidth>(self, FixedSize(value));
}

float GUIStyle_Get_Custom_PropFixedHeight(MonoObject* self)
{
    return GetField<GUIStyle, float, &GUIStyle::fixedHeight>(self);
}

void GUIStyle_Set_Custom_PropFixedHeight(MonoObject* self, float value)
{
    SetField<GUIStyle, float, &GUIStyle::fixedHeight>(self, FixedSize(value));
}

bool GUIStyle_Get_Custom_PropStretchWidth(MonoObject* self)
{
    return GetField<GUIStyle, bool, &GUIStyle::stretchWidth>(self);
}

void GUIStyle_Set_Custom_PropStretchWidth(MonoObject* self, uint8_t value)
{
    SetFlag<&GUIStyle::stretchWidth>(self, value);
}

bool GUIStyle_Get_Custom_PropStretchHeight(MonoObject* self)
{
    return GetField<GUIStyle, bool, &GUIStyle::stretchHeight>(self);
}

void GUIStyle_Set_Custom_PropStretchHeight(MonoObject* self, uint8_t value)
{
    SetFlag<&GUIStyle::stretchHeight>(self, value);
}

int32_t GUIStyle_Get_Custom_PropFontSize(MonoObject* self)
{
    return GetField<GUIStyle, int32_t, &GUIStyle::fontSize>(self);
}

void GUIStyle_Set_Custom_PropFontSize(MonoObject* self, int32_t value)
{
    // Unlike the fixed sizes, the font size is stored as given, negative values included.
    SetField<GUIStyle, int32_t, &GUIStyle::fontSize>(self, value);
}

int32_t GUIStyle_Get_Custom_PropFontStyle(MonoObject* self)
{
    return GetField<GUIStyle, int32_t, &GUIStyle::fontStyle>(self);
}

void GUIStyle_Set_Custom_PropFontStyle(MonoObject* self, int32_t value)
{
    SetField<GUIStyle, int32_t, &GUIStyle::fontStyle>(self, value);
}

bool GUIStyle_Get_Custom_PropRichText(MonoObject* self) { return GetField<GUIStyle, bool, &GUIStyle::richText>(self); }

void GUIStyle_Set_Custom_PropRichText(MonoObject* self, uint8_t value) { SetFlag<&GUIStyle::richText>(self, value); }
// --- Drawing and measuring: the style arrives as the pointer the managed style holds ---
const GUIStyle& NativeGUIStyleAt(void* style) { return *static_cast<const GUIStyle*>(style); }

MonoObject* GUIObjectWrapperOf(int instanceID)
{
    // An ID of 0 means that no object was assigned, so the lookup is skipped and the script gets
    // null.
    return instanceID != 0 ? ScriptingWrapperForInstanceID(instanceID, false) : nullptr;
}

void GUIStyleState_CUSTOM_SetBackgroundInternal(MonoObject* self, MonoObject* texture)
{
    // The record keeps the texture's instance ID and no reference to the managed object. A null
    // texture is stored as 0, which GUIObjectWrapperOf turns back into null.
    WrappedValueSelf<GUIStyleState>(self).background.instanceID =
        texture != nullptr ? GetInstanceIDFromScriptingWrapper(texture) : 0;
}

MonoObject* GUIStyleState_CUSTOM_GetBackgroundInternal(MonoObject* self)
{
    return GUIObjectWrapperOf(WrappedValueSelf<GUIStyleState>(self).background.instanceID);
}

void GUIStyle_CUSTOM_INTERNAL_get_Internal_clipOffset(MonoObject* self, Vector2f* value)
{
    *value = WrappedValueSelf<GUIStyle>(self).clipOffset;
}

void GUIStyle_CUSTOM_INTERNAL_set_Internal_clipOffset(MonoObject* self, const Vector2f* value)
{
    WrappedValueSelf<GUIStyle>(self).clipOffset = *value;
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(void* style) { return GetGUIStyleLineHeight(NativeGUIStyleAt(style)); }

void GUIStyle_CUSTOM_SetFontInternal(MonoObject* self, MonoObject* font)
{
    // Fonts follow the same scheme as backgrounds: null clears the field to 0, and the getter then
    // returns null.
    WrappedValueSelf<GUIStyle>(self).font.instanceID = font != nullptr ? GetInstanceIDFromScriptingWrapper(font) : 0;
}

MonoObject* GUIStyle_CUSTOM_GetFontInternal(MonoObject* self)
{
    return GUIObjectWrapperOf(WrappedValueSelf<GUIStyle>(self).font.instanceID);
}

// The arguments of Internal_Draw, read from a single block that the caller fills. Field order and
// widths are a contract with that caller, so reordering or resizing a field here without changing
// the other side makes every later field read wrong.
struct GUIStyleDrawArguments
{
    void* style;
    Rectf position;
    // Flags are 32-bit integers, not bool, which fixes their width in the block. The drawing call
    // treats any nonzero value as set.
    int32_t isHover, isActive, on, hasKeyboardFocus;
};

void GUIStyle_CUSTOM_Internal_Draw(MonoObject* content, const GUIStyleDrawArguments* arguments)
{
    // Here the caller states hover, active and focus outright. The variants below pass a control
    // ID instead and leave those states to the native drawing code.
    DrawGUIStyle(GetGUIState(), NativeGUIStyleAt(arguments->style), arguments->position, FillStaticGUIRecord(content),
                 arguments->isHover != 0, arguments->isActive != 0, arguments->on != 0,
                 arguments->hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2(void* style, const Rectf* position, MonoObject* content,
                                                  int controlID, uint8_t on)
{
    DrawGUIStyleWithControlID(GetGUIState(), NativeGUIStyleAt(style), *position, FillStaticGUIRecord(content),
                              controlID, on != 0);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawPrefixLabel(void* style, const Rectf* position, MonoObject* content,
                                                            int controlID, uint8_t on)
{
    // This differs from Internal_Draw2 only in filling the content through FillPrefixGUIRecord;
    // the two fills must not be exchanged for one another.
    DrawGUIStyleWithControlID(GetGUIState(), NativeGUIStyleAt(style), *position, FillPrefixGUIRecord(content),
                              controlID, on != 0);
}

// The offset is the time of the last input event, so a blink timed from it starts over whenever
// that time moves.
float GUIStyle_CUSTOM_Internal_GetCursorFlashOffset() { return GUIManager::GetLastInputEventTime(); }

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_DrawCursor(void* style, const Rectf* position, MonoObject* content,
                                                       int index, const ColorRGBAf* cursorColor)
{
    DrawGUIStyleCursor(GetGUIState(), NativeGUIStyleAt(style), *position, FillStaticGUIRecord(content), index,
                       *cursorColor);
}

// Another block shared with the caller, bound by the same layout rule as GUIStyleDrawArguments.
// The selection range and the two colours sit between the position and the flags.
struct GUIStyleDrawWithTextSelectionArguments
{
    void* style;
    Rectf position;
    int32_t first, last;
    ColorRGBAf cursorColor, selectionColor;
    int32_t isHover, isActive, on, hasKeyboardFocus, drawSelectionAsComposition;
};

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(MonoObject* content,
                                                    const GUIStyleDrawWithTextSelectionArguments* a)
{
    // The order of the arguments is not that of the struct: the five flags come first, then the
    // range, then the colours. Neighbouring flags have the same type, so a swapped pair would
    // compile unnoticed.
    DrawGUIStyleWithTextSelection(GetGUIState(), NativeGUIStyleAt(a->style), a->position, FillStaticGUIRecord(content),
                                  a->isHover != 0, a->isActive != 0, a->on != 0, a->hasKeyboardFocus != 0,
                                  a->drawSelectionAsComposition != 0, a->first, a->last, a->cursorColor,
                                  a->selectionColor);
}

void GUIStyle_CUSTOM_SetDefaultFont(MonoObject* font)
{
    // Null is a valid argument and passes a null default font on, so it is sorted out before the
    // object lookup.
    SetGUIDefaultFont(font != nullptr ? ScriptingObjectArgument<Font>(font) : nullptr);
}

void GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition(void* style, const Rectf* position,
                                                                   MonoObject* content, int index, Vector2f* result)
{
    *result = GetGUIStyleCursorPixelPosition(GetGUIState(), NativeGUIStyleAt(style), *position,
                                             FillStaticGUIRecord(content), index);
}

// The counterpart of Internal_GetCursorPixelPosition: that one turns a string index into a point,
// this one a point into a string index. Both need the same style, position and content for their
// answers to match.
int GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorStringIndex(void* style, const Rectf* position, MonoObject* content,
                                                                const Vector2f* point)
{
    return GetGUIStyleCursorStringIndex(GetGUIState(), NativeGUIStyleAt(style), *position, FillStaticGUIRecord(content),
                                        *point);
}

int GUIStyle_CUSTOM_Internal_GetNumCharactersThatFitWithinWidth(void* style, ICallString text, float width)
{
    // Null text is measured as an empty string. The borrowed characters are copied before
    // measuring, so the native code works on its own string.
    const std::u16string_view view = text.IsNull() ? std::u16string_view() : BorrowManagedString(text.str);
    return GetGUIStyleCharactersThatFit(NativeGUIStyleAt(style), std::u16string(view), width);
}

// A size is never negative: negative fixed sizes or paddings give 0 along that axis, with a
// warning naming the style.
void GUIStyle_CUSTOM_Internal_CalcSize(void* style, MonoObject* content, Vector2f* result)
{
    const GUIStyle& native = NativeGUIStyleAt(style);
    // The raw size is kept apart from the result, because the test and the warning below need the
    // values from before the clamp.
    const Vector2f size = CalcGUIStyleSize(GetGUIState(), native, FillStaticGUIRecord(content));
    *result = Vector2f(size.x > 0.0f ? size.x : 0.0f, size.y > 0.0f ? size.y : 0.0f);
    // Written as a negated comparison so that NaN is caught too, since NaN >= 0 is false. A raw
    // size of (-4, 18) gives the result (0, 18) and a warning showing both; a size of exactly 0
    // passes quietly.
    if (!(size.x >= 0.0f) || !(size.y >= 0.0f))
        WarningString(Format("GUIStyle '%s': CalcSize came to %g x %g (a negative fixed size or padding); the size "
                             "is %g x %g.",
                             native.name.c_str(), double(size.x), double(size.y), double(result->x),
                             double(result->y)));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* style, MonoObject* content, float width)
{
    // The height is returned as calculated, without the clamp and warning that Internal_CalcSize
    // applies.
    return CalcGUIStyleHeight(GetGUIState(), NativeGUIStyleAt(style), FillStaticGUIRecord(content), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* style, MonoObject* content, float* minWidth, float* maxWidth)
{
    // Both widths are written through references bound to these pointers, so neither pointer may
    // be null even if the caller wants just one value.
    CalcGUIStyleMinMaxWidth(GetGUIState(), NativeGUIStyleAt(style), FillStaticGUIRecord(content), *minWidth, *maxWidth);
}
} // namespace
