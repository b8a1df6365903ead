using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// A device's gyroscope, reached through <see cref="Input.gyro"/>. The desktop player has none:
    /// every rate, gravity and acceleration reads (0, 0, 0), the attitude is the identity, the
    /// gyroscope stays disabled and its update interval reads 0.
    /// </summary>
    public class Gyroscope
    {
        private readonly int m_GyroIndex;

        internal Gyroscope(int index) { m_GyroIndex = index; }

        /// <summary>The rotation rate in radians per second, as the device reports it.</summary>
        public Vector3 rotationRate { get { return rotationRate_Internal(m_GyroIndex); } }

        /// <summary>The rotation rate in radians per second without the device's bias correction.</summary>
        public Vector3 rotationRateUnbiased { get { return rotationRateUnbiased_Internal(m_GyroIndex); } }

        /// <summary>The gravity in the device's frame, in g.</summary>
        public Vector3 gravity { get { return gravity_Internal(m_GyroIndex); } }

        /// <summary>The acceleration the user gives the device, without gravity, in g.</summary>
        public Vector3 userAcceleration { get { return userAcceleration_Internal(m_GyroIndex); } }

        /// <summary>The device's orientation in space.</summary>
        public Quaternion attitude { get { return attitude_Internal(m_GyroIndex); } }

        /// <summary>Whether the gyroscope is running; setting it has no effect without one.</summary>
        public bool enabled
        {
            get { return getEnabled_Internal(m_GyroIndex); }
            set { setEnabled_Internal(m_GyroIndex, value); }
        }

        /// <summary>Seconds between two readings; setting it has no effect without a gyroscope.</summary>
        public float updateInterval
        {
            get { return getUpdateInterval_Internal(m_GyroIndex); }
            set { setUpdateInterval_Internal(m_GyroIndex, value); }
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 rotationRate_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 rotationRateUnbiased_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 gravity_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Vector3 userAcceleration_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern Quaternion attitude_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern bool getEnabled_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void setEnabled_Internal(int index, bool enabled);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern float getUpdateInterval_Internal(int index);

        [MethodImpl(MethodImplOptions.InternalCall)]
        private static extern void setUpdateInterval_Internal(int index, float interval);
    }
}
