// Procedural materials of a game description: the graph compiled into the package of a
// SubstanceArchive, the ProceduralMaterial with its stored inputs and the ProceduralTexture of
// each output, read back by the player's own classes and found by a renderer; and graphs the
// builder refuses, each naming the file, the material, the node and the field.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "External/ProceduralKit/ProceduralPackage.h"
#include "Runtime/ProceduralMaterials/ProceduralMaterial.h"
#include "Runtime/ProceduralMaterials/ProceduralTexture.h"
#include "Runtime/ProceduralMaterials/SubstanceArchive.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Tools/GameBuilder/ProceduralMaterialAssets.h"
#include "Tools/GameBuilder/Tests/WrittenResourcesTest.h"

namespace
{
// A tinted disc ("albedo", which reads "tint") and a noise ("height", which does not).
const char* const kDiscGraph = R"(
  "inputs": [{"name": "tint", "type": "color", "value": [1, 0.5, 0, 1], "minimum": 0, "maximum": 1},
             {"name": "cells", "type": "int", "value": 4}],
  "nodes": [{"name": "paint", "kind": "constant",
             "bindings": [{"param": 0, "input": "tint"}, {"param": 1, "input": "tint", "component": 1}]},
            {"name": "disc", "kind": "shape", "params": [0, 0.5]},
            {"name": "mix", "kind": "blend", "sources": ["paint", "disc"], "params": [3, 1]},
            {"name": "noise", "kind": "valueNoise", "bindings": [{"param": 0, "input": "cells"}]}],
  "outputs": [{"name": "albedo", "node": "mix", "property": "_MainTex", "format": "raw"},
              {"name": "height", "node": "noise", "format": "compressed"}])";

// Wraps one material in a whole game with a card that shows it. The renderer looks for "Art/Disc",
// so the material passed in has to keep that path.
std::string DiscGame(const std::string& material)
{
    return R"({"companyName": "Studio", "productName": "Disc", "proceduralMaterials": [)" + material +
           R"(], "scenes": [{"name": "Main", "objects": [{"name": "Card", "components": [
             {"type": "MeshFilter", "mesh": "Quad"}, {"type": "MeshRenderer", "materials": ["Art/Disc"]}]}]}]})";
}

// The graph is a run of JSON keys without braces around them. It is set after the trailing comma
// of "readable", so it has to begin with a key and may not be empty.
std::string DiscMaterial(const std::string& graph = kDiscGraph)
{
    return R"({"path": "Art/Disc", "shader": "Kavri/Unlit Texture", "size": [16, 8], "seed": 9,
               "loadingBehavior": "cache", "readable": true, )" +
           graph + "}";
}

// Adds nothing to its base; it gives these tests a suite name of their own.
class ProceduralMaterialAssetsTest : public WrittenResourcesTest
{
};
} // namespace

TEST_F(ProceduralMaterialAssetsTest, TheGraphIsWrittenAsAPackageAMaterialAndItsTexturesThatARendererShows)
{
    WriteGame(DiscGame(DiscMaterial()).c_str());
    auto* material = dynamic_cast<ProceduralMaterial*>(LoadFirst(ClassID(ProceduralMaterial), "resources.assets"));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(std::string(material->GetName()), "Disc");
    EXPECT_EQ(material->GetLoadingBehavior(), kSubstanceCache);
    EXPECT_TRUE(material->IsReadable());
    // The flags hold several bits, so only the one that marks a material as unusable is tested.
    EXPECT_EQ(material->GetFlags() & kSubstanceUnusable, 0u);
    EXPECT_TRUE(material->GetHash().IsValid());

    // The package: the kit's own reader accepts it, with the size and seed as its special inputs.
    ASSERT_NE(material->GetArchive(), nullptr);
    // From here the test looks at the same graph twice: first as the package bytes that the kit
    // reads, then as the inputs and textures that the material stores about it. The two must
    // agree.
    const std::vector<uint8_t>& bytes = material->GetArchive()->GetPackageData();
    ProceduralKit::Package package;
    std::string error;
    ASSERT_TRUE(ProceduralKit::ReadPackage(bytes.data(), bytes.size(), package, error)) << error;
    // The nodes keep the order of the description: paint 0, disc 1, mix 2, noise 3. The indexes
    // below rest on that.
    ASSERT_EQ(package.nodes.size(), 4u);
    EXPECT_EQ(package.nodes[2].kind, ProceduralKit::NodeKind::Blend);
    // The names "paint" and "disc" have become the node indexes 0 and 1, in the order in which the
    // blend lists them.
    EXPECT_EQ(package.nodes[2].sources[0], 0);
    EXPECT_EQ(package.nodes[2].sources[1], 1);
    ASSERT_EQ(package.nodes[0].bindings.size(), 2u);
    // The second binding of paint takes component 1 of tint, its green value of 0.5, and the
    // number must survive compiling.
    EXPECT_EQ(package.nodes[0].bindings[1].component, 1);
    ASSERT_EQ(package.outputs.size(), 2u);
    // The output "height" names the node "noise", which is index 3.
    EXPECT_EQ(package.outputs[1].node, 3);
    const ProceduralKit::InputDecl* size = ProceduralKit::FindInputByName(package, "$outputsize");
    ASSERT_NE(size, nullptr);
    // The size is stored as powers of two: 16 is 2 to the 4th and 8 is 2 to the 3rd, so [16, 8]
    // becomes (4, 3).
    EXPECT_EQ(size->value[0], 4.0f);
    EXPECT_EQ(size->value[1], 3.0f);
    EXPECT_EQ(ProceduralKit::FindInputByName(package, "$randomseed")->value[0], 9.0f);

    // The stored inputs name the package's, by index and UID; a change to one regenerates only
    // the outputs that read it.
    const std::vector<SubstanceInput>& inputs = material->Inputs();
    // Two inputs of the description and two of the kit's own make four. The kit's come first,
    // which leaves tint at index 2 and cells at index 3.
    ASSERT_EQ(inputs.size(), 4u);
    for (size_t i = 0; i < inputs.size(); ++i)
    {
        // Both lists must run in step, since the material refers to an input of the package by its
        // index as well as by its UID.
        EXPECT_EQ(std::string(inputs[i].name.c_str()), package.inputs[i].name);
        EXPECT_EQ(inputs[i].internalIndex, i);
        EXPECT_EQ(inputs[i].internalIdentifier, package.inputs[i].uid);
        EXPECT_EQ(inputs[i].internalType, package.inputs[i].type);
    }
    EXPECT_EQ(inputs[2].type, 6); // a colour, as scripts see it
    // Tint gives a minimum and a maximum and is therefore clamped. Cells gives neither, and its
    // flag must stay clear, as checked below.
    EXPECT_NE(inputs[2].flags & kInputClamped, 0u);
    EXPECT_EQ(inputs[2].maximum, 1.0f);
    EXPECT_EQ(inputs[2].value.scalar[1], 0.5f);
    EXPECT_EQ(inputs[3].flags & kInputClamped, 0u);
    // Outputs are numbered upwards from the first UID in the order of the description, so albedo
    // has the first and height the one after it.
    const std::set<uint32_t> albedo = {kFirstProceduralOutputUID}, height = {kFirstProceduralOutputUID + 1},
                             both = {kFirstProceduralOutputUID, kFirstProceduralOutputUID + 1};
    // This is one of the kit's own inputs, and a change to it alters both outputs, although no
    // node of the description names it.
    EXPECT_EQ(inputs[0].alteredTexturesUID, both);
    // Tint reaches albedo through paint and mix. The noise behind height never reads it, so
    // changing the colour must leave height alone.
    EXPECT_EQ(inputs[2].alteredTexturesUID, albedo);
    // Cells drives only the noise, so it is the reverse case: height is made again and albedo
    // stays.
    EXPECT_EQ(inputs[3].alteredTexturesUID, height);

    // One texture per output, in order, with its output's UID and format, and the first shown
    // through the shader's property.
    const std::vector<ProceduralTexture*>& textures = material->GeneratedTextures();
    ASSERT_EQ(textures.size(), 2u);
    ASSERT_NE(textures[0], nullptr);
    ASSERT_NE(textures[1], nullptr);
    EXPECT_EQ(std::string(textures[0]->GetName()), "albedo");
    EXPECT_EQ(textures[1]->GetAuthoredUID(), kFirstProceduralOutputUID + 1);
    EXPECT_EQ(textures[0]->GetFormat(), kProceduralRaw);
    EXPECT_EQ(textures[1]->GetFormat(), kProceduralCompressed);
    // The reference also runs back from the texture to its material, and it must lead to the very
    // object loaded above, not to a second copy.
    EXPECT_EQ(textures[1]->GetSubstanceMaterial(), material);
    // Only albedo names a property in the description, so it is the texture to look for in the
    // material's saved properties.
    const auto shown = material->GetSavedProperties().m_TexEnvs.find(Tintral::FastPropertyName("_MainTex"));
    ASSERT_NE(shown, material->GetSavedProperties().m_TexEnvs.end());
    // The property holds a reference by instance ID, so comparing IDs shows that it means the
    // texture generated here.
    EXPECT_EQ(shown->second.m_Texture.instanceID, textures[0]->GetInstanceID());
    // An ID of 0 would mean that the material refers to no shader.
    EXPECT_NE(material->GetShaderPPtr().GetInstanceID(), 0);

    auto* renderer = dynamic_cast<MeshRenderer*>(LoadComponentOf(ClassID(MeshRenderer), "Card"));
    ASSERT_NE(renderer, nullptr);
    // The renderer is a component of the scene and the material an asset in resources.assets.
    // Equal IDs show that the path "Art/Disc" in the scene led to this material.
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), material->GetInstanceID());
}

TEST(ProceduralMaterialAssetFaults, EachNamesTheMaterialTheNodeAndTheField)
{
    // Builds a material from its three lists, so that a case can spoil one of them and pass valid
    // ones for the others.
    auto graph = [](const std::string& inputs, const std::string& nodes, const std::string& outputs) {
        return DiscMaterial(R"("inputs": )" + inputs + R"(, "nodes": )" + nodes + R"(, "outputs": )" + outputs);
    };
    // This and the two lists below form a valid graph together: an input, a constant node and an
    // output that shows it. The near misses in the cases, such as 'fil' and 'tnt', are one letter
    // short of these names so that the suggestion in the message can be checked.
    const std::string tint = R"([{"name": "tint", "type": "color", "value": [1, 0, 0, 1]}])";
    const std::string fill = R"([{"name": "fill", "kind": "constant"}])";
    const std::string shown = R"([{"name": "albedo", "node": "fill"}])";
    // Materials are counted from 1 in messages, while nodes, inputs and outputs are counted from 0
    // as in nodes[0].
    const std::string where = "game.json: procedural material #1 ('Art/Disc')";
    // The limits in the messages follow from the row: a float input has a single component, so
    // asking for component 1 is answered with "0 to 0", and parameter 12 is one past the last
    // index, 11. The rows about the size write their material out in full, because DiscMaterial
    // fixes it at 16 x 8.
    const struct
    {
        const char* what;
        std::string material;
        // The beginning of the expected error, not just a part of it. The text after it, such as
        // the list of known kinds, is left open.
        std::string message;
    } cases[] = {
        {"an unknown node kind", graph(tint, R"([{"name": "fill", "kind": "constnt"}])", shown),
         where + ", nodes[0], node 'fill': field 'kind' is 'constnt', which is not one of"},
        {"a node named twice",
         graph(tint, R"([{"name": "fill", "kind": "constant"}, {"name": "fill", "kind": "shape"}])", shown),
         where + ", nodes[1]: field 'name' is 'fill', which names another node of the graph"},
        {"a source that is no node",
         graph(tint, R"([{"name": "fill", "kind": "constant"}, {"name": "blur", "kind": "blur", "sources": ["fil"]}])",
               shown),
         where + ", node 'blur': field 'sources[0]' names 'fil', which is not one of the graph's nodes (did you mean "
                 "'fill'?)"},
        {"a cycle",
         graph(tint,
               R"([{"name": "fill", "kind": "tile", "sources": ["blur"]}, {"name": "blur", "kind": "blur",
                   "sources": ["fill"]}])",
               shown),
         where + ", node 'blur': field 'sources' closes a cycle (fill -> blur -> fill)"},
        {"a binding to no input",
         graph(tint, R"([{"name": "fill", "kind": "constant", "bindings": [{"param": 0, "input": "tnt"}]}])", shown),
         where + ", nodes[0], node 'fill', field 'bindings[0]': field 'input' names 'tnt', which is not one of the "
                 "graph's inputs (did you mean 'tint'?)"},
        {"a component the input lacks",
         graph(
             R"([{"name": "scale", "type": "float"}])",
             R"([{"name": "fill", "kind": "constant", "bindings": [{"param": 0, "input": "scale", "component": 1}]}])",
             shown),
         where + ", nodes[0], node 'fill', field 'bindings[0]': field 'component' must be an integer from 0 to 0"},
        {"a parameter past the twelfth",
         graph(tint, R"([{"name": "fill", "kind": "constant", "bindings": [{"param": 12, "input": "tint"}]}])", shown),
         where + ", nodes[0], node 'fill', field 'bindings[0]': field 'param' must be an integer from 0 to 11"},
        {"an image input bound to a parameter",
         graph(R"([{"name": "photo", "type": "image"}])",
               R"([{"name": "fill", "kind": "constant", "bindings": [{"param": 0, "input": "photo"}]}])", shown),
         where + ", nodes[0], node 'fill', field 'bindings[0]': field 'input' names image input 'photo'"},
        {"an image node without an image input",
         graph(tint, R"([{"name": "fill", "kind": "imageInput", "image": "tint"}])", shown),
         where + ", nodes[0], node 'fill': field 'image' names 'tint', which is not one of the graph's image inputs"},
        {"an output of no node", graph(tint, fill, R"([{"name": "albedo", "node": "fil"}])"),
         where + ", outputs[0], output 'albedo': field 'node' names 'fil', which is not one of the graph's nodes"},
        {"two outputs in one property",
         graph(tint, fill,
               R"([{"name": "a", "node": "fill", "property": "_MainTex"}, {"name": "b", "node": "fill",
                   "property": "_MainTex"}])"),
         where + ", output 'b': field 'property' is '_MainTex', which another output already fills"},
        {"no outputs", graph(tint, fill, "[]"), where + ": field 'outputs' must hold at least one output"},
        {"a value outside its range",
         graph(R"([{"name": "tint", "type": "float", "value": 2, "minimum": 0, "maximum": 1}])", fill, shown),
         where + ", inputs[0]: field 'value' lies outside the input's range"},
        {"a range without its maximum", graph(R"([{"name": "tint", "type": "float", "minimum": 0}])", fill, shown),
         where + ", inputs[0]: field 'maximum' is missing"},
        {"a fraction for an int", graph(R"([{"name": "cells", "type": "int", "value": 2.5}])", fill, shown),
         where + ", inputs[0]: field 'value' must hold whole numbers"},
        {"a name of the kit's own", graph(R"([{"name": "$randomseed", "type": "int"}])", fill, shown),
         where + ", inputs[0]: field 'name' is '$randomseed': names beginning with '$' are the kit's own"},
        {"a size that is no power of two",
         R"({"path": "Art/Disc", "shader": "Kavri/Unlit Texture", "size": [48, 8], "nodes": )" + fill +
             R"(, "outputs": )" + shown + "}",
         where + ": field 'size' must be two powers of two from 1 to 4096"},
        {"a size past the largest",
         R"({"path": "Art/Disc", "shader": "Kavri/Unlit Texture", "size": [8192, 8], "nodes": )" + fill +
             R"(, "outputs": )" + shown + "}",
         where + ": field 'size' must be two powers of two from 1 to 4096"},
        {"a misspelt key", R"({"path": "Art/Disc", "shader": "Kavri/Unlit Texture", "node": []})",
         "game.json: procedural material #1: unknown field 'node' (did you mean 'nodes'?)"},
    };
    for (const auto& c : cases)
    {
        // Each case reads into a new game and error, so a message from the case before cannot pass
        // for its own.
        GameDescription game;
        std::string error;
        EXPECT_FALSE(ReadGameDescription(DiscGame(c.material), "game.json", game, error)) << c.what;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the error begins with the message. The file, the material and the place in the
        // graph are thereby checked too.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.what << ": " << error;
    }

    // The shader is checked once the game's shaders are read.
    GameDescription game;
    std::string error;
    // The misspelt shader must pass this step, as reading the description does not judge it. The
    // material also leaves out inputs, size and seed, which shows that a graph can be read without
    // them.
    ASSERT_TRUE(ReadGameDescription(DiscGame(R"({"path": "Art/Disc", "shader": "Kavri/Unlit Textur", "nodes": )" +
                                             fill + R"(, "outputs": )" + shown + "}"),
                                    "game.json", game, error))
        << error;
    // The check works on the game filled by the successful read above, so it has to come after it.
    // It is given the file name again for its message.
    EXPECT_FALSE(CheckProceduralMaterialAssets("game.json", game, error));
    // The message begins with the same words as those from reading, so a user sees no difference
    // between faults found at either step.
    EXPECT_EQ(error.rfind(where + ": field 'shader' names 'Kavri/Unlit Textur'", 0), 0u) << error;
}
