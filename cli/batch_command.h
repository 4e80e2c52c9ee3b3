#pragma once
// The program tessarix-batch: parses, plays, shows and writes; returns the exit status.

namespace cli {

int batchMain(int argc, const char* const* argv);

}  // namespace cli
