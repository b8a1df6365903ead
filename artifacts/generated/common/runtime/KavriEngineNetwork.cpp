// KavriEngine.Network, NetworkPlayer, NetworkViewID and Ping: the legacy networking's calls that
// do not belong to a network view, each forwarding to the network manager (slot 13). Without a
// manager (a data folder that has none) the getters answer neutrally and the rest does nothing.
// The network view, bit stream and master-server calls are in KavriEngineNetworkView.cpp.
#include "External/NetKit/NetKitAddress.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ICallString.h"
#include "Runtime/Mono/ScriptingBindingSupport.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingGlue.h"
#include "Runtime/Mono/ScriptingManager.h"
#include "Runtime/Mono/ScriptingWrappers.h"
#include "Runtime/Network/NetworkAddresses.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkPing.h"
#include "Runtime/ObjectModel/GameObject/GameObject.h"

#include <string>
#include <vector>

namespace
{
// No caller keeps this pointer across calls: the test for null and the use that follows it each
// ask again. New code must make the same test before it dereferences the result.
NetworkManager* Manager() { return GetNetworkManagerPtr(); }

MonoString* ManagedString(const std::string& text)
{
    // Size and data are passed together, so a zero byte inside the text does not cut the managed
    // string short.
    return scripting_string_new_len(text.data(), unsigned(text.size()));
}

std::string Text(ICallString value)
{
    // The converted text is held in a named local so that its buffer outlives the copy below. The
    // network code takes std::string, which is why the text changes type here.
    KavriStr text = value.AsUTF8();
    return std::string(text.c_str(), text.size());
}

const CommonScriptingClasses* NetworkClasses()
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // The result points at the scripting manager's own class table, so nobody frees it. It is null
    // without a scripting manager, and single classes in it can be null as well; callers test
    // both.
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}

// The endpoint's address as text (without port), "" while unset.
MonoString* EndpointText(const NetKit::SystemAddress& address)
{
    // An address of 0 is what counts as unset. The port is not looked at, so an endpoint with only
    // a port set still reads as an empty string.
    return ManagedString(address.address == 0 ? std::string() : address.ToString(false));
}

void SetEndpointText(NetKit::SystemAddress& address, ICallString text)
{
    // Parsing goes into a copy, so text that fails to parse leaves the stored endpoint as it was
    // and only logs an error. On success just the address is copied back, and the stored port
    // stays even if the text held another one.
    NetKit::SystemAddress parsed = address;
    if (parsed.FromString(Text(text).c_str(), address.port))
        address.address = parsed.address;
    else
        ErrorString("Could not parse the address given for the network endpoint");
}

// --- Network ---------------------------------------------------------------------------------

int Network_CUSTOM_InitializeServer(int connections, int listenPort, bool useNat)
{
    // Without a manager the script gets the same code as for a socket that could not be created,
    // so it has one error path to handle and no exception.
    return Manager() ? Manager()->InitializeServer(connections, listenPort, useNat) : kCreateSocketOrThreadFailure;
}

int Network_CUSTOM_Internal_InitializeServerDeprecated(int connections, int listenPort)
{
    // The older two-argument form is the same call with NAT turned off.
    return Network_CUSTOM_InitializeServer(connections, listenPort, false);
}

MonoString* Network_Get_Custom_PropIncomingPassword()
{
    return ManagedString(Manager() ? Manager()->GetIncomingPassword() : std::string());
}

void Network_Set_Custom_PropIncomingPassword(ICallString password)
{
    if (Manager())
        Manager()->SetIncomingPassword(Text(password));
}

int Network_Get_Custom_PropLogLevel() { return Manager() ? Manager()->GetDebugLevel() : 0; }
void Network_Set_Custom_PropLogLevel(int level)
{
    if (Manager())
        Manager()->SetDebugLevel(level);
}

void Network_CUSTOM_InitializeSecurity()
{
    if (Manager())
        Manager()->InitializeSecurity();
}

int Network_CUSTOM_Internal_ConnectToSingleIP(ICallString ip, int remotePort, int localPort, ICallString password)
{
    // The texts are converted only on the branch that has a manager; otherwise neither the address
    // nor the password is read.
    return Manager() ? Manager()->Connect(Text(ip), remotePort, localPort, Text(password))
                     : kCreateSocketOrThreadFailure;
}

int Network_CUSTOM_Internal_ConnectToGuid(ICallString guid, ICallString password)
{
    NetKit::Guid parsed;
    // The GUID is parsed before the manager is looked up, so malformed text gives
    // kIncorrectParameters even when there is no manager.
    if (!NetKit::Guid::FromString(Text(guid).c_str(), parsed))
    {
        ErrorString("The GUID given to Network.Connect is not a decimal number");
        return kIncorrectParameters;
    }
    return Manager() ? Manager()->ConnectThroughNAT(parsed.value, Text(password)) : kCreateSocketOrThreadFailure;
}

int Network_CUSTOM_Internal_ConnectToIPs(MonoArray* ips, int remotePort, int localPort, ICallString password)
{
    std::vector<std::string> hosts;
    // The managed strings are copied into native ones before the manager is called, so the
    // connection code holds no references into the managed array.
    for (uintptr_t i = 0, n = mono_array_length_safe_wrapper(ips); i < n; ++i)
    {
        // The array holds references, so the element size is that of a pointer, and the slot is
        // read once to get the string.
        MonoString* host = *static_cast<MonoString**>(scripting_array_element_ptr(ips, i, sizeof(MonoString*)));
        // A null entry becomes an empty host name and is not skipped, so the native list keeps the
        // length and order of the managed one.
        KavriStr text = host != nullptr ? scripting_cpp_string_for(host) : KavriStr();
        hosts.emplace_back(text.c_str(), text.size());
    }
    return Manager() ? Manager()->ConnectToAddressList(hosts, remotePort, localPort, Text(password))
                     : kCreateSocketOrThreadFailure;
}

void Network_CUSTOM_Disconnect(int timeout)
{
    // The clamp comes before the cast because the manager takes an unsigned timeout: -1 would
    // otherwise turn into 4294967295, and here it becomes 0.
    if (Manager())
        Manager()->Disconnect(uint32_t(timeout < 0 ? 0 : timeout), true);
}

void Network_CUSTOM_CloseConnection(int player, bool sendNotice)
{
    if (Manager())
        Manager()->CloseConnection(player, sendNotice);
}

MonoArray* Network_Get_Custom_PropConnections()
{
    const CommonScriptingClasses* classes = NetworkClasses();
    std::vector<int> ids;
    // The IDs are gathered first because the managed array needs its final size when it is
    // created.
    if (Manager())
        for (const ConnectedPlayer& player : Manager()->GetPlayers())
            ids.push_back(player.playerID);
    // A missing NetworkPlayer class gives null, while a missing network manager gives an array of
    // length 0.
    if (classes == nullptr || classes->networkPlayer == nullptr)
        return nullptr;
    MonoArray* array = scripting_array_new(classes->networkPlayer, ids.size());
    // Each element is written as a bare int, so the managed NetworkPlayer must remain a value type
    // made of just the player ID. A further field there would break both the stride and the
    // contents. Integers hold no references, so no write barrier is needed, unlike the host list
    // in the included file.
    for (size_t i = 0; i < ids.size(); ++i)
        *static_cast<int*>(scripting_array_element_ptr(array, i, sizeof(int))) = ids[i];
    return array;
}

// Without a manager the ID is -1, the same answer that Internal_GetOwner gives for the owner of a
// view ID.
int Network_CUSTOM_Internal_GetPlayer() { return Manager() ? Manager()->GetPlayerID() : -1; }

// The ID goes back through the caller's pointer. Without a manager it is a default-constructed
// one, the same value that the Unassigned property returns.
void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID* viewID)
{
    *viewID = Manager() ? Manager()->AllocateViewID() : NetworkViewID();
}

MonoObject* Network_CUSTOM_INTERNAL_CALL_Instantiate(MonoObject* prefab, Vector3f* position, Quaternionf* rotation,
                                                     int group)
{
    Object* object = ScriptingObjectArgument<Object>(prefab);
    // A prefab without a native object raises before the manager is looked up, so the script sees
    // this mistake even where no manager exists.
    if (object == nullptr)
        Scripting::RaiseNullExceptionObject(prefab);
    if (Manager() == nullptr)
        return nullptr;
    // The manager returns the native object it made, and the script receives the managed wrapper
    // for it.
    return Scripting::ScriptingWrapperFor(Manager()->Instantiate(*object, *position, *rotation, group));
}

void Network_CUSTOM_INTERNAL_CALL_Destroy(NetworkViewID* viewID)
{
    if (Manager())
        Manager()->Destroy(*viewID);
}

void Network_CUSTOM_DestroyPlayerObjects(int player)
{
    if (Manager())
        Manager()->DestroyPlayerObjects(player);
}

void Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs(int player, NetworkViewID* viewID, uint32_t groupMask)
{
    if (Manager())
        Manager()->RemoveRPCs(player, *viewID, groupMask);
}

// Client and server are both false when there is no manager, so a script cannot infer one from the
// absence of the other.
bool Network_Get_Custom_PropIsClient() { return Manager() && Manager()->GetPeerType() == NetworkManager::kClient; }
bool Network_Get_Custom_PropIsServer() { return Manager() && Manager()->GetPeerType() == NetworkManager::kServer; }
int Network_Get_Custom_PropPeerType() { return Manager() ? Manager()->GetPeerType() : 0; }

void Network_CUSTOM_SetLevelPrefix(int prefix)
{
    if (Manager())
        Manager()->SetLevelPrefix(prefix);
}

// A ping of -1 marks the lack of a manager, since 0 could be read as a real time.
int Network_CUSTOM_GetLastPing(int player) { return Manager() ? Manager()->GetLastPing(player) : -1; }

float Network_Get_Custom_PropSendRate() { return Manager() ? Manager()->GetSendRate() : 0.0f; }
void Network_Set_Custom_PropSendRate(float rate)
{
    if (Manager())
        Manager()->SetSendRate(rate);
}

bool Network_Get_Custom_PropIsMessageQueueRunning() { return Manager() && Manager()->GetMessageQueueRunning(); }
void Network_Set_Custom_PropIsMessageQueueRunning(bool running)
{
    if (Manager())
        Manager()->SetMessageQueueRunning(running);
}

void Network_CUSTOM_SetReceivingEnabled(int player, int group, bool enabled)
{
    if (Manager())
        Manager()->SetReceivingEnabled(player, group, enabled);
}

void Network_CUSTOM_Internal_SetSendingGlobal(int group, bool enabled)
{
    if (Manager())
        Manager()->SetSendingGlobal(group, enabled);
}

void Network_CUSTOM_Internal_SetSendingSpecific(int player, int group, bool enabled)
{
    if (Manager())
        Manager()->SetSendingEnabled(player, group, enabled);
}

// The time is written through a pointer and is 0.0 without a manager, so the caller's variable is
// set on both paths.
void Network_CUSTOM_Internal_GetTime(double* time) { *time = Manager() ? Manager()->GetTime() : 0.0; }

int Network_Get_Custom_PropMinimumAllocatableViewIDs()
{
    return Manager() ? Manager()->GetMinimumAllocatableViewIDs() : 0;
}
void Network_Set_Custom_PropMinimumAllocatableViewIDs(int count)
{
    if (Manager())
        Manager()->SetMinimumAllocatableViewIDs(count);
}

bool Network_Get_Custom_PropUseNat() { return Manager() && Manager()->GetUseNat(); }
void Network_Set_Custom_PropUseNat(bool use)
{
    // The setter runs only when the value changes, so assigning the current value again has no
    // effect on the manager.
    if (Manager() && Manager()->GetUseNat() != use)
        Manager()->SetUseNat(use);
}

MonoString* Network_Get_Custom_PropNatFacilitatorIP()
{
    return Manager() ? EndpointText(Manager()->FacilitatorAddress()) : ManagedString("");
}
void Network_Set_Custom_PropNatFacilitatorIP(ICallString text)
{
    // FacilitatorAddress gives access to the manager's own endpoint, so the text is parsed
    // straight into it and no setter call follows.
    if (Manager())
        SetEndpointText(Manager()->FacilitatorAddress(), text);
}
int Network_Get_Custom_PropNatFacilitatorPort() { return Manager() ? Manager()->FacilitatorAddress().port : 0; }
void Network_Set_Custom_PropNatFacilitatorPort(int port)
{
    // Ports are 16 bits wide and the cast keeps the low 16 bits, so the value should lie between 0
    // and 65535; 65536 would be stored as 0.
    if (Manager())
        Manager()->FacilitatorAddress().port = uint16_t(port);
}

// The first argument tells the two tests apart: false here for the plain test, true for the NAT
// test below. Both answer -1 without a manager.
int Network_CUSTOM_TestConnection(bool force) { return Manager() ? Manager()->TestConnection(false, force) : -1; }
int Network_CUSTOM_TestConnectionNAT(bool force) { return Manager() ? Manager()->TestConnection(true, force) : -1; }

MonoString* Network_Get_Custom_PropConnectionTesterIP()
{
    return Manager() ? EndpointText(Manager()->ConnectionTesterAddress()) : ManagedString("");
}
void Network_Set_Custom_PropConnectionTesterIP(ICallString text)
{
    if (!Manager())
        return;
    // Unlike the facilitator, the tester's address is changed on a copy and handed back through a
    // setter. Text that fails to parse leaves the copy unchanged, and the setter is then called
    // with the old address.
    NetKit::SystemAddress address = Manager()->ConnectionTesterAddress();
    SetEndpointText(address, text);
    Manager()->SetConnectionTesterAddress(address);
}
int Network_Get_Custom_PropConnectionTesterPort() { return Manager() ? Manager()->ConnectionTesterAddress().port : 0; }
void Network_Set_Custom_PropConnectionTesterPort(int port)
{
    // The endpoint is rebuilt from the current address and the new port, because the setter takes
    // both together.
    if (Manager())
        Manager()->SetConnectionTesterAddress(
            NetKit::SystemAddress{Manager()->ConnectionTesterAddress().address, uint16_t(port)});
}

// The answer comes from the machine's own addresses, so it does not depend on a network manager.
bool Network_CUSTOM_HavePublicAddress() { return HasPublicIPv4Address(); }

int Network_Get_Custom_PropMaxConnections() { return Manager() ? Manager()->GetMaxConnections() : 0; }
void Network_Set_Custom_PropMaxConnections(int count)
{
    if (Manager())
        Manager()->SetMaxConnections(count);
}

MonoString* Network_Get_Custom_PropProxyIP()
{
    return Manager() ? EndpointText(Manager()->ProxyAddress()) : ManagedString("");
}
void Network_Set_Custom_PropProxyIP(ICallString text)
{
    // The proxy endpoint is edited in place, as the facilitator's is; its port setter below does
    // the same.
    if (Manager())
        SetEndpointText(Manager()->ProxyAddress(), text);
}
int Network_Get_Custom_PropProxyPort() { return Manager() ? Manager()->ProxyAddress().port : 0; }
void Network_Set_Custom_PropProxyPort(int port)
{
    if (Manager())
        Manager()->ProxyAddress().port = uint16_t(port);
}
bool Network_Get_Custom_PropUseProxy() { return Manager() && Manager()->GetUseProxy(); }
void Network_Set_Custom_PropUseProxy(bool use)
{
    if (Manager())
        Manager()->SetUseProxy(use);
}
MonoString* Network_Get_Custom_PropProxyPassword()
{
    return ManagedString(Manager() ? Manager()->GetProxyPassword() : std::string());
}
void Network_Set_Custom_PropProxyPassword(ICallString password)
{
    if (Manager())
        Manager()->SetProxyPassword(Text(password));
}

// --- NetworkPlayer ---------------------------------------------------------------------------

MonoString* NetworkPlayer_CUSTOM_Internal_GetIPAddress(int player)
{
    return ManagedString(Manager() ? Manager()->GetPlayerAddressText(player) : std::string());
}
int NetworkPlayer_CUSTOM_Internal_GetPort(int player) { return Manager() ? Manager()->GetPlayerPort(player) : 0; }
MonoString* NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    // The && binds tighter than the ?:, so both a missing manager and a local port of 0 lead to
    // the fixed text. Scripts get that text and not an empty string while no port is in use.
    return ManagedString(Manager() && Manager()->GetLocalPort() != 0 ? Manager()->GetInternalAddress().ToString(false)
                                                                     : std::string("UNASSIGNED_SYSTEM_ADDRESS"));
}
int NetworkPlayer_CUSTOM_Internal_GetExternalPort() { return Manager() ? Manager()->GetExternalPort() : 0; }
// The local address is read from the machine and works without a manager, while the local port
// below needs one and is 0 otherwise.
MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalIP() { return ManagedString(GetLocalIPv4Address()); }
int NetworkPlayer_CUSTOM_Internal_GetLocalPort() { return Manager() ? Manager()->GetLocalPort() : 0; }
MonoString* NetworkPlayer_CUSTOM_Internal_GetGUID(int player)
{
    // A GUID travels as decimal text, so the neutral answer is "0" and not an empty string; the
    // local GUID below follows the same rule.
    return ManagedString(Manager() ? Manager()->GetPlayerGUID(player) : std::string("0"));
}
MonoString* NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    return ManagedString(Manager() ? Manager()->GetLocalGUID() : std::string("0"));
}

// --- NetworkViewID ---------------------------------------------------------------------------

NetworkViewID NetworkViewID_Get_Custom_PropUnassigned() { return NetworkViewID(); }

bool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine(NetworkViewID* viewID)
{
    // Ownership is decided by comparing the allocator's owner for this ID with the own player ID,
    // so the answer follows the allocator's records and not anything stored in the ID by the
    // script.
    return Manager() && Manager()->GetAllocator().FindOwner(*viewID) == Manager()->GetPlayerID();
}

void NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner(NetworkViewID* viewID, int* player)
{
    *player = Manager() ? Manager()->GetAllocator().FindOwner(*viewID) : -1;
}

MonoString* NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString(NetworkViewID* viewID)
{
    // Text and comparison need only the ID's own value, so neither this call nor the next one asks
    // for the manager.
    return ManagedString(viewID->ToString());
}

bool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare(NetworkViewID* lhs, NetworkViewID* rhs)
{
    return *lhs == *rhs;
}

// --- Ping ------------------------------------------------------------------------------------

NetworkPing** PingSlot(MonoObject* self)
{
    // The field is found by name on each call, so renaming m_Ptr in the managed class would make
    // all Ping calls raise. A null self yields a null field and ends in the same raise.
    MonoClassField* field =
        self != nullptr ? scripting_class_get_field_from_name(scripting_object_get_class(self), "m_Ptr") : nullptr;
    if (field == nullptr)
        Scripting::RaiseNullExceptionObject(self);
    // The field's offset counts from the start of the object. The result is a raw pointer into the
    // managed object, so use it at once and do not keep it.
    return reinterpret_cast<NetworkPing**>(reinterpret_cast<char*>(self) + scripting_field_get_offset(field));
}

void Ping_CUSTOM_Ping(MonoObject* self, ICallString address)
{
    // The native ping is created here and its pointer is kept in the managed object, from where
    // DestroyPing later releases it.
    NetworkPing* ping = new NetworkPing(Text(address));
    *PingSlot(self) = ping;
    // Without a manager the ping exists but is not started; the getters below still have an object
    // to ask.
    if (Manager() != nullptr)
        Manager()->StartPing(*ping);
}

void Ping_CUSTOM_DestroyPing(MonoObject* self)
{
    // The reference binds to the managed field itself, so the assignment at the end clears the
    // field and not a local copy.
    NetworkPing*& ping = *PingSlot(self);
    if (ping != nullptr)
        ping->Release();
    // Clearing the field makes a second DestroyPing do nothing, and the getters then see null: not
    // done, a time of -1 and an empty address. Without it they would follow a released pointer.
    ping = nullptr;
}

bool Ping_Get_Custom_PropIsDone(MonoObject* self)
{
    NetworkPing* ping = *PingSlot(self);
    return ping != nullptr && ping->IsDone();
}

int Ping_Get_Custom_PropTime(MonoObject* self)
{
    NetworkPing* ping = *PingSlot(self);
    // A destroyed ping answers -1, which keeps it apart from a measured time of 0.
    return ping != nullptr ? ping->GetTime() : -1;
}

MonoString* Ping_Get_Custom_PropIp(MonoObject* self)
{
    NetworkPing* ping = *PingSlot(self);
    return ManagedString(ping != nullptr ? ping->GetAddress() : std::string());
}
} // namespace

#include "artifacts/generated/common/runtime/KavriEngineNetworkView.cpp"
