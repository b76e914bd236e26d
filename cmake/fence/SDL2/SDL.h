// Stands in for <SDL2/SDL.h> in game and program code: SDL2 belongs to src/platform/input (and the
// window runner, which includes <SDL.h> from SDL's own include folder). Use the input state
// (platform/input/input.hpp).
#error "<SDL2/SDL.h> is SDL2, private to src/platform/input and the window runner: game code uses the input state (platform/input/input.hpp)"
