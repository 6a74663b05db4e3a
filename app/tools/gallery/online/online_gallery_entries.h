#pragma once

// The online layer's pieces for the gallery tool `online_gallery` (and the
// banner tests): the connection banner in each status and the kicked dialog.

#include <vector>

#include "gallery/kit_gallery_entries.h"

namespace zolv {

void addOnlineGalleryEntries(std::vector<GalleryEntry>& entries);
// The lobby's seat picture (lobby_gallery.cpp).
void addLobbyGalleryEntries(std::vector<GalleryEntry>& entries);

// Adds them to the gallery once per run.
void registerOnlineGalleryEntries();

}  // namespace zolv
