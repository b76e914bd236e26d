// The manual page is written from the parser's option table: each option appears as --help shows
// it, in roff that sets the same text (backslashes, minus signs and leading dots escaped), hidden
// options stay out, and the sections a manual page reader expects come in their usual order.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>

#include <sstream>
#include <string>

#include "app/man_page.hpp"

namespace {

// Renders the page in memory, so the tests can search it as one string.
std::string pageOf(const CLI::App& cli) {
    std::ostringstream out;
    rl::app::writeManPage(cli, out);
    return out.str();
}

TEST(ManPage, OptionsAreWrittenAsHelpShowsThem) {
    CLI::App cli{"A test program."};
    std::string text;
    int number = 0;
    bool flag = false;
    bool hidden = false;
    cli.add_option("--data-dir", text, "Folder (default $XDG_DATA_HOME/x)");
    // The range check becomes part of the argument's name in the help, which is why the page is
    // expected to show the bounds 1 and 9.
    cli.add_option("--count", number, "How many")->check(CLI::Range(1, 9));
    // Each character here means something to roff: a dot at the start of a line begins a request,
    // and a backslash begins an escape.
    cli.add_flag("--no-sound", flag, ".starts with a dot, holds C:\\path and -x");
    // CLI11 leaves options with an empty group name out of its help.
    cli.add_flag("--secret", hidden, "Never listed")->group("");
    cli.add_flag("--fast", flag, "In a group of its own")->group("Tuning");
    const std::string page = pageOf(cli);

    // The backslashes are doubled for C++; the page holds one for each pair.
    const struct {
        const char* what;
        const char* roff;
    } cases[] = {
        {"short and long names of help",
         ".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nPrint this help message and exit\n"},
        {"an option and its argument",
         ".TP\n\\fB\\-\\-data\\-dir\\fR \\fITEXT\\fR\nFolder (default $XDG_DATA_HOME/x)\n"},
        {"the argument with its check", ".TP\n\\fB\\-\\-count\\fR \\fIINT:INT in [1 \\- 9]\\fR\nHow many\n"},
        {"a leading dot, a backslash, a minus",
         ".TP\n\\fB\\-\\-no\\-sound\\fR\n\\&.starts with a dot, holds C:\\epath and \\-x\n"},
        {"a group under its own heading", ".SS Tuning\n.TP\n\\fB\\-\\-fast\\fR\nIn a group of its own\n"},
    };
    for (const auto& c : cases)
        EXPECT_NE(page.find(c.roff), std::string::npos) << c.what << "\n--- page:\n" << page;
    EXPECT_EQ(page.find("secret"), std::string::npos) << "a hidden option is not listed";
    EXPECT_NE(page.find("A test program."), std::string::npos) << "the description is the parser's";
}

TEST(ManPage, SectionsComeInTheUsualOrder) {
    CLI::App cli{"A test program."};
    const std::string page = pageOf(cli);
    std::size_t at = page.find(".TH REDLINE 6 ");
    ASSERT_NE(at, std::string::npos);
    for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
                                "EXIT STATUS", "EXAMPLES", "SEE ALSO"}) {
        // Each search starts at the previous match, so a section that comes too early is not found
        // and counts as missing. The newlines around the heading make it match a whole line, not a
        // mention in the text.
        const std::size_t next = page.find(std::string("\n.SH ") + section + "\n", at);
        ASSERT_NE(next, std::string::npos) << section << " missing or out of order";
        at = next;
    }
    EXPECT_NE(page.find("\n.SH NAME\nredline \\- "), std::string::npos) << "the NAME line apropos indexes";
}

} // namespace
