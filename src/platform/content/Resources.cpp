/*
 * Turns a resource name into a real file under a content folder and reads its text. Lookups go
 * through Resolve(), which first rejects bad names by their spelling alone, then follows links on
 * disk and compares real paths. The overloads without a root use the running context's, so
 * SetRoot() has to come first.
 */
#include "platform/content/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/Context.h"

namespace fs = std::filesystem;

namespace {
struct ResourceRoot {
  std::string dir;
};

// Component-wise, so "/data/content2" is not taken to be inside "/data/content".
bool Within(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), x = p.begin();
  for (; r != root.end(); ++r, ++x) {
    if (r->empty()) continue;  // trailing separator of the root
    if (x == p.end() || *r != *x) return false;
  }
  return true;
}
}  // namespace

void Resources::SetRoot(const std::string& dir) { Ctx().Statics<ResourceRoot>().dir = dir; }
std::string Resources::Root() { return Ctx().Statics<ResourceRoot>().dir; }

bool Resources::Resolve(const std::string& root, const std::string& name, std::string& out, std::string& error) {
  if (name.empty()) {
    error = "empty resource name";
    return false;
  }
  if (name.find('\0') != std::string::npos) {
    error = "resource name holds a NUL character";
    return false;
  }
  fs::path rel(name);
  // has_root_path() also catches Windows names such as "C:x", which are not absolute yet could
  // replace the base when joined with /.
  if (rel.is_absolute() || rel.has_root_path()) {
    error = "resource name \"" + name + "\" is absolute: names are relative to the content folder";
    return false;
  }
  // Compares whole parts: "a..b" passes, while "a/../b" fails even though it would stay inside.
  for (const fs::path& part : rel)
    if (part == "..") {
      error = "resource name \"" + name + "\" leaves the content folder";
      return false;
    }
  std::error_code ec;
  // Canonical like the candidates below; otherwise a root reached through a link would not match
  // them in Within().
  fs::path base = fs::weakly_canonical(fs::path(root), ec);
  if (ec || !fs::is_directory(base, ec)) {
    error = "content folder \"" + root + "\" does not exist";
    return false;
  }
  // The exact name wins: "Stages/Stage1" is tried before "Stages/Stage1.json".
  for (const fs::path& candidate : {base / rel, base / fs::path(name + ".json")}) {
    // exists() follows links: a dangling link counts as missing.
    if (!fs::exists(candidate, ec)) continue;
    fs::path real = fs::weakly_canonical(candidate, ec);
    // A link leading out ends the search with an error; the .json candidate is not tried after it.
    if (ec || !Within(base, real)) {
      error = "resource \"" + name + "\" leads out of the content folder";
      return false;
    }
    if (!fs::is_regular_file(real, ec)) continue;  // "Stages" the folder, when "Stages.json" is meant
    out = real.string();
    return true;
  }
  error = "no resource \"" + name + "\" in the content folder";
  return false;
}

bool Resources::LoadText(const std::string& root, const std::string& name, std::string& out, std::string& error) {
  std::string path;
  if (!Resolve(root, name, path, error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read resource \"" + name + "\"";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

bool Resources::LoadText(const std::string& name, std::string& out, std::string& error) {
  return LoadText(Root(), name, out, error);
}

bool Resources::Exists(const std::string& name) {
  std::string path, error;
  return Resolve(Root(), name, path, error);
}
