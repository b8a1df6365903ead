#pragma once
// MessageData: the argument block of a message send. `type` says what the payload is (the same
// coding as a message's parameterClassID): 0 for none, a class ID for an object pointer in
// `data`, or one of the value kinds below. An empty block has all three fields 0.
#include <cstdint>
#include <cstring>
#include "Runtime/ObjectModel/Scripting/ScriptingTypes.h"

class Object;

// Parameter kinds that are not class IDs.
enum MessageParameterKind : int32_t
{
    kNoMessageParameter = 0,
    kIntMessageParameter = 100000,
    kBoolMessageParameter = 100001,
    kFloatMessageParameter = 100002,
    kScriptObjectMessageParameter = 100003,    // a managed object in scriptParameter
    kCollisionMessageParameter = 100004,       // a 3D collision record; physics converts it for scripts
    kVelocityChangeMessageParameter = 100005,  // read only by native handlers
    kAnimatorMoveMessageParameter = 100006,    // read only by native handlers
    kCollision2DMessageParameter = 100007,     // a 2D collision record; 2D physics converts it for scripts
    kAudioMixerFloatMessageParameter = 100008, // read only by native handlers
    kAudioMixerFlagMessageParameter = 100009   // read only by native handlers
};

struct MessageData // 24 bytes
{
    int32_t type;                       // the parameter kind of the payload
    intptr_t data;                      // object pointer, integer, boolean, float bits or record pointer
    ScriptingObjectPtr scriptParameter; // used by kScriptObjectMessageParameter

    MessageData() : type(kNoMessageParameter), data(0), scriptParameter(nullptr) {}

    // An object of the given class (or derived); null is allowed.
    void SetObject(Object* object, int classID)
    {
        type = classID;
        data = reinterpret_cast<intptr_t>(object);
    }
    Object* GetObject() const { return reinterpret_cast<Object*>(data); }
    template<class T> T* GetObject() const { return static_cast<T*>(GetObject()); }

    void SetInt(int value)
    {
        type = kIntMessageParameter;
        data = value;
    }
    int GetInt() const { return static_cast<int>(data); }

    void SetBool(bool value)
    {
        type = kBoolMessageParameter;
        data = value ? 1 : 0;
    }
    bool GetBool() const { return data != 0; }

    // The float's 32 bits are stored, so every value (NaN payloads, -0) comes back unchanged.
    void SetFloat(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        type = kFloatMessageParameter;
        data = static_cast<intptr_t>(bits);
    }
    float GetFloat() const
    {
        const uint32_t bits = static_cast<uint32_t>(data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }

    void SetScriptParameter(ScriptingObjectPtr object)
    {
        type = kScriptObjectMessageParameter;
        scriptParameter = object;
    }
    ScriptingObjectPtr GetScriptParameter() const { return scriptParameter; }

    // A native record (collision, velocity change, animator move, mixer value) of the given kind;
    // the record lives at least as long as the send.
    void SetRecord(const void* record, int kind)
    {
        type = kind;
        data = reinterpret_cast<intptr_t>(record);
    }
    template<class T> T* GetRecord() const { return reinterpret_cast<T*>(data); }
};
