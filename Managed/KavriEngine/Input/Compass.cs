using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A device's compass, reached through <see cref="Input.compass"/>. The desktop player has none:
    /// every heading, the accuracy and the timestamp read 0, the raw field (0, 0, 0), and the
    /// compass stays disabled.
    /// </summary>
    public class Compass
    {
        /// <summary>The heading in degrees relative to the magnetic north pole.</summary>
        public extern float magneticHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The heading in degrees relative to the geographic north pole.</summary>
        public extern float trueHeading { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>How far off the heading may be, in degrees.</summary>
        public extern float headingAccuracy { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The raw magnetic field in microteslas.</summary>
        public extern Vector3 rawVector { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Seconds since 1970 of the last reading.</summary>
        public extern double timestamp { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>Whether the compass is running; setting it has no effect without one.</summary>
        public extern bool enabled
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
