#pragma once

// Builds the batch control-command table and the executable-command table once.
void initCmdTables();
