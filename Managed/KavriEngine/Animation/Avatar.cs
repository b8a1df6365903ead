namespace KavriEngine
{
    /// <summary>The description of a character's skeleton an <see cref="Animator"/> animates through.</summary>
    public class Avatar : Object
    {
        /// <summary>Avatars come from the game's data.</summary>
        protected Avatar()
        {
        }
    }
}
