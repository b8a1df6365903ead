using System;

namespace KavriEngine
{
    /// <summary>
    /// Names up to three components a script needs on its game object. Adding the script adds
    /// each missing one first (engine classes and other scripts alike), and none of them can be
    /// removed while the script is there. Base classes' requirements hold for derived scripts too.
    /// </summary>
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequireComponent : Attribute
    {
        /// <summary>The first required component type.</summary>
        public Type m_Type0;

        /// <summary>The second required component type, or null.</summary>
        public Type m_Type1;

        /// <summary>The third required component type, or null.</summary>
        public Type m_Type2;

        /// <summary>Requires one component type.</summary>
        public RequireComponent(Type requiredComponent)
        {
            m_Type0 = requiredComponent;
        }

        /// <summary>Requires two component types.</summary>
        public RequireComponent(Type requiredComponent, Type requiredComponent2)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
        }

        /// <summary>Requires three component types.</summary>
        public RequireComponent(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            m_Type0 = requiredComponent;
            m_Type1 = requiredComponent2;
            m_Type2 = requiredComponent3;
        }
    }
}
