using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// The device's location, reached through <see cref="Input.location"/>. The desktop player has
    /// no location service: it reads as allowed by the user but always stopped, starting and
    /// stopping do nothing, and the last reading is all zeros (with a note in the log, since the
    /// service never runs).
    /// </summary>
    public class LocationService
    {
        /// <summary>Whether the user allows the game to use the location.</summary>
        public extern bool isEnabledByUser { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The state of the service.</summary>
        public extern LocationServiceStatus status { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The last reading; check <see cref="status"/> first.</summary>
        public extern LocationInfo lastData { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Starts the updates with the given accuracy and distance between updates, in metres.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Start(float desiredAccuracyInMeters, float updateDistanceInMeters);

        /// <summary>Starts the updates with the given accuracy and updates every 10 metres.</summary>
        public void Start(float desiredAccuracyInMeters) { Start(desiredAccuracyInMeters, 10f); }

        /// <summary>Starts the updates with an accuracy of 10 metres, updating every 10 metres.</summary>
        public void Start() { Start(10f, 10f); }

        /// <summary>Stops the updates.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void Stop();
    }
}
