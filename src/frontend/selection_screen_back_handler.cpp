/*
 * Configures the shared back handler for a selection screen; the behaviour itself comes from
 * SceneBackHandler.
 */
#include "frontend/selection_screen_back_handler.hpp"

#include "platform/reflect/registry.hpp"

namespace rl {

SelectionScreenBackHandler::SelectionScreenBackHandler()
    : SceneBackHandler("MainMenu", "selectionscene Back1 ", "selectionscene Back 2") {}

static const Registrar<SelectionScreenBackHandler> reg("SelectionScreenBackHandler",
                                                       [](TypeBuilder<SelectionScreenBackHandler>& t) {
                                                           // Names the base type to the registry, since this
                                                           // class registers no fields or methods itself.
                                                           t.base<SceneBackHandler>();
                                                       });

} // namespace rl
