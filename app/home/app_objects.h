#pragma once

// The nine objects the runner creates once and hands down to every screen
// that needs them, in the order the root view takes them. Not owned here.

namespace zolv {

class AuthController;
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
};

}  // namespace zolv
