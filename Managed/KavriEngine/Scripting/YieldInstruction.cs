namespace KavriEngine
{
    /// <summary>
    /// The base of what a coroutine may yield to say when it resumes (see
    /// <see cref="MonoBehaviour.StartCoroutine(System.Collections.IEnumerator)"/>).
    /// </summary>
    public class YieldInstruction
    {
    }
}
