// The window's keys arrive under the names the game asks for.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/sdl_input.hpp"

// Spellings are compared exactly, spaces and brackets included, and keypad keys keep names of
// their own: keypad Enter must come out as "enter" while the main key is "return", and keypad 8 as
// "[8]".
TEST(SdlKeys, NamesAsTheGameSpellsThem) {
    struct Case {
        int code;
        const char* name;
    };
    const Case cases[] = {
        {SDLK_a, "a"},
        {SDLK_z, "z"},
        {SDLK_0, "0"},
        {SDLK_SPACE, "space"},
        {SDLK_ESCAPE, "escape"},
        {SDLK_RETURN, "return"},
        {SDLK_LSHIFT, "left shift"},
        {SDLK_RSHIFT, "right shift"},
        {SDLK_LEFT, "left"},
        {SDLK_RIGHT, "right"},
        {SDLK_UP, "up"},
        {SDLK_DOWN, "down"},
        {SDLK_PAGEUP, "page up"},
        {SDLK_PAGEDOWN, "page down"},
        {SDLK_TAB, "tab"},
        {SDLK_F1, "f1"},
        {SDLK_F12, "f12"},
        {SDLK_KP_8, "[8]"},
        {SDLK_KP_ENTER, "enter"},
    };
    // A wrong name is reported and the loop goes on to the remaining rows.
    for (const Case& c : cases)
        EXPECT_EQ(rl::input::keyName(c.code), c.name) << c.name;
}
