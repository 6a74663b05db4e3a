#pragma once

// The table of entries that the `kit_gallery` tool (and the kit's picture
// tests) can render offscreen, one entry in one state per picture.
//
// Adding a picture is one entry in the table in kit_gallery_entries.cpp: its
// name, a line of help, its states, its default size, the room around it, the
// background, and a function that paints it at the origin.

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/types.h"
#include "widgets/table/tutorial_coach.h"

class QPainter;

namespace zolv {

class FrameClock;

// A request that the gallery cannot serve (unknown entry, state or option).
class GalleryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct GalleryRequest {
  QStringList state;              // --state tokens (split on commas)
  std::optional<QSizeF> size;     // --size: the entry's size (see each entry)
  double scale = 1;               // --scale: device pixels per logical pixel
  double progress = 1;            // --progress: 0..1 for entries that move
  std::optional<QColor> background;  // --background; else the entry's own
  FrameClock* clock = nullptr;    // a manual clock for self-running entries

  bool has(const QString& token) const;
  // The value of a "key=value" token, if present.
  std::optional<QString> value(const QString& key) const;
  // A "key=number" token's value, or `fallback` without one; a value that is
  // not a finite number throws GalleryError.
  double number(const QString& key, double fallback) const;
  // The same within [low, high]; a value outside throws GalleryError.
  double number(const QString& key, double fallback, double low, double high) const;
  // A "key=N" token's whole number within [low, high], or `fallback`.
  int integer(const QString& key, int fallback, int low, int high) const;
  // A "key=S" token's suit (one of S, H, D, C, either case), or none.
  std::optional<Suit> suit(const QString& key) const;
  // A "key=WxH" token's value (both sides above 0 and at most 8192).
  std::optional<QSizeF> sizeValue(const QString& key) const;
};

struct GalleryEntry {
  QString name;
  QString about;
  QStringList states;   // help: the state tokens the entry understands
  QSizeF defaultSize;   // the entry's size without --size
  QMarginsF margin;     // room around the entry (for glows and shadows)
  QColor background;
  // Paints the entry in `size` with its top-left corner at the origin.
  std::function<void(QPainter&, QSizeF size, const GalleryRequest&)> paint;
};

// A rounded green felt filling `size` at the origin, under table pieces.
void paintGalleryFelt(QPainter& painter, QSizeF size);
// A card code such as AH, 10S or QD, or none.
std::optional<Card> parseGalleryCard(const QString& code);

const std::vector<GalleryEntry>& galleryEntries();
// Lets a tool above the kit add its layer's entries (the online pieces);
// call it before rendering, as it may move the table.
void registerGalleryEntries(const std::function<void(std::vector<GalleryEntry>&)>& add);
const GalleryEntry* findGalleryEntry(const QString& name);

// Renders one entry (throws GalleryError for an unknown entry or state).
// The image's pixels are device pixels: (size + margins) * scale.
QImage renderGalleryEntry(const QString& name, const GalleryRequest& request);

// Entries kept beside their pieces, one function per topic.
void addScoreGalleryEntries(std::vector<GalleryEntry>& entries);
void addBannersGalleryEntries(std::vector<GalleryEntry>& entries);
void addChromeGalleryEntries(std::vector<GalleryEntry>& entries);
void addBackdropGalleryEntries(std::vector<GalleryEntry>& entries);
void addAvatarGalleryEntries(std::vector<GalleryEntry>& entries);
void addTrumpGalleryEntries(std::vector<GalleryEntry>& entries);
void addCutDeckGalleryEntries(std::vector<GalleryEntry>& entries);
void addBrandGalleryEntries(std::vector<GalleryEntry>& entries);
void addCoachGalleryEntries(std::vector<GalleryEntry>& entries);
void addReactionsGalleryEntries(std::vector<GalleryEntry>& entries);
void addHomeGalleryEntries(std::vector<GalleryEntry>& entries);
void addSettingsGalleryEntries(std::vector<GalleryEntry>& entries);

// The coach card's words come from the lesson, which the kit cannot see: the
// gallery tool (and tests) install a lookup from a step's name ("coachWelcome").
using CoachCopyLookup = std::function<std::optional<CoachCardText>(const QString& beat)>;
void setCoachCopyLookup(CoachCopyLookup lookup);

}  // namespace zolv
