#pragma once

// Gives the program the console it was started from; under a debugger with no such console, a console of its
// own. Started from the desktop, the program stays without one.
void attachConsole();
