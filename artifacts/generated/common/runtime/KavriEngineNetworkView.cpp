// Included by KavriEngineNetwork.cpp: KavriEngine.NetworkView, NetworkMessageInfo, BitStream and
// MasterServer. The master server's settings are kept here until the master-server client
// exists; its requests find no master server and say so.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkScriptSerialization.h"
#include "Runtime/Network/NetworkView.h"

namespace
{
NetworkView& ViewSelf(MonoObject* self) { return ScriptingSelf<NetworkView>(self); }

// --- NetworkView -----------------------------------------------------------------------------

void NetworkView_CUSTOM_Internal_RPC(MonoObject* view, ICallString name, int mode, MonoArray* arguments)
{
    ViewSelf(view).RPCCall(Text(name), mode, arguments);
}

void NetworkView_CUSTOM_Internal_RPC_Target(MonoObject* view, ICallString name, int target, MonoArray* arguments)
{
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
    return Manager() ? Scripting::ScriptingWrapperFor(Manager()->ViewIDToNetworkView(*viewID)) : nullptr;
}

MonoObject* NetworkMessageInfo_CUSTOM_NullNetworkView() { return nullptr; }

// --- BitStream -------------------------------------------------------------------------------

BitstreamPacker& Packer(MonoObject* self)
{
    BitstreamPacker* packer = self != nullptr ? GetManagedBitStreamPacker(self) : nullptr;
    if (packer == nullptr)
        Scripting::RaiseNullException("CHECK_PTR");
    return *packer;
}

void BitStream_CUSTOM_Serializeb(MonoObject* self, int* value)
{
    BitstreamPacker& packer = Packer(self);
    bool flag = *value != 0;
    packer.Serialize(flag);
    *value = flag ? 1 : 0;
}

void BitStream_CUSTOM_Serializec(MonoObject* self, uint16_t* value)
{
    BitstreamPacker& packer = Packer(self);
    char byte = char(*value & 0xFF);
    packer.Serialize(byte);
    if (packer.IsReading())
        *value = uint8_t(byte);
}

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
    KavriStr current = *value != nullptr ? scripting_cpp_string_for(*value) : KavriStr();
    std::string text(current.c_str(), current.size());
    packer.Serialize(text);
    if (packer.IsReading())
        *value = ManagedString(text);
}

bool BitStream_Get_Custom_PropIsReading(MonoObject* self) { return Packer(self).IsReading(); }
bool BitStream_Get_Custom_PropIsWriting(MonoObject* self) { return Packer(self).IsWriting(); }

// --- MasterServer ----------------------------------------------------------------------------

struct MasterServerSettings
{
    NetKit::SystemAddress address{0, 23466};
    int updateRate = 10;
    bool dedicatedServer = false;
};

MasterServerSettings& MasterServerState()
{
    static MasterServerSettings settings;
    return settings;
}

MonoString* MasterServer_Get_Custom_PropIpAddress() { return EndpointText(MasterServerState().address); }
void MasterServer_Set_Custom_PropIpAddress(ICallString text) { SetEndpointText(MasterServerState().address, text); }
int MasterServer_Get_Custom_PropPort() { return MasterServerState().address.port; }
void MasterServer_Set_Custom_PropPort(int port) { MasterServerState().address.port = uint16_t(port); }

void MasterServer_CUSTOM_RequestHostList(ICallString gameType)
{
    if (Text(gameType).empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or set "
                "the address to something accessible to you.");
}

MonoArray* MasterServer_CUSTOM_PollHostList()
{
    const CommonScriptingClasses* classes = NetworkClasses();
    return classes != nullptr && classes->hostData != nullptr ? scripting_array_new(classes->hostData, 0) : nullptr;
}

void MasterServer_CUSTOM_RegisterHost(ICallString gameType, ICallString gameName, ICallString)
{
    if (Text(gameType).empty())
        ErrorString("Empty game type given during host registration, aborting");
    else if (Text(gameName).empty())
        ErrorString("Empty game name given during host registration, aborting");
    else if (Manager() == nullptr || Manager()->GetPeerType() != NetworkManager::kServer)
        ErrorString("It's not possible to register a host until it is running.");
    else
        ErrorString("Cannot resolve master server address, you must be connected to the internet before using it or "
                    "set the address to something accessible to you.");
}

void MasterServer_CUSTOM_UnregisterHost() {}
void MasterServer_CUSTOM_ClearHostList() {}
int MasterServer_Get_Custom_PropUpdateRate() { return MasterServerState().updateRate; }
void MasterServer_Set_Custom_PropUpdateRate(int rate) { MasterServerState().updateRate = rate; }
bool MasterServer_Get_Custom_PropDedicatedServer() { return MasterServerState().dedicatedServer; }
void MasterServer_Set_Custom_PropDedicatedServer(bool dedicated) { MasterServerState().dedicatedServer = dedicated; }
} // namespace
