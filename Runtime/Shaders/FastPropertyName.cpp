/*
 * Turns property texts into 32-bit IDs and back. Init consults one map from text to ID; on a miss
 * it tries the built-in vector, matrix and texture lists in that order, and otherwise numbers the
 * name by its place in the ordinary list. GetName reverses this by looking at the tag bits. The
 * map and the lists live in one state created on first use, which cleanup discards as a whole,
 * while the FindBuiltin functions search the lists without making an ID.
 */
#include "Runtime/Shaders/FastPropertyName.h"
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Foundation/Hash/CRC32.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Shaders/BuiltinPropertyNamesInternal.h"

namespace
{
// Compares characters because the keys are pointers: ordered by address, equal texts stored in two
// places would count as two names.
struct NameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<const char*, int32_t, NameLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId>>
    NameMap;

// A built-in lookup list: primary names then aliases, sorted by name.
struct BuiltinList
{
    dynamic_array<BuiltinNameAlias> entries{kMemShader};

    // A primary name's index is its position in `names`, while an alias brings its own, so several
    // texts can share one index. The sort comes last because the binary search in Find relies on
    // the order.
    void Build(const char* const* names, int count, const BuiltinNameAlias* aliases, int aliasCount)
    {
        for (int i = 0; i < count; ++i)
            entries.push_back(BuiltinNameAlias{names[i], i});
        for (int i = 0; i < aliasCount; ++i)
            entries.push_back(aliases[i]);
        std::sort(entries.begin(), entries.end(),
                  [](const BuiltinNameAlias& a, const BuiltinNameAlias& b) { return std::strcmp(a.name, b.name) < 0; });
    }
    bool Find(const char* name, int& outIndex) const
    {
        const BuiltinNameAlias* found =
            std::lower_bound(entries.begin(), entries.end(), name, [](const BuiltinNameAlias& entry, const char* key) {
                return std::strcmp(entry.name, key) < 0;
            });
        // The search stops at the first entry not less than `name`, which may be the end or a
        // different, later name, hence the comparison. A miss leaves `outIndex` untouched.
        if (found == entries.end() || std::strcmp(found->name, name) != 0)
            return false;
        outIndex = found->index;
        return true;
    }
};

struct PropertyNameState
{
    NameMap names;                                        // owns a copy of every interned text
    // Holds the same pointers as the map's keys, not further copies.
    dynamic_array<const char*> ordinaryNames{kMemShader}; // text by ordinary ID
    BuiltinList objectMatrices, vectors, matrices, textures;
};

// A plain pointer, zero before any constructor runs, so that static initialisers anywhere may
// intern names.
PropertyNameState* s_State = nullptr;
// Names are interned on the main, loading and render threads: every use of the state holds this
// lock (constant-initialised, so it is usable from static initialisers too).
std::mutex s_StateLock;

// The caller must already hold s_StateLock. It is not taken here because std::mutex is not
// recursive and Init calls this with the lock held.
PropertyNameState& GetState()
{
    if (!s_State)
    {
        s_State = KAVRI_NEW(PropertyNameState, kMemShader)();
        s_State->objectMatrices.Build(kBuiltinObjectMatrixNames, kBuiltinObjectMatrixNameCount, nullptr, 0);
        s_State->vectors.Build(kBuiltinVectorNames, kBuiltinVectorNameCount, kBuiltinVectorAliases,
                               kBuiltinVectorAliasCount);
        s_State->matrices.Build(kBuiltinMatrixNames, kBuiltinMatrixNameCount, kBuiltinMatrixAliases,
                                kBuiltinMatrixAliasCount);
        s_State->textures.Build(kBuiltinTextureNames, kBuiltinTextureNameCount, nullptr, 0);
    }
    return *s_State;
}

// The state made under the lock; its built-in lists never change afterwards, so they are read
// without it.
const PropertyNameState& GetBuiltinLists()
{
    std::lock_guard<std::mutex> lock(s_StateLock);
    return GetState();
}

const char* NameOrNull(const char* const* names, int count, int index)
{
    return index >= 0 && index < count ? names[index] : nullptr;
}
}

namespace Tintral
{
// `name` must be a non-null, terminated string. An alias receives the ID of the list entry it
// refers to, so GetName then returns that entry's text and not the alias.
void FastPropertyName::Init(const char* name)
{
    std::lock_guard<std::mutex> lock(s_StateLock);
    PropertyNameState& state = GetState();
    NameMap::const_iterator found = state.names.find(name);
    if (found != state.names.end())
    {
        index = found->second;
        return;
    }
    // The map stores only the pointer, so the text is copied, terminator included, and the
    // caller's string may go away afterwards.
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(KAVRI_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);

    // The lists are searched directly because FindBuiltinVector and its siblings would lock
    // s_StateLock a second time. Built-in vector 3 becomes 0x40000003 and matrix 3 becomes
    // 0x80000003, which is negative as int32_t, so a negative index other than -1 is a valid ID.
    int builtin;
    if (state.vectors.Find(name, builtin))
        index = int32_t(kBuiltinVectorTag | uint32_t(builtin));
    else if (state.matrices.Find(name, builtin))
        index = int32_t(kBuiltinMatrixTag | uint32_t(builtin));
    else if (state.textures.Find(name, builtin))
        index = int32_t(kBuiltinTextureTag | uint32_t(builtin));
    else
    {
        // Read before the push, so the ID equals the text's own position: the first ordinary name
        // gets 0.
        index = int32_t(state.ordinaryNames.size());
        state.ordinaryNames.push_back(copy);
    }
    state.names.emplace(copy, index);
}

const char* FastPropertyName::GetName() const
{
    const char* name = nullptr;
    // -1 has both tag bits set and would otherwise be taken for a built-in texture.
    if (index != -1)
    {
        switch (uint32_t(index) & kBuiltinTagMask)
        {
            case kBuiltinVectorTag: name = GetBuiltinVectorName(BuiltinIndex()); break;
            case kBuiltinMatrixTag: name = GetBuiltinMatrixName(BuiltinIndex()); break;
            case kBuiltinTextureTag: name = GetBuiltinTextureName(BuiltinIndex()); break;
            default:
            {
                // The text itself never moves; the list of texts may grow meanwhile.
                std::lock_guard<std::mutex> lock(s_StateLock);
                // An ID beyond the list, or one asked for while no state exists, ends up as
                // "<noninit>".
                if (s_State && size_t(index) < s_State->ordinaryNames.size())
                    name = s_State->ordinaryNames[size_t(index)];
            }
        }
    }
    return name ? name : "<noninit>";
}

uint32_t FastPropertyName::HashName(const char* name) { return ComputeCRC32(name, std::strlen(name)) & 0x0FFFFFFFu; }

// Hashes every interned name in turn, so the cost grows with their number. A name that has not
// been interned yet, built-in or not, is not found.
void FastPropertyName::InitFromHash(uint32_t hash)
{
    index = -1;
    std::lock_guard<std::mutex> lock(s_StateLock);
    if (!s_State)
        return;
    for (const auto& entry : s_State->names)
        if (HashName(entry.first) == hash)
            index = entry.second;
}
}

// Init does not consult the object matrix list, so a name found only there gets an ordinary ID
// when interned.
bool FindBuiltinObjectMatrix(const char* name, int& outIndex)
{
    return GetBuiltinLists().objectMatrices.Find(name, outIndex);
}
bool FindBuiltinVector(const char* name, int& outIndex) { return GetBuiltinLists().vectors.Find(name, outIndex); }
bool FindBuiltinMatrix(const char* name, int& outIndex) { return GetBuiltinLists().matrices.Find(name, outIndex); }
bool FindBuiltinTexture(const char* name, int& outIndex) { return GetBuiltinLists().textures.Find(name, outIndex); }

// This and the three getters below read constant tables, so they need neither the lock nor the
// state, and give null for an index out of range.
const char* GetBuiltinObjectMatrixName(int index)
{
    return NameOrNull(kBuiltinObjectMatrixNames, kBuiltinObjectMatrixNameCount, index);
}
const char* GetBuiltinVectorName(int index) { return NameOrNull(kBuiltinVectorNames, kBuiltinVectorNameCount, index); }
const char* GetBuiltinMatrixName(int index) { return NameOrNull(kBuiltinMatrixNames, kBuiltinMatrixNameCount, index); }
const char* GetBuiltinTextureName(int index)
{
    return NameOrNull(kBuiltinTextureNames, kBuiltinTextureNameCount, index);
}

void CleanupFastPropertyNames()
{
    if (!s_State)
        return;
    // The texts go first, as they are reachable only through the state. Freeing the map's keys
    // covers ordinaryNames too, which would otherwise be freed twice.
    for (const auto& entry : s_State->names)
        KAVRI_FREE(kMemShader, const_cast<char*>(entry.first));
    KAVRI_DELETE(s_State, kMemShader);
    // Null makes the next GetState build everything afresh. Ordinary IDs then start at 0 again, so
    // one kept from before may stand for another name.
    s_State = nullptr;
}
