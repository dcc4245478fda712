#pragma once

// Sets the process-wide defaults and builds the shared tables of the display
// and batch modules. Called once, first thing in main().
void initGlobals();
