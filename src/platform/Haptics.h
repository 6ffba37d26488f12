// Haptic pulses with the vibration switch; the front-end turns pulses into rumble.
#pragma once

class Haptics {};
