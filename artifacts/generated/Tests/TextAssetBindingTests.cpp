// TextAsset's text and bytes from scripts, on text assets found through Resources.Load: UTF-8
// beyond ASCII, bytes that are not UTF-8, an empty text, and a destroyed asset.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/ObjectModel/TextAsset/TextAsset.h"
#include "Runtime/Serialization/Resources/ResourceManager.h"
#include "artifacts/generated/Tests/BindingTestSupport.h"

using BindingTests::RunManaged;

// A resource container holding three text assets, taken out of the manager context afterwards.
class TextAssetResources : public testing::Test
{
protected:
    // The test framework builds a new fixture for each TEST_F, so every test starts with its own
    // manager and the same three assets, whatever an earlier test destroyed.
    TextAssetResources()
    {
        resources = static_cast<ResourceManager*>(Object::Produce(ClassID(ResourceManager)));
        SetManagerPtrInContext(ManagerContext::kResourceManager, resources);
        // The "e" is written as \x65 because a hex escape takes in every hex digit that follows; a
        // plain "e" after \x9F would become part of that escape.
        Store("texts/greeting", "Greeting", std::string("Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC"));
        // The length is given because the first byte is zero; without it the string would end
        // there and be empty.
        Store("texts/binary", "Binary", std::string("\x00\xFF\xC3\x28", 4));
        Store("texts/empty", "Empty", std::string());
    }
    ~TextAssetResources() override
    {
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        DestroySingleObject(resources);
        for (int instanceID : stored)
        {
            // A test may have destroyed an asset already. Looking it up by ID then gives null and
            // it is skipped, where a kept pointer would be destroyed twice.
            if (Object* asset = Object::IDToPointer(instanceID))
                DestroySingleObject(asset);
        }
    }
    void Store(const char* path, const char* name, const std::string& text)
    {
        TextAsset* asset = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
        asset->SetName(name);
        // Passing the size keeps the zero byte of the binary asset, which a plain C string would
        // end at.
        asset->SetScriptText(KavriStr(text.data(), text.size()), true);
        stored.push_back(asset->GetInstanceID());
        resources->AddResource(path, PPtr<Object>(asset));
    }

    ResourceManager* resources;
    // Instance IDs, not pointers, so that the destructor can tell which assets still exist.
    std::vector<int> stored;
};

TEST_F(TextAssetResources, TextIsUtf8AndBytesAreTheRawTextByteForByte)
{
    // "Grüße €": 7 characters, 11 bytes; ToString gives the text.
    EXPECT_EQ("Greeting|Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC|11|Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC",
              RunManaged("KavriBindingTests.TextAssetTests::TextAndBytesOfUtf8"));
    // All four bytes come back, the leading zero included, although they are not valid UTF-8: 0xFF
    // never occurs in it, and 0xC3 needs a continuation byte, which 0x28 is not.
    EXPECT_EQ("00-FF-C3-28|0|False",
              RunManaged("KavriBindingTests.TextAssetTests::BinaryBytesAreKeptAndReadAsEmptyText"));
    EXPECT_EQ("[] 0", RunManaged("KavriBindingTests.TextAssetTests::EmptyTextAsset"));
}

TEST_F(TextAssetResources, EachReadOfTheBytesIsANewCopy)
{
    EXPECT_EQ("Gr\xC3\xBC\xC3\x9F\x65 False", RunManaged("KavriBindingTests.TextAssetTests::BytesAreACopy"));
}

TEST_F(TextAssetResources, ResourcesFindTextAssetsByTypeOnly)
{
    EXPECT_EQ("True 3", RunManaged("KavriBindingTests.TextAssetTests::LoadAsTheWrongTypeFindsNothing"));
}

TEST_F(TextAssetResources, ADestroyedTextAssetRaisesTheNullReferenceException)
{
    // Two reads of the destroyed asset each raise, with an empty message after the colon.
    EXPECT_EQ("System.NullReferenceException: ;System.NullReferenceException: ;",
              RunManaged("KavriBindingTests.TextAssetTests::DestroyedTextAssetRaises"));
}
