using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A platform bodies pass through from below, with its sides' friction and bounce.</summary>
    public sealed class PlatformEffector2D : Effector2D
    {
        /// <summary>Whether bodies pass through from below.</summary>
        public extern bool oneWay
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the platform's sides keep their friction.</summary>
        public extern bool sideFriction
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the platform's sides keep their bounce.</summary>
        public extern bool sideBounce
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>How many degrees from perpendicular a side contact may be.</summary>
        public extern float sideAngleVariance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
