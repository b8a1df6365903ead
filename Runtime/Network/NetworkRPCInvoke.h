#pragma once
// The two ends of a script remote procedure call that touch scripts: before sending, the target
// methods are found on the game object's scripts (they must carry the "RPC" attribute), the
// managed arguments are checked against the declared parameters and written; on arrival, the
// parameters are read back into managed values and every script of the object that has the
// method runs it, in component order.
//
// Parameter kinds: bool (1 bit), int, float, string (compressed, 4096 limit), NetworkPlayer,
// NetworkViewID, Vector3, Quaternion, one-dimensional arrays of those and of byte (a count, then
// the elements' bytes), and a last NetworkMessageInfo filled by the receiver.
#include <cstdint>
#include <string>

namespace NetKit
{
class BitStream;
struct SystemAddress;
} // namespace NetKit
namespace Kavri
{
class GameObject;
}
class NetworkView;
struct NetworkViewID;

// Arrays that arrive with more elements than this are refused (the count comes from the sender).
const int32_t kMaxRPCArrayElements = 1 << 20;

// `managedArguments` is the managed object[] of the call (may be null for no arguments).
bool PackRPCParameters(Kavri::GameObject& object, const std::string& name, NetKit::BitStream& stream,
                       void* managedArguments, const NetworkView& view);
bool InvokeRPC(Kavri::GameObject& object, const std::string& name, NetKit::BitStream& stream,
               const NetKit::SystemAddress& sender, int64_t time, const NetworkViewID& viewID, const NetworkView& view);
