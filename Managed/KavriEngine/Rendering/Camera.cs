namespace KavriEngine
{
    /// <summary>
    /// A camera component, through which the world is seen and drawn. The engine maps it to its
    /// camera class; cameras draw nothing in this player yet.
    /// </summary>
    public class Camera : Behaviour
    {
        // The camera callbacks the render loop raises.
        internal static void FireOnPreCull(Camera camera)
        {
        }

        internal static void FireOnPreRender(Camera camera)
        {
        }

        internal static void FireOnPostRender(Camera camera)
        {
        }
    }
}
