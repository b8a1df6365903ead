/* The LZMA SDK's decoder, compiled from the sources Debian's lzma-dev installs: nothing of it is
 * copied into this tree. Content streams ("KavriWeb") decode their payload with it. */
#include <lzma/LzmaDec.c>
