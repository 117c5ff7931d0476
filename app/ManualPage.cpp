// Writes the manual page nightcall.6 from the command line's own table, so it never drifts from --help.
#include "app/CommandLine.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// TEXT as roff: the dashes of options as minus signs (so they can be copied and typed), a hyphen
// inside a word left as it is, backslashes kept, the help's line breaks as spaces (roff fills the
// lines itself).
std::string Roff(std::string_view text) {
    std::string out;
    char before = ' ';
    for (const char c : text) {
        if (c == '-' && !std::isalnum(static_cast<unsigned char>(before)))
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else if (c == '\n')
            out += ' ';
        else
            out += c;
        before = c;
    }
    // A line of roff starting with a dot or an apostrophe would be read as a request.
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string ManualPage() {
    std::string page = ".TH NIGHTCALL 6 \"\" \"Nightcall\" \"Games\"\n";
    page += ".SH NAME\nnightcall \\- a short first-person horror game\n";
    page += ".SH SYNOPSIS\n.B nightcall\n[\\fIoptions\\fR]\n";
    page += ".SH DESCRIPTION\n";
    page += Roff(
                "You wake in a bedroom at night, answer a ringing phone, live through a lights-out scare and "
                "open the door on someone knocking, and fall into a yellow maze where a creature hunts by "
                "sight. Gather the four digits of the door code, type it on the keypad and escape.") +
            "\n.PP\n" + Roff(nc::kSummaryText) +
            " The same program is the harness of the game's tests: the options below run it without a "
            "window, script its input and trace what happens.\n";
    page += ".SH OPTIONS\n";
    for (const nc::CommandLineOption& option : nc::CommandLineOptions()) {
        page += ".TP\n.B " + Roff(option.name);
        if (!option.value.empty()) page += " \\fI" + Roff(option.value) + "\\fR";
        page += "\n" + Roff(option.help) + "\n";
    }
    page += ".SH FILES\n" + Roff(nc::kContentFolderText) + "\n.PP\n" + Roff(nc::kSavesFolderText) + "\n";
    page += ".SH ENVIRONMENT\n";
    page += ".TP\n.B XDG_DATA_HOME\nthe per-user data folder the settings are saved under\n";
    page += ".TP\n.B NIGHTCALL_CONTENT\na content folder to read instead of the installed one\n";
    return page;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: nightcall-manpage OUTPUT\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << ManualPage();
    out.close();
    if (!out) {
        std::fprintf(stderr, "nightcall-manpage: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
