using System;

namespace KavriEngine
{
    /// <summary>
    /// Thrown when a script misuses an engine call: an undefined tag, a child index out of range,
    /// a component without a game object and the like. The message says what went wrong.
    /// </summary>
    [Serializable]
    public class KavriException : SystemException
    {
        /// <summary>An exception with the default message "A Kavri Runtime exception occurred!".</summary>
        public KavriException() : base("A Kavri Runtime exception occurred!")
        {
        }

        /// <summary>An exception with the given message.</summary>
        public KavriException(string message) : base(message)
        {
        }

        /// <summary>An exception with the given message, caused by <paramref name="innerException"/>.</summary>
        public KavriException(string message, Exception innerException) : base(message, innerException)
        {
        }
    }
}
