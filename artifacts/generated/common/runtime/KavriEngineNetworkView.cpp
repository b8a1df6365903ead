// Included by KavriEngineNetwork.cpp: KavriEngine.NetworkView, NetworkMessageInfo, BitStream and
// MasterServer (the master-server interface in slot 14).
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Mono/MonoFunctions.h"
#include "Runtime/Mono/ScriptingArrays.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkScriptSerialization.h"
#include "Runtime/Network/NetworkView.h"

#include <cstring>

namespace
{
// Text, Manager, ManagedString, NetworkClasses and the endpoint helpers used below live in the
// unnamed namespace of the including file, so this file must be included after them and cannot be
// compiled alone.
NetworkView& ViewSelf(MonoObject* self) { return ScriptingSelf<NetworkView>(self); }

// --- NetworkView -----------------------------------------------------------------------------

void NetworkView_CUSTOM_Internal_RPC(MonoObject* view, ICallString name, int mode, MonoArray* arguments)
{
    // The managed argument array is passed on unconverted; only the name becomes native text.
    ViewSelf(view).RPCCall(Text(name), mode, arguments);
}

void NetworkView_CUSTOM_Internal_RPC_Target(MonoObject* view, ICallString name, int target, MonoArray* arguments)
{
    // Here the integer is the one player to send to, where the call above takes a mode.
    ViewSelf(view).RPCCallSpecificTarget(Text(name), target, arguments);
}

MonoObject* NetworkView_Get_Custom_PropObserved(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(ViewSelf(self).GetObserved());
}

void NetworkView_Set_Custom_PropObserved(MonoObject* self, MonoObject* component)
{
    ViewSelf(self).SetObserved(ScriptingObjectArgument<Kavri::Component>(component));
}

int NetworkView_Get_Custom_PropStateSynchronization(MonoObject* self)
{
    return ViewSelf(self).GetStateSynchronization();
}
void NetworkView_Set_Custom_PropStateSynchronization(MonoObject* self, int mode)
{
    ViewSelf(self).SetStateSynchronization(mode);
}

void NetworkView_CUSTOM_Internal_GetViewID(MonoObject* self, NetworkViewID* viewID)
{
    *viewID = ViewSelf(self).GetViewID();
}
void NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID(MonoObject* self, NetworkViewID* viewID)
{
    ViewSelf(self).SetViewID(*viewID);
}

int NetworkView_Get_Custom_PropGroup(MonoObject* self) { return ViewSelf(self).GetGroup(); }
void NetworkView_Set_Custom_PropGroup(MonoObject* self, int group) { ViewSelf(self).SetGroup(unsigned(group)); }

bool NetworkView_CUSTOM_SetScope(MonoObject* self, int player, bool relevant)
{
    return ViewSelf(self).SetPlayerScope(player, relevant);
}

MonoObject* NetworkView_CUSTOM_INTERNAL_CALL_Find(NetworkViewID* viewID)
{
    // The view is found through the manager's table of IDs, so without a manager there is nothing
    // to find and the script gets null.
    return Manager() ? Scripting::ScriptingWrapperFor(Manager()->ViewIDToNetworkView(*viewID)) : nullptr;
}

MonoObject* NetworkMessageInfo_CUSTOM_NullNetworkView() { return nullptr; }

// --- BitStream -------------------------------------------------------------------------------

BitstreamPacker& Packer(MonoObject* self)
{
    // A null self is caught before the packer is asked for. Both a null self and a stream without
    // a packer raise, so the reference returned is valid and the calls below need no test of their
    // own.
    BitstreamPacker* packer = self != nullptr ? GetManagedBitStreamPacker(self) : nullptr;
    if (packer == nullptr)
        Scripting::RaiseNullException("CHECK_PTR");
    return *packer;
}

void BitStream_CUSTOM_Serializeb(MonoObject* self, int* value)
{
    BitstreamPacker& packer = Packer(self);
    // The value travels as a bool and is written back in both directions, so a script's 5 comes
    // back as 1 even when the stream is writing.
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_CUSTOM_Serializec(MonoObject* self, uint16_t* value)
{
    BitstreamPacker& packer = Packer(self);
    // One byte of the 16-bit character travels, the low one: 0x0041 is sent as 0x41, and the upper
    // eight bits are not sent.
    char byte = char(*value & 0xFF);
    packer.Serialize(byte);
    // A writing stream leaves the script's character alone. When reading, the byte goes through
    // uint8_t first: 0xE9 held in a signed char is negative and would widen to 0xFFE9, where this
    // gives 0x00E9.
    if (packer.IsReading())
        *value = uint8_t(byte);
}

// The packer works on the script's variable in place, so one call serves both directions: it sends
// the value when writing and replaces it when reading. The numeric, vector and view ID overloads
// below work the same way.
void BitStream_CUSTOM_Serializes(MonoObject* self, short* value) { Packer(self).Serialize(*value); }
void BitStream_CUSTOM_Serializei(MonoObject* self, int* value) { Packer(self).Serialize(*value); }
void BitStream_CUSTOM_Serializef(MonoObject* self, float* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_INTERNAL_CALL_Serializeq(MonoObject* self, Quaternionf* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_INTERNAL_CALL_Serializev(MonoObject* self, Vector3f* value, float maxDelta)
{
    Packer(self).Serialize(*value, maxDelta);
}
void BitStream_CUSTOM_INTERNAL_CALL_Serializen(MonoObject* self, NetworkViewID* value)
{
    Packer(self).Serialize(*value);
}

void BitStream_CUSTOM_Serialize(MonoObject* self, MonoString** value)
{
    BitstreamPacker& packer = Packer(self);
    // A null string is sent as empty text, so the receiving side cannot tell the two apart.
    KavriStr current = *value != nullptr ? scripting_cpp_string_for(*value) : KavriStr();
    std::string text(current.c_str(), current.size());
    packer.Serialize(text);
    // The script's reference is replaced only when reading. When writing it keeps its own string,
    // and a null stays null.
    if (packer.IsReading())
        *value = ManagedString(text);
}

bool BitStream_Get_Custom_PropIsReading(MonoObject* self) { return Packer(self).IsReading(); }
bool BitStream_Get_Custom_PropIsWriting(MonoObject* self) { return Packer(self).IsWriting(); }

// --- MasterServer ----------------------------------------------------------------------------

MasterServerInterface* MasterServer() { return GetMasterServerInterfacePtr(); }

// Gives the address of a named field inside a managed object, or null when its class has no such
// field. The object itself must not be null, as its class is read first.
void* HostDataFieldSlot(MonoObject* object, const char* name)
{
    MonoClassField* field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    return field != nullptr ? reinterpret_cast<char*>(object) + scripting_field_get_offset(field) : nullptr;
}

void StoreHostDataReference(MonoObject* object, const char* name, void* value)
{
    // A field that the managed class lacks is skipped without an error, so renaming one there
    // leaves it at its default value.
    if (void* slot = HostDataFieldSlot(object, name))
    {
        typedef void (*StoreFunction)(void* slot, void* value);
        // A reference stored into a managed object must go through the collector's write barrier;
        // a plain store could leave a generational collector unaware of it, and the string could
        // be freed while in use. The cast gives the imported function its signature.
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(slot, value);
    }
}

void StoreHostDataInt(MonoObject* object, const char* name, int32_t value)
{
    // Integers hold no references, so the bytes are copied without the write barrier. The managed
    // field must be 32 bits wide.
    if (void* slot = HostDataFieldSlot(object, name))
        std::memcpy(slot, &value, sizeof(value));
}

MonoObject* NewHostData(MonoClass* klass, const HostData& host)
{
    MonoObject* object = scripting_object_new(klass);
    StoreHostDataInt(object, "m_Nat", host.useNat);
    StoreHostDataReference(object, "m_GameType", ManagedString(host.gameType));
    StoreHostDataReference(object, "m_GameName", ManagedString(host.gameName));
    StoreHostDataInt(object, "m_ConnectedPlayers", host.connectedPlayers);
    StoreHostDataInt(object, "m_PlayerLimit", host.playerLimit);
    std::vector<KavriStr> addresses;
    // The addresses are copied into the engine's string type because the array helper takes a
    // vector of those.
    for (const std::string& address : host.ip)
        addresses.push_back(KavriStr(address.c_str()));
    StoreHostDataReference(object, "m_IP", StringVectorToManagedArray(addresses));
    StoreHostDataInt(object, "m_Port", host.port);
    // The flag is stored as an int of 1 or 0, so the managed field has to be an int and not a
    // one-byte bool.
    StoreHostDataInt(object, "m_PasswordProtected", host.passwordProtected ? 1 : 0);
    StoreHostDataReference(object, "m_Comment", ManagedString(host.comment));
    StoreHostDataReference(object, "m_GUID", ManagedString(host.guid));
    return object;
}

MonoString* MasterServer_Get_Custom_PropIpAddress()
{
    return MasterServer() ? EndpointText(MasterServer()->MasterServerAddress()) : ManagedString("");
}
void MasterServer_Set_Custom_PropIpAddress(ICallString text)
{
    // The master server's endpoint is edited in place, and SetEndpointText keeps the port that was
    // set before.
    if (MasterServer())
        SetEndpointText(MasterServer()->MasterServerAddress(), text);
}
int MasterServer_Get_Custom_PropPort() { return MasterServer() ? MasterServer()->MasterServerAddress().port : 0; }
void MasterServer_Set_Custom_PropPort(int port)
{
    if (MasterServer())
        MasterServer()->MasterServerAddress().port = uint16_t(port);
}

void MasterServer_CUSTOM_RequestHostList(ICallString gameType)
{
    if (MasterServer())
        MasterServer()->QueryHostList(Text(gameType));
}

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    // The class is checked before anything is polled, so without it the call returns null and
    // leaves the master-server interface alone.
    const CommonScriptingClasses* classes = NetworkClasses();
    if (classes == nullptr || classes->hostData == nullptr)
        return nullptr;
    // Without a master-server interface the list stays empty and the script gets an array of
    // length 0, not null.
    std::vector<HostData> hosts;
    if (MasterServer())
        hosts = MasterServer()->PollHostList();
    MonoArray* array = scripting_array_new(classes->hostData, hosts.size());
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        MonoObject* host = NewHostData(classes->hostData, hosts[i]);
        typedef void (*StoreFunction)(void* slot, void* value);
        // The array holds references, so each new object is stored through the same write barrier
        // as the fields in StoreHostDataReference, unlike the plain ints of the connections array.
        reinterpret_cast<StoreFunction>(MonoApi::mono_gc_wbarrier_generic_store)(
            scripting_array_element_ptr(array, int(i), sizeof(MonoObject*)), host);
    }
    return array;
}

void MasterServer_CUSTOM_RegisterHost(ICallString gameType, ICallString gameName, ICallString comment)
{
    if (MasterServer())
        MasterServer()->RegisterHost(Text(gameType), Text(gameName), Text(comment));
}

void MasterServer_CUSTOM_UnregisterHost()
{
    if (MasterServer())
        MasterServer()->UnregisterHost();
}
void MasterServer_CUSTOM_ClearHostList()
{
    if (MasterServer())
        MasterServer()->ClearHostList();
}
// Without an interface the rate reads as 10 and not 0, so a script that divides by it still works.
int MasterServer_Get_Custom_PropUpdateRate() { return MasterServer() ? MasterServer()->GetUpdateRate() : 10; }
void MasterServer_Set_Custom_PropUpdateRate(int rate)
{
    if (MasterServer())
        MasterServer()->SetUpdateRate(rate);
}
// Without an interface the flag reads false, and the setter below then has no effect.
bool MasterServer_Get_Custom_PropDedicatedServer() { return MasterServer() && MasterServer()->GetDedicatedServer(); }
void MasterServer_Set_Custom_PropDedicatedServer(bool dedicated)
{
    if (MasterServer())
        MasterServer()->SetDedicatedServer(dedicated);
}
} // namespace
