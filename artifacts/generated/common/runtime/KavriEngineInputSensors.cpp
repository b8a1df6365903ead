// Part of the input binding file (included by KavriEngineInput.cpp, never compiled alone):
// KavriEngine.Gyroscope, KavriEngine.Compass and KavriEngine.LocationService. The desktop player
// has no motion sensors, compass or location service, so every reading is a fixed neutral value
// and the switches do nothing.
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/Quaternion.h"

namespace
{
// A managed LocationInfo's fields in order.
struct LocationReading
{
    double timestamp;
    float latitude;
    float longitude;
    float altitude;
    float horizontalAccuracy;
    float verticalAccuracy;
};

// What the compass would report; zeroed before its first read and never written on the desktop.
struct CompassReading
{
    float magneticHeading;
    float trueHeading;
    float headingAccuracy;
    Vector3f rawVector;
    double timestamp;
};

const CompassReading& CompassState()
{
    static const CompassReading reading{};
    return reading;
}

// The location service's states; the desktop's never leaves "stopped".
enum LocationStatus
{
    kLocationStopped = 0,
};

// --- Input: the gyroscope scripts reach through Input.gyro ---
int Input_CUSTOM_mainGyroIndex_Internal() { return 0; }

// --- Gyroscope ---
Vector3f Gyroscope_CUSTOM_NoMotion(int) { return Vector3f(0.0f, 0.0f, 0.0f); }
Quaternionf Gyroscope_CUSTOM_attitude_Internal(int) { return Quaternionf(0.0f, 0.0f, 0.0f, 1.0f); }
bool Gyroscope_CUSTOM_getEnabled_Internal(int) { return false; }
void Gyroscope_CUSTOM_setEnabled_Internal(int, bool) {}
float Gyroscope_CUSTOM_getUpdateInterval_Internal(int) { return 0.0f; }
void Gyroscope_CUSTOM_setUpdateInterval_Internal(int, float) {}

// --- Compass ---
float Compass_Get_Custom_PropMagneticHeading(MonoObject*) { return CompassState().magneticHeading; }
float Compass_Get_Custom_PropTrueHeading(MonoObject*) { return CompassState().trueHeading; }
float Compass_Get_Custom_PropHeadingAccuracy(MonoObject*) { return CompassState().headingAccuracy; }
Vector3f Compass_Get_Custom_PropRawVector(MonoObject*) { return CompassState().rawVector; }
double Compass_Get_Custom_PropTimestamp(MonoObject*) { return CompassState().timestamp; }
bool Compass_Get_Custom_PropEnabled(MonoObject*) { return false; }
void Compass_Set_Custom_PropEnabled(MonoObject*, bool) {}

// --- LocationService ---
bool LocationService_Get_Custom_PropIsEnabledByUser(MonoObject*) { return true; }
int LocationService_Get_Custom_PropStatus(MonoObject*) { return kLocationStopped; }

// The service never runs, so every read of the last location notes that in the log.
LocationReading LocationService_Get_Custom_PropLastData(MonoObject*)
{
    printf_console("Location service updates are not enabled. Check LocationService.status before querying last "
                   "location.\n");
    return LocationReading{};
}

void LocationService_CUSTOM_Start(MonoObject*, float, float) {}
void LocationService_CUSTOM_Stop(MonoObject*) {}
} // namespace
