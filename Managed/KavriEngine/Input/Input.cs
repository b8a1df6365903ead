using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The keyboard, the mouse, joysticks and touches as scripts read them: keys and buttons held,
    /// pressed or released this frame, the named virtual axes of the game's input settings
    /// ("Horizontal", "Fire1", ...), the mouse's position and wheel, the text typed this frame.
    /// Everything reads the state of the current frame: a key pressed and released between two
    /// frames reads held, down and up in the next one.
    /// </summary>
    public static class Input
    {
        /// <summary>Whether the key is held (or went down this frame).</summary>
        /// <exception cref="System.ArgumentException">The value is no key code.</exception>
        public static bool GetKey(KeyCode key) { return GetKeyInt((int)key); }

        /// <summary>Whether the named key ("space", "left shift", "joystick 1 button 0") is held.</summary>
        /// <exception cref="System.ArgumentException">No key has that name.</exception>
        public static bool GetKey(string name) { return GetKeyString(name); }

        /// <summary>Whether the key went down this frame.</summary>
        public static bool GetKeyDown(KeyCode key) { return GetKeyDownInt((int)key); }

        /// <summary>Whether the named key went down this frame.</summary>
        public static bool GetKeyDown(string name) { return GetKeyDownString(name); }

        /// <summary>Whether the key went up this frame.</summary>
        public static bool GetKeyUp(KeyCode key) { return GetKeyUpInt((int)key); }

        /// <summary>Whether the named key went up this frame.</summary>
        public static bool GetKeyUp(string name) { return GetKeyUpString(name); }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyDownInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyUpInt(int key);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyDownString(string name);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool GetKeyUpString(string name);

        /// <summary>
        /// The smoothed value of the named axis, from -1 to 1 for keys and joysticks (mouse axes
        /// are movement times sensitivity); the strongest when several axes share the name, 0 for
        /// a name no axis has.
        /// </summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxis(string axisName);

        /// <summary>The named axis without smoothing: -1, 0 or 1 for keys.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern float GetAxisRaw(string axisName);

        /// <summary>Whether a key of the named axis is held.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButton(string buttonName);

        /// <summary>Whether a key of the named axis went down this frame.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonDown(string buttonName);

        /// <summary>Whether a key of the named axis went up this frame.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetButtonUp(string buttonName);

        /// <summary>Whether the mouse button (0 left, 1 right, 2 middle, up to 6) is held.</summary>
        /// <exception cref="System.ArgumentException">The button is not 0 to 6.</exception>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButton(int button);

        /// <summary>Whether the mouse button went down this frame.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonDown(int button);

        /// <summary>Whether the mouse button went up this frame.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool GetMouseButtonUp(int button);

        /// <summary>Sets every axis to 0 and lets every key go, for one frame.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ResetInputAxes();

        /// <summary>The names of the connected joysticks.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string[] GetJoystickNames();

        /// <summary>Whether any key or button is held.</summary>
        public static extern bool anyKey { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether any key or button went down this frame.</summary>
        public static extern bool anyKeyDown { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The text typed this frame (backspace as '\b', return as '\r').</summary>
        public static extern string inputString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The mouse's position in screen pixels from the bottom left (z is 0).</summary>
        public static Vector3 mousePosition
        {
            get { Vector3 value; INTERNAL_get_mousePosition(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_mousePosition(out Vector3 value);

        /// <summary>The wheels' turn this frame in notches: x horizontal, y vertical.</summary>
        public static Vector2 mouseScrollDelta
        {
            get { Vector2 value; INTERNAL_get_mouseScrollDelta(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_mouseScrollDelta(out Vector2 value);

        /// <summary>The input method's text being composed.</summary>
        public static extern string compositionString { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether touches move the mouse buttons (on by default).</summary>
        public static extern bool simulateMouseWithTouches
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether keys typed into a focused text field are kept from the game.</summary>
        public static extern bool eatKeyPressOnTextFieldFocus
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The number of touches this frame.</summary>
        public static extern int touchCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether more than one finger is tracked.</summary>
        public static extern bool multiTouchEnabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The index-th touch of this frame.</summary>
        /// <exception cref="System.ArgumentException">The index is not below <see cref="touchCount"/>.</exception>
        public static Touch GetTouch(int index)
        {
            Touch touch;
            INTERNAL_CALL_GetTouch(index, out touch);
            return touch;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetTouch(int index, out Touch touch);

        /// <summary>How the input method composes text for the game.</summary>
        public static IMECompositionMode imeCompositionMode
        {
            get { return (IMECompositionMode)get_imeCompositionModeInt(); }
            set { set_imeCompositionModeInt((int)value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int get_imeCompositionModeInt();

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void set_imeCompositionModeInt(int mode);

        /// <summary>Whether the user has an input method open.</summary>
        public static extern bool imeIsSelected { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Where the input method's window goes, in window pixels.</summary>
        public static Vector2 compositionCursorPos
        {
            get { Vector2 value; INTERNAL_get_compositionCursorPos(out value); return value; }
            set { INTERNAL_set_compositionCursorPos(ref value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_compositionCursorPos(out Vector2 value);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_set_compositionCursorPos(ref Vector2 value);

        /// <summary>The accelerometer's readings of the last frame; none on the desktop.</summary>
        public static extern int accelerationEventCount { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The index-th accelerometer reading of the last frame.</summary>
        /// <exception cref="System.ArgumentException">There is no such reading (on the desktop, never).</exception>
        public static AccelerationEvent GetAccelerationEvent(int index)
        {
            AccelerationEvent reading;
            INTERNAL_CALL_GetAccelerationEvent(index, out reading);
            return reading;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_CALL_GetAccelerationEvent(int index, out AccelerationEvent reading);

        /// <summary>How the device is held; <see cref="DeviceOrientation.Unknown"/> on the desktop.</summary>
        public static DeviceOrientation deviceOrientation
        {
            get { return (DeviceOrientation)get_deviceOrientationInt(); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int get_deviceOrientationInt();

        /// <summary>Whether sensor readings follow the screen's orientation; always false here.</summary>
        public static extern bool compensateSensors
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the device has a gyroscope; false on the desktop.</summary>
        public static extern bool isGyroAvailable { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The acceleration of the device; (0, 0, 0) on the desktop.</summary>
        public static Vector3 acceleration
        {
            get { Vector3 value; INTERNAL_get_acceleration(out value); return value; }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void INTERNAL_get_acceleration(out Vector3 value);

        private static Gyroscope s_MainGyro;
        private static Compass s_Compass;
        private static LocationService s_Location;

        /// <summary>The device's main gyroscope (one that reads idle on the desktop).</summary>
        public static Gyroscope gyro
        {
            get
            {
                if (s_MainGyro == null)
                    s_MainGyro = new Gyroscope(mainGyroIndex_Internal());
                return s_MainGyro;
            }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern int mainGyroIndex_Internal();

        /// <summary>The device's compass (one that reads idle on the desktop).</summary>
        public static Compass compass
        {
            get
            {
                if (s_Compass == null)
                    s_Compass = new Compass();
                return s_Compass;
            }
        }

        /// <summary>The device's location service (one that never runs on the desktop).</summary>
        public static LocationService location
        {
            get
            {
                if (s_Location == null)
                    s_Location = new LocationService();
                return s_Location;
            }
        }
    }
}
