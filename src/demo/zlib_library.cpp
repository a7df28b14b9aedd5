// zlib opened on the first packed answer of the sample server rather than at start-up:
// the zlib functions the demo calls, each handing its call on to the library loaded then.
#include <zlib.h>

#include "scan/shared_library.h"

namespace {

// Every zlib function the demo calls; a new call needs its line here.
#define SHUHAI_ZLIB_FUNCTIONS(F)                                                                                       \
    F(deflateInit2_)                                                                                                   \
    F(deflateBound)                                                                                                    \
    F(deflate)                                                                                                         \
    F(deflateEnd)

SHUHAI_LIBRARY_TABLE(ZlibFunctions, SHUHAI_ZLIB_FUNCTIONS);

// The library's functions, or nullptr when zlib cannot be opened; then nothing packs.
SHUHAI_LIBRARY_LOADER(Zlib, ZlibFunctions, "libz.so.1", SHUHAI_ZLIB_FUNCTIONS, [](void*) { return true; })

} // namespace

int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel, int strategy,
    const char* version, int streamSize)
{
    const ZlibFunctions* zlib = Zlib();
    return zlib ? zlib->deflateInit2_(stream, level, method, windowBits, memLevel, strategy, version, streamSize)
                : Z_VERSION_ERROR;
}

uLong deflateBound(z_streamp stream, uLong sourceLength)
{
    const ZlibFunctions* zlib = Zlib();
    return zlib ? zlib->deflateBound(stream, sourceLength) : 0;
}

int deflate(z_streamp stream, int flush)
{
    const ZlibFunctions* zlib = Zlib();
    return zlib ? zlib->deflate(stream, flush) : Z_STREAM_ERROR;
}

int deflateEnd(z_streamp stream)
{
    const ZlibFunctions* zlib = Zlib();
    return zlib ? zlib->deflateEnd(stream) : Z_STREAM_ERROR;
}
