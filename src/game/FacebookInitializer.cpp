#include "game/FacebookInitializer.h"

#include "platform/Context.h"
#include "platform/Log.h"
#include "platform/SocialSdk.h"
#include "platform/Time.h"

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
  if (sdk.IsInitialized()) {
    sdk.ActivateApp();
    Ctx().log().Info("Facebook SDK Initialized");
  } else {
    Ctx().log().Warning("Failed to Initialize the Facebook SDK");
  }
}

void FacebookInitializer::OnHideGame(bool isGameShown) { Ctx().time().timeScale = isGameShown ? 1.f : 0.f; }

}  // namespace PelmoSDK
