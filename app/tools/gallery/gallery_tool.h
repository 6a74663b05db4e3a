#pragma once

// The command line of the gallery tools: `kit_gallery` (the kit's pieces)
// and `online_gallery` (the same tool with the online layer's pieces added).
//
//   TOOL PIECE [--state A,B,...] [--size WxH] [--scale S] [--progress P]
//        [--background #RRGGBB|#AARRGGBB|transparent] --out FILE.png
//   TOOL --list
//
// Renders one piece in one state to a PNG, offscreen. The animation clock is
// stepped by hand: nothing waits and a picture is the same on every run.

namespace zolv {

// Runs the tool over the registered entries; returns the exit status.
int runGalleryTool(int argc, char** argv, const char* toolName);

}  // namespace zolv
