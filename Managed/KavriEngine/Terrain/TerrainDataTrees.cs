using System.Runtime.CompilerServices;

namespace KavriEngine
{
    public sealed partial class TerrainData
    {
        /// <summary>The trees, copied (set: replaced; trees of missing prototypes are removed).</summary>
        public extern TreeInstance[] treeInstances
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Tree index (IndexOutOfRangeException outside the list).</summary>
        public TreeInstance GetTreeInstance(int index)
        {
            TreeInstance result;
            GetTreeInstance(this, index, out result);
            return result;
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void GetTreeInstance(TerrainData self, int index, out TreeInstance result);

        /// <summary>Replaces tree index; its prototype and position must stay (ArgumentException).</summary>
        public void SetTreeInstance(int index, TreeInstance instance)
        {
            INTERNAL_CALL_SetTreeInstance(this, index, ref instance);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern void INTERNAL_CALL_SetTreeInstance(TerrainData self, int index, ref TreeInstance instance);

        /// <summary>The kinds of tree (set: validates the trees and rebuilds what is drawn).</summary>
        public extern TreePrototype[] treePrototypes
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }

        /// <summary>Not available in the player: logs an error.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern void RemoveTreePrototype(int index);

        /// <summary>Puts every tree's foot back on the ground.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern void RecalculateTreePositions();

        /// <summary>Plants a tree on the ground at its x and z; false for a missing prototype.</summary>
        [MethodImpl(MethodImplOptions.InternalCall)]
        internal extern bool AddTree(ref TreeInstance tree);

        /// <summary>Removes the trees of the prototype (-1: any) within radius of position (normalised
        /// x and z); returns how many went.</summary>
        internal int RemoveTrees(Vector2 position, float radius, int prototypeIndex)
        {
            return INTERNAL_CALL_RemoveTrees(this, position.x, position.y, radius, prototypeIndex);
        }

        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int INTERNAL_CALL_RemoveTrees(TerrainData self, float x, float z, float radius,
                                                    int prototypeIndex);
    }
}
