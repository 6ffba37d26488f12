// A whole file's bytes, for tests that compare what a command wrote; empty when it cannot
// be read.
#pragma once
#include <string>

std::string FileText(const std::string& path);
