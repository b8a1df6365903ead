using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>What an animator can play; in the player every motion is an <see cref="AnimationClip"/>.</summary>
    public class Motion : Object
    {
        /// <summary>Motions come from data or from <see cref="AnimationClip"/>'s constructor.</summary>
        protected Motion()
        {
        }
    }
}
