namespace KavriEngine
{
    /// <summary>A kind of tree on a terrain: the prefab planted for each tree and how much wind
    /// bends it.</summary>
    public sealed class TreePrototype
    {
        internal GameObject m_Prefab;
        internal float m_BendFactor = 1;

        /// <summary>The prefab (an asset with a mesh renderer or a level-of-detail group).</summary>
        public GameObject prefab
        {
            get { return m_Prefab; }
            set { m_Prefab = value; }
        }

        /// <summary>How strongly the wind zones bend the tree.</summary>
        public float bendFactor
        {
            get { return m_BendFactor; }
            set { m_BendFactor = value; }
        }
    }
}
