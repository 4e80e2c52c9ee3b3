#pragma once
// The parts of the Python module, each adding its classes to the module, and what they
// share: reading Python's arguments into the engine's.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>

namespace tessarix_python {

void bindBoards(pybind11::module_& m);

// A seed 0..2**64-1, or a refusal.
std::uint64_t seedOf(const pybind11::handle& seed);
// "placement" (true) or "win" (false), or a refusal.
bool placementOf(const std::string& scoring);

}  // namespace tessarix_python
