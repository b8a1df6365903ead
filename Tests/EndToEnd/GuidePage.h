#pragma once
// The games of the guide (Docs/MakingAGame.md), taken from the page's own blocks: a fenced block
// follows a marker line "<!-- <kind>: <label> -->"; the kind tells the page's games apart
// ("guide" for the first game, "level" for the chapter's). The label "assets" marks the shell
// block that copies files from the clone (`cp "$KAVRI/<file in the clone>" ../<Game>/<file>`),
// and "file <name>" a file of the game.
#include <filesystem>
#include <string>
#include <vector>

// The block after the marker, without its fences; empty when there is none.
std::string GuideBlock(const std::string& page, const std::string& kind, const std::string& label);
// The names of the marked files of that kind, in page order.
std::vector<std::string> GuideFileNames(const std::string& page, const std::string& kind);
// Lays the game out in `game` (its folder named as in the copies): the assets block's copies
// from the clone at `clone`, then the marked files. The number of copies made, or -1 with the
// reason when a block or a copied file is missing.
int LayOutGuideGame(const std::string& page, const std::string& kind, const std::filesystem::path& clone,
                    const std::filesystem::path& game, std::string& error);
