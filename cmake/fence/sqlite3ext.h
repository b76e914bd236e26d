// Stands in for <sqlite3ext.h> in game and program code, which does not use SQLite: it belongs to
// src/platform/prefs. Use the preference store (platform/prefs/prefs.hpp, player_prefs.hpp).
#error "<sqlite3ext.h> is SQLite, private to src/platform/prefs: game code uses the preference store (platform/prefs/prefs.hpp, player_prefs.hpp)"
