#pragma once

// Builds the colour tables and plot colours once at start-up.
void initColorTables();
