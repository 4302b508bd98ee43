// SPDX-License-Identifier: GPL-2.0-or-later
// A replay between its two forms, for the page's replay tests:
//
//   zirk_replay_link to-link FILE.zrp   the link form on stdout
//   zirk_replay_link to-text LINK       the text form on stdout
//
// Status 2, with the reader's line on stderr, for a replay that does not read.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "host_common/replay_format.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: zirk_replay_link to-link FILE | to-text LINK\n";
        return 2;
    }
    const std::string command = argv[1];
    if (command == "to-link") {
        std::ifstream file(argv[2], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const ReplayReadResult read = ReplayFromText(text.str());
        if (!read.ok) {
            std::cerr << read.error << '\n';
            return 2;
        }
        std::cout << ReplayToLink(read.replay) << '\n';
        return 0;
    }
    if (command == "to-text") {
        const ReplayReadResult read = ReplayFromLink(argv[2]);
        if (!read.ok) {
            std::cerr << read.error << '\n';
            return 2;
        }
        std::cout << ReplayToText(read.replay);
        return 0;
    }
    std::cerr << "usage: zirk_replay_link to-link FILE | to-text LINK\n";
    return 2;
}
