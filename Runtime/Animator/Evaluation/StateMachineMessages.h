#pragma once
// Where the state machine pass sends the messages it raises in the middle of its walk: a
// transition passing through a sub-state machine's entry or exit node tells the machine's
// behaviours at once ("OnStateMachineEnter" 32, "OnStateMachineExit" 64, with the node's full
// path ID). The receiver runs scripts, which may unbind the Animator; the pass then stops where
// it is (IsAborted) and reads none of its records again.
#include <cstdint>

constexpr uint32_t kStateMachineMessageEnter = 32;
constexpr uint32_t kStateMachineMessageExit = 64;

class StateMachineMessageSink
{
public:
    virtual void SendStateMachineMessage(uint32_t pathID, uint32_t message) = 0;
    // True once the Animator lost its evaluation records inside a message.
    virtual bool IsAborted() const = 0;

protected:
    ~StateMachineMessageSink() = default;
};

// Whether a sink exists and has aborted the pass.
inline bool StateMachinePassAborted(const StateMachineMessageSink* sink)
{
    return sink != nullptr && sink->IsAborted();
}
