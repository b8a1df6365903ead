using System;

namespace KavriEngine.Serialization
{
    /// <summary>
    /// Lets a renamed field read data stored under an earlier name, so that renaming it loses
    /// nothing. A field may carry several.
    /// </summary>
    [AttributeUsage(AttributeTargets.Field, AllowMultiple = true)]
    public sealed class FormerlySerializedAsAttribute : Attribute
    {
        private readonly string m_OldName;

        /// <summary>The field was stored as <paramref name="oldName"/>.</summary>
        public FormerlySerializedAsAttribute(string oldName)
        {
            m_OldName = oldName;
        }

        /// <summary>The name the field was stored under.</summary>
        public string oldName
        {
            get { return m_OldName; }
        }
    }
}
