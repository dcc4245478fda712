#pragma once

// Registers the analysis types that travel in queued signals (and the spectrum
// types they carry), under the names their signals use. Call before such a
// connection is made; later calls do nothing.
void registerAnalysisMetaTypes();
