// Compiles and links the front-end's GLSL programs, saying on stderr why one failed.
#pragma once

namespace ShaderProgram {

// The linked program of the two sources, or 0 once the compiler's or linker's message is
// printed.
unsigned Link(const char* vertex, const char* fragment);

}  // namespace ShaderProgram
