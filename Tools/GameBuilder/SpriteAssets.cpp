/*
 * Turns the "sprites" entries of a game description into stored Sprite objects, in stages that
 * must run in order. Reading checks the JSON and resolves the texture name to an index, so the
 * texture descriptions have to be in the game first. The rectangle check runs once the texture
 * sizes are known and also fills in the rectangle of sprites that gave none. Writing and the
 * collider outline come last: both build a temporary engine Sprite over an in-memory copy of the
 * texture and read the results back, so the stored mesh and the outline are what the engine itself
 * computes.
 */
#include "Tools/GameBuilder/SpriteAssets.h"
#include <iterator>
#include "Tools/GameBuilder/EngineClasses.h"
#include "Runtime/Animation/AnimationClip.h"

#include <cstring>
#include "Runtime/Foundation/Strings/WordUtilities.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxSharedData.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/Meshes/Sprites/Polygon2D.h"
#include "Runtime/Meshes/Sprites/Sprite.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/DescriptionReading.h"
#include "Tools/GameBuilder/GameDescription.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/ResourcePaths.h"
#include "Tools/GameBuilder/TextureAssets.h"
#include "Tools/GameBuilder/KeyTables.h"
#include "Tools/GameBuilder/ResourceAssetKinds.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace DescriptionReading;

namespace
{
// Fills one sprite from its entry. Keys left out keep the defaults of SpriteAssetDescription. The
// lines after a FailField rely on it not returning: past the texture lookup, for instance,
// textureIndex is used without another check.
void ReadSpriteDescription(const json& given, const Place& place, const GameDescription& game,
                           SpriteAssetDescription& sprite)
{
    RequireObject(given, place, "every entry of 'sprites'");
    CheckKeys(given, place, KeyTables::kSprite);
    sprite.path = ReadString(given, "path", place, true);
    sprite.texture = ReadString(given, "texture", place, true);
    // The copied paths serve the lookup and the spelling suggestion. They keep the order of
    // game.textures, so a position in this list is also the texture's index there.
    std::vector<std::string> textures;
    for (const TextureAssetDescription& texture : game.textures)
        textures.push_back(texture.path);
    bool found = false;
    // Case is ignored and the first match wins, so "art/hero" finds a texture listed as
    // "Art/Hero".
    for (size_t i = 0; i < textures.size() && !found; ++i)
        if (StringToLower(textures[i]) == StringToLower(sprite.texture))
        {
            sprite.textureIndex = i;
            found = true;
        }
    if (!found)
        place.FailField("texture", "names '" + sprite.texture + "', which is not the path of a texture in 'textures'" +
                                       DidYouMean(sprite.texture, textures));
    const TextureAssetDescription& source = game.textures[sprite.textureIndex];
    // MakeSourceTexture copies one 2D image from the description's pixels, which a texture made of
    // faces or slices does not offer.
    if (!source.faces.empty() || !source.slices.empty())
        place.FailField("texture", "names '" + sprite.texture +
                                       "', which is a cubemap or volume texture; a sprite is cut from a 2D texture");
    if (const json* rect = Find(given, "rect"))
    {
        // Only signs can be judged here. Whether the rectangle fits is left to
        // CheckSpriteRectangles, which runs when the texture's size is known.
        ReadNumbers(*rect, "rect", place, sprite.rect, 4);
        if (sprite.rect[0] < 0 || sprite.rect[1] < 0 || sprite.rect[2] <= 0 || sprite.rect[3] <= 0)
            place.FailField("rect", "must be [x, y, width, height] with x and y from 0 and a width and height above 0");
        // Keeps CheckSpriteRectangles from replacing the given rectangle with the whole texture.
        sprite.wholeTexture = false;
    }
    if (const json* pivot = Find(given, "pivot"))
        ReadNumbers(*pivot, "pivot", place, sprite.pivot, 2);
    // The lower bound keeps the value above zero, since pixels are divided by it: 64 pixels at 32
    // per unit make a sprite 2 units wide.
    sprite.pixelsPerUnit = ReadFloat(given, "pixelsPerUnit", place, sprite.pixelsPerUnit, 0.0001, 1e6);
    sprite.extrude = int(ReadInteger(given, "extrude", place, sprite.extrude, 0, 32));
    if (const json* meshType = Find(given, "meshType"))
    {
        const std::vector<std::string> names = {"fullRect", "tight"};
        // The type is tested first because get<std::string>() throws on a JSON value that is not a
        // string; the message below repeats the test for the same reason.
        if (!meshType->is_string() ||
            (meshType->get<std::string>() != names[0] && meshType->get<std::string>() != names[1]))
            place.FailField("meshType", "must be \"fullRect\" or \"tight\"" +
                                            (meshType->is_string() ? DidYouMean(meshType->get<std::string>(), names)
                                                                   : std::string()));
        sprite.meshType = meshType->get<std::string>() == names[1] ? 1 : 0;
    }
    if (const json* border = Find(given, "border"))
    {
        ReadNumbers(*border, "border", place, sprite.border, 4);
        for (float side : sprite.border)
            if (side < 0)
                place.FailField("border", "must be [left, bottom, right, top] with no side below 0");
    }
}

// A texture in memory holding the description's top level, for the outline generator.
Texture2D* MakeSourceTexture(const TextureAssetDescription& description)
{
    // dynamic_cast gives null both for a null object and for one of another class, so one test
    // covers both.
    auto* texture = dynamic_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    if (texture == nullptr)
        return nullptr;
    if (!texture->InitTexture(description.width, description.height, description.format, kTextureInitNoFill))
    {
        // The caller receives only null and could not free the half-made texture, so it is
        // destroyed here.
        DestroySingleObject(texture);
        return nullptr;
    }
    // The size of the top level alone. The pixels may hold more than that and the rest is ignored;
    // a buffer shorter than this is not copied at all, so the copy cannot read past its end.
    const size_t bytes = size_t(CalculateImageSize(description.width, description.height, description.format));
    SharedTextureData* data = texture->AcquireSharedTextureData();
    if (data != nullptr && bytes <= description.pixels.size())
        std::memcpy(data->GetImageData(0), description.pixels.data(), bytes);
    return texture;
}

// The engine's stored forms of its math types (MathSerializeTraits.h).
void WriteRect(ObjectDataBuilder& out, const char* name, const Rectf& rect)
{
    out.Begin("Rectf", name);
    out.Version(2);
    out.Float("x", rect.x);
    out.Float("y", rect.y);
    out.Float("width", rect.width);
    out.Float("height", rect.height);
    out.End();
}

// Passes the address of x with a count of 4, which relies on x, y, z and w lying next to each
// other in Vector4f.
void WriteVector4(ObjectDataBuilder& out, const char* name, const Vector4f& value)
{
    static const char* const kComponents[] = {"x", "y", "z", "w"};
    out.Floats("Vector4f", name, kComponents, &value.x, 4, kMetaCompactVector);
}
} // namespace

void ReadSpriteDescriptions(const json& sprites, GameDescription& game)
{
    if (!sprites.is_array())
        Place().FailField("sprites", "must be an array of sprites");
    for (const json& given : sprites)
    {
        // Sprites are appended as they are read, so the count so far plus one is the entry's
        // number: with two stored, the next is "sprite #3".
        const Place place("sprite #" + std::to_string(game.sprites.size() + 1));
        SpriteAssetDescription sprite;
        ReadSpriteDescription(given, place, game, sprite);
        // Runs before push_back, so the sprite is not yet among game.sprites when its own path is
        // checked.
        CheckResourcePath(game, sprite.path, "sprite", place);
        game.sprites.push_back(sprite);
    }
}

// Changes the game as well as checking it, and stops at the first sprite that does not fit.
// BuiltSprite uses the rectangle as it stands, so this has to succeed before anything is built.
bool CheckSpriteRectangles(const std::string& descriptionPath, GameDescription& game, std::string& error)
{
    for (size_t i = 0; i < game.sprites.size(); ++i)
    {
        SpriteAssetDescription& sprite = game.sprites[i];
        const TextureAssetDescription& texture = game.textures[sprite.textureIndex];
        if (sprite.wholeTexture)
        {
            // Only width and height are set: x and y still hold their default 0, as no rectangle
            // was read.
            sprite.rect[2] = float(texture.width);
            sprite.rect[3] = float(texture.height);
            continue;
        }
        // Touching the edge is allowed: x 32 with width 32 ends at 64 and fits a texture 64 wide,
        // while x 33 ends at 65 and fails.
        if (sprite.rect[0] + sprite.rect[2] > float(texture.width) ||
            sprite.rect[1] + sprite.rect[3] > float(texture.height))
        {
            error = descriptionPath + ": sprite #" + std::to_string(i + 1) + " ('" + sprite.path +
                    "'): field 'rect' reaches outside the " + std::to_string(texture.width) + " x " +
                    std::to_string(texture.height) + " pixels of texture '" + texture.path + "'";
            return false;
        }
    }
    return true;
}

namespace
{
// The sprite built by the engine's own class from its texture in memory; both are destroyed with
// it. Empty when the engine's classes are not the ones registered.
class BuiltSprite
{
public:
    // Registers the engine's classes before producing objects of them. The early return still
    // leaves a fully constructed object, so the destructor runs and frees whichever of the two was
    // made.
    BuiltSprite(const GameDescription& game, const SpriteAssetDescription& description)
    {
        EnsureEngineClassesRegistered();
        m_Texture = MakeSourceTexture(game.textures[description.textureIndex]);
        m_Sprite = dynamic_cast<Sprite*>(Object::Produce(ClassID(Sprite)));
        if (m_Texture == nullptr || m_Sprite == nullptr)
            return;
        m_Sprite->Initialize(
            m_Texture, Rectf(description.rect[0], description.rect[1], description.rect[2], description.rect[3]),
            Vector2f(description.pivot[0], description.pivot[1]), description.pixelsPerUnit,
            unsigned(description.extrude), description.meshType,
            Vector4f(description.border[0], description.border[1], description.border[2], description.border[3]));
    }
    // The sprite goes first because it was initialised with the texture.
    ~BuiltSprite()
    {
        if (m_Sprite != nullptr)
            DestroySingleObject(m_Sprite);
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
    }
    // A copy would hold the same two pointers and destroy both objects a second time.
    BuiltSprite(const BuiltSprite&) = delete;
    BuiltSprite& operator=(const BuiltSprite&) = delete;

    // Null when either object is absent: a sprite produced without its texture was not initialised
    // and must not be handed out.
    const Sprite* Get() const { return m_Texture != nullptr ? m_Sprite : nullptr; }

private:
    Texture2D* m_Texture = nullptr;
    Sprite* m_Sprite = nullptr;
};
} // namespace

std::vector<std::vector<std::array<float, 2>>> SpriteColliderOutline(const GameDescription& game, size_t spriteIndex)
{
    std::vector<std::vector<std::array<float, 2>>> paths;
    if (spriteIndex >= game.sprites.size())
        return paths;
    const BuiltSprite built(game, game.sprites[spriteIndex]);
    if (built.Get() == nullptr)
        return paths;
    Polygon2D polygon;
    polygon.GenerateColliderOutline(*built.Get());
    for (size_t i = 0; i < polygon.GetPathCount(); ++i)
    {
        // The reference is used only until the next emplace_back, which may move the paths already
        // stored.
        std::vector<std::array<float, 2>>& path = paths.emplace_back();
        // Points are copied into plain arrays because the polygon and the built sprite are
        // destroyed on return.
        for (const Vector2f& point : polygon.GetPath(i))
            path.push_back({point.x, point.y});
    }
    return paths;
}

void WriteSpriteAssets(const GameDescription& game, SerializedFileWriter& file)
{
    for (size_t i = 0; i < game.sprites.size(); ++i)
    {
        const SpriteAssetDescription& description = game.sprites[i];
        const BuiltSprite built(game, description);
        const Sprite* sprite = built.Get();
        if (sprite == nullptr)
            return; // the engine's classes are not the ones registered: nothing to build with
        // Refers into the sprite owned by `built`, so it holds only until the end of this turn of
        // the loop.
        const SpriteRenderData& rd = sprite->GetRenderData();

        ObjectDataBuilder out("Sprite");
        out.String("m_Name", ResourceAssetName(description.path), kMetaInnerField);
        // From here the values come from the built sprite rather than the description, so the
        // object stores what the engine's Initialize made of the input.
        WriteRect(out, "m_Rect", sprite->GetRect());
        out.Vector2("m_Offset", &sprite->GetOffset().x, kMetaCompactVector);
        WriteVector4(out, "m_Border", sprite->GetBorder());
        out.Float("m_PixelsToUnits", sprite->GetPixelsToUnits());
        out.UInt("m_Extrude", sprite->GetExtrude());
        out.Begin("SpriteRenderData", "m_RD");
        out.PPtr("Texture2D", "texture", 0, TextureAssetPathID(game, description.textureIndex));
        // The callback is also run with kDescribeElement, which is no index into the vertices, so
        // that call writes a zero vector instead. Position is the only vertex member stored.
        out.Array("vector", "vertices", rd.vertices.size(), [&](size_t v) {
            const bool described = v == ObjectDataBuilder::kDescribeElement;
            out.Begin("SpriteVertex", "data");
            out.Version(2);
            const Vector3f zero(0, 0, 0);
            out.Vector3("pos", described ? &zero.x : &rd.vertices[v].pos.x, kMetaCompactVector);
            out.End();
        });
        out.Array("vector", "indices", rd.indices.size(),
                  [&](size_t v) { out.UInt16("data", v == ObjectDataBuilder::kDescribeElement ? 0 : rd.indices[v]); });
        // The index data has two bytes an entry, so its length is not always a multiple of four: 9
        // indices take 18 bytes.
        out.Align();
        WriteRect(out, "textureRect", rd.textureRect);
        out.Vector2("textureRectOffset", &rd.textureRectOffset.x, kMetaCompactVector);
        out.UInt("settingsRaw", rd.settingsRaw);
        WriteVector4(out, "uvTransform", rd.uvTransform);
        out.End();
        out.Align();
        AddBuiltObject(file, SpriteAssetPathID(game, i), ClassID(Sprite), out, ClassID(Sprite));
    }
}

// The keys of the objects read here, listed in the key tables (KeyTables.h).
namespace
{
// CheckKeys tests entries against this table, so a key read in ReadSpriteDescription has to be
// listed here as well.
constexpr KeyInfo kSpriteList[] = {
    {"path", "resource path", "the name scripts load it by"},
    {"texture", "string", "the texture's resource path"},
    {"rect", "[x, y, w, h]", "rectangle in the texture, in pixels"},
    {"pivot", "[x, y]", "pivot within the rectangle (0-1)"},
    {"pixelsPerUnit", "number", "pixels per world unit"},
    {"extrude", "integer", "pixels the mesh extends past the shape"},
    {"meshType", "one of \"fullRect\", \"tight\"", "full rectangle or tight outline"},
    {"border", "[left, bottom, right, top]", "border in pixels"},
};
} // namespace
const KeyTable KeyTables::kSprite = {"sprite", "an entry of \"sprites\"", kSpriteList, std::size(kSpriteList)};
