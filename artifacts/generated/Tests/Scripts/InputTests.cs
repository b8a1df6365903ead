using System;
using System.Runtime.CompilerServices;
using KavriEngine;

namespace KavriBindingTests
{
    // The Input class as scripts use it: keys by code and name, mouse buttons, axes, the mouse,
    // typed text, touches and joysticks, with the exceptions of bad arguments.
    public static class InputTests
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetKey(int key, bool down);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetJoystick(int row, int axis, float value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void ProcessInput(float dt);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void SetMouse(float x, float y, float wheelX, float wheelY);

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void Type(string text);

        static string Outcome(Func<object> call)
        {
            try
            {
                return call().ToString();
            }
            catch (Exception exception)
            {
                return exception.GetType().FullName + ": " + exception.Message;
            }
        }

        // A key pressed and released within one frame: held, down and up by code, by name and
        // as the axes' button; "None" is no key.
        public static string KeysByCodeAndName()
        {
            SetKey((int)KeyCode.Space, true);
            SetKey((int)KeyCode.Space, false);
            return Input.GetKey(KeyCode.Space) + " " + Input.GetKeyDown("space") + " " + Input.GetKeyUp(KeyCode.Space) +
                   " " + Input.GetButtonDown("Jump") + " " + Input.anyKeyDown + " " + Input.GetKey(KeyCode.None) + " " +
                   Input.GetKey(KeyCode.A);
        }

        public static string KeysNextFrame()
        {
            return Input.GetKey(KeyCode.Space) + " " + Input.anyKey;
        }

        public static string UnknownKeyCodeHigh() { return Outcome(() => Input.GetKey((KeyCode)570)); }
        public static string UnknownKeyCodeNegative() { return Outcome(() => Input.GetKeyUp((KeyCode)(-1))); }
        public static string UnknownKeyName() { return Outcome(() => Input.GetKeyDown("Space")); }
        public static string MouseButtonSeven() { return Outcome(() => Input.GetMouseButton(7)); }
        public static string MouseButtonNegative() { return Outcome(() => Input.GetMouseButtonDown(-1)); }
        public static string TouchOutOfRange() { return Outcome(() => Input.GetTouch(0)); }
        public static string AccelerationEventOutOfRange() { return Outcome(() => Input.GetAccelerationEvent(0)); }

        // The input method's state is kept as scripts set it; the desktop's sensors are idle.
        public static string InputMethodAndSensors()
        {
            Input.imeCompositionMode = IMECompositionMode.On;
            Input.compositionCursorPos = new Vector2(3, 4);
            Input.compensateSensors = true;
            return Input.imeCompositionMode + " " + Input.compositionCursorPos.x + " " + Input.compositionCursorPos.y +
                   " " + Input.imeIsSelected + " " + Input.accelerationEventCount + " " + Input.deviceOrientation +
                   " " + Input.compensateSensors + " " + Input.isGyroAvailable;
        }

        // Mouse buttons are the keys "mouse 0" to "mouse 6".
        public static string MouseButtons()
        {
            SetKey((int)KeyCode.Mouse1, true);
            return Input.GetMouseButton(1) + " " + Input.GetMouseButtonDown(1) + " " + Input.GetKey("mouse 1") + " " +
                   Input.GetButton("Fire2") + " " + Input.GetMouseButton(0);
        }

        public static string MouseReleased()
        {
            SetKey((int)KeyCode.Mouse1, false);
            return Input.GetMouseButtonUp(1).ToString();
        }

        // "Horizontal" from the right arrow over one 0.1 s frame (0.3), then with a joystick pushed
        // fully left (-1, stronger than the keys' 0.6): the stronger wins; unknown names read 0
        // and false.
        public static string Axes()
        {
            SetKey((int)KeyCode.RightArrow, true);
            ProcessInput(0.1f);
            string keys = Input.GetAxis("Horizontal").ToString("0.00") + " " + Input.GetAxisRaw("Horizontal");
            SetJoystick(1, 0, -1.2f);
            ProcessInput(0.1f);
            string both = Input.GetAxis("Horizontal").ToString("0.00");
            SetKey((int)KeyCode.RightArrow, false);
            SetJoystick(1, 0, 0f);
            ProcessInput(1f);
            return keys + " " + both + " " + Input.GetAxis("No Such Axis") + " " + Input.GetButton("No Such Axis");
        }

        public static string Mouse()
        {
            SetMouse(12.5f, 30f, -1f, 2f);
            Type("hé\n");
            Vector3 position = Input.mousePosition;
            Vector2 scroll = Input.mouseScrollDelta;
            return position.x + " " + position.y + " " + position.z + " " + scroll.x + " " + scroll.y + " " +
                   Input.inputString.Replace("\n", "\\n");
        }

        public static string NoDevices()
        {
            return Input.GetJoystickNames().Length + " " + Input.touchCount + " " + Input.multiTouchEnabled + " " +
                   Input.acceleration.x + " " + Input.simulateMouseWithTouches;
        }

        static string Components(Vector3 value) { return value.x + "," + value.y + "," + value.z; }

        // The desktop's gyroscope: motion readings (0, 0, 0), the identity attitude, and switches
        // that keep it off; Input.gyro is one object.
        public static string GyroscopeReadings()
        {
            Gyroscope gyro = Input.gyro;
            gyro.enabled = true;
            gyro.updateInterval = 0.5f;
            Quaternion attitude = gyro.attitude;
            return Components(gyro.rotationRate) + " " + Components(gyro.rotationRateUnbiased) + " " +
                   Components(gyro.gravity) + " " + Components(gyro.userAcceleration) + " " + attitude.x + "," +
                   attitude.y + "," + attitude.z + "," + attitude.w + " " + gyro.enabled + " " +
                   gyro.updateInterval + " " + ReferenceEquals(gyro, Input.gyro);
        }

        // The desktop's compass: every reading 0 and a switch that keeps it off.
        public static string CompassReadings()
        {
            Compass compass = Input.compass;
            compass.enabled = true;
            return compass.magneticHeading + " " + compass.trueHeading + " " + compass.headingAccuracy + " " +
                   Components(compass.rawVector) + " " + compass.timestamp + " " + compass.enabled + " " +
                   ReferenceEquals(compass, Input.compass);
        }

        // The desktop's location service: allowed, yet stopped after a start; its last reading
        // is all zeros, read twice.
        public static string LocationReadings()
        {
            LocationService location = Input.location;
            location.Start();
            location.Start(5f);
            location.Start(5f, 20f);
            LocationServiceStatus started = location.status;
            location.Stop();
            LocationInfo first = location.lastData;
            LocationInfo info = location.lastData;
            return location.isEnabledByUser + " " + started + " " + location.status + " " + info.latitude + "," +
                   info.longitude + "," + info.altitude + "," + info.horizontalAccuracy + "," +
                   info.verticalAccuracy + "," + info.timestamp + " " + first.Equals(info);
        }
    }
}
