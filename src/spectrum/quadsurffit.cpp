#include "spectrum/quadsurffit.h"

#include "spectrum/matrixsolver.h"

bool QuadSurfFit::solve()
{
    if (m_xCount < 3 || m_yCount < 3)
        return false;
    // Basis (x^2, y^2, xy, x, y, 1): element (i, j) is the sum of basis_i * basis_j.
    const double m[6][6] = {
        {sx4, sx2y2, sx3y, sx3, sx2y, sx2},
        {sx2y2, sy4, sxy3, sxy2, sy3, sy2},
        {sx3y, sxy3, sx2y2, sx2y, sxy2, sxy},
        {sx3, sxy2, sx2y, sx2, sxy, sx},
        {sx2y, sy3, sxy2, sxy, sy2, sy},
        {sx2, sy2, sxy, sx, sy, n},
    };
    const double *rows[6] = {m[0], m[1], m[2], m[3], m[4], m[5]};
    double b[6] = {szx2, szy2, szxy, szx, szy, sz};
    if (!MatrixSolver::solve(6, rows, b))
        return false;
    c0 = b[0];
    c1 = b[1];
    c2 = b[2];
    c3 = b[3];
    c4 = b[4];
    c5 = b[5];
    return true;
}
