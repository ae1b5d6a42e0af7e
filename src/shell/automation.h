#pragma once

namespace termwick {

struct ShellState;

// Test builds let a WebDriver session drive the program's own windows; shipped builds do not.
#ifdef TERMWICK_AUTOMATION
inline constexpr bool kAutomationBuild = true;
// Answers an automation session's request for a web view with the program's first window.
void allow_automation(ShellState& shell);
#else
inline constexpr bool kAutomationBuild = false;
#endif

}  // namespace termwick
