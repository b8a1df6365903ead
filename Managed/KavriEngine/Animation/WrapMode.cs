namespace KavriEngine
{
    /// <summary>What an <see cref="AnimationCurve"/> does before its first key and after its last.</summary>
    public enum WrapMode
    {
        /// <summary>The default of whatever uses the curve; stored on a curve as clamping.</summary>
        Default = 0,

        /// <summary>Plays once; stored on a curve as clamping.</summary>
        Once = 1,

        /// <summary>
        /// Holds the value of the nearest end key; reads back from a curve as
        /// <see cref="ClampForever"/>.
        /// </summary>
        Clamp = 1,

        /// <summary>Repeats the curve.</summary>
        Loop = 2,

        /// <summary>Runs the curve forwards and backwards in turn.</summary>
        PingPong = 4,

        /// <summary>Holds the value of the nearest end key.</summary>
        ClampForever = 8
    }
}
