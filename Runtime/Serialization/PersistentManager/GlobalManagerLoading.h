#pragma once
// Loading the global managers of the main data file into the manager context through the
// persistent manager.
#include "Runtime/Foundation/Containers/KavriString.h"

// Loads the settings managers needed before graphics start from the data file; "" on success,
// else an error text.
KavriStr PreloadGlobalManagerSettings(const char* dataFilePath);
// Loads all global managers from the data file (default ones for those that fail to load) and
// validates the context; "" on success, else an error text.
KavriStr PlayerLoadGlobalManagers(const char* dataFilePath);
