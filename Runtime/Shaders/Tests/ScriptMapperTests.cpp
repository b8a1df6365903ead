// The script mapper: the manager in slot 4 through which shaders are found by name; it takes
// over the names shaders entered before it was loaded, shaders parsed later enter it, its stored
// form rebuilds the table, and the unused-asset walk skips the table unless shaders preload.
#include <gtest/gtest.h>
#include <string>
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTransferKinds.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassRegistry.h"
#include "Runtime/ObjectModel/Managers/ManagerContext.h"
#include "Runtime/SerializationTransfer/Tests/TransferTestSupport.h"
#include "Runtime/SerializationTransfer/Transfer/TransferFlags.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Tests/ShaderTestDevice.h"

namespace
{
using ShaderTestSupport::ShaderTestDevice;

// Script mappers are tried with real shaders in one test and with bare instance IDs in the other.
// ScopedScriptMapper registers the classes, notes the manager now in the slot and produces a
// mapper, but only Install wakes it and puts it there, so lookups can be compared before and
// after. The storage test does not install: its two mappers are written, read and compared as
// plain objects.
void EnsureScriptMapperClassesRegistered()
{
    RunStaticInitializers();
    // GameObject's type information marks that registration has already run, so a repeated call
    // registers nothing twice.
    if (Object::ClassIDToRTTI(ClassID(GameObject)) == nullptr)
    {
        RegisterShaderClasses();
        RegisterAllCoreClasses();
        Object::InitializeAllClasses();
    }
}

// The caller owns the shader and ends it with DestroySingleObject. Setting the text enters the
// name, so no further call is needed for a lookup.
Shader* MakeNamedShader(const std::string& name)
{
    auto* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
    shader->SetSourceText(("Shader \"" + name + "\" { SubShader { Pass { } } }").c_str());
    return shader;
}

// A script mapper in slot 4 for the test's life.
class ScopedScriptMapper
{
public:
    ScopedScriptMapper()
    {
        EnsureScriptMapperClassesRegistered();
        m_Previous = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper)));
        mapper->Reset();
    }
    void Install()
    {
        // The mapper is woken before the slot shows it to lookups.
        mapper->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    ~ScopedScriptMapper()
    {
        // The slot gets its former manager back first, so it does not point at a destroyed mapper.
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Previous);
        DestroySingleObject(mapper);
    }
    ScopedScriptMapper(const ScopedScriptMapper&) = delete;
    ScopedScriptMapper& operator=(const ScopedScriptMapper&) = delete;

    ScriptMapper* mapper = nullptr;

private:
    Object* m_Previous = nullptr;
};

} // namespace

TEST(ScriptMapper, ShadersAreFoundThroughTheManagerOnceItIsLoaded)
{
    ShaderTestDevice device(kGfxRendererNull);
    ScopedScriptMapper scoped;
    Shader* early = MakeNamedShader("Test/MapperEarly");
    EXPECT_EQ(FindShaderByName("Test/MapperEarly"), early) << "before the manager: the process-wide names";
    scoped.Install();
    EXPECT_EQ(scoped.mapper->FindShader("Test/MapperEarly"), early) << "the manager takes the earlier names over";
    Shader* late = MakeNamedShader("Test/MapperLate");
    EXPECT_EQ(scoped.mapper->FindShader("Test/MapperLate"), late) << "a shader parsed later enters the manager";
    EXPECT_EQ(FindShaderByName("Test/MapperLate"), late);

    scoped.mapper->AddBuiltinShader("Test/MapperAlias", late);
    EXPECT_EQ(FindShaderByName("Test/MapperAlias"), late);
    EXPECT_EQ(scoped.mapper->FindShader("Test/MapperLate"), nullptr) << "an ID keeps one name";
    // Entering the shader under its own name moves the ID back from the alias, since an ID has one
    // name at a time.
    scoped.mapper->AddShader(*late);
    EXPECT_EQ(FindShaderByName("Test/MapperLate"), late);

    DestroySingleObject(late);
    EXPECT_EQ(FindShaderByName("Test/MapperLate"), nullptr) << "a destroyed shader leaves the table";
    DestroySingleObject(early);
}

TEST(ScriptMapper, TheStoredTableIsReadBackAndSkippedByTheUnusedAssetWalk)
{
    ShaderTestDevice device(kGfxRendererNull);
    ScopedScriptMapper written;
    written.mapper->AddBuiltinShader("Test/StoredA", PPtr<Shader>(1002));
    written.mapper->AddBuiltinShader("Test/StoredB", PPtr<Shader>(1004));
    // A second ID under a used name joins the first instead of replacing it, which gives StoredA
    // the list 1002, 1006.
    written.mapper->AddBuiltinShader("Test/StoredA", PPtr<Shader>(1006));

    dynamic_array<uint8_t> bytes = TransferTest::WriteValue<false>(*written.mapper);
    ScopedScriptMapper read;
    read.mapper->AddBuiltinShader("Test/Kept", PPtr<Shader>(1008));
    EXPECT_EQ(TransferTest::ReadValue<false>(bytes, *read.mapper), bytes.size());
    const NameToObjectMap& table = read.mapper->GetShaders();
    EXPECT_EQ(table.Find("Test/StoredA"), (std::vector<int>{1002, 1006}));
    EXPECT_EQ(table.Find("Test/StoredB"), (std::vector<int>{1004}));
    EXPECT_TRUE(table.Find("Test/Kept").empty()) << "reading replaces the table";
    EXPECT_FALSE(read.mapper->GetPreloadShaders());

    // The unused-asset walk visits the table only when shaders preload.
    const TransferInstructionFlags walk = TransferInstructionFlags(kUnusedAssetWalk);
    // Only the size counts here: what the walk skips is missing from the written bytes.
    const size_t walkedWithoutPreload = TransferTest::WriteValue<false>(*written.mapper, walk).size();
    written.mapper->SetPreloadShaders(true);
    EXPECT_EQ(TransferTest::WriteValue<false>(*written.mapper, walk).size(), bytes.size());
    // The skipped table is 4 + 36 + 48 = 88 bytes; a name of 12 letters takes 16, four more than
    // its letters.
    EXPECT_EQ(walkedWithoutPreload + 4 + 3 * 12 + 3 * 16, bytes.size())
        << "the count, three pointers (file and path IDs) and three names of 12 letters";
}
