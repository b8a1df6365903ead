using System;

namespace KavriEngine
{
    /// <summary>How a material takes part in baked and realtime global illumination (stored as given).</summary>
    [Flags]
    public enum MaterialGlobalIlluminationFlags
    {
        /// <summary>No emission.</summary>
        None = 0,
        /// <summary>Emission lights the scene in realtime.</summary>
        RealtimeEmissive = 1,
        /// <summary>Emission is baked.</summary>
        BakedEmissive = 2,
        /// <summary>Emission is black and contributes nothing.</summary>
        EmissiveIsBlack = 4
    }
}
