using System;

namespace KavriEngine
{
    /// <summary>Thrown by the <see cref="PlayerPrefs"/> setters when a value cannot be stored.</summary>
    public sealed class PlayerPrefsException : Exception
    {
        /// <summary>An exception with the given message.</summary>
        public PlayerPrefsException(string error) : base(error)
        {
        }
    }
}
