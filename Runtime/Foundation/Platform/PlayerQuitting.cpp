/*
 * Keeps one plain flag that callers read or swap for another.
 */
#include "Runtime/Foundation/Platform/PlayerQuitting.h"
#include <utility>

namespace
{
bool s_QuitDone = false;
}

bool IsPlayerQuitDone() { return s_QuitDone; }

bool ExchangePlayerQuitDone(bool done) { return std::exchange(s_QuitDone, done); }
