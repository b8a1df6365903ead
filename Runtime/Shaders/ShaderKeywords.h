#pragma once
// Shader keywords: every keyword name the engine meets gets a small global index once, in one
// process-wide table, and keywords are then handled as bits of a 128-bit set. Index i is bit
// (i mod 32) of word (i / 32). The table starts with 28 fixed keywords ("SPOT" is 0,
// "LOD_FADE_CROSSFADE" 27); past 128 names every new name shares index 127 and an error is
// logged (once per distinct text). Only names are ever serialized: indices are process-local.
// Main thread only; nothing is locked.
#include <cstdint>
#include <vector>
#include "Runtime/Foundation/Containers/KavriString.h"

enum
{
    kMaxShaderKeywords = 128
};

struct ShaderKeywordSet // 16 bytes
{
    uint32_t words[4] = {};

    void Enable(int index) { words[index >> 5] |= 1u << (index & 31); }
    void Disable(int index) { words[index >> 5] &= ~(1u << (index & 31)); }
    bool IsEnabled(int index) const { return (words[index >> 5] >> (index & 31)) & 1u; }
    void Reset() { words[0] = words[1] = words[2] = words[3] = 0; }
    bool operator==(const ShaderKeywordSet& other) const
    {
        return words[0] == other.words[0] && words[1] == other.words[1] && words[2] == other.words[2] &&
               words[3] == other.words[3];
    }
};

namespace Tintral
{
class PropertySheet;

// The keyword state of a frame's pass context: the number of 32-bit words that hold every
// keyword created so far (1 to 4), and the keywords enabled for the frame.
class ShaderPassContext
{
public:
    int32_t keywordWordCount = 1;
    ShaderKeywordSet keywords;
    // The global shader properties (the frame's context gets its sheet at start-up).
    PropertySheet* properties = nullptr;
};
}

// The frame's global pass context. Its global property sheet comes from a start-up entry of
// order 0 and goes at shutdown.
Tintral::ShaderPassContext& GetDefaultPassContext();

// The keyword's index; adds the name when new (any text, the empty one included).
int CreateShaderKeyword(const char* name);
// The empty text when no keyword has the index.
KavriStr GetShaderKeywordName(int index);
// The bits of every non-empty piece between single spaces (tabs belong to names).
void ShaderKeywordSetFromString(const char* text, ShaderKeywordSet& outSet);
// Names of the set bits, sorted ascending.
void GetShaderKeywordSetNames(const ShaderKeywordSet& set, std::vector<KavriStr>& outNames);
// Those names joined by single spaces.
void ShaderKeywordSetToString(const ShaderKeywordSet& set, KavriStr& outText);
// A sorted copy of the names joined by single spaces; no keyword is created.
void ShaderKeywordNamesToString(const std::vector<KavriStr>& names, KavriStr& outText);
// Set bits within the context's keyword word count.
int CountShaderKeywords(const ShaderKeywordSet& set);

void InitShaderKeywordTable();
// Frees the table; a later use creates it again with the fixed keywords.
void CleanupShaderKeywordTable();

// Adds a material's keywords to a pass context for exactly one pass set-up: ORs the extra set
// into the context's words in use, and restores the context's set when it ends.
class ShaderKeywordScope
{
public:
    ShaderKeywordScope(Tintral::ShaderPassContext& context, const ShaderKeywordSet& extra);
    ~ShaderKeywordScope();
    ShaderKeywordScope(const ShaderKeywordScope&) = delete;
    ShaderKeywordScope& operator=(const ShaderKeywordScope&) = delete;

private:
    Tintral::ShaderPassContext& m_Context;
    ShaderKeywordSet m_Saved;
};
