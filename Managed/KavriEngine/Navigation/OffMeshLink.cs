using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Joins two places of the navigation mesh that no walkable path joins (a gap to jump, a ladder)
    /// between the positions of two transforms.
    /// </summary>
    public sealed class OffMeshLink : Behaviour
    {
        /// <summary>Whether agents may use the link.</summary>
        public extern bool activated
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether an agent is crossing the link.</summary>
        public extern bool occupied { [MethodImpl(MethodImplOptions.InternalCall)] get; }

        /// <summary>The cost of crossing the link; below 0 the area's cost.</summary>
        public extern float costOverride
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether agents may cross from the end to the start as well.</summary>
        public extern bool biDirectional
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Remakes the link from its transforms' positions.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void UpdatePositions();

        /// <summary>The link's navigation area (its old name).</summary>
        public extern int navMeshLayer
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The link's navigation area.</summary>
        public extern int area
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the link follows its transforms when they move.</summary>
        public extern bool autoUpdatePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The transform at the link's start.</summary>
        public extern Transform startTransform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>The transform at the link's end.</summary>
        public extern Transform endTransform
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
