/*
 * Dispatches the core_probe commands for the tutorial, statistics and stores. runStoreCommand
 * matches the first argument and returns its Json result, or nullopt so the caller can try other
 * command sets. Argument problems go to a caller-supplied UsageFailure, while bad report contents
 * throw ArgumentError. The tutorial commands drive a TutorialKavroSession beat by beat through
 * stepLesson and record its stream with describeMessage. gc-report passes reports through a
 * GameCenterReporter into a memory or INI store. draft-load records Qt log output through
 * ProbeLogCapture, which writes into the function-static buffer that capturedLog returns.
 */
#pragma once

// core_probe commands for the tutorial, the week key, the local statistics
// and the key-value store:
//
//   tutorial-run [CUT]            plays the whole lesson, cutting at CUT
//   tutorial-wrong                tries off-script moves at every step
//   weekkey DATE                  ISO week key of YYYY-MM-DD
//   gc-report [--ini FILE] [--today DATE] REPORTS
//                                 runs a JSON array of round/hand reports and
//                                 prints what they wrote, submitted, unlocked
//   store-dump FILE               every key and value of an INI store
//   store-set FILE KEY TEXT       stores TEXT under KEY
//   draft-load FILE               loads the offline draft from an INI store
//
// A report is {"game":"kavro", "connectivity", "botLevel", "gKot", "kot",
// "matchComplete", "matchKey", "ownTeam", "roundWins", "winningTeam"} or
// {"game":"yorn", "awardedTeam", "connectivity", "lead", "previousLead",
// "leadingTeam", "previousLeadingTeam", "matchComplete", "matchKey",
// "matchWinner", "ownTeam", "botLevel"}; missing fields take the defaults of
// the report records.

#include "engine/json_read.h"
#include "game_center/game_center_client.h"
#include "game_center/local_stats.h"
#include "game_center/reporter.h"
#include "offline/offline_match_store.h"
#include "platform/key_value_store.h"
#include "tutorial/tutorial_kavro_session.h"

#include <QDate>
#include <QObject>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zolv::probe {

inline const char* kStoreUsage =
    "  tutorial-run [CUT] | tutorial-wrong   play the lesson / try off-script moves\n"
    "  weekkey DATE              ISO week key of YYYY-MM-DD\n"
    "  gc-report [--ini FILE] [--today DATE] REPORTS   run statistics reports\n"
    "  store-dump FILE | store-set FILE KEY TEXT | draft-load FILE\n";

using UsageFailure = std::function<void(const std::string&)>;

// --- debug log capture ---

inline std::vector<std::string>& capturedLog() {
  // A function-local static, so every capture shares one buffer. The message handler has to be a
  // captureless lambda, because QtMessageHandler is a plain function pointer, so it can only reach
  // this buffer through the function.
  static std::vector<std::string> lines;
  return lines;
}

class ProbeLogCapture {
 public:
  // Installs the capturing handler and keeps the one it replaced, then empties the buffer so that
  // lines from an earlier capture are not carried over.
  ProbeLogCapture()
      : previous_(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
          capturedLog().push_back(message.toStdString());
        })) {
    capturedLog().clear();
  }
  // Puts back the handler that was replaced. The captured lines stay in capturedLog() after this,
  // until the next capture clears them.
  ~ProbeLogCapture() { qInstallMessageHandler(previous_); }
  // Copying is deleted so that the previous handler is restored only once.
  ProbeLogCapture(const ProbeLogCapture&) = delete;
  ProbeLogCapture& operator=(const ProbeLogCapture&) = delete;

 private:
  QtMessageHandler previous_;
};

// --- the tutorial ---

inline std::string describeMessage(const StreamMessage& message) {
  // A snapshot is summarised by its state version alone.
  if (const auto* snapshot = std::get_if<StreamSnapshot>(&message)) {
    return "snapshot v=" + std::to_string(snapshot->payload.stateVersion);
  }
  const auto& event = std::get<StreamEvent>(message);
  // An event without a "type" field is shown as "?".
  std::string text = event.event.value("type", "?");
  if (event.event.contains("turnId")) text += " turnId=" + event.event["turnId"].dump();
  if (event.event.contains("seat")) text += " seat=" + event.event["seat"].dump();
  if (event.event.contains("card")) {
    // The suit text is followed by the rank's JSON dump, so suit "s" with rank 14 adds " s14".
    text += " " + event.event["card"]["suit"].get<std::string>() + event.event["card"]["rank"].dump();
  }
  if (event.event.contains("winnerSeat")) text += " winner=" + event.event["winnerSeat"].dump();
  if (event.event.contains("cutIndex")) text += " cutIndex=" + event.event["cutIndex"].dump();
  text += " v=" + std::to_string(event.payload.stateVersion);
  if (event.stepEnd) text += " end";
  return text;
}

// The scripted move or coach step for the current beat.
inline void stepLesson(TutorialKavroSession& session, int cut) {
  // Each await beat gets its scripted move, and the presentation beat is told the table is idle.
  // Every other beat is a coach step and is advanced with continueCoach. Only awaitFinalCut uses
  // `cut`.
  switch (session.beat()) {
    case TutorialBeat::awaitTrump: session.act(DeclareTrumpAction{Suit::h}); break;
    case TutorialBeat::awaitPlay1: session.act(PlayCardAction{Card{Suit::s, 14}}); break;
    case TutorialBeat::awaitPlay2: session.act(PlayCardAction{Card{Suit::s, 13}}); break;
    case TutorialBeat::awaitPlay3: session.act(PlayCardAction{Card{Suit::h, 9}}); break;
    case TutorialBeat::awaitFinalCut: session.act(CutDeckAction{cut}); break;
    case TutorialBeat::awaitPresentation: session.onPresentationIdle(); break;
    default: session.continueCoach(); break;
  }
}

inline Json tutorialRun(int cut) {
  TutorialKavroSession session;
  Json stream = Json::array();
  Json turnIds = Json::array();
  std::optional<int> cutIndex;
  session.setStreamHandler([&](const StreamMessage& message) {
    stream.push_back(describeMessage(message));
    if (const auto* event = std::get_if<StreamEvent>(&message)) {
      const std::string type = event->event.value("type", "");
      if (type == "turn_started") turnIds.push_back(event->event["turnId"]);
      // If several deck_cut events arrive, the last one wins. If none arrives, the value stays
      // empty and is reported as null.
      if (type == "deck_cut") cutIndex = event->event["cutIndex"].get<int>();
    }
  });
  Json beats = Json::array({toString(session.beat())});
  // The guard of 40 steps ends the run if the lesson never reaches coachDone. `beats` starts with
  // the initial beat and gains one entry per step.
  for (int guard = 0; guard < 40 && session.beat() != TutorialBeat::coachDone; ++guard) {
    stepLesson(session, cut);
    beats.push_back(toString(session.beat()));
  }
  Json out = Json::object();
  out["cutAsked"] = cut;
  out["finalBeat"] = toString(session.beat());
  out["stateVersion"] = session.stateVersion();
  out["turnIds"] = turnIds;
  out["cutIndex"] = cutIndex ? Json(*cutIndex) : Json(nullptr);
  out["beats"] = beats;
  out["stream"] = stream;
  return out;
}

// At every step of the lesson, every move that the step does not ask for;
// none may emit, notify or change the state.
inline Json tutorialWrong() {
  TutorialKavroSession session;
  std::size_t messages = 0;
  int notifications = 0;
  session.setStreamHandler([&](const StreamMessage&) { ++messages; });
  QObject context;
  QObject::connect(&session, &GameSession::changed, &context, [&] { ++notifications; });

  struct Attempt {
    std::string name;
    std::function<void()> run;
  };
  const std::vector<Card> cards{{Suit::s, 14}, {Suit::s, 13}, {Suit::h, 9}, {Suit::s, 12}, {Suit::d, 11}, {Suit::c, 2}};
  Json attempts = Json::array();
  int changed = 0;
  // Each pass first tries every unasked move at the current beat, then takes the scripted step
  // with a cut of 20.
  for (int guard = 0; guard < 40 && session.beat() != TutorialBeat::coachDone; ++guard) {
    const TutorialBeat beat = session.beat();
    std::vector<Attempt> wrong;
    for (const Suit suit : kAllSuits) {
      // Hearts is the trump that awaitTrump asks for, so only the other suits are wrong at that
      // beat.
      if (beat == TutorialBeat::awaitTrump && suit == Suit::h) continue;
      wrong.push_back({"declareTrump " + suitToJson(suit), [&session, suit] { session.act(DeclareTrumpAction{suit}); }});
    }
    // The card each play beat asks for. At any other beat no card is asked, so every card in
    // `cards` counts as wrong.
    const std::optional<Card> asked = beat == TutorialBeat::awaitPlay1   ? std::optional<Card>(Card{Suit::s, 14})
                                      : beat == TutorialBeat::awaitPlay2 ? std::optional<Card>(Card{Suit::s, 13})
                                      : beat == TutorialBeat::awaitPlay3 ? std::optional<Card>(Card{Suit::h, 9})
                                                                         : std::nullopt;
    for (const Card& card : cards) {
      if (asked && card == *asked) continue;
      wrong.push_back({"playCard " + suitToJson(card.suit) + std::to_string(card.rank),
                       [&session, card] { session.act(PlayCardAction{card}); }});
    }
    // At awaitFinalCut a cut is the asked move, so it is not tried as a wrong one there.
    if (beat != TutorialBeat::awaitFinalCut) {
      wrong.push_back({"cutDeck 20", [&session] { session.act(CutDeckAction{20}); }});
    }
    wrong.push_back({"deferTrump 11", [&session] { session.act(DeferTrumpAction{11}); }});
    wrong.push_back({"restart", [&session] { session.restart(); }});
    // Every beat that is not listed here counts as a coach beat, where continueCoach is the asked
    // move.
    const bool coach = beat != TutorialBeat::awaitTrump && beat != TutorialBeat::awaitPlay1 &&
                       beat != TutorialBeat::awaitPlay2 && beat != TutorialBeat::awaitPlay3 &&
                       beat != TutorialBeat::awaitFinalCut && beat != TutorialBeat::awaitPresentation;
    if (!coach) {
      wrong.push_back({"continueCoach", [&session] { session.continueCoach(); }});
    }
    if (beat != TutorialBeat::awaitPresentation) {
      wrong.push_back({"onPresentationIdle", [&session] { session.onPresentationIdle(); }});
    }
    for (const Attempt& attempt : wrong) {
      // Six observations are taken before the attempt. Any difference after it, including a new
      // beat, is counted as CHANGED.
      const auto beforeView = session.view();
      const auto beforeVersion = session.stateVersion();
      const auto beforeTurn = session.openTurnId();
      const auto beforeMessages = messages;
      const auto beforeNotifications = notifications;
      attempt.run();
      const bool moved = session.beat() != beat || !(session.view() == beforeView) ||
                         session.stateVersion() != beforeVersion || session.openTurnId() != beforeTurn ||
                         messages != beforeMessages || notifications != beforeNotifications;
      changed += moved ? 1 : 0;
      attempts.push_back(toString(beat) + ": " + attempt.name + (moved ? " CHANGED" : " ignored"));
    }
    // If an attempt did move the lesson, this step starts from the beat that attempt left.
    stepLesson(session, 20);
  }
  Json out = Json::object();
  out["attempts"] = attempts.size();
  out["changed"] = changed;
  out["finalBeat"] = toString(session.beat());
  out["stateVersion"] = session.stateVersion();
  out["tried"] = attempts;
  return out;
}

// --- statistics ---

inline QDate dateArg(const std::string& text, const UsageFailure& usage) {
  const QDate date = QDate::fromString(QString::fromStdString(text), Qt::ISODate);
  if (!date.isValid()) usage("not a date YYYY-MM-DD: " + text);
  return date;
}

// When "connectivity" is absent it defaults to online. Any text other than online or offline
// throws ArgumentError.
inline GcConnectivity connectivityOf(const Json& report) {
  const Json* value = json_read::optional(report, "connectivity");
  const std::string text = value != nullptr ? json_read::toText(*value, "connectivity") : "online";
  if (text != "online" && text != "offline") throw ArgumentError("connectivity is online or offline: " + text);
  return text == "online" ? GcConnectivity::online : GcConnectivity::offline;
}

// Only keys that start with `prefix` are kept, so an empty prefix keeps all of them. A key whose
// value cannot be read as a string shows as "".
inline Json storeContents(KeyValueStore& store, const std::string& prefix) {
  Json out = Json::object();
  for (const std::string& key : store.keys()) {
    if (key.starts_with(prefix)) out[key] = store.getString(key).value_or("");
  }
  return out;
}

inline Json gcReport(std::vector<std::string> args, const UsageFailure& usage) {
  std::optional<std::string> ini;
  std::optional<QDate> today;
  // Options are taken from the front in pairs, in any order, and a repeated option overwrites the
  // earlier one. For example, ["--today", D, "[…]"] sets today to D and leaves ["[…]"].
  while (args.size() >= 2 && (args[0] == "--ini" || args[0] == "--today")) {
    if (args[0] == "--ini") {
      ini = args[1];
    } else {
      today = dateArg(args[1], usage);
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() != 1) usage("gc-report needs one JSON array of reports");
  // Malformed JSON throws from Json::parse instead of going through `usage`.
  const Json reports = Json::parse(args[0]);
  if (!reports.is_array()) usage("gc-report needs one JSON array of reports");

  // With --ini the reporter's writes stay in that file. Otherwise they live in memory for this run
  // only.
  std::unique_ptr<KeyValueStore> store;
  if (ini) {
    store = std::make_unique<SettingsKeyValueStore>(QString::fromStdString(*ini));
  } else {
    store = std::make_unique<MemoryKeyValueStore>();
  }
  RecordingGameCenterClient client;
  GcLocalStats::Clock clock;
  // Without --today the clock keeps its default value.
  if (today) clock = [date = *today] { return date; };
  GameCenterReporter reporter(client, store.get(), clock);

  using namespace json_read;
  Json flags = Json::object();
  for (const Json& report : reports) {
    object(report, "a report");
    // A report without "game" is treated as kavro.
    const std::string game = optional(report, "game") != nullptr ? requiredText(report, "game") : "kavro";
    QFuture<void> done;
    std::string key;
    if (game == "kavro") {
      KavroRoundReport r;
      r.connectivity = connectivityOf(report);
      r.gKot = flag(report, "gKot");
      r.kot = flag(report, "kot");
      r.matchComplete = flag(report, "matchComplete");
      // The match key defaults to "m", so reports that give no key all count as one match.
      r.matchKey = optional(report, "matchKey") != nullptr ? requiredText(report, "matchKey") : "m";
      r.ownTeam = optionalInt(report, "ownTeam").value_or(0);
      r.botLevel = optionalInt(report, "botLevel");
      // roundWins is optional, but when it is present it must hold exactly two counts, one per
      // team.
      if (optional(report, "roundWins") != nullptr) {
        const auto wins = requiredIntList(report, "roundWins");
        if (wins.size() != 2) throw ArgumentError("roundWins holds two counts");
        r.roundWins = {wins[0], wins[1]};
      }
      r.winningTeam = optionalInt(report, "winningTeam").value_or(0);
      key = r.matchKey;
      done = reporter.reportKavroRound(r);
    } else if (game == "yorn") {
      YornHandReport r;
      r.awardedTeam = optionalInt(report, "awardedTeam").value_or(0);
      r.connectivity = connectivityOf(report);
      r.lead = optionalInt(report, "lead").value_or(0);
      r.previousLead = optionalInt(report, "previousLead").value_or(0);
      r.leadingTeam = optionalInt(report, "leadingTeam").value_or(0);
      r.previousLeadingTeam = optionalInt(report, "previousLeadingTeam").value_or(0);
      r.matchComplete = flag(report, "matchComplete");
      r.matchKey = optional(report, "matchKey") != nullptr ? requiredText(report, "matchKey") : "m";
      r.matchWinner = optionalInt(report, "matchWinner");
      r.ownTeam = optionalInt(report, "ownTeam").value_or(0);
      r.botLevel = optionalInt(report, "botLevel");
      key = r.matchKey;
      done = reporter.reportYornHand(r);
    } else {
      throw ArgumentError("game is kavro or yorn: " + game);
    }
    // Each report finishes before the next starts, so reports are applied in array order. A later
    // report with the same match key overwrites the earlier flag.
    done.waitForFinished();  // rethrows a failing store
    flags[key] = reporter.comebackFlag(key);
  }

  Json scores = Json::array();
  for (const auto& [id, score] : client.scores) scores.push_back(Json::array({id, score}));
  Json out = Json::object();
  // Only the statistics keys under "kavro:gc:" are shown, even when the INI file holds other keys.
  out["store"] = storeContents(*store, "kavro:gc:");
  out["unlocked"] = client.unlocked;
  out["scores"] = scores;
  out["comebackFlags"] = flags;
  return out;
}

// --- the store and the draft ---

inline Json draftLoad(const std::string& file) {
  SettingsKeyValueStore store(QString::fromStdString(file));
  OfflineMatchStore drafts(store);
  // The capture starts after the store is opened, so only messages logged during load() are
  // recorded.
  ProbeLogCapture capture;
  drafts.load();
  Json out = Json::object();
  // With no draft loaded, "draft" is null.
  out["draft"] = drafts.draft() ? drafts.draft()->toJson() : Json(nullptr);
  out["log"] = capturedLog();
  return out;
}

// The command's result, or none when `args` is not one of these commands.
inline std::optional<Json> runStoreCommand(const std::vector<std::string>& args, const UsageFailure& usage) {
  // With an empty `args`, at() throws std::out_of_range.
  const std::string& command = args.at(0);
  // need(n) requires n arguments after the command name itself.
  auto need = [&](std::size_t count) {
    if (args.size() < count + 1) usage(command + " needs " + std::to_string(count) + " argument(s)");
  };
  if (command == "tutorial-run") {
    // The cut defaults to 26. std::stoi throws when nothing numeric leads the text, and the length
    // check rejects trailing text such as "12x".
    int cut = 26;
    if (args.size() > 1) {
      std::size_t used = 0;
      cut = std::stoi(args[1], &used);
      if (used != args[1].size()) usage("not an integer: " + args[1]);
    }
    return tutorialRun(cut);
  }
  if (command == "tutorial-wrong") return tutorialWrong();
  if (command == "weekkey") {
    need(1);
    return Json(isoWeekKey(dateArg(args[1], usage)));
  }
  if (command == "gc-report") {
    return gcReport(std::vector<std::string>(args.begin() + 1, args.end()), usage);
  }
  if (command == "store-dump") {
    need(1);
    SettingsKeyValueStore store(QString::fromStdString(args[1]));
    return storeContents(store, "");
  }
  if (command == "store-set") {
    need(3);
    SettingsKeyValueStore store(QString::fromStdString(args[1]));
    store.setString(args[2], args[3]);
    return storeContents(store, "");
  }
  if (command == "draft-load") {
    need(1);
    return draftLoad(args[1]);
  }
  // Returning no result, rather than failing, lets the caller go on to other command sets.
  return std::nullopt;
}

}  // namespace zolv::probe
