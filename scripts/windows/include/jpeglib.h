// The framework includes <jpeglib.h> inside its own namespace and then names that namespace's
// `boolean`. On Windows the system headers have already declared a global `boolean`, so libjpeg's
// own declaration is skipped and the name would be missing there. Declare the same type again
// (harmless when libjpeg did declare it).
#include_next <jpeglib.h>

typedef unsigned char boolean;
