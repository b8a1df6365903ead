/*
 * Prints what the player's reader holds of a serialized file, and writes a small sample file
 * through SerializedFileWriter. A dump by path opens the file, walks the reader's tables into one
 * string and lets the file go; type trees are printed by the same function that callers can use
 * alone. The sample's objects are produced here, lent to the writer until the file is written, and
 * destroyed afterwards. Class names come from the class registry, so the classes have to be
 * registered before either use.
 */
#include "Tools/SerializedFileWriter/SerializedFileDump.h"

#include <cinttypes>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/ObjectModel/BaseObject/NamedObject.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectDefines.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"
#include "Runtime/Serialization/SerializedFile/SerializedFile.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
KavriStr HashText(const Hash128& hash)
{
    // Each word is padded to eight digits, so the text has 32 characters whatever the value.
    return Format("%08x%08x%08x%08x", hash.hashData.u32[0], hash.hashData.u32[1], hash.hashData.u32[2],
                  hash.hashData.u32[3]);
}

KavriStr ClassText(int classID)
{
    const KavriStr& name = Object::ClassIDToString(classID);
    // A class ID that the registry does not know has an empty name; the number is still printed.
    return Format("%d (%s)", classID, name.empty() ? "unknown" : name.c_str());
}
} // namespace

KavriStr DumpTypeTree(const TypeTree& tree, const char* indent)
{
    KavriStr text;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TypeTreeIterator node(&tree, i);
        text += indent;
        // The nodes lie in one flat list; two spaces for each level of depth bring the tree's
        // shape back.
        for (int d = 0; d < node->m_Depth; ++d)
            text += "  ";
        text += Format("%s %s size=%d version=%d index=%d flags=0x%x%s\n", node.Type(), node.Name(),
                       int(node->m_ByteSize), int(node->m_Version), int(node->m_Index), unsigned(node->m_MetaFlag),
                       node->m_IsArray ? " array" : "");
    }
    return text;
}

KavriStr DumpSerializedFile(const SerializedFile& file)
{
    KavriStr text;
    text += Format("version: %d\n", int(file.GetVersion()));
    text += Format("endianness: %s\n", file.IsBigEndian() ? "big" : "little");
    text += Format("engine version: \"%s\"\n", file.GetEngineVersion().c_str());
    text += Format("build target: %d\n", int(file.GetBuildTargetPlatform()));
    text += Format("data offset: %zu\n", file.GetDataOffset());
    text += Format("type trees: %s\n", file.HasTypeTrees() ? "yes" : "no");

    const SerializedFile::TypeMap& types = file.GetTypeMap();
    text += Format("types: %zu\n", types.size());
    for (const auto& [typeID, entry] : types)
    {
        // Negative type IDs belong to scripts and have no class name to look up. The temporary
        // string behind c_str() lives until the whole expression ends, so Format can still read
        // it.
        text += Format("  type %d: class %s", int(typeID), typeID >= 0 ? ClassText(typeID).c_str() : "script");
        if (entry.typeHash.IsValid())
            text += " hash " + HashText(entry.typeHash);
        if (entry.scriptID.IsValid())
            text += " script " + HashText(entry.scriptID);
        text +=
            entry.type != nullptr ? Format(" tree %zu nodes\n", entry.type->GetNodeCount()) : KavriStr(" no tree\n");
        if (entry.type != nullptr)
            text += DumpTypeTree(*entry.type, "    ");
    }

    const SerializedFile::ObjectMap& objects = file.GetObjects();
    text += Format("objects: %zu\n", objects.size());
    for (const ObjectEntry& entry : objects)
    {
        // byteStart counts from the data offset; adding the two gives the place in the file. With
        // a data offset of 4096 and a start of 16, the range begins at 4112.
        text += Format("  path %" PRId64 ": class %s type %d script %d bytes [%" PRId64 ", +%d)\n", entry.pathID,
                       ClassText(entry.classID).c_str(), int(entry.typeID), int(entry.scriptTypeIndex),
                       int64_t(file.GetDataOffset()) + entry.byteStart, int(entry.byteSize));
    }

    const SerializedFile::ScriptTypes& scripts = file.GetScriptTypes();
    text += Format("script types: %zu\n", scripts.size());
    for (size_t i = 0; i < scripts.size(); ++i)
        text += Format("  [%zu] file %d path %" PRId64 "\n", i, int(scripts[i].localSerializedFileIndex),
                       scripts[i].localIdentifierInFile);

    const ExternalFileRefArray& externals = file.GetExternals();
    text += Format("externals: %zu\n", externals.size());
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const ExternalFileRef& external = externals[i];
        // Numbered from 1, as references count external files; 0 means the file itself.
        text += Format("  [%zu] \"%s\" type %d guid %s\n", i + 1, external.pathName.c_str(), int(external.type),
                       GUIDToString(external.guid).c_str());
    }
    return text;
}

bool DumpSerializedFileAtPath(std::string_view path, KavriStr& text)
{
    SerializedFile* file = KAVRI_NEW(SerializedFile, kMemSerialization)();
    const bool ok =
        file->Init(KavriStr(path), ResourceImageGroup(), kSerializedFileBlockSize, 0, kNoTransferInstructionFlags);
    text = ok ? DumpSerializedFile(*file)
              : KavriStr("the reader refused the file: missing, not a serialized file of versions 2 to 14, or damaged "
                         "(see the log)\n");
    // Let go on success and failure alike, and only after the dump has been copied into the text.
    file->Release();
    return ok;
}

namespace
{
template<class T> T* ProduceSample(const char* name)
{
    // The cast holds because the class ID asked for is T's own. The result is null when the class
    // cannot be produced.
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
    if (object != nullptr)
        object->SetName(name);
    return object;
}
} // namespace

bool WriteSampleSerializedFile(std::string_view path, int version, bool bigEndian)
{
    Kavri::GameObject* gameObject = ProduceSample<Kavri::GameObject>("Sample");
    // Looked up by name, so the concrete types are not needed here; NamedObject is enough to set a
    // name.
    NamedObject* mesh = static_cast<NamedObject*>(Object::Produce(Object::StringToClassID("Mesh")));
    NamedObject* material = static_cast<NamedObject*>(Object::Produce(Object::StringToClassID("Material")));
    // One missing object cancels the write, but those already produced still reach the loop below.
    bool ok = gameObject != nullptr && mesh != nullptr && material != nullptr;
    if (ok)
    {
        mesh->SetName("SampleMesh");
        material->SetName("SampleMaterial");
        SerializedFileWriter writer;
        writer.AddExternal("sharedassets0.assets", GUID(1, 2, 3, 4), 3);
        // The writer keeps pointers to these objects and reads them only in WriteToFile, so they
        // must not be destroyed before it.
        writer.AddObject(*gameObject, 1);
        writer.AddObject(*mesh, 2);
        writer.AddObject(*material, 3);
        ok = writer.WriteToFile(path, version, bigEndian ? kBigEndian : kLittleEndian);
    }
    // The writer is gone by now, so nothing refers to the objects any more.
    for (Object* object :
         {static_cast<Object*>(gameObject), static_cast<Object*>(mesh), static_cast<Object*>(material)})
    {
        if (object != nullptr)
            DestroySingleObject(object);
    }
    return ok;
}
