// Every program of the Windows build reads and writes files byte for byte, as on Linux: the C
// runtime's default of text mode would turn each "\n" written into "\r\n", and would end a read
// at a Ctrl-Z byte. The standard streams and every file opened without a mode letter are made
// binary before main, so the trace, the PAM on standard output and the data files read and
// write the same bytes on both systems.
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

namespace {

struct BinaryStreams {
  BinaryStreams() {
    _fmode = _O_BINARY;
    _setmode(0, _O_BINARY);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
  }
};

const BinaryStreams binary_streams;

}  // namespace
