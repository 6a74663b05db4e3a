// online_gallery: kit_gallery with the online layer's pieces added (the
// connection banner and the kicked dialog); see widgets/gallery_tool.h.

#include "multiplayer/online_gallery_entries.h"
#include "widgets/gallery_tool.h"

int main(int argc, char** argv) {
  zolv::registerOnlineGalleryEntries();
  return zolv::runGalleryTool(argc, argv, "online_gallery");
}
