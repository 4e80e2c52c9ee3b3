#pragma once
// The chance of a batch game: dice keyed by seat, round and draw (see engine/keyed_dice.h),
// which the engine calls without the interface's indirection.

#include "engine/keyed_dice.h"

namespace experiment {

using SeatDice = engine::KeyedDice;

}  // namespace experiment
