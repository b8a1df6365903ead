using System;

namespace KavriEngine
{
    // What the engine raises when a script misuses an engine call (an undefined tag, a child
    // index out of range, a component without a game object).
    [Serializable]
    public class KavriException : SystemException
    {
        public KavriException() : base("A Kavri Runtime exception occurred!")
        {
        }

        public KavriException(string message) : base(message)
        {
        }

        public KavriException(string message, Exception innerException) : base(message, innerException)
        {
        }
    }
}
