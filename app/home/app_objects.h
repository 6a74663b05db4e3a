#pragma once

// The nine objects the runner creates once and hands down to every screen
// that needs them, in the order the root view takes them, and the notes of
// damaged stored files that home tells the player of. Not owned here.

namespace zolv {

class AuthController;
class KeptFileNotices;
class LastOnlineMatch;
class OfflineAiDifficulty;
class OfflineMatchStore;
class ProfileController;
class SoundPreference;
class TableBackgroundPreference;
class UserAvatarPreference;
class VoiceChatPreference;

struct AppObjects {
  OfflineAiDifficulty* difficulty = nullptr;
  TableBackgroundPreference* tableBackground = nullptr;
  UserAvatarPreference* userAvatar = nullptr;
  SoundPreference* sound = nullptr;
  VoiceChatPreference* voiceChat = nullptr;
  LastOnlineMatch* lastOnlineMatch = nullptr;
  OfflineMatchStore* offlineMatch = nullptr;
  AuthController* auth = nullptr;
  ProfileController* profile = nullptr;
  KeptFileNotices* keptFiles = nullptr;
};

}  // namespace zolv
