// online_gallery: kit_gallery with the online layer's pieces added (the
// connection banner and the kicked dialog); see gallery/gallery_tool.h.

#include "gallery/online/online_gallery_entries.h"
#include "gallery/gallery_tool.h"

int main(int argc, char** argv) {
  zolv::registerOnlineGalleryEntries();
  return zolv::runGalleryTool(argc, argv, "online_gallery");
}
