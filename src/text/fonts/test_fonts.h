#pragma once

#include <string>

#include "text/fonts/font_context.h"

// Test support: a private font configuration that lists only the test fonts, so that font results
// do not depend on the machine's fonts.
namespace text::fonts::testing {

// The folder holding the test fonts (system fonts linked in, small faces made with fontTools);
// made on first use below `output`, with FONTCONFIG_FILE pointed at a configuration listing only
// it. Stops the test program with a clear message when a fixture cannot be made.
const std::string& test_font_folder(const std::string& output);

// One font context over the test fonts, shared by the tests of a program.
FontContext& test_context(const std::string& output);

// Runs a command and returns its standard output; stops the program when it fails.
std::string run_command(const std::string& command);

}  // namespace text::fonts::testing
