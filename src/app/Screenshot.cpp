/*
 * Saves the frame just drawn, so it needs a current GL context and must run before the buffers are
 * swapped.
 */
#include "app/Screenshot.h"

#include <cstdio>
#include <vector>

#include "app/Gl.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

bool WriteScreenshot(const std::string& path, int w, int h) {
  std::vector<unsigned char> pixels(size_t(w) * size_t(h) * 3);
  // The default alignment of 4 would pad a 5-pixel row from 15 bytes to 16 and overrun the vector.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  std::vector<unsigned char> flipped(pixels.size());
  for (int y = 0; y < h; ++y)
    std::copy(pixels.begin() + long(y) * w * 3, pixels.begin() + long(y + 1) * w * 3, flipped.begin() + long(h - 1 - y) * w * 3);
  if (!stbi_write_png(path.c_str(), w, h, 3, flipped.data(), w * 3)) {
    std::fprintf(stderr, "play: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}
