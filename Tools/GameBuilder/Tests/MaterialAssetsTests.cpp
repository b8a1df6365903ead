// Materials of a game description and the built-in resources every data folder gets: materials
// written into "resources.assets" and read back by the player's own material class (a game
// shader and a built-in one, colours, floats, vectors, textures with scale and offset, keywords,
// queue); descriptions refused naming the file, the material and the field; and, loaded as the
// player loads them, the built-in shaders found by name through the script mapper of "mainData"
// and the built-in materials drawing with them.
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Textures/Codecs/ImageCodecs.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/GameBuilder/BuiltinResourceTables.h"
#include "Tools/GameBuilder/DataFolderWriter.h"
#include "Tools/GameBuilder/GameDescriptionReader.h"
#include "Tools/GameBuilder/ObjectDataBuilder.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"
#include "Tools/GameBuilder/MaterialAssets.h"
#include "Tools/GameBuilder/Tests/EngineLayouts.h"

using Kavri::Material;
using Tintral::FastPropertyName;

namespace
{
// Declares one property of each kind that a material can set: a colour, a vector, a float and a
// texture. The tests depend on the exact names, since the suggestions for "_Glos" and "Game/Tnt"
// are expected to be "_Gloss" and "Game/Tint".
const char* const kTintShaderText = "Shader \"Game/Tint\" {\n"
                                    "    Properties { _Tint (\"Tint\", Color) = (1, 1, 1, 1)\n"
                                    "                 _Wind (\"Wind\", Vector) = (0, 0, 0, 0)\n"
                                    "                 _Gloss (\"Gloss\", Range(0, 1)) = 0.5\n"
                                    "                 _Detail (\"Detail\", 2D) = \"white\" {} }\n"
                                    "    SubShader { Pass { Color [_Tint] } }\n}\n";

// A 2 x 2 PNG picture of one colour.
std::string TinyPng()
{
    // 2 x 2 pixels of 4 bytes make 16 bytes, and one row of the image is 2 x 4 = 8 bytes. Every
    // byte is 200, alpha included.
    std::vector<uint8_t> pixels(16, 200);
    const ImageReference image(2, 2, 8, kTexFormatRGBA32, pixels.data());
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a string.
    EXPECT_TRUE(EncodeImageToPNG(image, bytes));
    // The length is passed along because PNG data contains zero bytes, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The argument is pasted in as raw JSON, brackets included, so that a test can also pass something
// that is no array at all.
std::string DescriptionWithMaterials(const std::string& materials)
{
    return R"({"companyName": "Studio", "productName": "Game",
               "textures": [{"file": "tiny.png", "path": "Art/Tiny"}],
               "shaders": [{"path": "Shaders/Tint", "file": "tint.shader"}],
               "materials": )" +
           materials + R"(, "scenes": [{"name": "Main", "objects": []}]})";
}
} // namespace

class MaterialAssetsTest : public WrittenResourcesTest
{
protected:
    // The shader and the picture are written to the source folder first, because the description
    // read later names them by file name alone. The remaps must stand before anything is loaded,
    // as a material finds its built-in shader through these paths.
    void SetUp() override
    {
        WrittenResourcesTest::SetUp();
        TemporaryFolder::WriteFile(m_Source / "tint.shader", kTintShaderText);
        TemporaryFolder::WriteFile(m_Source / "tiny.png", TinyPng());
        // What the player's start-up does: the built-in files live in the data folder.
        Manager().SetPathRemap(kBuiltinResourcesPathInPlayer, At(kBuiltinResourcesFile));
        Manager().SetPathRemap(kBuiltinExtraPathInPlayer, At(kBuiltinExtraPathInPlayer));
    }
    void TearDown() override
    {
        // The context would otherwise keep pointing at a mapper that belongs to this test's
        // "mainData", so the pointer is cleared before objects are destroyed.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
        for (const char* file : {kBuiltinResourcesPathInPlayer, kBuiltinExtraPathInPlayer})
        {
            std::set<int32_t> loaded;
            // The identifiers are collected into a set of their own first, so destroying objects
            // does not disturb the loop that goes over them.
            Manager().GetLoadedInstanceIDsAtPath(KavriStr(file), loaded);
            for (int32_t id : loaded)
                DestroySingleObject(Object::IDToPointer(id));
        }
        // Comes last, because the loop above still uses the manager.
        WrittenResourcesTest::TearDown();
    }

    // Goes through a real file, unlike a read from memory, so that the files named in the
    // description are found beside it and errors begin with its full path. Each call replaces the
    // "game.json" of the call before.
    bool Read(const std::string& materials, GameDescription& game, std::string& error)
    {
        TemporaryFolder::WriteFile(m_Source / "game.json", DescriptionWithMaterials(materials));
        return ReadGameDescriptionFile(m_Source / "game.json", game, error);
    }

    // The object of the class stored in the file under the local identifier.
    template<class T> T* LoadAt(const char* file, int64_t localIdentifier)
    {
        // Two steps: the file and local identifier give an instance identifier, and that gives the
        // object, loaded if need be. The cast then narrows it to the class asked for.
        return dynamic_pptr_cast<T>(
            PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr(file), localIdentifier)));
    }
    // The object of "mainData" of the class (the first one).
    template<class T> T* LoadFromMainData()
    {
        dynamic_array<int64_t> pathIDs(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        Manager().GetLoadableFileIDsAndClassIDs(KavriStr("mainData"), pathIDs, classIDs);
        // Class identifiers are compared for equality, so an object of a class derived from T is
        // not found.
        for (size_t i = 0; i < pathIDs.size(); ++i)
            if (classIDs[i] == T::GetClassIDStatic())
                return LoadAt<T>("mainData", pathIDs[i]);
        return nullptr;
    }
    // The material the resources container holds under the path.
    Material* LoadMaterial(const char* path)
    {
        // Needs a folder that has already been written, since the resource manager itself is
        // loaded from "mainData".
        auto* resources = LoadFromMainData<ResourceManager>();
        const ResourceManager::range entries = resources->GetPathRange(path);
        // Several resources may share a path, so the container answers with a range. Exactly one
        // entry is accepted: a missing path and a duplicated one both give null.
        if (std::distance(entries.first, entries.second) != 1)
            return nullptr;
        return dynamic_pptr_cast<Material>(PPtrToObject(entries.first->second.GetInstanceID()));
    }

    // Holds the description and its inputs, apart from m_Folder, which receives the written game.
    TemporaryFolder m_Source;
};

// The first material sets every kind of value and uses the game's own shader. The second sets
// little and uses a built-in one, which shows the defaults and the reference into another file.
TEST_F(MaterialAssetsTest, MaterialsAreReadBackByThePlayersMaterialClass)
{
    GameDescription game;
    std::string error;
    ASSERT_TRUE(Read(R"([
        {"path": "Materials/Brick", "shader": "Game/Tint", "colors": {"_Tint": [1, 0.5, 0.25]},
         "vectors": {"_Wind": [1, 2, 3, 4]}, "floats": {"_Gloss": 0.75},
         "textures": {"_Detail": {"texture": "art/tiny", "scale": [2, 3], "offset": [0.5, 0.25]}},
         "keywords": ["WORN", "BRICK"], "renderQueue": 2450},
        {"path": "Materials/Plain", "shader": "Kavri/Unlit Color", "colors": {"_Color": [0, 1, 0, 1]}}])",
                     game, error))
        << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    ExpectEngineLayouts("resources.assets", {ClassID(Material)});
    ExpectEngineLayouts("mainData", {ClassID(ScriptMapper)});
    // The description writes "Materials/Brick"; the container is asked in lower case.
    Material* brick = LoadMaterial("materials/brick");
    ASSERT_NE(brick, nullptr);
    EXPECT_STREQ(brick->GetName(), "Brick");
    ASSERT_NE(brick->GetShader(), nullptr);
    EXPECT_EQ(brick->GetShader()->GetShaderName(), "Game/Tint");
    EXPECT_EQ(brick->GetColor(FastPropertyName("_Tint")), ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f))
        << "alpha 1 if not given";
    // A vector is read through the colour getter, with x, y, z, w as r, g, b, a. The values 2, 3
    // and 4 must survive, so nothing may clamp them to 1.
    EXPECT_EQ(brick->GetColor(FastPropertyName("_Wind")), ColorRGBAf(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(brick->GetFloat(FastPropertyName("_Gloss")), 0.75f);
    EXPECT_EQ(brick->GetTextureScale(FastPropertyName("_Detail")), Vector2f(2.0f, 3.0f));
    EXPECT_EQ(brick->GetTextureOffset(FastPropertyName("_Detail")), Vector2f(0.5f, 0.25f));
    Texture* detail = brick->GetTexture(FastPropertyName("_Detail"));
    ASSERT_NE(detail, nullptr);
    EXPECT_STREQ(detail->GetName(), "Tiny");
    // The description gives WORN before BRICK; the stored text is in alphabetical order with a
    // space between the names.
    EXPECT_EQ(brick->GetShaderKeywords(), KavriStr("BRICK WORN")) << "sorted";
    EXPECT_TRUE(brick->IsKeywordEnabled("WORN"));
    // The material's own 2450 wins over the queue of its shader; the second material gives none
    // and falls back to 2000.
    EXPECT_EQ(brick->GetActualRenderQueue(), 2450);

    Material* plain = LoadMaterial("materials/plain");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(plain->GetShader(), nullptr) << "a built-in shader, from the built-in resources";
    EXPECT_EQ(plain->GetShader()->GetShaderName(), "Kavri/Unlit Color");
    EXPECT_TRUE(plain->GetShader()->IsSupported());
    EXPECT_EQ(plain->GetColor(FastPropertyName("_Color")), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(plain->GetActualRenderQueue(), 2000) << "the shader's queue";

    MaterialReference reference;
    // The lookup ignores case. File and path identifier together must lead to the very object
    // loaded through the container, hence the comparison of pointers below.
    ASSERT_TRUE(ResolveMaterialReference(game, "MATERIALS/plain", reference));
    EXPECT_EQ(reference.file, MaterialReference::kGameResources);
    EXPECT_EQ(PPtrToObject(Manager().GetInstanceIDFromPathAndFileID(KavriStr("resources.assets"), reference.pathID)),
              plain);
    // No material of the game has this name, so the search goes on to the built-in ones. A name
    // found in neither place gives false.
    ASSERT_TRUE(ResolveMaterialReference(game, "Default-Diffuse", reference));
    EXPECT_EQ(reference.file, MaterialReference::kBuiltinExtra);
    EXPECT_FALSE(ResolveMaterialReference(game, "Materials/None", reference));
}

// The descriptions are refused on reading, so no game is written. Rows whose message adds ('M')
// need more than the material's own fields: they check it against the shaders, their declared
// properties and the textures of the game.
TEST_F(MaterialAssetsTest, WrongMaterialsAreRefusedNamingTheirPlaceAndField)
{
    struct Case
    {
        const char* what;
        const char* materials;
        const char* message; // after "<description>: "
    };
    const Case cases[] = {
        {"not an array", R"({"path": "M"})", "field 'materials' must be an array of materials"},
        {"no shader", R"([{"path": "M"}])", "material #1: field 'shader' is missing"},
        {"misspelt key", R"([{"path": "M", "shader": "Game/Tint", "colours": {}}])",
         "material #1: unknown field 'colours' (did you mean 'colors'?)"},
        {"a queue out of range", R"([{"path": "M", "shader": "Game/Tint", "renderQueue": 6000}])",
         "material #1: field 'renderQueue' must be an integer from -1 to 5000"},
        {"a colour of two numbers", R"([{"path": "M", "shader": "Game/Tint", "colors": {"_Tint": [1, 0]}}])",
         "material #1: field 'colors._Tint' must be an array of 4 numbers"},
        {"a keyword with a space", R"([{"path": "M", "shader": "Game/Tint", "keywords": ["A B"]}])",
         "material #1: field 'keywords' must hold names without spaces"},
        {"a path another resource has", R"([{"path": "shaders/tint", "shader": "Game/Tint"}])",
         "material #1: field 'path' names 'shaders/tint', which a shader has already"},
        {"an unknown shader", R"([{"path": "M", "shader": "Game/Tnt"}])",
         "material #1 ('M'): field 'shader' names 'Game/Tnt', which is neither a built-in shader nor one of the "
         "game's (did you mean 'Game/Tint'?); the built-in ones are \"Kavri/Diffuse\", "},
        {"an undeclared property", R"([{"path": "M", "shader": "Game/Tint", "floats": {"_Glos": 1}}])",
         "material #1 ('M'): field 'floats._Glos' names a property shader 'Game/Tint' does not declare (did you "
         "mean '_Gloss'?)"},
        {"a property of another kind", R"([{"path": "M", "shader": "Game/Tint", "floats": {"_Tint": 1}}])",
         "material #1 ('M'): field 'floats._Tint' is given as a float, but shader 'Game/Tint' declares a colour"},
        {"an unknown texture",
         R"([{"path": "M", "shader": "Game/Tint", "textures": {"_Detail": {"texture": "Art/Tine"}}}])",
         "material #1 ('M'): field 'textures._Detail' names texture 'Art/Tine', which is not one of the game's "
         "textures (did you mean 'Art/Tiny'?)"},
    };
    for (const Case& c : cases)
    {
        GameDescription game;
        std::string error;
        EXPECT_FALSE(Read(c.materials, game, error)) << c.what;
        // The error must begin with the path of the description and then the message, a stricter
        // check than finding it somewhere. Text may still follow: the row for an unknown shader
        // stops after the first name of the built-in list.
        EXPECT_EQ(0u, error.find(m_Source / "game.json" + ": " + c.message)) << c.what << ": " << error;
    }
}

TEST_F(MaterialAssetsTest, BuiltinShadersAndMaterialsLoadAsThePlayerFindsThem)
{
    GameDescription game;
    std::string error;
    // The game has no materials, so the built-in ones found below are there without being asked
    // for.
    ASSERT_TRUE(Read("[]", game, error)) << error;
    ASSERT_TRUE(WriteGameFiles(game, m_Folder.Path(), error)) << error;

    // The player's script mapper comes from "mainData"; every built-in shader and the game's
    // are found by name through it, loaded from their files on first use.
    auto* mapper = LoadFromMainData<ScriptMapper>();
    ASSERT_NE(mapper, nullptr);
    // Must come before the first FindShaderByName, which searches the mapper held by the context.
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(BuiltinShaderFiles().empty());
    for (const BuiltinShaderFile& builtin : BuiltinShaderFiles())
    {
        Shader* shader = FindShaderByName(builtin.shaderName);
        ASSERT_NE(shader, nullptr) << builtin.shaderName;
        // The name under which the mapper lists a shader and the name stored in the shader itself
        // have to agree.
        EXPECT_EQ(shader->GetShaderName(), builtin.shaderName);
        EXPECT_TRUE(shader->IsSupported()) << builtin.shaderName;
    }
    Shader* tint = FindShaderByName("Game/Tint");
    ASSERT_NE(tint, nullptr) << "the game's shaders too";
    ExpectEngineLayouts(kBuiltinResourcesPathInPlayer, {ClassID(Shader)});

    // The built-in resource table's shader, material and meshes are the written ones.
    EXPECT_EQ(LoadAt<Shader>(kBuiltinResourcesPathInPlayer, 17), FindShaderByName("Hidden/Kavri Error"));
    auto* sprites = LoadAt<Material>(kBuiltinResourcesPathInPlayer, 10754);
    ASSERT_NE(sprites, nullptr);
    EXPECT_STREQ(sprites->GetName(), "Sprites-Default.mat");
    EXPECT_EQ(sprites->GetShader(), FindShaderByName("Kavri/Sprite"));
    // Loaded as a plain Object and told apart by its class identifier, so the mesh class itself is
    // not needed here. The cast below relies on a mesh being a named object.
    auto* cube = LoadAt<Object>(kBuiltinResourcesPathInPlayer, 10202);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetClassID(), ClassID(Mesh));
    EXPECT_STREQ(static_cast<NamedObject*>(cube)->GetName(), "Cube.fbx");

    // Spot lights without a cookie of their own take "Soft.psd": a soft disc of light in alpha,
    // dark on its outer texels so that lookups beyond the cone stay dark.
    auto* cookie = LoadAt<Texture2D>(kBuiltinResourcesPathInPlayer, 10001);
    ASSERT_NE(cookie, nullptr);
    EXPECT_STREQ(cookie->GetName(), "Soft.psd");
    // The probes below assume this size. The radius is 32 texels and three quarters of it are 24:
    // row 10 lies about 22 from the centre and is fully lit, row 3 lies about 29 away and is in
    // the fade.
    ASSERT_EQ(cookie->GetDataWidth(), 64);
    EXPECT_EQ(cookie->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_FLOAT_EQ(cookie->GetPixel(0, 32, 32).a, 1.0f) << "the centre";
    EXPECT_FLOAT_EQ(cookie->GetPixel(0, 32, 10).a, 1.0f) << "within 3/4 of the radius";
    EXPECT_GT(cookie->GetPixel(0, 32, 3).a, 0.0f) << "fading towards the rim";
    EXPECT_LT(cookie->GetPixel(0, 32, 3).a, 1.0f);
    // The middles of the four edges are the rim texels closest to the centre, so they would be the
    // first to catch light if the disc were too large. The corner is the farthest.
    for (const auto& [x, y] :
         {std::pair{0, 32}, std::pair{63, 32}, std::pair{32, 0}, std::pair{32, 63}, std::pair{0, 0}})
        EXPECT_EQ(cookie->GetPixel(0, x, y).a, 0.0f) << x << "," << y;

    // This is the material that the name "Default-Diffuse" resolves to, kept in the second
    // built-in file, while its shader is found by name like the others.
    auto* diffuse = LoadAt<Material>(kBuiltinExtraPathInPlayer, 1);
    ASSERT_NE(diffuse, nullptr);
    EXPECT_STREQ(diffuse->GetName(), "Default-Diffuse");
    ASSERT_NE(diffuse->GetShader(), nullptr);
    EXPECT_EQ(diffuse->GetShader(), FindShaderByName("Kavri/Diffuse"));
    EXPECT_EQ(diffuse->GetColor(FastPropertyName("_Color")), ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)) << "its defaults";
}
