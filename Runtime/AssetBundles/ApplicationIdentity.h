#pragma once
// The game's identity as its player settings record it, for Application.bundleIdentifier and
// Application.version, and the application information record made at start-up (kept from
// start-up to shutdown; nothing reads it yet).
#include <cstdint>
#include "Runtime/Foundation/Containers/KavriString.h"

struct ApplicationInfoRecord
{
    KavriStr first;
    KavriStr second;
    int32_t firstValue = 0;
    int32_t secondValue = 0;
};

// Copies of the player settings' "bundleIdentifier" and "bundleVersion"; empty before the
// settings are loaded.
KavriStr GetBundleIdentifier();
KavriStr GetBundleVersion();
// The record; null before start-up and after shutdown.
ApplicationInfoRecord* GetApplicationInfoRecord();
