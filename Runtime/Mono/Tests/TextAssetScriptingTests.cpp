// Text assets beside the running scripting runtime: texts it cannot make strings of are cut down
// to their plain bytes, and a script asset names its class where a plain text names none.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/Tests/ScriptComponentTestSupport.h"

namespace
{
std::string TextAssetScriptOf(const TextAsset& asset)
{
    return std::string(asset.GetScript().data(), asset.GetScript().size());
}
} // namespace

TEST(TextAssetScripting, TextsThatAreNotUtf8KeepOnlyTheirBytesBelow127)
{
    TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    ASSERT_NE(nullptr, asset);
    asset->SetScript(KavriStr("caf\xC3\xA9 \xE2\x82\xAC"));
    EXPECT_EQ("caf\xC3\xA9 \xE2\x82\xAC", TextAssetScriptOf(*asset)) << "UTF-8 stays as it is";
    asset->SetScript(KavriStr("a\xC3\x28z\x7F\x80!", 7));
    EXPECT_EQ("a(z!", TextAssetScriptOf(*asset));
    asset->SetScriptText(KavriStr("a\xC3\x28z", 4), true);
    EXPECT_EQ("a\xC3\x28z", TextAssetScriptOf(*asset)) << "kept whole on request";
    DestroySingleObject(asset);
}

TEST(TextAssetScripting, AScriptAssetNamesItsClass)
{
    const TextAsset& asText = ScriptTests::ScriptFor("Counter");
    EXPECT_EQ("Counter", asText.GetScriptClassName());
}
