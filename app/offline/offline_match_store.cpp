#include "offline/offline_match_store.h"

#include "engine/validation.h"
#include "engine/yorn/validation.h"
#include "platform/beat_scheduler.h"
#include "platform/ready_future.h"

#include <QDebug>
#include <QFutureWatcher>
#include <QMetaObject>
#include <QPointer>
#include <QPromise>

#include <exception>
#include <memory>
#include <utility>

namespace zolv {

namespace {

void debugLog(const std::string& line) { qDebug().noquote() << QString::fromStdString(line); }

// Runs a write to the store. Without a storage service there is nothing to
// write to, which is no failure; any other error fails the future.
template <typename Write>
QFuture<void> writeToStore(Write&& write) {
  return runNow([&] {
    try {
      write();
    } catch (const KeyValueServiceMissing&) {
    }
  });
}

// Parses the stored text as all outside text is parsed (nesting bounded
// while parsing, before anything that deep is built) and with every text in
// it bounded as well.
Json parseStoredDraft(const std::string& text) {
  const Json::parser_callback_t limits = [](int depth, Json::parse_event_t event, Json& parsed) {
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= json_read::kMaxOutsideDepth) {
      throw TypeError("the JSON text nests deeper than " + std::to_string(json_read::kMaxOutsideDepth) + " levels");
    }
    if ((event == Json::parse_event_t::value || event == Json::parse_event_t::key) && parsed.is_string() &&
        parsed.get_ref<const std::string&>().size() > OfflineMatchStore::kMaxTextBytes) {
      throw TypeError("a text of the stored draft is longer than " +
                      std::to_string(OfflineMatchStore::kMaxTextBytes) + " bytes");
    }
    return true;
  };
  return Json::parse(text.begin(), text.end(), limits);
}

std::string describe(std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

// The slots become the session's roster, and on a restart the players of a
// new engine match, which takes them as they are; a roster without exactly
// one slot per seat, or with other bots than the match, would end the process
// there or seat the players wrongly. An offline match seats the local player
// alone among bots: a second person would hold turns nobody at this table
// can take, and the match would stop there.
void checkSlots(const std::vector<OfflinePlayerSlot>& slots, const std::vector<PlayerInfo>& players, int mySeat) {
  if (slots.size() != players.size()) {
    throw InvalidStateError("players holds " + std::to_string(slots.size()) + " slots for " +
                            std::to_string(players.size()) + " seats");
  }
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].seat != static_cast<int>(i)) {
      throw InvalidStateError("the player slots are not one per seat in seat order");
    }
    if (slots[i].isBot != players[i].isBot) {
      throw InvalidStateError("the slot of seat " + std::to_string(i) + " and the match disagree on a bot");
    }
    if (slots[i].isBot == (static_cast<int>(i) == mySeat)) {
      throw InvalidStateError("seat " + std::to_string(i) +
                              (slots[i].isBot ? " is the own seat but a bot" : " is a person other than the own seat"));
    }
  }
}

}  // namespace

// --- OfflinePlayerSlot ---

OfflinePlayerSlot OfflinePlayerSlot::fromJson(const Json& json) {
  OfflinePlayerSlot slot;
  slot.seat = json_read::requiredInt(json, "seat");
  if (const Json* name = json_read::optional(json, "name")) {
    slot.name = json_read::toText(*name, "name");
  }
  slot.isBot = json_read::flag(json, "isBot");
  if (const Json* avatar = json_read::optional(json, "avatarId")) {
    slot.avatarId = json_read::toText(*avatar, "avatarId");
  }
  return slot;
}

Json OfflinePlayerSlot::toJson() const {
  Json out = Json::object();
  out["seat"] = seat;
  out["name"] = name;
  out["isBot"] = isBot;
  if (avatarId) {
    out["avatarId"] = *avatarId;
  }
  return out;
}

// --- OfflineMatchDraft ---

std::optional<OfflineMatchDraft> OfflineMatchDraft::fromJson(const Json& json) {
  try {
    json_read::object(json, "the offline match draft");
    const auto version = json.find("schemaVersion");
    // 1.0 counts as 1; anything else (null and missing included) is a draft
    // of another format, passed over without a word.
    if (version == json.end() || !version->is_number() || *version != Json(kSchemaVersion)) {
      return std::nullopt;
    }

    OfflineMatchDraft draft;
    const Json* type = json_read::optional(json, "gameType");
    draft.gameType = gameTypeFromJson(type != nullptr ? json_read::toText(*type, "gameType") : "kavro");
    draft.aiLevel = json_read::optionalInt(json, "aiLevel").value_or(3);
    draft.mySeat = json_read::optionalInt(json, "mySeat").value_or(0);
    draft.players = json_read::requiredObjectList<OfflinePlayerSlot>(json, "players", OfflinePlayerSlot::fromJson);
    const Json* savedAt = json_read::optional(json, "savedAt");
    draft.savedAt = savedAt != nullptr ? json_read::toInt64(*savedAt, "savedAt") : 0;
    draft.match = json_read::requiredObject(json, "match");

    // The match will be handed to the engine when the draft is resumed; one
    // that the engine could not have produced would end the process there.
    if (draft.gameType == GameType::yorn) {
      draft.checkedYornMatch();
    } else {
      draft.checkedKavroMatch();
    }
    return draft;
  } catch (const std::exception& e) {
    debugLog(std::string("OfflineMatchDraft.fromJson failed: ") + e.what());
    return std::nullopt;
  }
}

Json OfflineMatchDraft::toJson() const {
  Json out = Json::object();
  out["schemaVersion"] = kSchemaVersion;
  out["gameType"] = gameTypeToJson(gameType);
  out["aiLevel"] = aiLevel;
  out["mySeat"] = mySeat;
  Json slots = Json::array();
  for (const OfflinePlayerSlot& slot : players) {
    slots.push_back(slot.toJson());
  }
  out["players"] = std::move(slots);
  out["savedAt"] = savedAt;
  out["match"] = match;
  return out;
}

std::vector<PlayerInfo> OfflineMatchDraft::roster() const {
  std::vector<PlayerInfo> out;
  out.reserve(players.size());
  for (const OfflinePlayerSlot& slot : players) {
    out.push_back(PlayerInfo{slot.seat, slot.name, slot.isBot, slot.avatarId});
  }
  return out;
}

MatchState OfflineMatchDraft::checkedKavroMatch() const {
  if (gameType != GameType::kavro) {
    throw InvalidStateError("the draft is not a four-player match");
  }
  MatchState checked = readCheckedMatch(match, mySeat);
  checkSlots(players, checked.players, mySeat);
  return checked;
}

yorn::MatchState OfflineMatchDraft::checkedYornMatch() const {
  if (gameType != GameType::yorn) {
    throw InvalidStateError("the draft is not a six-player match");
  }
  yorn::MatchState checked = yorn::readCheckedMatch(match, mySeat);
  checkSlots(players, checked.players, mySeat);
  return checked;
}

// --- OfflineMatchStore ---

OfflineMatchStore::OfflineMatchStore(QObject* parent) : QObject(parent) {}

OfflineMatchStore::OfflineMatchStore(KeyValueStore& store, QObject* parent) : QObject(parent), store_(&store) {}

OfflineMatchStore::~OfflineMatchStore() = default;

KeyValueStore& OfflineMatchStore::store() const { return store_ != nullptr ? *store_ : keyValueStore(); }

void OfflineMatchStore::notify() {
  QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection);
}

QFuture<void> OfflineMatchStore::load() {
  try {
    const std::optional<std::string> text = store().getString(kStorageKey);
    std::optional<OfflineMatchDraft> next;
    if (text && !text->empty()) {
      // Outside text: its size, its texts and its nesting are bounded, so
      // that a damaged or planted draft is refused at once instead of
      // taking seconds and memory, and no later copy or write of it can run
      // out of stack.
      if (text->size() > kMaxStoredBytes) {
        throw TypeError("the stored draft is " + std::to_string(text->size()) + " bytes, over " +
                        std::to_string(kMaxStoredBytes));
      }
      const Json json = parseStoredDraft(*text);
      if (!json.is_object()) {
        throw TypeError("the stored draft is " + std::string(json.type_name()) + ", not an object");
      }
      next = OfflineMatchDraft::fromJson(json);
      // A draft of this format that could not be read is a lost match the
      // player is told of; one of another format is passed over.
      const auto version = json.find("schemaVersion");
      if (!next && version != json.end() && version->is_number() && *version == Json(OfflineMatchDraft::kSchemaVersion)) {
        trouble_ = DraftTrouble::unreadable;
      }
    }
    draft_ = std::move(next);
    notify();
  } catch (const KeyValueServiceMissing&) {
    // No storage on this platform: keep whatever is held, say nothing.
  } catch (const std::exception& e) {
    debugLog(std::string("OfflineMatchStore.load failed: ") + e.what());
    draft_.reset();
    trouble_ = DraftTrouble::unreadable;
    notify();
  }
  return QtFuture::makeReadyFuture();
}

QFuture<void> OfflineMatchStore::save(OfflineMatchDraft draft) {
  draft_ = std::move(draft);
  notify();
  // Text that is not valid UTF-8 (a name from elsewhere) is written with
  // replacement characters rather than failing the save.
  try {
    const std::string text = draft_->toJson().dump(-1, ' ', false, Json::error_handler_t::replace);
    // A draft that `load` would refuse (a name of megabytes) is refused now,
    // as a failed save: the stored one stays, and no unreadable draft is made.
    if (text.size() > kMaxStoredBytes) {
      throw KeyValueStoreError("the draft is " + std::to_string(text.size()) + " bytes, over " +
                               std::to_string(kMaxStoredBytes));
    }
    try {
      (void)parseStoredDraft(text);
    } catch (const std::exception& e) {
      throw KeyValueStoreError(std::string("the draft would not read back: ") + e.what());
    }
    store().setString(kStorageKey, text);
  } catch (const KeyValueServiceMissing&) {
  } catch (...) {
    trouble_ = DraftTrouble::notSaved;
    return QtFuture::makeExceptionalFuture<void>(std::current_exception());
  }
  return QtFuture::makeReadyFuture();
}

QFuture<void> OfflineMatchStore::clear() {
  if (!draft_) {
    return QtFuture::makeReadyFuture();
  }
  draft_.reset();
  notify();
  return writeToStore([&] { store().remove(kStorageKey); });
}

void OfflineMatchStore::refuse(const std::string& reason) {
  debugLog("OfflineMatchStore.refuse: " + reason);
  draft_.reset();
  trouble_ = DraftTrouble::unreadable;
  notify();
}

OfflineMatchStore::FlushToken OfflineMatchStore::registerFlush(FlushCallback callback) {
  flush_ = Flush{++nextToken_, std::move(callback)};
  return flush_->token;
}

void OfflineMatchStore::unregisterFlush(FlushToken token) {
  if (flush_ && flush_->token == token) {
    flush_.reset();
  }
}

OfflineMatchStore::DraftTrouble OfflineMatchStore::takeTrouble() { return std::exchange(trouble_, DraftTrouble::none); }

QFuture<void> OfflineMatchStore::flushForExit(FlushOutcome outcome, BeatScheduler* timers) {
  if (!flush_) {
    return QtFuture::makeReadyFuture();
  }

  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> result = promise->future();
  promise->start();
  auto finished = std::make_shared<bool>(false);
  auto finish = [promise, finished, outcome = std::move(outcome)](const std::optional<std::string>& error) {
    if (*finished) {
      return;
    }
    *finished = true;
    if (error) {
      debugLog("OfflineMatchStore.flushForExit failed: " + *error);
    }
    if (outcome) outcome(error);
    promise->finish();
  };

  QFuture<void> pending;
  try {
    pending = flush_->callback();
  } catch (...) {
    finish(describe(std::current_exception()));
    return result;
  }

  // The watcher and the limit share one context object, dropped by
  // whichever of the two comes first; the limit runs on the store's timers.
  if (timers == nullptr) timers = exitTimers();
  auto* wait = new QObject(this);
  auto* watcher = new QFutureWatcher<void>(wait);
  auto limit = std::make_shared<BeatScheduler::TimerId>(0);
  QObject::connect(watcher, &QFutureWatcherBase::finished, wait, [wait, pending, finish, timers, limit]() mutable {
    std::optional<std::string> error;
    try {
      pending.waitForFinished();
      if (pending.isCanceled()) {
        error = "the flush was cancelled";
      }
    } catch (...) {
      error = describe(std::current_exception());
    }
    finish(error);
    if (*limit != 0) timers->cancel(std::exchange(*limit, 0));
    wait->deleteLater();
  });
  QPointer<QObject> waiting(wait);
  *limit = timers->startOneShot(std::chrono::milliseconds(kFlushTimeoutMs), [waiting, finish, limit] {
    *limit = 0;
    if (!waiting) return;
    finish("timed out after " + std::to_string(kFlushTimeoutMs) + " ms");
    waiting->deleteLater();
  });
  watcher->setFuture(pending);
  return result;
}

void OfflineMatchStore::setExitTimers(BeatScheduler* timers) { timers_ = timers; }

BeatScheduler* OfflineMatchStore::exitTimers() {
  if (timers_ != nullptr) return timers_;
  if (!ownTimers_) ownTimers_ = std::make_unique<QtBeatScheduler>();
  return ownTimers_.get();
}

}  // namespace zolv
