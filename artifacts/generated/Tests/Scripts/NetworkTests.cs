using KavriEngine;

namespace KavriBindingTests
{
    // Scripts using the networking's value types and the calls that need no connection.
    public static class NetworkTests
    {
        // View IDs: the unassigned one, comparison and text forms.
        public static string ViewIDs()
        {
            NetworkViewID none = NetworkViewID.unassigned;
            NetworkViewID copy = none;
            return (none == copy) + " " + none.Equals(copy) + " " + (none != copy) + " " + none;
        }

        // A bit stream outside a state callback has no packer behind it.
        public static string StreamWithoutPacker()
        {
            BitStream stream = new BitStream();
            int value = 3;
            try
            {
                stream.Serialize(ref value);
                return "no exception";
            }
            catch (System.NullReferenceException e)
            {
                return e.GetType().Name + " " + e.Message;
            }
        }

        // The master server's answers while none can be reached.
        public static string MasterServerWithoutAServer()
        {
            MasterServer.port = 1234;
            MasterServer.updateRate = 3;
            MasterServer.dedicatedServer = true;
            MasterServer.RequestHostList("");
            return MasterServer.PollHostList().Length + " " + MasterServer.port + " " + MasterServer.updateRate + " " +
                   MasterServer.dedicatedServer;
        }
    }
}
