#pragma once

namespace orvexa::ftdi {

// Windows ends sleeps and timed waits on the ticks of its timer, every
// 15.6 ms unless a program asks for a finer one, so "sleep 1 ms" lasts up to
// 15.6 ms. This asks for 1 ms for the rest of the program's life (the first
// call does; later ones do nothing). Elsewhere it does nothing.
void RaiseSystemTimerResolution();

}  // namespace orvexa::ftdi
