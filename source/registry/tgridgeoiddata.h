#ifndef KELVO_REGISTRY_TGRIDGEOIDDATA_H
#define KELVO_REGISTRY_TGRIDGEOIDDATA_H

namespace kelvo::gridgeoiddata {

// One grid set of the grid geoid models: 15 rows (y = -1 .. 13 km of the site frame) by 14
// columns (x = -6 .. 7 km), indexed [row][column].
struct TGridSet {
    // Undulation, metres, within [-0.01104, 0.25449].
    double fUndulation[15][14];
    // Deflection A, units of 0.0001 gon, within [-11.63, 39.17].
    double fDeflectionA[15][14];
    // Deflection B, units of 0.0001 gon, within [-30.51, 13.29].
    double fDeflectionB[15][14];
};

// Set A feeds "ZG2000 h=0", set B "ZG2000 h=surface", set C "ZG2000 h=Machine".
extern const TGridSet kGridSetA;
extern const TGridSet kGridSetB;
extern const TGridSet kGridSetC;

} // namespace kelvo::gridgeoiddata

#endif
