using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>The component of a tree prefab: it gives the tree's renderers their wind.</summary>
    public sealed class Tree : Component
    {
        /// <summary>Always null.</summary>
        public extern ScriptableObject data
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Whether the tree has a tree wind asset.</summary>
        public extern bool hasSpeedTreeWind { [MethodImpl(MethodImplOptions.InternalCall)] get; }
    }
}
