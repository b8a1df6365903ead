#pragma once
// Loading the global managers of the main data file into the manager context through the
// persistent manager.
#include "Runtime/Foundation/Containers/KavriString.h"

// Loads the settings managers needed before graphics start from the data file; "" on success,
// else an error text.
KavriStr PreloadGlobalManagerSettings(const char* dataFilePath);
// Loads all global managers from the data file and validates the context; "" on success, else
// an error text. A slot the file has no manager for keeps the manager of its class the host put
// there beforehand (a test harness keeping the costly ones across loads); an empty one gets a
// default made from code.
KavriStr PlayerLoadGlobalManagers(const char* dataFilePath);
