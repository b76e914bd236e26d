#pragma once
// The ad banner sits at the screen's top left, over whatever is drawn there. The big panels (the
// options, the help) fill most of the screen, so in a small window the banner would stand over
// their corner: like the settings panel, they take the banner down while they are open and put it
// back when they close, if it was up.
namespace rl::panel_banner {

// On opening: `taken` remembers whether a banner had to come down.
void takeDown(bool& taken);
// On closing: the banner goes back up if this panel took it down.
void putBack(bool& taken);

} // namespace rl::panel_banner
