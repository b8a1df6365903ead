#pragma once
// The networking's four log levels, keyed on the network manager's debug level: errors and
// warnings always, info from level 1, full detail from level 2. Texts are printf formats.
// `context` (may be null) attaches the object's instance ID.
class Object;

enum NetworkLogLevel
{
    kNetworkLogError = 0,
    kNetworkLogWarning = 0,
    kNetworkLogInfo = 1,
    kNetworkLogFull = 2
};

void NetworkError(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkWarning(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkInfo(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
void NetworkFull(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A plain log line whatever the level.
void NetworkLogLine(const Object* context, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The network manager's debug level (0 without a manager); defined with the manager.
int GetNetworkDebugLevel();
