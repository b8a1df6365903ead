using System;

namespace KavriEngine
{
    /// <summary>The kinds of compute buffer (flags).</summary>
    [Flags]
    public enum ComputeBufferType
    {
        /// <summary>A plain structured buffer.</summary>
        Default = 0,
        /// <summary>Raw bytes.</summary>
        Raw = 1,
        /// <summary>Elements are appended and consumed.</summary>
        Append = 2,
        /// <summary>With a counter.</summary>
        Counter = 4,
        /// <summary>Arguments of indirect draws.</summary>
        DrawIndirect = 256
    }
}
