// Reads the back buffer and writes it as a PNG (rows flipped to top-down).
#pragma once
#include <string>

bool WriteScreenshot(const std::string& path, int width, int height);
