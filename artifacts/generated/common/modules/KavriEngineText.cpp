// KavriEngine.GUIText, TextMesh and Font: the GUI text's fields (read and written directly, the
// next draw shows them), the text mesh's through its setters (which rebuild its mesh), and the
// font's names, glyphs and metrics. Colours cross as bytes: each channel clamped to 0 to 1, times
// 255, plus 0.5, truncated; back each byte over 255.
#include <new>
#include <string>
#include <vector>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Rect.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/ObjectModel/GameObject/ComponentManagement.h"
#include "Runtime/ObjectModel/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontFaces.h"
#include "Runtime/Text/FontTextureObjects.h"
#include "Runtime/Text/GUIText.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextUtf16.h"
#include "artifacts/generated/WrappedValueBinding.h"

namespace
{
// For example, 0.5 becomes 0.5 * 255 + 0.5 = 128.0, stored as 128, and 2.0 is first cut to 1.0 and
// stored as 255. Values above 1 are therefore lost on the way in and cannot be read back.
ColorRGBA32 ManagedColorToBytes(const ColorRGBAf& color)
{
    auto byte = [](float v) {
        // The test is written as a negated "greater than" because comparisons with NaN are false.
        // A plain "v <= 0" would let NaN through to the cast below, where converting it to an
        // integer is undefined.
        const float clamped = !(v > 0.0f) ? 0.0f : (v > 1.0f ? 1.0f : v); // NaN is 0
        // The largest value here is 255.5, which truncates to 255, so the cast to a byte cannot
        // overflow.
        return uint8_t(clamped * 255.0f + 0.5f);
    };
    return ColorRGBA32(byte(color.r), byte(color.g), byte(color.b), byte(color.a));
}

// The round trip is exact only for multiples of 1/255: 0.2 is stored as 51 and comes back as 0.2,
// while 0.5 is stored as 128 and comes back as about 0.502. Scripts should not compare a colour
// they read with the one they wrote for equality.
ColorRGBAf BytesToManagedColor(ColorRGBA32 color)
{
    return ColorRGBAf(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
}

MonoString* ToManagedString(const std::string& text)
{
    // The length is in bytes of UTF-8, not in characters: a letter that takes two bytes counts as
    // two.
    return scripting_string_new_len(text.data(), unsigned(text.size()));
}

std::string ToEngineString(ICallString text)
{
    // The converted text is held in a local so that its bytes stay alive while the string below
    // copies them.
    const KavriStr utf8 = text.AsUTF8();
    return std::string(utf8.data(), utf8.size());
}

// A font to hand to scripts: the default font gets an instance ID when it is first handed out.
MonoObject* FontWrapper(Font* font)
{
    // Only the default font is swapped for its registered self. Any other pointer goes to the
    // wrapper lookup unchanged.
    if (font == GetDefaultFont())
        font = GetRegisteredDefaultFont();
    return Scripting::ScriptingWrapperFor(font);
}

// --- GUIText ---
GUIText& GUITextSelf(MonoObject* self) { return ScriptingSelf<GUIText>(self); }

MonoString* GUIText_Get_Custom_PropText(MonoObject* self) { return ToManagedString(GUITextSelf(self).GetText()); }
void GUIText_Set_Custom_PropText(MonoObject* self, ICallString value)
{
    GUITextSelf(self).SetText(ToEngineString(value));
}

// The element's own copy of its material (the default font's when it has none), made once.
MonoObject* GUIText_Get_Custom_PropMaterial(MonoObject* self)
{
    // Reading this property can change the element: the first read may put a copy in place of the
    // shared material, so that script edits to the result do not reach other users of the
    // original.
    GUIText& text = GUITextSelf(self);
    Kavri::Material* material = text.GetMaterial();
    if (material == nullptr)
        return nullptr;
    Kavri::Material* own = Kavri::Material::GetInstantiatedMaterial(material, &text, true);
    // A different pointer means that a copy was made by this call. Storing its ID lets the next
    // read start from the copy, get the same pointer back and skip this step.
    if (own != material)
        text.SetMaterial(own->GetInstanceID());
    return Scripting::ScriptingWrapperFor(own);
}
void GUIText_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    // A null material from the script is stored as instance ID 0, which takes away the element's
    // own material.
    Kavri::Material* native = ScriptingObjectArgument<Kavri::Material>(material);
    GUITextSelf(self).SetMaterial(native != nullptr ? native->GetInstanceID() : 0);
}
void GUIText_CUSTOM_Internal_GetPixelOffset(MonoObject* self, Vector2f& output)
{
    // The vector goes back through the caller's reference, not as a return value. The colour
    // getters pass their structs the same way.
    output = GUITextSelf(self).GetPixelOffset();
}
void GUIText_CUSTOM_INTERNAL_CALL_Internal_SetPixelOffset(MonoObject* self, const Vector2f& offset)
{
    GUITextSelf(self).SetPixelOffset(offset);
}
MonoObject* GUIText_Get_Custom_PropFont(MonoObject* self) { return FontWrapper(GUITextSelf(self).GetFont()); }
void GUIText_Set_Custom_PropFont(MonoObject* self, MonoObject* font)
{
    GUITextSelf(self).SetFont(PPtr<Font>(ScriptingObjectArgument<Font>(font)));
}
int GUIText_Get_Custom_PropAlignment(MonoObject* self) { return GUITextSelf(self).GetAlignment(); }
// The integer is handed to the setter as it came from the script; this layer makes no range check.
// The same holds for the anchor, font size and font style setters.
void GUIText_Set_Custom_PropAlignment(MonoObject* self, int value) { GUITextSelf(self).SetAlignment(value); }
int GUIText_Get_Custom_PropAnchor(MonoObject* self) { return GUITextSelf(self).GetAnchor(); }
void GUIText_Set_Custom_PropAnchor(MonoObject* self, int value) { GUITextSelf(self).SetAnchor(value); }
float GUIText_Get_Custom_PropLineSpacing(MonoObject* self) { return GUITextSelf(self).GetLineSpacing(); }
void GUIText_Set_Custom_PropLineSpacing(MonoObject* self, float value) { GUITextSelf(self).SetLineSpacing(value); }
float GUIText_Get_Custom_PropTabSize(MonoObject* self) { return GUITextSelf(self).GetTabSize(); }
void GUIText_Set_Custom_PropTabSize(MonoObject* self, float value) { GUITextSelf(self).SetTabSize(value); }
int GUIText_Get_Custom_PropFontSize(MonoObject* self) { return GUITextSelf(self).GetFontSize(); }
void GUIText_Set_Custom_PropFontSize(MonoObject* self, int value) { GUITextSelf(self).SetFontSize(value); }
int GUIText_Get_Custom_PropFontStyle(MonoObject* self) { return GUITextSelf(self).GetFontStyle(); }
void GUIText_Set_Custom_PropFontStyle(MonoObject* self, int value) { GUITextSelf(self).SetFontStyle(value); }
bool GUIText_Get_Custom_PropRichText(MonoObject* self) { return GUITextSelf(self).GetRichText(); }
// A managed bool arrives as a byte whose low bit need not be the only one set.
void GUIText_Set_Custom_PropRichText(MonoObject* self, uint8_t value) { GUITextSelf(self).SetRichText(value != 0); }
void GUIText_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf& value)
{
    // What comes back is the stored byte colour, so it is in the range 0 to 1 even if a larger
    // value was assigned.
    value = BytesToManagedColor(GUITextSelf(self).GetColor());
}
void GUIText_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf& value)
{
    GUITextSelf(self).SetColor(ManagedColorToBytes(value));
}

// --- TextMesh ---
TextMesh& TextMeshSelf(MonoObject* self) { return ScriptingSelf<TextMesh>(self); }

MonoString* TextMesh_Get_Custom_PropText(MonoObject* self) { return ToManagedString(TextMeshSelf(self).GetText()); }
void TextMesh_Set_Custom_PropText(MonoObject* self, ICallString value)
{
    // The managed string is turned into an engine string of its own first, so the setter does not
    // depend on the managed string's memory.
    TextMeshSelf(self).SetText(ToEngineString(value));
}
MonoObject* TextMesh_Get_Custom_PropFont(MonoObject* self) { return FontWrapper(TextMeshSelf(self).GetFont()); }
void TextMesh_Set_Custom_PropFont(MonoObject* self, MonoObject* font)
{
    TextMeshSelf(self).SetFont(PPtr<Font>(ScriptingObjectArgument<Font>(font)));
}
int TextMesh_Get_Custom_PropFontSize(MonoObject* self) { return TextMeshSelf(self).GetFontSize(); }
void TextMesh_Set_Custom_PropFontSize(MonoObject* self, int value) { TextMeshSelf(self).SetFontSize(value); }
int TextMesh_Get_Custom_PropFontStyle(MonoObject* self) { return TextMeshSelf(self).GetFontStyle(); }
void TextMesh_Set_Custom_PropFontStyle(MonoObject* self, int value) { TextMeshSelf(self).SetFontStyle(value); }
float TextMesh_Get_Custom_PropOffsetZ(MonoObject* self) { return TextMeshSelf(self).GetOffsetZ(); }
void TextMesh_Set_Custom_PropOffsetZ(MonoObject* self, float value) { TextMeshSelf(self).SetOffsetZ(value); }
int TextMesh_Get_Custom_PropAlignment(MonoObject* self) { return TextMeshSelf(self).GetAlignment(); }
void TextMesh_Set_Custom_PropAlignment(MonoObject* self, int value) { TextMeshSelf(self).SetAlignment(value); }
int TextMesh_Get_Custom_PropAnchor(MonoObject* self) { return TextMeshSelf(self).GetAnchor(); }
void TextMesh_Set_Custom_PropAnchor(MonoObject* self, int value) { TextMeshSelf(self).SetAnchor(value); }
float TextMesh_Get_Custom_PropCharacterSize(MonoObject* self) { return TextMeshSelf(self).GetCharacterSize(); }
void TextMesh_Set_Custom_PropCharacterSize(MonoObject* self, float value)
{
    TextMeshSelf(self).SetCharacterSize(value);
}
float TextMesh_Get_Custom_PropLineSpacing(MonoObject* self) { return TextMeshSelf(self).GetLineSpacing(); }
void TextMesh_Set_Custom_PropLineSpacing(MonoObject* self, float value) { TextMeshSelf(self).SetLineSpacing(value); }
float TextMesh_Get_Custom_PropTabSize(MonoObject* self) { return TextMeshSelf(self).GetTabSize(); }
void TextMesh_Set_Custom_PropTabSize(MonoObject* self, float value) { TextMeshSelf(self).SetTabSize(value); }
bool TextMesh_Get_Custom_PropRichText(MonoObject* self) { return TextMeshSelf(self).GetRichText(); }
// Compared with zero for the same reason as the GUI text's flag: a byte of 2 must count as true.
void TextMesh_Set_Custom_PropRichText(MonoObject* self, uint8_t value) { TextMeshSelf(self).SetRichText(value != 0); }
void TextMesh_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf& value)
{
    value = BytesToManagedColor(TextMeshSelf(self).GetColor());
}
void TextMesh_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf& value)
{
    TextMeshSelf(self).SetColor(ManagedColorToBytes(value));
}

// --- Font ---
Font& FontSelf(MonoObject* self) { return ScriptingSelf<Font>(self); }

// The managed glyph record (56 bytes): the engine's glyph fields, then the font's ascent.
struct ManagedCharacterInfo
{
    // Signed here but unsigned in the engine glyph, so the property's getter and setter cast it in
    // opposite directions.
    int32_t index;
    // The offsets follow from the field sizes: index at 0, uv at 4, vert at 20, width at 36, size
    // at 40, style at 44, flipped at 48 and ascent at 52. Reordering or resizing a field shifts
    // what scripts read.
    Rectf uv;
    Rectf vert;
    float width;
    int32_t size;
    int32_t style;
    // Kept as a byte instead of a bool because a managed bool may hold values other than 0 and 1.
    // Readers must test it against zero.
    uint8_t flipped;
    // Spells out the three bytes that bring ascent to offset 52, a multiple of four.
    uint8_t padding[3];
    int32_t ascent;
};
// Array elements are read and written in place through this type. With a different size, each
// element after the first would be addressed at the wrong offset.
static_assert(sizeof(ManagedCharacterInfo) == 56, "the managed CharacterInfo is 56 bytes");

MonoClass* CharacterInfoClass()
{
    // The class is looked up once and then reused. A failed lookup leaves the pointer null, so a
    // later call tries again.
    static MonoClass* s_Class = nullptr;
    if (s_Class == nullptr)
        s_Class = MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", "CharacterInfo");
    // Raising here spares the callers a null check: they pass the result straight on to the array
    // allocation.
    if (s_Class == nullptr)
        Scripting::RaiseNullException("The CharacterInfo class is not loaded.");
    return s_Class;
}

// Null entries are dropped, so the result can be shorter than the input and its positions need not
// match: "A", null, "B" gives "A", "B". A null array gives an empty list, not an exception.
std::vector<std::string> ManagedStringArray(MonoArray* array)
{
    std::vector<std::string> strings;
    const size_t count = array != nullptr ? size_t(mono_array_length_safe_wrapper(array)) : 0;
    for (size_t i = 0; i < count; ++i)
        if (MonoString* text = scripting_array_get_string(array, i))
        {
            // The converted text must outlive the copy on the next line, which takes its bytes by
            // pointer and length.
            const KavriStr utf8 = scripting_cpp_string_for(text);
            strings.emplace_back(utf8.data(), utf8.size());
        }
    return strings;
}

MonoArray* ToManagedStringArray(const std::vector<std::string>& strings)
{
    std::vector<KavriStr> converted;
    // The final size is known, so reserving it avoids moving the strings as the vector grows.
    converted.reserve(strings.size());
    for (const std::string& s : strings)
        converted.emplace_back(s.data(), s.size());
    return StringVectorToManagedArray(converted);
}

MonoArray* Font_CUSTOM_GetOSInstalledFontNames() { return ToManagedStringArray(GetOSInstalledFontNames()); }

// The script object has no native font yet, which is why self is not resolved through FontSelf.
// The native font is produced, reset and named first and is tied to the script object last.
void Font_CUSTOM_Internal_CreateFont(MonoObject* self, ICallString name)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    SmartResetObject(*font);
    // The temporary UTF-8 text lives until the end of this statement, so the pointer is valid for
    // the whole SetName call.
    font->SetName(name.AsUTF8().c_str());
    ConnectScriptingWrapperToObject(self, font);
}

void Font_CUSTOM_Internal_CreateDynamicFont(MonoObject* self, MonoArray* names, int size)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    SmartResetObject(*font);
    // A null names array counts as an empty list, and null entries in it are skipped.
    MakeFontDynamic(*font, {}, ManagedStringArray(names), size);
    // The font comes with its texture and its material (the built-in font shader, the texture as
    // "_MainTex"), named after it.
    UpdateFontTextureObjects(*font);
    // Connected last, so the script object is bound to a font whose texture and material have
    // already been set up.
    ConnectScriptingWrapperToObject(self, font);
}

MonoObject* Font_Get_Custom_PropMaterial(MonoObject* self)
{
    // Unlike the GUI text's material, this is the font's shared material itself with no copy made,
    // so script changes to it show wherever that material is used. The stored reference is to a
    // plain Object; if it resolves to something other than a Material, the cast gives null.
    return Scripting::ScriptingWrapperFor(
        dynamic_pptr_cast<Kavri::Material>(PPtrToObject(FontSelf(self).m_DefaultMaterial.GetInstanceID())));
}
void Font_Set_Custom_PropMaterial(MonoObject* self, MonoObject* material)
{
    Kavri::Material* native = ScriptingObjectArgument<Kavri::Material>(material);
    // The field holds a reference by instance ID, with 0 standing for no material.
    FontSelf(self).m_DefaultMaterial = PPtr<Object>(native != nullptr ? native->GetInstanceID() : 0);
}
// The character is a single UTF-16 unit, so a character above U+FFFF, which needs two units,
// cannot be asked for in one call.
bool Font_CUSTOM_HasCharacter(MonoObject* self, uint16_t character)
{
    return FontSelf(self).HasCharacter(character, 0, 0);
}
MonoArray* Font_Get_Custom_PropFontNames(MonoObject* self) { return ToManagedStringArray(FontSelf(self).m_FontNames); }
void Font_Set_Custom_PropFontNames(MonoObject* self, MonoArray* names)
{
    Font& font = FontSelf(self);
    // Assigning null clears the list, since the conversion turns a null array into an empty one.
    font.SetFontNames(ManagedStringArray(names));
}

// The result is a snapshot. Editing its records leaves the font as it is until the array is
// assigned back.
MonoArray* Font_Get_Custom_PropCharacterInfo(MonoObject* self)
{
    Font& font = FontSelf(self);
    MonoArray* array = scripting_array_new(CharacterInfoClass(), font.m_CharacterRects.size());
    for (size_t i = 0; i < font.m_CharacterRects.size(); ++i)
    {
        const CharacterInfo& glyph = font.m_CharacterRects[i];
        // Zeroing the record also clears its padding bytes, which are copied into the managed
        // array with the rest.
        ManagedCharacterInfo record = {};
        record.index = int32_t(glyph.index);
        record.uv = glyph.uv;
        record.vert = glyph.vert;
        record.width = glyph.width;
        record.size = glyph.size;
        record.style = glyph.style;
        record.flipped = glyph.flipped ? 1 : 0;
        // The ascent belongs to the font, so each record carries the same value. The cast drops
        // the fraction: 12.8 becomes 12.
        record.ascent = int32_t(font.m_Ascent);
        *static_cast<ManagedCharacterInfo*>(scripting_array_element_ptr(array, i, sizeof(record))) = record;
    }
    return array;
}

void Font_Set_Custom_PropCharacterInfo(MonoObject* self, MonoArray* array)
{
    Font& font = FontSelf(self);
    // A null array is refused here, unlike in the font names setter, where it means an empty list.
    // An empty array is accepted and removes all glyph records.
    if (array == nullptr)
        Scripting::RaiseNullException("characterInfo");
    const size_t count = size_t(mono_array_length_safe_wrapper(array));
    // The glyphs are gathered in a separate vector, so the font keeps its old list until each
    // record has been converted.
    std::vector<CharacterInfo> glyphs(count);
    for (size_t i = 0; i < count; ++i)
    {
        const ManagedCharacterInfo& record = *static_cast<const ManagedCharacterInfo*>(
            scripting_array_element_ptr(array, i, sizeof(ManagedCharacterInfo)));
        // Each field is copied back except ascent. That value is the font's, and changing it in a
        // record has no effect on the font.
        glyphs[i].index = uint32_t(record.index);
        glyphs[i].uv = record.uv;
        glyphs[i].vert = record.vert;
        glyphs[i].width = record.width;
        glyphs[i].size = record.size;
        glyphs[i].style = record.style;
        glyphs[i].flipped = record.flipped != 0;
    }
    font.m_CharacterRects = std::move(glyphs);
    // Must come after the new list is in place, so that the caching works from the new glyphs and
    // not from the replaced ones.
    font.CacheRects();
}

void Font_CUSTOM_RequestCharactersInTexture(MonoObject* self, ICallString characters, int size, int style)
{
    Font& font = FontSelf(self);
    // The length passed on below counts UTF-16 units, so a character outside the basic plane
    // counts as two.
    const std::u16string text = TextToUtf16(ToEngineString(characters));
    font.CacheFontForText(text.data(), int(text.size()), size, style, {});
    // Done after the caching call, which may have added glyphs, so that the font's texture objects
    // are brought up to date with them.
    UpdateFontTextureObjects(font);
}

// Reports a glyph without adding it. It must already be cached with the same size and style, so
// scripts call RequestCharactersInTexture with those values first. On false, info is left
// untouched.
bool Font_CUSTOM_GetCharacterInfo(MonoObject* self, uint16_t character, ManagedCharacterInfo& info, int size, int style)
{
    Font& font = FontSelf(self);
    if (!font.IsCharacterCached(character, size, style))
        return false;
    info.index = character;
    info.size = size;
    info.style = style;
    // The renderer call needs a real bool to write to, while the managed record holds a byte, so
    // the result goes through this local.
    bool flipped = false;
    // The vertex rectangle comes before the uv rectangle here, the reverse of their order in the
    // record. Both have the same type, so the compiler would not notice a swap.
    font.GetCharacterRenderInfo(character, size, style, info.vert, info.uv, flipped);
    info.flipped = flipped ? 1 : 0;
    info.width = font.GetCharacterAdvance(character, size, style);
    info.ascent = int32_t(font.m_Ascent);
    return true;
}

bool Font_Get_Custom_PropDynamic(MonoObject* self) { return FontSelf(self).IsDynamic(); }
// The cast cuts toward zero and does not round: an ascent of 14.9 is reported as 14. The line
// height below is cut the same way.
int Font_Get_Custom_PropAscent(MonoObject* self) { return int(FontSelf(self).m_Ascent); }
int Font_Get_Custom_PropLineHeight(MonoObject* self) { return int(FontSelf(self).m_LineSpacing); }
int Font_Get_Custom_PropFontSize(MonoObject* self) { return FontSelf(self).m_FontSize; }

// --- TextGenerator ---
// The managed generator holds its native generator's address in its first field ("GetRef"
// without one).
NativeTextGenerator& GeneratorSelf(MonoObject* self) { return WrappedValueSelf<NativeTextGenerator>(self); }

// An allocation failure stores null.
void TextGenerator_CUSTOM_Init(MonoObject* self)
{
    // The pointer is written over whatever the field held, and nothing is freed here, so each Init
    // needs a Dispose of its own.
    SetWrappedValuePointer(self, new (std::nothrow) NativeTextGenerator());
}

// The managed side clears its pointer after the call.
void TextGenerator_CUSTOM_Dispose_cpp(MonoObject* self)
{
    // Reads the raw pointer instead of using GeneratorSelf, which raises when there is no
    // generator. Deleting null does nothing, so an object whose Init failed to allocate can still
    // be disposed.
    if (self != nullptr)
        delete static_cast<NativeTextGenerator*>(GetWrappedNativeValue(self));
}

// Copies the script's arguments into one settings record, runs the generator and returns its valid
// flag. The counts and array getters below check the same flag, so after a failed run they report
// nothing.
bool TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp(MonoObject* self, ICallString text, MonoObject* font,
                                                              const ColorRGBAf& color, int fontSize, float lineSpacing,
                                                              int style, uint8_t richText, uint8_t bestFit, int minSize,
                                                              int maxSize, int verticalWrapMode, int horizontalWrapMode,
                                                              uint8_t updateBounds, int anchor, const Vector2f& extents,
                                                              const Vector2f& pivot, uint8_t generateOutOfBounds)
{
    // Resolved before any argument is converted, so a call on a disposed generator raises at once.
    NativeTextGenerator& generator = GeneratorSelf(self);
    TextGenerationSettings settings;
    settings.font = ScriptingObjectArgument<Font>(font);
    settings.color = ManagedColorToBytes(color);
    settings.fontSize = fontSize;
    settings.lineSpacing = lineSpacing;
    settings.style = style;
    settings.richText = richText != 0;
    settings.bestFit = bestFit != 0;
    settings.minSize = minSize;
    settings.maxSize = maxSize;
    settings.verticalWrapMode = verticalWrapMode;
    settings.horizontalWrapMode = horizontalWrapMode;
    settings.updateBounds = updateBounds != 0;
    settings.anchor = anchor;
    settings.extents = extents;
    settings.pivot = pivot;
    settings.generateOutOfBounds = generateOutOfBounds != 0;
    // The temporary string lives until this statement ends, so the pointer is good only for the
    // length of the call. Being a C string, the text ends at its first zero byte.
    PopulateTextGenerator(generator, ToEngineString(text).c_str(), settings);
    return generator.valid;
}

Rectf TextGenerator_Get_Custom_PropRectExtents(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    // The rectangle starts at the origin with the extents as its width and height: extents of 200
    // by 50 give (0, 0, 200, 50).
    return Rectf(0, 0, generator.rectExtents.x, generator.rectExtents.y);
}

int TextGenerator_Get_Custom_PropVertexCount(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    // The count is a field of its own, not the size of the vertex vector. It reads as 0 while the
    // generator is not valid, whatever the fields still hold.
    return generator.valid ? generator.vertexCount : 0;
}
int TextGenerator_Get_Custom_PropCharacterCount(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return generator.valid ? int(generator.characters.size()) : 0;
}
int TextGenerator_Get_Custom_PropLineCount(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return generator.valid ? int(generator.lines.size()) : 0;
}
int TextGenerator_Get_Custom_PropFontSizeUsedForBestFit(MonoObject* self)
{
    return GeneratorSelf(self).fontSizeUsedForBestFit;
}

// Serves three record types, so it looks the class up by name on each call and keeps no cached
// pointer.
MonoClass* TextRecordClass(const char* name)
{
    MonoClass* klass = MonoManager::FindClassByName("KavriEngine.dll", "KavriEngine", name);
    if (klass == nullptr)
        Scripting::RaiseNullException("The %s class is not loaded.", name);
    return klass;
}

// Stores a reference through the collector's write barrier (the list may be in the old generation).
void StoreTextManagedReference(void* slot, MonoObject* value)
{
    typedef void (*StoreFunction)(void* slot, MonoObject* value);
    reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
}

// Refills a managed List<Record> in place: its items array (replaced by one of n elements when
// shorter), the first n elements, its size and its version.
template<class Record> int FillManagedList(MonoObject* list, const std::vector<Record>& records, const char* className)
{
    // The checks come before the first write, so a refused list is left as it was.
    if (list == nullptr)
        Scripting::RaiseArgumentException("The results list cannot be null");
    MonoClass* elementClass = TextRecordClass(className);
    MonoClass* listClass = scripting_object_get_class(list);
    MonoClassField* itemsField = scripting_class_get_field_from_name(listClass, "_items");
    MonoClassField* sizeField = scripting_class_get_field_from_name(listClass, "_size");
    MonoClassField* versionField = scripting_class_get_field_from_name(listClass, "_version");
    // The size check protects the copies below, which write whole native records into managed
    // elements. The version field may be absent; it is tested separately further down.
    if (itemsField == nullptr || sizeField == nullptr ||
        scripting_class_array_element_size(elementClass) != int32_t(sizeof(Record)))
        Scripting::RaiseArgumentException("The results list holds no %s records.", className);
    char* base = reinterpret_cast<char*>(list);
    MonoArray** items = reinterpret_cast<MonoArray**>(base + scripting_field_get_offset(itemsField));
    // An array that is long enough is kept, so repeated fills of similar size allocate nothing.
    // With 64 slots and 40 records, the array stays, the size becomes 40 and slots 40 to 63 keep
    // their old contents beyond the list's end. A replacement has exactly as many slots as there
    // are records.
    if (*items == nullptr || mono_array_length_safe_wrapper(*items) < records.size())
        StoreTextManagedReference(items,
                                  reinterpret_cast<MonoObject*>(scripting_array_new(elementClass, records.size())));
    // Records are copied as plain values without the write barrier, so a record type used here
    // must hold no managed references.
    for (size_t i = 0; i < records.size(); ++i)
        *static_cast<Record*>(scripting_array_element_ptr(*items, i, sizeof(Record))) = records[i];
    *reinterpret_cast<int32_t*>(base + scripting_field_get_offset(sizeField)) = int32_t(records.size());
    // Managed list enumerators compare this number and throw if it has changed, so a loop running
    // over the list notices the refill.
    if (versionField != nullptr)
        ++*reinterpret_cast<int32_t*>(base + scripting_field_get_offset(versionField));
    return int(records.size());
}

// The count is given apart from the records, and the smaller of the two limits the copy. With a
// count of 8 and 4 records, the first 4 elements are filled and the other 4 stay zero, as a new
// managed array starts out.
template<class Record> MonoArray* ManagedRecordArray(const std::vector<Record>& records, size_t count, const char* name)
{
    MonoArray* array = scripting_array_new(TextRecordClass(name), count);
    for (size_t i = 0; i < count && i < records.size(); ++i)
        *static_cast<Record*>(scripting_array_element_ptr(array, i, sizeof(Record))) = records[i];
    return array;
}

int TextGenerator_CUSTOM_GetVerticesInternal(MonoObject* self, MonoObject* list)
{
    // The list form takes its length from the vector itself, while the array form below goes by
    // the valid flag and the vertex count.
    return FillManagedList(list, GeneratorSelf(self).vertices, "UIVertex");
}
MonoArray* TextGenerator_CUSTOM_GetVerticesArray(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return ManagedRecordArray(generator.vertices, generator.valid ? size_t(generator.vertexCount) : 0, "UIVertex");
}
int TextGenerator_CUSTOM_GetCharactersInternal(MonoObject* self, MonoObject* list)
{
    return FillManagedList(list, GeneratorSelf(self).characters, "UICharInfo");
}
MonoArray* TextGenerator_CUSTOM_GetCharactersArray(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return ManagedRecordArray(generator.characters, generator.valid ? generator.characters.size() : 0, "UICharInfo");
}
int TextGenerator_CUSTOM_GetLinesInternal(MonoObject* self, MonoObject* list)
{
    return FillManagedList(list, GeneratorSelf(self).lines, "UILineInfo");
}
MonoArray* TextGenerator_CUSTOM_GetLinesArray(MonoObject* self)
{
    const NativeTextGenerator& generator = GeneratorSelf(self);
    return ManagedRecordArray(generator.lines, generator.valid ? generator.lines.size() : 0, "UILineInfo");
}
} // namespace
