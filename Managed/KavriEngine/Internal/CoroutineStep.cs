using System;
using System.Collections;

namespace KavriEngine
{
    // The engine steps a running coroutine with one call into managed code: MoveNext, then Current.
    // The class of what it returns tells the engine the outcome: a CoroutineStepEnd when MoveNext
    // answered false, a CoroutineStepFailure when Current threw, else the yielded value (null
    // included). An exception thrown by MoveNext leaves the call.
    internal static class CoroutineStep
    {
        private static readonly CoroutineStepEnd s_End = new CoroutineStepEnd();

        internal static object Step(IEnumerator enumerator)
        {
            if (!enumerator.MoveNext())
                return s_End;
            try
            {
                return enumerator.Current;
            }
            catch (Exception exception)
            {
                return new CoroutineStepFailure(exception);
            }
        }
    }

    // The coroutine has ended.
    internal sealed class CoroutineStepEnd
    {
    }

    // The coroutine's Current threw this exception.
    internal sealed class CoroutineStepFailure
    {
        internal readonly Exception m_Exception;

        internal CoroutineStepFailure(Exception exception)
        {
            m_Exception = exception;
        }
    }
}
