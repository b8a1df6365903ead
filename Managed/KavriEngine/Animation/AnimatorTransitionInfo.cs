namespace KavriEngine
{
    /// <summary>A transition an animator layer is making between two states.</summary>
    public struct AnimatorTransitionInfo
    {
        // The engine fills this record as it is laid out here.
#pragma warning disable 649
        private int m_FullPath;
        private int m_UserName;
        private int m_Name;
        private float m_NormalizedTime;
        private bool m_AnyState;
        private int m_TransitionType;
#pragma warning restore 649

        /// <summary>Whether the transition's name hashes to the name's hash.</summary>
        public bool IsName(string name)
        {
            int hash = Animator.StringToHash(name);
            return hash == m_Name || hash == m_FullPath;
        }

        /// <summary>Whether the transition's user-given name hashes to the name's hash.</summary>
        public bool IsUserName(string name) { return Animator.StringToHash(name) == m_UserName; }

        /// <summary>The hash of the transition's full name.</summary>
        public int fullPathHash { get { return m_FullPath; } }

        /// <summary>The hash of the transition's name.</summary>
        public int nameHash { get { return m_Name; } }

        /// <summary>The hash of the transition's user-given name.</summary>
        public int userNameHash { get { return m_UserName; } }

        /// <summary>How far the transition has come, from 0 to 1.</summary>
        public float normalizedTime { get { return m_NormalizedTime; } }

        /// <summary>Whether the transition starts from any state.</summary>
        public bool anyState { get { return m_AnyState; } }

        internal int transitionType { get { return m_TransitionType; } }
    }
}
