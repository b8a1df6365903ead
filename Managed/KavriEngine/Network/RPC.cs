using System;

namespace KavriEngine
{
    /// <summary>
    /// Marks a script method that other peers may call through
    /// <see cref="NetworkView.RPC(string, RPCMode, object[])"/>. A method without it is refused by name.
    /// </summary>
    [AttributeUsage(AttributeTargets.Method, AllowMultiple = false)]
    public sealed class RPC : Attribute
    {
    }
}
