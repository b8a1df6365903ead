using System.Runtime.CompilerServices;

namespace KavriEngine
{
    public sealed partial class Terrain
    {
        /// <summary>Plants a tree on the terrain's asset (its height is taken from the ground).</summary>
        public void AddTreeInstance(TreeInstance instance)
        {
            INTERNAL_CALL_AddTreeInstance(this, ref instance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_AddTreeInstance(Terrain self, ref TreeInstance instance);

        /// <summary>Removes the trees of the prototype (-1: any) within radius of position (normalised
        /// x and z).</summary>
        public void RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            INTERNAL_CALL_RemoveTrees(this, position.x, position.y, radius, prototypeIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_RemoveTrees(Terrain self, float x, float z, float radius, int prototypeIndex);
    }
}
