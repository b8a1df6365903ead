using System;

namespace KavriEngine
{
    /// <summary>
    /// Marks a <see cref="StateMachineBehaviour"/> class of which one instance serves every
    /// animator that uses the state machine, instead of one instance per animator.
    /// </summary>
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class SharedBetweenAnimatorsAttribute : Attribute
    {
    }
}
