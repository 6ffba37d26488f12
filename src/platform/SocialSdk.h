// Local stand-in for the social SDK.
#pragma once

class SocialSdk {};
