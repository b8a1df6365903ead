using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>
    /// Where the authoring tool places light probes. The positions only matter when lighting is
    /// baked: in the player the group reports none and ignores new ones.
    /// </summary>
    public sealed class LightProbeGroup : Behaviour
    {
        /// <summary>The probes' positions in the group's space (always empty in the player).</summary>
        public extern Vector3[] probePositions
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
