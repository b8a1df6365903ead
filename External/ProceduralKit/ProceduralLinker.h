#pragma once
// The linker: joins pushed packages into one linked package. Every UID a pushed package brings
// that an earlier push already holds (an input's, or a graph output's) is replaced by a new one,
// above every UID the linker holds, and reported through the collision callback before the push
// returns. Outputs are then built from channels of the graph outputs (CreateOutput), inputs may
// be fixed to constants, and Link writes the linked package holding the selected built outputs
// (all of them when none is selected).
//
// Every call returns 0 on success and a LinkerError otherwise; LastError says why.
#include <cstdint>
#include <string>
#include <vector>
#include "External/ProceduralKit/ProceduralPackage.h"

namespace ProceduralKit
{
enum LinkerError : int
{
    kLinkerOk = 0,
    kLinkerBadPackage = 1,
    kLinkerUnknownUid = 2,
    kLinkerBadArgument = 3,
    kLinkerNothingToLink = 4,
};

enum CollisionKind : int
{
    kCollisionOutput = 0,
    kCollisionInput = 1,
};

enum SelectCode : int
{
    kSelectOutput = 1,
    kSelectClear = 2,
};

class Linker
{
public:
    using CollisionCallback = void (*)(void* user, int kind, uint32_t previousUid, uint32_t newUid);
    void SetCollisionCallback(CollisionCallback callback, void* user);

    int PushAssembly(const uint8_t* bytes, size_t size);
    int SetConstantInput(uint32_t inputUid, const int32_t values[4]);
    int CreateOutput(uint32_t& newUid, uint8_t format, uint8_t mipCount, int sharing,
                     const ChannelDescriptor& channels);
    int SelectOutputs(int code, uint32_t uid);
    // The bytes stay owned by the linker until it goes away.
    int Link(const uint8_t*& data, size_t& size);

    const std::string& LastError() const { return m_Error; }

private:
    uint32_t NewUid() { return ++m_HighestUid; }
    void NoteUid(uint32_t uid) { m_HighestUid = uid > m_HighestUid ? uid : m_HighestUid; }
    void RenameInputs(Package& pushed);
    void RenameOutputs(Package& pushed);
    int Fail(int code, std::string why);

    Package m_Joined;
    std::vector<uint32_t> m_Selected;
    std::vector<uint8_t> m_Linked;
    uint32_t m_HighestUid = 0;
    CollisionCallback m_Collision = nullptr;
    void* m_CollisionUser = nullptr;
    std::string m_Error;
};
} // namespace ProceduralKit
