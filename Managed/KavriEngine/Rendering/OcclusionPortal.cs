using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>A door of the occlusion data that scripts open and close.</summary>
    public sealed class OcclusionPortal : Component
    {
        /// <summary>Whether the portal lets sight through (an inactive portal always does).</summary>
        public extern bool open
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
