namespace KavriEngine
{
    /// <summary>What an <see cref="Animator"/> plays: a controller asset of state machines and blend trees.</summary>
    public class RuntimeAnimatorController : Object
    {
        /// <summary>Controllers come from the game's data.</summary>
        protected RuntimeAnimatorController()
        {
        }
    }
}
