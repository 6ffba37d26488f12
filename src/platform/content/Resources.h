// Named resources ("StagesInfo", "Stages/Stage1"): files inside the content folder, read
// by name. A name resolves to NAME or NAME.json under the folder, and only there: a name
// that is absolute, holds "..", or passes through a symbolic link that leads out of the
// folder is an error, and nothing outside is ever read.
#pragma once
#include <string>

class Resources {
 public:
  // The content folder of the running context (set by ContentLoader::Load).
  static void SetRoot(const std::string& contentDir);
  static std::string Root();

  // Text of the named resource; false with a one-line reason.
  static bool LoadText(const std::string& name, std::string& out, std::string& error);
  static bool Exists(const std::string& name);

  // The file `name` stands for inside `root`, checked as above; the context-free core.
  static bool Resolve(const std::string& root, const std::string& name, std::string& path, std::string& error);
  static bool LoadText(const std::string& root, const std::string& name, std::string& out, std::string& error);
};
