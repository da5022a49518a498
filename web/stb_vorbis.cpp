// stb_vorbis's implementation for the browser build: natively Debian's libstb holds it, here it
// is compiled with the program (the Ogg Vorbis loops, engine/audio/src/sound_file.cpp). The fuzz
// build compiles it too, so the sanitizers see inside the decoder.
#include <stb_vorbis.h>
