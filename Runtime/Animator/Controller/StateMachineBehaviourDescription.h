#pragma once
// Which state machine behaviours each state has: for a (state ID, layer) key, a range of
// m_StateMachineBehaviourIndices, whose entries index the controller's behaviour objects. The
// ranges are kept sorted by state ID (unsigned) then layer (signed), so lookups bisect them.
#include <cstdint>
#include <map>
#include "Runtime/Foundation/Containers/dynamic_array.h"

struct StateKey
{
    static const char* GetTypeString() { return "StateKey"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
    bool operator<(const StateKey& other) const
    {
        return m_StateID != other.m_StateID ? m_StateID < other.m_StateID : m_LayerIndex < other.m_LayerIndex;
    }

    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;
};

struct StateRange
{
    static const char* GetTypeString() { return "StateRange"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }

    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;
};

struct StateMachineBehaviourVectorDescription
{
    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    static constexpr bool MightContainPPtr() { return false; }
    template<class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
    }

    std::map<StateKey, StateRange> m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices;
};
