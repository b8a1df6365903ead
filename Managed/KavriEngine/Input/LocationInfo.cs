namespace KavriEngine
{
    /// <summary>One location reading of the device.</summary>
    public struct LocationInfo
    {
#pragma warning disable 649 // written by the engine
        private double m_Timestamp;
        private float m_Latitude;
        private float m_Longitude;
        private float m_Altitude;
        private float m_HorizontalAccuracy;
        private float m_VerticalAccuracy;
#pragma warning restore 649

        /// <summary>Latitude in degrees.</summary>
        public float latitude { get { return m_Latitude; } }

        /// <summary>Longitude in degrees.</summary>
        public float longitude { get { return m_Longitude; } }

        /// <summary>Altitude above sea level in metres.</summary>
        public float altitude { get { return m_Altitude; } }

        /// <summary>How far off the position may be, in metres.</summary>
        public float horizontalAccuracy { get { return m_HorizontalAccuracy; } }

        /// <summary>How far off the altitude may be, in metres.</summary>
        public float verticalAccuracy { get { return m_VerticalAccuracy; } }

        /// <summary>Seconds since 1970 of the reading.</summary>
        public double timestamp { get { return m_Timestamp; } }
    }
}
