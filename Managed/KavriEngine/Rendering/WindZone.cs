using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Makes wind for trees and particle systems: directional along the object's forward
    /// axis, or spherical from its position within a radius. Values are stored as given.</summary>
    public sealed class WindZone : Component
    {
        /// <summary>Directional or spherical.</summary>
        public extern WindZoneMode mode
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The reach of a spherical zone, in world units.</summary>
        public extern float radius
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The main wind strength.</summary>
        public extern float windMain
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How turbulent the wind is for bending trees.</summary>
        public extern float windTurbulence
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How much the strength pulses.</summary>
        public extern float windPulseMagnitude
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How fast the strength pulses.</summary>
        public extern float windPulseFrequency
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
