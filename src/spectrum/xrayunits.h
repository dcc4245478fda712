#pragma once

// Physical constants shared by the spectrum readers and the background lines.

// h * c in eV * angstrom: wavelength (angstrom) = hcEVAngstrom / energy (eV).
constexpr double hcEVAngstrom = 12398.424360387684;

// Pi as the angle conversions of the image energies and the angle-format
// spectrum files have always used it; keeping it keeps those energies reproducible.
constexpr double shortPi = 3.1415926535;

// Lattice spacing (angstrom) of the monochromator crystal assumed when a file gives none.
constexpr double defaultCrystalD = 3.13553;
