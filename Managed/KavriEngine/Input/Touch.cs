namespace KavriEngine
{
    /// <summary>One finger on a touch screen, as <see cref="Input.GetTouch"/> reports it this frame.</summary>
    public struct Touch
    {
#pragma warning disable 649, 169 // written by the engine
        private int m_FingerId;
        private Vector2 m_Position;
        private Vector2 m_StartPosition;
        private Vector2 m_PositionDelta;
        private float m_TimeDelta;
        private int m_TapCount;
        private TouchPhase m_Phase;
#pragma warning restore 649, 169

        /// <summary>The finger's number: the lowest free one when it touched, kept until it lifts.</summary>
        public int fingerId { get { return m_FingerId; } }

        /// <summary>Where the finger is, in screen pixels from the bottom left.</summary>
        public Vector2 position { get { return m_Position; } }

        /// <summary>Where the finger touched the screen.</summary>
        public Vector2 rawPosition { get { return m_StartPosition; } }

        /// <summary>How far the finger moved with its last event, in pixels.</summary>
        public Vector2 deltaPosition { get { return m_PositionDelta; } }

        /// <summary>Seconds between the finger's last two events.</summary>
        public float deltaTime { get { return m_TimeDelta; } }

        /// <summary>How many quick taps in a row this touch is (1 for a single tap).</summary>
        public int tapCount { get { return m_TapCount; } }

        /// <summary>Where the touch is in its life.</summary>
        public TouchPhase phase { get { return m_Phase; } }
    }
}
