/*
 * Turns keyword names into bit indices and back, using a map that is created on first use and owns
 * a copy of each name. Parsing text creates the keywords it meets, while writing text sorts the
 * names, so the result does not depend on the order in which keywords were created. Each new
 * keyword also updates the word count in the default pass context, which CountShaderKeywords and
 * ShaderKeywordScope use to limit the words they touch.
 */
#include "Runtime/Shaders/ShaderKeywords.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include "Runtime/Foundation/Containers/stl_allocator.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryMacros.h"
#include "Runtime/Foundation/Strings/StringFormat.h"

namespace
{
// The map's keys are pointers, so the default order would compare addresses and a look-up with the
// caller's own string would miss an equal name.
struct KeywordLess
{
    // Byte-wise over unsigned characters, as strcmp.
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, int, KeywordLess, stl_allocator<std::pair<const char* const, int>, kMemShaderId>>
    KeywordMap;

KeywordMap* s_Keywords = nullptr;

// Position is index: InitShaderKeywordTable creates these in order on an empty table, so "POINT"
// gets 3. Inserting or moving a name shifts the indices of those after it.
const char* const kFixedKeywords[] = {"SPOT",
                                      "DIRECTIONAL",
                                      "DIRECTIONAL_COOKIE",
                                      "POINT",
                                      "POINT_COOKIE",
                                      "SHADOWS_OFF",
                                      "SHADOWS_DEPTH",
                                      "SHADOWS_SCREEN",
                                      "SHADOWS_CUBE",
                                      "SHADOWS_SOFT",
                                      "SHADOWS_SPLIT_SPHERES",
                                      "SHADOWS_NATIVE",
                                      "SHADOWS_SINGLE_CASCADE",
                                      "LIGHTMAP_OFF",
                                      "LIGHTMAP_ON",
                                      "DIRLIGHTMAP_OFF",
                                      "DIRLIGHTMAP_COMBINED",
                                      "DIRLIGHTMAP_SEPARATE",
                                      "DYNAMICLIGHTMAP_OFF",
                                      "DYNAMICLIGHTMAP_ON",
                                      "FOG_LINEAR",
                                      "FOG_EXP",
                                      "FOG_EXP2",
                                      "VERTEXLIGHT_ON",
                                      "SOFTPARTICLES_ON",
                                      "KAVRI_HDR_ON",
                                      "LOD_FADE_PERCENTAGE",
                                      "LOD_FADE_CROSSFADE"};

// The first loop measures the text so that the second appends without reallocating: "A" and "BC"
// give 1 + (2 + 1) = 4 for "A BC". outText must not be an element of names, because it is cleared
// before they are read.
void JoinNames(const std::vector<KavriStr>& names, KavriStr& outText)
{
    size_t length = 0;
    for (const KavriStr& name : names)
        length += name.size() + (length ? 1 : 0);
    outText.clear();
    outText.reserve(length);
    for (const KavriStr& name : names)
    {
        if (!outText.empty())
            outText += ' ';
        outText += name;
    }
}
}

Tintral::ShaderPassContext& GetDefaultPassContext()
{
    static Tintral::ShaderPassContext s_Context;
    return s_Context;
}

void InitShaderKeywordTable()
{
    if (s_Keywords)
        return;
    // The pointer is set before the loop because CreateShaderKeyword calls this function again;
    // the nested call then returns at once.
    s_Keywords = KAVRI_NEW(KeywordMap, kMemShader)();
    for (const char* name : kFixedKeywords)
        CreateShaderKeyword(name);
}

void CleanupShaderKeywordTable()
{
    if (!s_Keywords)
        return;
    // The map does not own the text its keys point to, so the names are freed first. Afterwards
    // the map may only be destroyed, as a search would read freed keys. Indices from 28 up may
    // stand for other names once the table is rebuilt.
    for (const auto& entry : *s_Keywords)
        KAVRI_FREE(kMemShader, const_cast<char*>(entry.first));
    KAVRI_DELETE(s_Keywords, kMemShader);
    s_Keywords = nullptr;
}

int CreateShaderKeyword(const char* name)
{
    InitShaderKeywordTable();
    // The search comes before the limit check, so known names keep their own index even when the
    // table is full.
    KeywordMap::const_iterator found = s_Keywords->find(name);
    if (found != s_Keywords->end())
        return found->second;

    // Entries are never removed singly, so the size is also the next free index.
    const int count = int(s_Keywords->size());
    if (count >= kMaxShaderKeywords)
    {
        KavriStr text = Format("Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
                               "You will have to delete some shaders or make them use less keywords.\n"
                               "Keywords used in project now:",
                               int(kMaxShaderKeywords), name);
        for (const auto& entry : *s_Keywords)
        {
            text += ' ';
            text += entry.first;
        }
        DebugStringToFileOnce(text.c_str(), kError, 0);
        // The ignored keyword shares the last bit with the keyword that owns it.
        return kMaxShaderKeywords - 1;
    }
    // The map keeps the key pointer, and the caller's text may be short-lived, like the reused
    // piece in ShaderKeywordSetFromString.
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(KAVRI_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    s_Keywords->emplace(copy, count);
    // Index 31 gives 31 / 32 + 1 = 1 word, index 32 gives 2 and index 127 gives 4.
    GetDefaultPassContext().keywordWordCount = count / 32 + 1;
    return count;
}

KavriStr GetShaderKeywordName(int index)
{
    InitShaderKeywordTable();
    // The map is ordered by name, so finding an index means walking the entries.
    for (const auto& entry : *s_Keywords)
        if (entry.second == index)
            return KavriStr(entry.first);
    return KavriStr();
}

void ShaderKeywordSetFromString(const char* text, ShaderKeywordSet& outSet)
{
    outSet.Reset();
    KavriStr piece;
    // Empty pieces are skipped: "A  B " splits into "A", "", "B" and "", and enables two keywords.
    // A name not seen before takes up a new index.
    for (const char* start = text;;)
    {
        const char* end = std::strchr(start, ' ');
        const size_t length = end ? size_t(end - start) : std::strlen(start);
        if (length > 0)
        {
            piece.assign(start, length);
            outSet.Enable(CreateShaderKeyword(piece.c_str()));
        }
        if (!end)
            break;
        start = end + 1;
    }
}

void GetShaderKeywordSetNames(const ShaderKeywordSet& set, std::vector<KavriStr>& outNames)
{
    outNames.clear();
    int bits = 0;
    for (uint32_t word : set.words)
        bits += std::popcount(word);
    outNames.reserve(size_t(bits));
    for (int index = 0; index < kMaxShaderKeywords; ++index)
        if (set.IsEnabled(index))
            outNames.push_back(GetShaderKeywordName(index));
    std::sort(outNames.begin(), outNames.end());
}

void ShaderKeywordSetToString(const ShaderKeywordSet& set, KavriStr& outText)
{
    std::vector<KavriStr> names;
    GetShaderKeywordSetNames(set, names);
    JoinNames(names, outText);
}

void ShaderKeywordNamesToString(const std::vector<KavriStr>& names, KavriStr& outText)
{
    std::vector<KavriStr> sorted(names);
    std::sort(sorted.begin(), sorted.end());
    JoinNames(sorted, outText);
}

int CountShaderKeywords(const ShaderKeywordSet& set)
{
    // The clamp keeps the loop inside the four words. With 40 keywords the count is 39 / 32 + 1 =
    // 2, so words 2 and 3 are ignored.
    const int words = std::clamp(GetDefaultPassContext().keywordWordCount, 0, 4);
    int count = 0;
    for (int i = 0; i < words; ++i)
        count += std::popcount(set.words[i]);
    return count;
}

// The whole set is saved before the body changes it.
ShaderKeywordScope::ShaderKeywordScope(Tintral::ShaderPassContext& context, const ShaderKeywordSet& extra)
    : m_Context(context), m_Saved(context.keywords)
{
    const int words = std::clamp(context.keywordWordCount, 0, 4);
    for (int i = 0; i < words; ++i)
        context.keywords.words[i] |= extra.words[i];
}

// Everything done to the context's keywords during the scope is undone, so nested scopes must end
// in reverse order.
ShaderKeywordScope::~ShaderKeywordScope() { m_Context.keywords = m_Saved; }
