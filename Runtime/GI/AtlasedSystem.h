#pragma once
// The GI kit's outputs of one system written straight into the engine's atlas texture: for each
// output kind the kit asks for, the address of the system's rectangle in the atlas texture's
// pixels and the atlas's row pitch (EnlightenRuntimeManager::GetSystemOutputPointer); each output
// the kit marks written is committed as a changed texture (FlagSystemTextureChanged), which the
// manager uploads after the update. The runtime manager makes one for each system the kit adds.
//
// PrepareOutput and CommitWrittenOutputs run on the main thread; SetOutputWritten on the kit's
// worker that wrote the output, which only sets this system's flag. The kit's worker thread
// destroys it when the system is removed, so its destructor touches nothing but itself.
#include "External/GIKit/GIKitOutputs.h"
#include "Runtime/Foundation/Utility/Hash128.h"

// What an AtlasedSystem asks of the runtime manager (EnlightenRuntimeManager.h).
class GISystemOutputTextures
{
public:
    virtual ~GISystemOutputTextures() = default;
    virtual uint8_t* GetSystemOutputPointer(const Hash128& systemGuid, int kind) = 0;
    virtual int GetSystemOutputRowPitch(const Hash128& systemGuid) const = 0;
    virtual void FlagSystemTextureChanged(const Hash128& systemGuid, int kind) = 0;
};

class AtlasedSystem : public GIKit::SystemOutputs
{
public:
    AtlasedSystem(GISystemOutputTextures& manager, const Hash128& guid);
    ~AtlasedSystem() override;

    uint8_t* PrepareOutput(int kind) override;
    uint8_t* GetOutputAddress(int kind) const override;
    int GetOutputRowPitch(int kind) const override;
    void SetOutputWritten(int kind, bool written) override;
    void CommitWrittenOutputs() override;

private:
    GISystemOutputTextures& m_Manager;
    Hash128 m_Guid;
    uint8_t* m_OutputAddress[GIKit::kOutputKindCount] = {};
    int m_OutputRowPitch[GIKit::kOutputKindCount] = {};
    bool m_OutputWritten[GIKit::kOutputKindCount] = {};
};
