#include "Runtime/Animation/LegacyPropertyBinding.h"
#include <cstring>
#include <unordered_map>
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Utility/InitializeAndCleanup.h"
#include "Runtime/ObjectModel/BaseObject/Object.h"
#include "Runtime/ObjectModel/BaseObject/ObjectTypeTree.h"
#include "Runtime/ObjectModel/ClassRegistry/ClassIDs.h"
#include "Runtime/SerializationTransfer/TypeTree/TypeTree.h"

namespace
{
// The stored layout of each class, by class ID, made from the first object bound.
typedef std::unordered_map<int, TypeTree*> TypeTreeMap;
TypeTreeMap* s_TypeTrees = nullptr;

const TypeTree& TypeTreeOfClass(Object& target)
{
    if (s_TypeTrees == nullptr)
        s_TypeTrees = KAVRI_NEW(TypeTreeMap, kMemAnimation);
    TypeTree*& tree = (*s_TypeTrees)[target.GetClassID()];
    if (tree == nullptr)
    {
        tree = KAVRI_NEW(TypeTree, kMemAnimation)(kMemAnimation);
        BuildTypeTree(target, *tree);
    }
    return *tree;
}

// The child of node named by the path part [begin, end).
TypeTreeIterator FindChild(TypeTreeIterator node, const char* begin, size_t length)
{
    for (TypeTreeIterator child = node.Children(); child; child = child.Next())
    {
        const char* name = child.Name();
        if (std::strlen(name) == length && std::strncmp(name, begin, length) == 0)
            return child;
    }
    return TypeTreeIterator();
}

int32_t FieldBindType(const TypeTreeIterator& field)
{
    const char* type = field.Type();
    if (std::strcmp(type, "float") == 0)
        return 5;
    if (std::strcmp(type, "bool") == 0)
        return 6;
    if (std::strcmp(type, "UInt8") == 0 && (field->m_MetaFlag & kMetaBooleanByte) != 0)
        return 6;
    return 0;
}

RegisterRuntimeInitializeAndCleanup s_LegacyTypeTreeCacheCallbacks(nullptr, &CleanupLegacyTypeTreeCache, 0);
} // namespace

bool BindLegacyFieldProperty(Object& target, const char* attribute, void*& value, int32_t& bindType)
{
    // A script's fields live in its managed object, and its stored layout depends on the script.
    if (target.GetClassID() == ClassID(MonoBehaviour))
        return false;
    const TypeTree& tree = TypeTreeOfClass(target);
    TypeTreeIterator node = tree.Root();
    const char* part = attribute;
    while (node)
    {
        const char* dot = std::strchr(part, '.');
        const size_t length = dot != nullptr ? size_t(dot - part) : std::strlen(part);
        node = FindChild(node, part, length);
        if (dot == nullptr)
            break;
        part = dot + 1;
    }
    if (!node)
        return false;
    const uint32_t offset = node.GetByteOffset();
    const int32_t kind = FieldBindType(node);
    // An offset with the top bit lies in a script's managed data, which is not bound here.
    if (kind == 0 || offset == TypeTree::kNoByteOffset || (offset & TypeTree::kCommonStringFlag) != 0)
        return false;
    value = reinterpret_cast<char*>(&target) + offset;
    bindType = kind;
    return true;
}

void CleanupLegacyTypeTreeCache()
{
    if (s_TypeTrees == nullptr)
        return;
    for (auto& entry : *s_TypeTrees)
        KAVRI_DELETE(entry.second, kMemAnimation);
    KAVRI_DELETE(s_TypeTrees, kMemAnimation);
    s_TypeTrees = nullptr;
}
