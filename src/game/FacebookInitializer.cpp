/*
 * Starts the social SDK, activating the app at once if it is ready and otherwise from
 * InitCallback.
 */
#include "game/FacebookInitializer.h"

#include "platform/core/Context.h"
#include "platform/base/Log.h"
#include "platform/services/SocialSdk.h"
#include "platform/base/Time.h"

namespace PelmoSDK {

void FacebookInitializer::Initialize() {
  SocialSdk& sdk = Ctx().social();
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    return;
  }
  sdk.Init([] { InitCallback(); }, [](bool shown) { OnHideGame(shown); });
}

void FacebookInitializer::InitCallback() {
  SocialSdk& sdk = Ctx().social();
  // The callback receives no result, so success is read from the SDK.
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    Ctx().log().Info("Facebook SDK Initialized");
  } else {
    Ctx().log().Info("Failed to Initialize the Facebook SDK");
  }
}

// Resuming sets the scale to 1, whatever it was before.
void FacebookInitializer::OnHideGame(bool isGameShown) { Ctx().time().timeScale = isGameShown ? 1.f : 0.f; }

}  // namespace PelmoSDK
