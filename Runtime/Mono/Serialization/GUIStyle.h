#pragma once
// The GUI style values as script data stores them: RectOffset, GUIStyleState (only inside a
// style) and GUIStyle with their defaults. Only what storing and reading them needs; drawing
// belongs to the immediate-mode GUI. Textures and fonts are held as instance IDs.
//
// Every transfer uses the stored member order below, which is not the order the GUI reads them
// in; the padding points are after "m_Name", after "m_RichText" and after "m_StretchHeight".
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/Serialization/ScriptValueTypes.h"

// Four 32-bit integers, all 0 by default (16 bytes stored).
struct RectOffset
{
    int32_t left = 0;
    int32_t right = 0;
    int32_t top = 0;
    int32_t bottom = 0;

    // The sums across and down, as floats: offsets near the int range would overflow as ints.
    float Horizontal() const { return float(left) + float(right); }
    float Vertical() const { return float(top) + float(bottom); }

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(left, "m_Left");
        transfer.Transfer(right, "m_Right");
        transfer.Transfer(top, "m_Top");
        transfer.Transfer(bottom, "m_Bottom");
    }
};

// A background texture ("PPtr<Texture2D>") and a text colour, opaque black by default.
struct GUIStyleState
{
    ScriptPPtr background{0};
    ColorRGBAf textColor{0.0f, 0.0f, 0.0f, 1.0f};

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(textColor, "m_TextColor");
    }
};

struct GUIStyle
{
    static constexpr int kStateCount = 8;
    static constexpr int kOffsetCount = 4;

    KavriStr name;
    // normal, hover, active, focused, on normal, on hover, on active, on focused
    GUIStyleState states[kStateCount];
    // border, margin, padding, overflow
    RectOffset offsets[kOffsetCount];
    ScriptPPtr font{0};
    int32_t fontSize = 0;
    int32_t fontStyle = 0;
    int32_t alignment = 0;
    bool wordWrap = false;
    bool richText = true;
    int32_t textClipping = 0;
    int32_t imagePosition = 0;
    Vector2f contentOffset{0.0f, 0.0f};
    Vector2f clipOffset{0.0f, 0.0f}; // set by text fields while they scroll; never stored
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    bool stretchWidth = true;
    bool stretchHeight = false;

    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[kStateCount] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                             "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        static const char* const kOffsetNames[kOffsetCount] = {"m_Border", "m_Margin", "m_Padding", "m_Overflow"};
        transfer.Transfer(name, "m_Name");
        for (int i = 0; i < kStateCount; ++i)
            transfer.Transfer(states[i], kStateNames[i]);
        for (int i = 0; i < kOffsetCount; ++i)
            transfer.Transfer(offsets[i], kOffsetNames[i]);
        transfer.TransferWithTypeString(font, "m_Font", "PPtr<Font>");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(fontStyle, "m_FontStyle");
        transfer.Transfer(alignment, "m_Alignment");
        transfer.Transfer(wordWrap, "m_WordWrap");
        transfer.Transfer(richText, "m_RichText");
        transfer.Align();
        transfer.Transfer(textClipping, "m_TextClipping");
        transfer.Transfer(imagePosition, "m_ImagePosition");
        transfer.Transfer(contentOffset, "m_ContentOffset");
        transfer.Transfer(fixedWidth, "m_FixedWidth");
        transfer.Transfer(fixedHeight, "m_FixedHeight");
        transfer.Transfer(stretchWidth, "m_StretchWidth");
        transfer.Transfer(stretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// The traits of the three records: composite nodes read member by member, never copied as a
// block; the least stored sizes bound the element counts a reader accepts.
template<class T, size_t kMinimumStoredSize, bool kMightContainPPtr> struct SerializeTraitsForGUIRecord
{
    typedef T value_type;
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return kMightContainPPtr; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return kMinimumStoredSize; }

    template<class TransferFunction> static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template<> struct SerializeTraits<RectOffset> : SerializeTraitsForGUIRecord<RectOffset, 16, false>
{
    static const char* GetTypeString(const void* = nullptr) { return "RectOffset"; }
};

template<> struct SerializeTraits<GUIStyleState> : SerializeTraitsForGUIRecord<GUIStyleState, 28, true>
{
    static const char* GetTypeString(const void* = nullptr) { return "GUIStyleState"; }
};

// Name length 4, 8 states of 28, 4 offsets of 16, the font 12, then 44 bytes of settings.
template<> struct SerializeTraits<GUIStyle> : SerializeTraitsForGUIRecord<GUIStyle, 348, true>
{
    static const char* GetTypeString(const void* = nullptr) { return "GUIStyle"; }
};
