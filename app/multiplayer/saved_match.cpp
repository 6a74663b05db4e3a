/*
 * Keeps the recently joined online tables in memory, newest first, and mirrors them to the
 * key-value store as one JSON array. load() fills the list from the stored array or, failing that,
 * from the older single entry, which it rewrites as a list and deletes. remember() and forget()
 * change the list first, emit changed(), and then write. Every write goes through write(), which
 * removes the key when the list is empty and ignores a platform without storage.
 * formatSavedAtRelative turns a stored time into a short age text.
 */
#include "multiplayer/saved_match.h"

#include <QDateTime>
#include <QDebug>
#include <QString>

#include <algorithm>
#include <exception>
#include <utility>

namespace zolv {

namespace {

// Wall-clock milliseconds since the epoch: the default clock for new entries and for the
// one-argument formatSavedAtRelative.
std::int64_t systemNow() { return QDateTime::currentMSecsSinceEpoch(); }

// Upper-casing goes through QString, so it is not limited to ASCII letters; trimming is asked for
// only by remember(), while stored codes are just upper-cased. For example, " ab12 " with trim
// gives "AB12".
std::string upperTrimmed(const std::string& code, bool trim) {
  QString text = QString::fromStdString(code);
  if (trim) {
    text = text.trimmed();
  }
  return text.toUpper().toStdString();
}

// Runs a write; a platform without storage has nothing to write to.
template <typename Write>
void writeIgnoringMissing(Write&& write) {
  // Only the missing-service exception is swallowed; any other store error reaches the caller of
  // remember() or forget(), after matches_ has already changed.
  try {
    write();
  } catch (const KeyValueServiceMissing&) {
  }
}

}  // namespace

// --- SavedMatch ---

SavedMatch SavedMatch::fromJson(const Json& json) {
  json_read::object(json, "a saved match");
  SavedMatch match;
  match.matchId = json_read::requiredText(json, "matchId");
  match.inviteCode = upperTrimmed(json_read::requiredText(json, "inviteCode"), false);
  const Json* type = json_read::optional(json, "gameType");
  // A missing gameType falls back to "kavro", but a present value that is not text throws instead
  // of defaulting.
  match.gameType = gameTypeFromJson(type != nullptr ? json_read::toText(*type, "gameType") : "kavro");
  match.seat = json_read::optionalInt(json, "seat");
  const Json* savedAt = json_read::optional(json, "savedAt");
  // A missing savedAt becomes 0, which sorts the entry last in load() and shows it with the
  // largest age.
  match.savedAt = savedAt != nullptr ? json_read::toInt64(*savedAt, "savedAt") : 0;
  return match;
}

Json SavedMatch::toJson() const {
  Json out = Json::object();
  out["matchId"] = matchId;
  out["inviteCode"] = inviteCode;
  out["gameType"] = gameTypeToJson(gameType);
  // The seat is written only when known, so after a round trip an unknown seat comes back empty
  // rather than as 0.
  if (seat) {
    out["seat"] = *seat;
  }
  out["savedAt"] = savedAt;
  return out;
}

// --- LastOnlineMatch ---

LastOnlineMatch::LastOnlineMatch(QObject* parent) : QObject(parent), clock_(systemNow) {}

LastOnlineMatch::LastOnlineMatch(KeyValueStore& store, Clock clock, QObject* parent)
    : QObject(parent), store_(&store), clock_(clock ? std::move(clock) : Clock(systemNow)) {}

// Without an injected store, the app-wide store is looked up again on every call.
KeyValueStore& LastOnlineMatch::store() const { return store_ != nullptr ? *store_ : keyValueStore(); }

std::optional<SavedMatch> LastOnlineMatch::latest() const {
  if (matches_.empty()) {
    return std::nullopt;
  }
  return matches_.front();
}

// The new list key wins; the legacy key is read only when the list text is absent or empty, and
// only when both are missing is the list cleared. Every path that finishes emits changed().
void LastOnlineMatch::load() {
  try {
    const std::optional<std::string> listText = store().getString(kStorageKey);
    if (listText && !listText->empty()) {
      const Json json = json_read::parseOutside(*listText);
      std::vector<SavedMatch> next;
      // Text that parses but is not an array gives an empty list, which is notified but not
      // written back.
      if (json.is_array()) {
        for (const Json& element : json) {
          // Elements that are no entry at all are passed over; an entry
          // with a bad field drops the whole list (thrown below).
          if (element.is_object()) {
            next.push_back(SavedMatch::fromJson(element));
          }
        }
        // Newest first; the stable sort keeps the stored order among equal times. For example,
        // times 5, 9, 5 become 9, 5, 5, with the two 5s in their stored order, and the list is
        // then cut to five.
        std::stable_sort(next.begin(), next.end(),
                         [](const SavedMatch& a, const SavedMatch& b) { return a.savedAt > b.savedAt; });
        if (next.size() > kMaxMatches) {
          next.resize(kMaxMatches);
        }
      }
      matches_ = std::move(next);
      Q_EMIT changed();
      return;
    }

    const std::optional<std::string> legacyText = store().getString(kLegacyStorageKey);
    if (legacyText && !legacyText->empty()) {
      // Migration: the single entry becomes a one-element list, and write(true) stores it under
      // the list key and deletes the legacy key, so later loads take the first branch.
      matches_ = {SavedMatch::fromJson(json_read::parseOutside(*legacyText))};
      write(true);
      Q_EMIT changed();
      return;
    }

    matches_.clear();
    Q_EMIT changed();
  } catch (const KeyValueServiceMissing&) {
    // No storage on this platform: keep whatever is held, say nothing.
  } catch (const std::exception& e) {
    // Parse and field errors land here: the list is emptied and notified, but the stored text
    // itself is left as it is.
    qDebug().noquote() << QString::fromStdString(std::string("LastOnlineMatch.load failed: ") + e.what());
    matches_.clear();
    Q_EMIT changed();
  }
}

void LastOnlineMatch::remember(GameType gameType, const std::string& inviteCode, const std::string& matchId,
                               std::optional<int> seat) {
  std::vector<SavedMatch> next;
  // The new entry always goes first, stamped by clock_. For example, A,B,C,D,E with remember(C)
  // gives C,A,B,D,E, and a new F gives F,A,B,C,D.
  next.push_back(SavedMatch{matchId, upperTrimmed(inviteCode, true), gameType, seat, clock_()});
  for (const SavedMatch& match : matches_) {
    // The check comes before each push, so the list never grows past kMaxMatches.
    if (next.size() == kMaxMatches) {
      break;
    }
    if (match.matchId != matchId) {
      next.push_back(match);
    }
  }
  matches_ = std::move(next);
  Q_EMIT changed();
  write(true);
}

void LastOnlineMatch::forget(const std::string& matchId) {
  // erase_if returns the count removed; when nothing matched there is no notification and no
  // write. write(false) leaves the legacy key alone.
  const auto removed = std::erase_if(matches_, [&](const SavedMatch& match) { return match.matchId == matchId; });
  if (removed == 0) {
    return;
  }
  Q_EMIT changed();
  write(false);
}

void LastOnlineMatch::write(bool removeLegacy) {
  writeIgnoringMissing([&] {
    // An empty list removes the key instead of storing "[]", so a later load finds no list text
    // and moves on to the legacy key.
    if (matches_.empty()) {
      store().remove(kStorageKey);
    } else {
      Json list = Json::array();
      for (const SavedMatch& match : matches_) {
        list.push_back(match.toJson());
      }
      // Ids and codes from the server may hold bytes that are not UTF-8;
      // they are written with replacement characters rather than failing.
      store().setString(kStorageKey, list.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    if (removeLegacy) {
      store().remove(kLegacyStorageKey);
    }
  });
}

// --- formatSavedAtRelative ---

std::string formatSavedAtRelative(std::int64_t savedAt) { return formatSavedAtRelative(savedAt, systemNow()); }

// Clamping first makes a future time "just now"; the subtraction is done unsigned. For example,
// savedAt 0 and now 5,400,000 give 5400 s, which is 90 min, so 1 hour: "1 hr ago".
std::string formatSavedAtRelative(std::int64_t savedAt, std::int64_t now) {
  // A stored time is outside data: the difference is taken without
  // overflow, whatever the two values.
  const std::uint64_t age = savedAt >= now ? 0 : static_cast<std::uint64_t>(now) - static_cast<std::uint64_t>(savedAt);
  const std::uint64_t ageSeconds = age / 1000;
  if (ageSeconds < 60) {
    return "just now";
  }
  const std::uint64_t minutes = ageSeconds / 60;
  if (minutes < 60) {
    return minutes == 1 ? "1 min ago" : std::to_string(minutes) + " min ago";
  }
  const std::uint64_t hours = minutes / 60;
  if (hours < 24) {
    return hours == 1 ? "1 hr ago" : std::to_string(hours) + " hr ago";
  }
  const std::uint64_t days = hours / 24;
  // Days are the largest unit, so 400 days stays "400 days ago".
  return days == 1 ? "1 day ago" : std::to_string(days) + " days ago";
}

}  // namespace zolv
