// The decoders' archives (libpng, libjpeg) were built for executables: they reach the C
// library's `stderr` with a position-relative load, which a shared library cannot resolve to
// another library's data. The shared library therefore holds a hidden `stderr` of its own,
// pointing at the C library's standard error stream, and the decoders' references bind to it
// when the library is linked. Only libmarrowick.so is built with this file; the decoders never
// write to it (their messages are taken over by the picture code).
//
// No C library header is included here: <cstdio> declares `stderr` with default visibility.

extern "C" {
struct _IO_FILE;
extern _IO_FILE _IO_2_1_stderr_;
__attribute__((visibility("hidden"))) _IO_FILE* stderr = &_IO_2_1_stderr_;
}
