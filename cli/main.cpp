// tessarix-batch: experiments with Tessarix games from the command line.

#include <string_view>

#include "cli/batch_command.h"
#include "cli/match_command.h"
#include "cli/tune_command.h"
#include "experiment/block_player.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::string_view(argv[1]) == "tune") {
        experiment::LocalBlockPlayer player;
        return cli::tuneMain(argc - 1, argv + 1, player);
    }
    if (argc > 1 && std::string_view(argv[1]) == "match") {
        experiment::LocalBlockPlayer player;
        return cli::matchMain(argc - 1, argv + 1, player);
    }
    return cli::batchMain(argc, argv);
}
