/*
 * Writes the manual page as fixed roff text with the live option table set in its middle. The
 * parser's formatter supplies each option's name, argument and description, and these pass through
 * roff() before they reach the stream; the fixed text is roff already and is escaped by hand.
 * Everything goes out in page order, so the section headings and the calls between them must keep
 * their sequence.
 */
#include "app/man_page.hpp"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace rl::app {

namespace {

// Text as roff reads it: a backslash is the escape character, a minus sign must be asked for (a
// bare '-' may print as a hyphen, which breaks option names pasted into a shell), and a line that
// starts with '.' or '\'' would be taken for a request.
std::string roff(std::string_view text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\\')
            out += "\\e";
        else if (ch == '-')
            out += "\\-";
        else
            out += ch;
    }
    // The zero-width \& goes in after the loop, so its own backslash is not escaped: ".5" becomes
    // "\&.5" and prints as ".5".
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(' ');
    // A text of spaces alone gives an empty string, which writeOptions() takes as "no argument".
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// "-h,--help" -> "\fB\-h\fR, \fB\-\-help\fR"
std::string boldNames(const std::string& names) {
    std::string out;
    std::size_t start = 0;
    // With "-h,--help" the first pass finds the comma at 2 and takes "-h"; the second starts at 3,
    // finds no comma, takes the rest and leaves the loop. The test is <= because substr() still
    // accepts a start equal to the size, as after a trailing comma.
    while (start <= names.size()) {
        const auto comma = names.find(',', start);
        const std::string one =
            names.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!out.empty()) out += ", ";
        out += "\\fB" + roff(one) + "\\fR";
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The options of the table in the order and groups --help shows them; hidden ones (no group) are left
// out, as --help leaves them out.
void writeOptions(const CLI::App& cli, std::ostream& out) {
    // The cast gives null when the program has set a formatter of another kind; a default one then
    // does the work. `help` also shares ownership, so the formatter stays alive while `f` refers
    // to it.
    const auto help = std::dynamic_pointer_cast<CLI::Formatter>(cli.get_formatter());
    const CLI::Formatter fallback;
    const CLI::Formatter& f = help ? *help : fallback;
    for (const std::string& group : cli.get_groups()) {
        if (group.empty()) continue;
        // The group's name alone is not enough: nonpositional() keeps out arguments that are given
        // by place and have no dashed name.
        const std::vector<const CLI::Option*> opts = cli.get_options(
            [&group](const CLI::Option* opt) { return opt->get_group() == group && opt->nonpositional(); });
        if (opts.empty()) continue;
        // The group "Options" stands directly under the page's OPTIONS heading; other groups get a
        // subheading with their name.
        if (group != "Options") out << ".SS " << roff(group) << "\n";
        for (const CLI::Option* opt : opts) {
            // .TP takes the whole next line as the item's tag, so names and argument must stay on
            // one line, and the description starts only after the line break.
            out << ".TP\n" << boldNames(f.make_option_name(opt, false));
            if (const std::string arg = trimmed(f.make_option_opts(opt)); !arg.empty())
                out << " \\fI" << roff(arg) << "\\fR";
            out << "\n" << roff(f.make_option_desc(opt)) << "\n";
        }
    }
}

} // namespace

void writeManPage(const CLI::App& cli, std::ostream& out) {
    // Backslashes and minus signs inside these raw strings reach the page as they stand, so new
    // text here needs \- and \e written out. The date field of .TH is left empty, which keeps the
    // output the same from one day to the next.
    out << R"(.\" redline(6), written by `redline --print-man` from the program's option table.
.TH REDLINE 6 "" "Redline )"
        << REDLINE_VERSION << R"(" "Games"
.nh
.SH NAME
redline \- a motorbike mission game
.SH SYNOPSIS
.B redline
[\fIOPTIONS\fR]
.SH DESCRIPTION
)" << roff(cli.get_description())
        << R"(
.PP
Ride physically simulated motorbikes through timed missions, earn coins, and buy bikes and riders. The
game has two chains of screens, the money chain and the points chain, each with its shops, level
selection, levels and outcomes. Keyboard, mouse and gamepad play it; the menus follow the mouse, the
arrow keys and Enter, and Esc goes back.
.PP
The same game runs without a window (\fB\-\-headless\fR), deterministically, for the built\-in demo
(\fB\-\-autoplay\fR), automation files (\fB\-\-scenario\fR) and tests.
.SH OPTIONS
)";
    // The text before ends with a line break, which the options need: roff knows a request only at
    // the start of a line.
    writeOptions(cli, out);
    // From here on nothing is derived from the program: paths, variables and exit statuses are
    // plain text and have to be changed by hand along with the code they describe.
    out << R"(.SH FILES
.TP
.I $XDG_DATA_HOME/redline/prefs.sqlite
The player's progress: coins, bikes and riders bought, levels reached, settings. Without
\fBXDG_DATA_HOME\fR the folder is \fI~/.local/share/redline/\fR; \fB\-\-data\-dir\fR chooses another.
Removing the folder starts the game afresh.
.TP
.I $XDG_DATA_HOME/redline/redline.log
The log of the last session in a window (the one before it is \fIredline.log.1\fR). Headless runs
and automation files log to the standard error stream instead.
.TP
.I /usr/share/redline/
The game's content: scenes, templates, settings, textures and sounds (under the installation's
prefix, found from where the program lies). The game never writes there.
.SH ENVIRONMENT
.TP
.B XDG_DATA_HOME
Where the player's data folder \fIredline/\fR is kept.
.TP
.BR DISPLAY ", " WAYLAND_DISPLAY
The display the window opens on. Without either, \fBredline\fR says so and exits; \fB\-\-headless\fR
needs neither.
.TP
.B REDLINE_CONTENT_DIR
Read the content from this folder instead of the installed one (for designers trying a copy).
.SH EXIT STATUS
0 when the run did what it was asked: the window was closed, the headless frames ran, every level of
the demo was finished, every expectation of an automation file held. 1 when a level of the demo was
not finished or an expectation failed; 2 when, headless, the scene set or the first scene could not
be loaded; 3 when no window could be opened (no display). A bad option prints the reason and exits
with a non\-zero status.
.SH EXAMPLES
.TP
.B redline
Open the window on the first screen of the chosen chain.
.TP
.B redline \-\-headless \-\-autoplay
The demo: the autopilot rides the money chain's levels and prints what happens.
.TP
.B redline \-\-headless \-\-scenario run.auto
Run an automation file; the exit status says whether every expectation held.
.SH SEE ALSO
The controls, the screens and the automation language are described in
\fI/usr/share/doc/redline/docs/\fR (controls.md, frontend.md, automation.md).
)";
}

} // namespace rl::app
