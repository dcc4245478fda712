#pragma once

// Registers the analysis types that travel in queued signals, under the names
// their signals use. Call once before such a connection is made.
void registerAnalysisMetaTypes();
