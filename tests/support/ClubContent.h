// The club's own content (content/) as tests meet it: booted into a quiet context, copied to
// a scratch folder with one file edited, or read for what its content rules say.
//
//   Context ctx(ClubContent::Quiet());
//   ASSERT_TRUE(ClubContent::Boot(ctx));
#pragma once
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "platform/core/Context.h"

class Component;
class ContentReport;

class ClubContent {
 public:
  static std::string Dir();
  // No log on the terminal; the tests read the captured lines instead.
  static ContextOptions Quiet();
  // Loads the club into `ctx`, capturing its log, and runs its first frame.
  static bool Boot(Context& ctx);

  // A copy of the club's content under the test's temporary folder, removed with this.
  explicit ClubContent(const std::string& name);
  ~ClubContent();
  ClubContent(const ClubContent&) = delete;
  ClubContent& operator=(const ClubContent&) = delete;
  const std::string& dir() const { return _dir; }
  // Rewrites one JSON file of the copy; false (and a test failure) when it cannot be read.
  bool Edit(const std::string& file, const std::function<void(nlohmann::json&)>& edit);
  // The content check over the copy, as `nightclub check` runs it.
  bool Check(ContentReport& report) const;

  // What the component's content rules report, "path: message" each, base classes' rules too.
  static std::vector<std::string> Problems(const Component& c);
  // The same, the paths alone.
  static std::vector<std::string> ProblemPaths(const Component& c);

 private:
  std::string _dir;
};
