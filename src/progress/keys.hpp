#pragma once
// The game's preference keys, written once so that a typo cannot split a value in two.
namespace rl::keys {
// Money chain.
inline constexpr const char* totalMoney = "totalMoney";
inline constexpr const char* selectLeveNo = "selectLeveNo";
inline constexpr const char* unLockLevels = "unLockLevels";
inline constexpr const char* BikeSelect = "BikeSelect";
inline constexpr const char* RiderSelect = "RiderSelect";
inline constexpr const char* BikePower = "BikePower";
inline constexpr const char* ShiftPower = "ShiftPower";
inline constexpr const char* BrakePower = "BrakePower";
inline constexpr const char* checkValue = "checkValue";
inline constexpr const char* WaterParticles = "WaterParticles";
// Points chain.
inline constexpr const char* Points = "Points";
inline constexpr const char* Bike = "Bike";
inline constexpr const char* LevelNo = "LevelNo";
inline constexpr const char* UnlockLevels = "UnlockLevels";
inline constexpr const char* SceneNumber = "SceneNumber";
inline constexpr const char* FreeMode = "FreeMode";
inline constexpr const char* ChallangeMode = "ChallangeMode";
inline constexpr const char* Racer = "Racer";
inline constexpr const char* value = "value";
// Riding channels.
inline constexpr const char* accelarator = "accelarator";
inline constexpr const char* valueOfX = "valueOfX";
inline constexpr const char* steerAmount = "steerAmount";
// Loading, ads and sound.
inline constexpr const char* OrvoSceneToLoadName = "OrvoSceneToLoadName";
inline constexpr const char* AdGameCompleteEvenOdd = "AdGameCompleteEvenOdd";
inline constexpr const char* AdsGameFailEvenOdd = "AdsGameFailEvenOdd";
inline constexpr const char* AdsGamePauseEvenOdd = "AdsGamePauseEvenOdd";
inline constexpr const char* AdsGameStartEvenOdd = "AdsGameStartEvenOdd";
inline constexpr const char* IsSoundOn = "IsSoundOn";
inline constexpr const char* IsMusicOn = "IsMusicOn";
inline constexpr const char* TotalEarnedCoins = "TotalEarnedCoins";
// Purchases of the money chain's shops, by entry (index 0 is free and has no key).
inline constexpr const char* BikeBought[5] = {"", "Bike1", "Bike2", "Bike3", "Bike4"};
inline constexpr const char* PlayerBought[5] = {"", "Player1", "Player2", "Player3", "Player4"};
// Our own: the chosen chain of screens. The prefix keeps it clear of every game key.
inline constexpr const char* chain = "redline.chain";
} // namespace rl::keys
