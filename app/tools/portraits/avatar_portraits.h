#pragma once

// The painted portraits of the avatar catalogue.
//
// Every catalogue id has a portrait drawn here from a small description (skin,
// hair, colours, accessories) or, for the nine special ids, from a drawing of
// its own. Only filled and stroked paths are used, never text, so every
// machine paints the same pixels. The `avatar_gen` tool writes these pictures
// to assets/avatars/defaults/<id>.png, which the client ships as resources;
// the client itself only decodes the committed files.

#include <QImage>

#include <string_view>

namespace zolv {

// The side of the committed portrait files.
inline constexpr int kAvatarPortraitPixels = 256;

// The portrait of a catalogue id, `pixels` square (opaque ARGB32); a null
// image for an id outside the catalogue or a side outside 1..2048.
QImage paintAvatarPortrait(std::string_view id, int pixels = kAvatarPortraitPixels);

}  // namespace zolv
