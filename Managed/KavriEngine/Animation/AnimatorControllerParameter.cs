namespace KavriEngine
{
    /// <summary>A parameter of an animator's controller, with its default value.</summary>
    public class AnimatorControllerParameter
    {
        // The engine fills these fields by name.
        internal string m_Name = "";
        internal int m_Type = (int)AnimatorControllerParameterType.Float;
        internal float m_DefaultFloat;
        internal int m_DefaultInt;
        internal bool m_DefaultBool;

        /// <summary>The parameter's name.</summary>
        public string name { get { return m_Name; } }

        /// <summary>The hash scripts name the parameter by.</summary>
        public int nameHash { get { return Animator.StringToHash(m_Name); } }

        /// <summary>The parameter's type.</summary>
        public AnimatorControllerParameterType type { get { return (AnimatorControllerParameterType)m_Type; } }

        /// <summary>The default of a float parameter.</summary>
        public float defaultFloat { get { return m_DefaultFloat; } }

        /// <summary>The default of an integer parameter.</summary>
        public int defaultInt { get { return m_DefaultInt; } }

        /// <summary>The default of a bool parameter.</summary>
        public bool defaultBool { get { return m_DefaultBool; } }
    }
}
