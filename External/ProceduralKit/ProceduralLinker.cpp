/*
 * Gathers pushed packages in m_Joined and serialises a copy of it on Link. PushAssembly parses a
 * package, renames UIDs that clash, shifts its node indices behind the held ones and appends it.
 * CreateOutput, SetConstantInput and SelectOutputs look UIDs up in what is held so far, so they
 * must follow the call that brought the UID in, and must use the new UID where the callback
 * reported one.
 */
#include "External/ProceduralKit/ProceduralLinker.h"

#include <algorithm>

namespace ProceduralKit
{
void Linker::SetCollisionCallback(CollisionCallback callback, void* user)
{
    m_Collision = callback;
    m_CollisionUser = user;
}

int Linker::Fail(int code, std::string why)
{
    // A later success does not clear the text, so it belongs to the last failure, not necessarily
    // to the last call.
    m_Error = std::move(why);
    return code;
}

void Linker::RenameInputs(Package& pushed)
{
    for (InputDecl& input : pushed.inputs)
    {
        if (FindInputByUid(m_Joined, input.uid) == nullptr)
            continue;
        uint32_t previous = input.uid, renamed = NewUid();
        input.uid = renamed;
        // The pushed nodes must follow the rename, or they would read the input that an earlier
        // push brought under the same UID.
        for (Node& node : pushed.nodes)
        {
            for (ParamBinding& binding : node.bindings)
                binding.inputUid = binding.inputUid == previous ? renamed : binding.inputUid;
            node.imageInputUid = node.imageInputUid == previous ? renamed : node.imageInputUid;
        }
        if (m_Collision)
            m_Collision(m_CollisionUser, kCollisionInput, previous, renamed);
    }
}

void Linker::RenameOutputs(Package& pushed)
{
    for (GraphOutput& output : pushed.outputs)
    {
        bool taken = std::any_of(m_Joined.outputs.begin(), m_Joined.outputs.end(),
                                 [&](const GraphOutput& held) { return held.uid == output.uid; });
        if (!taken)
            continue;
        uint32_t previous = output.uid;
        output.uid = NewUid();
        if (m_Collision)
            m_Collision(m_CollisionUser, kCollisionOutput, previous, output.uid);
    }
}

int Linker::PushAssembly(const uint8_t* bytes, size_t size)
{
    Package pushed;
    std::string error;
    if (!ReadPackage(bytes, size, pushed, error))
        return Fail(kLinkerBadPackage, error);
    if (!pushed.builtOutputs.empty())
        return Fail(kLinkerBadPackage, "a linked package cannot be pushed again");
    // Every test that can refuse the push comes before the first change to m_Joined or
    // m_HighestUid, so a failed push leaves both as they were.
    if (m_Joined.nodes.size() + pushed.nodes.size() > kMaxNodes ||
        m_Joined.inputs.size() + pushed.inputs.size() > kMaxInputs ||
        m_Joined.outputs.size() + pushed.outputs.size() > kMaxOutputs)
        return Fail(kLinkerBadPackage, "the joined packages hold more nodes, inputs or outputs than a package may");
    // Noting all pushed UIDs before renaming keeps a new UID off one that waits later in the same
    // package. Example: 5 is held and the package brings 5 and 6. The mark rises to 6 and the
    // clashing 5 becomes 7; without this step it would become 6 and clash again.
    for (const InputDecl& input : pushed.inputs)
        NoteUid(input.uid);
    for (const GraphOutput& output : pushed.outputs)
        NoteUid(output.uid);
    RenameInputs(pushed);
    RenameOutputs(pushed);
    // Taken before the loop appends nodes. With 3 nodes held, pushed node 0 becomes 3 and a source
    // of 1 becomes 4; kNoSource is a marker and must not shift.
    uint16_t offset = uint16_t(m_Joined.nodes.size());
    for (Node& node : pushed.nodes)
    {
        for (uint16_t& source : node.sources)
            source = source == kNoSource ? kNoSource : uint16_t(source + offset);
        m_Joined.nodes.push_back(std::move(node));
    }
    for (GraphOutput& output : pushed.outputs)
    {
        output.node = uint16_t(output.node + offset);
        m_Joined.outputs.push_back(std::move(output));
    }
    for (InputDecl& input : pushed.inputs)
        m_Joined.inputs.push_back(std::move(input));
    return kLinkerOk;
}

int Linker::SetConstantInput(uint32_t inputUid, const int32_t values[4])
{
    for (InputDecl& input : m_Joined.inputs)
        if (input.uid == inputUid)
        {
            // An "$outputsize" above the limit is stored here and refused only when Link runs
            // CheckPackage.
            input.fixed = true;
            for (size_t i = 0; i < 4; ++i)
                input.value[i] = float(values[i]);
            return kLinkerOk;
        }
    return Fail(kLinkerUnknownUid, "no input has the UID " + std::to_string(inputUid));
}

int Linker::CreateOutput(uint32_t& newUid, uint8_t format, uint8_t mipCount, int, const ChannelDescriptor& channels)
{
    if (!IsSupportedFormat(format))
        return Fail(kLinkerBadArgument, "the output format " + std::to_string(format) + " is not one the kit renders");
    for (const ChannelSource& source : channels.slots)
    {
        bool known = std::any_of(m_Joined.outputs.begin(), m_Joined.outputs.end(),
                                 [&](const GraphOutput& output) { return output.uid == source.outputUid; });
        if (!known || source.channel < 0 || source.channel > 3)
            return Fail(kLinkerUnknownUid, "a channel names the unknown output " + std::to_string(source.outputUid));
    }
    if (m_Joined.builtOutputs.size() >= kMaxOutputs)
        return Fail(kLinkerBadArgument, "too many built outputs");
    BuiltOutput built;
    built.uid = newUid = NewUid();
    built.format = format;
    built.mipCount = mipCount;
    built.channels = channels;
    m_Joined.builtOutputs.push_back(built);
    return kLinkerOk;
}

int Linker::SelectOutputs(int code, uint32_t uid)
{
    if (code == kSelectClear)
        return m_Selected.clear(), kLinkerOk;
    if (code != kSelectOutput)
        return Fail(kLinkerBadArgument, "unknown selection code " + std::to_string(code));
    bool known = std::any_of(m_Joined.builtOutputs.begin(), m_Joined.builtOutputs.end(),
                             [&](const BuiltOutput& built) { return built.uid == uid; });
    if (!known)
        return Fail(kLinkerUnknownUid, "no built output has the UID " + std::to_string(uid));
    // Link walks the built outputs and only searches this list, so a UID selected twice is still
    // written once, and the order is that of creation.
    m_Selected.push_back(uid);
    return kLinkerOk;
}

int Linker::Link(const uint8_t*& data, size_t& size)
{
    if (m_Joined.nodes.empty())
        return Fail(kLinkerNothingToLink, "no package was pushed");
    // The selection filters a copy, so the linker keeps all built outputs and can link again with
    // another selection.
    Package linked = m_Joined;
    if (!m_Selected.empty())
    {
        std::vector<BuiltOutput> kept;
        for (const BuiltOutput& built : m_Joined.builtOutputs)
            if (std::find(m_Selected.begin(), m_Selected.end(), built.uid) != m_Selected.end())
                kept.push_back(built);
        linked.builtOutputs = std::move(kept);
    }
    std::string error;
    if (!CheckPackage(linked, error))
        return Fail(kLinkerBadPackage, error);
    // The caller's pointer leads into m_Linked, so the next successful Link ends its validity.
    m_Linked = WritePackage(linked);
    data = m_Linked.data();
    size = m_Linked.size();
    return kLinkerOk;
}
} // namespace ProceduralKit
