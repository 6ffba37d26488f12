// Start-up of the social SDK: app activation, and pausing the game while its screens
// cover it.
#pragma once

namespace PelmoSDK {

class FacebookInitializer {
 public:
  static void Initialize();
  static void InitCallback();
  static void OnHideGame(bool isGameShown);
};

}  // namespace PelmoSDK
