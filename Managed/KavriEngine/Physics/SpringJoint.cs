using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Keeps its body between a minimum and a maximum distance from the connected anchor with a
    /// spring.</summary>
    public sealed class SpringJoint : Joint
    {
        /// <summary>The spring's stiffness.</summary>
        public extern float spring
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The spring's damping.</summary>
        public extern float damper
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance below which the spring pushes.</summary>
        public extern float minDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The distance above which the spring pulls.</summary>
        public extern float maxDistance
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
