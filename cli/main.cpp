// tessarix-batch: experiments with Tessarix games from the command line.

#include "cli/batch_command.h"

int main(int argc, char** argv) { return cli::batchMain(argc, argv); }
