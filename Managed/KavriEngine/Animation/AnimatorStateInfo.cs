namespace KavriEngine
{
    /// <summary>
    /// The state an animator layer is in (<see cref="Animator.GetCurrentAnimatorStateInfo"/>), as
    /// <see cref="StateMachineBehaviour"/> callbacks receive it.
    /// </summary>
    public struct AnimatorStateInfo
    {
        // The engine fills this record as it is laid out here.
#pragma warning disable 649
        private int m_Name;
        private int m_Path;
        private int m_FullPath;
        private float m_NormalizedTime;
        private float m_Length;
        private int m_Tag;
        private int m_Loop;
#pragma warning restore 649

        /// <summary>Whether the state's name or its layer-qualified name hashes to the name's hash.</summary>
        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_FullPath || hash == m_Name || hash == m_Path;
        }

        /// <summary>The hash of the state's name with its layer and sub-state machines.</summary>
        public int fullPathHash { get { return m_FullPath; } }

        /// <summary>The hash of the state's name alone.</summary>
        public int shortNameHash { get { return m_Name; } }

        /// <summary>The hash of the state's name with its layer (older name of the full path).</summary>
        public int nameHash { get { return m_Path; } }

        /// <summary>
        /// How far the state has played: its whole part counts the loops, its fraction the progress
        /// in the current one.
        /// </summary>
        public float normalizedTime { get { return m_NormalizedTime; } }

        /// <summary>The state's length in seconds.</summary>
        public float length { get { return m_Length; } }

        /// <summary>The hash of the state's tag.</summary>
        public int tagHash { get { return m_Tag; } }

        /// <summary>Whether the state's tag hashes to the tag's hash.</summary>
        public bool IsTag(string tag) { return Animator.StringToHash(tag) == m_Tag; }

        /// <summary>Whether the state loops.</summary>
        public bool loop { get { return m_Loop != 0; } }
    }
}
