/*
 * Builds a GL program from two sources: each stage is compiled, both are linked, and the link
 * status alone decides the result.
 */
#include "app/ShaderProgram.h"

#include <cstdio>

#include "app/Gl.h"

namespace {

unsigned CompileStage(unsigned type, const char* src) {
  unsigned s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  int ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    std::fprintf(stderr, "play: shader error: %s\n", log);
  }
  // A shader that failed is still returned; linking it fails too, so Link gives 0.
  return s;
}

}  // namespace

unsigned ShaderProgram::Link(const char* vertex, const char* fragment) {
  unsigned p = glCreateProgram();
  unsigned v = CompileStage(GL_VERTEX_SHADER, vertex), f = CompileStage(GL_FRAGMENT_SHADER, fragment);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // Attached shaders are only marked here; GL frees them once the program is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  int ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    std::fprintf(stderr, "play: shader link error: %s\n", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}
