using System.Runtime.CompilerServices;

namespace KavriEngine
{
    /// <summary>Distorts the sound of the game object's source or listener.</summary>
    public sealed class AudioDistortionFilter : Behaviour
    {
        /// <summary>The distortion, 0 to 1.</summary>
        public extern float distortionLevel
        {
            [MethodImpl(MethodImplOptions.InternalCall)] get;
            [MethodImpl(MethodImplOptions.InternalCall)] set;
        }
    }
}
