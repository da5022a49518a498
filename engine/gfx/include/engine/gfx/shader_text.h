#pragma once
// The rules a custom shader file (one GLSL ES 3.00 file for both stages, engine/render's
// custom_shader.h) keeps before it goes to the GL driver, checked on its text alone: by the
// window when it loads the file and by the asset check, which has no GL.
//
// The driver compiles on the frame's thread and the GPU (or the software rasteriser) runs every
// pixel to its end, so a file that is huge, that expands into something huge, or that loops
// without end would stall the game at its start or at its first frame with no way out, Ctrl+C
// included. The rules bound both: the text's size; macros that expand to at most
// kMaxShaderTokens tokens in all (expanded here as the driver would, counting as it goes, so
// macros that double at each level are stopped early; no token pasting); and loops in the form
// every OpenGL ES 2 device demands, which makes their length known from the text: `for` loops
// only (no `while` or `do`, from a macro neither), with one loop variable set from a constant,
// compared with a constant, stepped by a constant and left alone in the body (which is in
// braces; a variable passed to a function with an out parameter counts as changed), at most
// kMaxLoopPasses passes of the innermost body counting the loops around it. Constants are
// number literals, `const` scalars set from one, or macros that stand for one. Short loops can
// still hold long bodies or call long functions: the work of one run of a stage, every token of
// code counted as often as it runs, is held to kMaxShaderWork, about what a file at the size
// limit without loops does, so a loop cannot multiply what a pixel costs.
//
// The checker reads tokens, not the grammar: it assumes nothing the driver would not check
// again, and where it cannot tell (a loop of another form) it refuses and says why. Written here
// rather than taken from a library: the GLSL front end Debian packages (glslang) checks the
// language, not how long a program runs, and these rules need a tokenizer and a macro expander,
// not a compiler.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// Bytes a shader file may have.
inline constexpr std::size_t kMaxShaderBytes = 64 * 1024;
/// Tokens a shader file may have with every macro expanded.
inline constexpr std::size_t kMaxShaderTokens = 128 * 1024;
/// Passes of a loop body a shader may run, the passes of the loops around it multiplied in.
inline constexpr long kMaxLoopPasses = 1024;
/// Steps one run of a stage's main() may take: each token of code a step, as many times as the
/// loops around it pass, a call as many steps as its function takes (about what a file at the
/// size limit without loops holds).
inline constexpr long kMaxShaderWork = 32 * 1024;

/// One line saying which rule the file breaks and where ("line 12: ..."), naming the limit
/// where it breaks one; empty if it keeps to them all.
std::string CheckShaderText(std::string_view text);

} // namespace engine
