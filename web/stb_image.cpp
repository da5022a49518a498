// stb_image's implementation for the browser build: natively Debian's libstb holds it, here it
// is compiled with the program (BMP decoding, engine/image).
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
