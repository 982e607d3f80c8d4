// The keys under which progress is kept in the settings store.
#pragma once

namespace ink::keys {

inline constexpr const char* kLevel = "Level";              ///< int, the current level (0-based)
inline constexpr const char* kWin = "Win";                  ///< int, 1 after a won match
inline constexpr const char* kEnemyName = "EnemyName";      ///< string, the opponent's name
inline constexpr const char* kPlayerSword = "PlayerSword";  ///< int, index into the levels
inline constexpr const char* kEnemySword = "EnemySword";    ///< int, index into the levels
inline constexpr const char* kGround = "Ground";            ///< int, index into the levels
inline constexpr const char* kPlayerName = "PlayerName";    ///< string, shown in the menu

/// Every key above: what a replay stores as the progress its session started from.
inline constexpr const char* kAll[] = {kLevel,      kWin,    kEnemyName, kPlayerSword,
                                       kEnemySword, kGround, kPlayerName};

}  // namespace ink::keys
