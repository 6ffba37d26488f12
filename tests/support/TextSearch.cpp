/*
 * Compiles the pattern, takes the leftmost match and frees the compiled form before returning.
 */
#include "support/TextSearch.h"

#include <gtest/gtest.h>
#include <regex.h>

std::string TextSearch::First(const std::string& text, const std::string& pattern) {
  regex_t re;
  if (regcomp(&re, pattern.c_str(), REG_EXTENDED) != 0) {
    ADD_FAILURE() << "invalid pattern: " << pattern;
    return "";
  }
  regmatch_t m;
  std::string found;
  // Offsets 4 and 7 yield three characters.
  if (regexec(&re, text.c_str(), 1, &m, 0) == 0) found = text.substr(m.rm_so, m.rm_eo - m.rm_so);
  regfree(&re);
  return found;
}
