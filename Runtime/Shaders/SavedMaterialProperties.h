#pragma once
// KavriPropertySheet: the stored half of a material's properties (floats, colours and texture
// environments with scale and offset), kept by name in three maps ordered by name index. The
// runtime sheet a material draws with is built from its shader's defaults and these values:
// AddMissingShaderProperties fills in what the shader declares and the material lacks,
// AssignDefinedPropertiesTo writes the stored values into the runtime sheet (only for names the
// sheet defines; colours and gamma floats enter in linear space when the colour space is
// linear), AddMissingPropertiesFrom copies another material's entries that are missing here.
//
// Stored form: "m_TexEnvs", "m_Floats", "m_Colors", each a map of "pair" elements whose
// "first" is the property name as text. Reading interns the names again; a name stored twice
// keeps its first value. Colours are stored as given (gamma space).
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Math/Color.h"
#include "Runtime/Foundation/Math/Vector2.h"
#include "Runtime/SerializationTransfer/Transfer/MathSerializeTraits.h"
#include "Runtime/SerializationTransfer/Transfer/SerializeTraits.h"
#include "Runtime/Shaders/FastPropertyName.h"

class Texture;
namespace Tintral
{
class PropertySheet;
}

// A stored texture reference: the instance ID, stored as "PPtr<Texture>". The shaders layer
// sits below the textures; the texture behind the ID is found through the texture environment
// hooks (ResolveSavedTexture).
struct SavedTexturePointer
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<Texture>"; }
    static constexpr bool MightContainPPtr() { return true; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The live texture of an instance ID (loaded when it is not in memory), or null when the ID is
// 0, names no texture, or no texture library is linked.
Texture* ResolveSavedTexture(int32_t instanceID);
// The instance ID to store for a texture (0 for null).
int32_t GetSavedTextureInstanceID(const Texture* texture);

struct KavriTexEnv
{
    DECLARE_SERIALIZE(KavriTexEnv)

    Vector2f m_Scale = Vector2f(1.0f, 1.0f);
    Vector2f m_Offset = Vector2f(0.0f, 0.0f);
    SavedTexturePointer m_Texture;
};

// The traits of a property name as a map key: "FastPropertyName" holding "name" (its text).
template<> struct SerializeTraits<Tintral::FastPropertyName>
{
    typedef Tintral::FastPropertyName value_type;
    static const char* GetTypeString(const void* = nullptr) { return "FastPropertyName"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr size_t MinimumStoredSize() { return 4; }
    template<class TransferFunction> static void Transfer(Tintral::FastPropertyName& data, TransferFunction& transfer);
};

class KavriPropertySheet
{
public:
    DECLARE_SERIALIZE(KavriPropertySheet)

    using TexEnvMap = std::map<Tintral::FastPropertyName, KavriTexEnv>;
    using FloatMap = std::map<Tintral::FastPropertyName, float>;
    using ColorMap = std::map<Tintral::FastPropertyName, ColorRGBAf>;

    // The entry for the name, inserting the default (scale 1, offset 0, no texture / 0).
    KavriTexEnv& GetTexEnv(Tintral::FastPropertyName name) { return m_TexEnvs[name]; }
    float& GetFloat(Tintral::FastPropertyName name) { return m_Floats[name]; }

    // Inserts the shader's declared floats, colours and vectors (as colours; a texture's
    // companion vectors excluded) and textures (default scale and offset, no texture) that are
    // missing here; true when anything was added.
    bool AddMissingShaderProperties(const Tintral::PropertySheet& defaults);
    // Writes the stored value of every property the sheet already defines into the sheet.
    void AssignDefinedPropertiesTo(Tintral::PropertySheet& sheet) const;
    // Copies every entry of the other sheet whose name is missing here.
    void AddMissingPropertiesFrom(const KavriPropertySheet& other);

    void Clear();
    bool IsEmpty() const { return m_TexEnvs.empty() && m_Floats.empty() && m_Colors.empty(); }

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// Gamma to linear for a value entering a runtime sheet: converted when the sheet flags the
// property as a colour and the active colour space is linear (and back for reading).
bool UsesLinearConversion(const Tintral::PropertySheet& sheet, Tintral::FastPropertyName name);
