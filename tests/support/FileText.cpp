/*
 * Copies the file's buffer in binary mode, so line endings survive.
 */
#include "support/FileText.h"

#include <fstream>
#include <sstream>

std::string FileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
