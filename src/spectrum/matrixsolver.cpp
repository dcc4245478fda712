/*
 * Implements the MatrixSolver helpers: raw new[]/delete[] allocation of square matrices and
 * vectors, and the LU steps. makeLU copies A into l, eliminates in place with partial pivoting
 * recorded in perm, then splits the result into a unit-lower l and an upper u. solveLV and solveUV
 * run forward and back substitution on vectors kept in physical row order. solveLU chains the
 * three steps with its own factors, and solve maps the permuted result back to natural order.
 */
#include "spectrum/matrixsolver.h"

#include <cmath>

double **MatrixSolver::newMatrix(int n)
{
    auto **m = new double *[n];
    for (int r = 0; r < n; ++r)
        m[r] = new double[n];
    return m;
}

void MatrixSolver::deleteMatrix(int n, double **m)
{
    // A null matrix is ignored; otherwise n must be the size the matrix was made with.
    if (!m)
        return;
    for (int r = 0; r < n; ++r)
        delete[] m[r];
    delete[] m;
}

double *MatrixSolver::newVector(int n)
{
    return new double[n];
}

void MatrixSolver::deleteVector(double *v)
{
    delete[] v;
}

int *MatrixSolver::newIndexVector(int n)
{
    return new int[n];
}

void MatrixSolver::deleteIndexVector(int *perm)
{
    delete[] perm;
}

void MatrixSolver::clearMatrix(int n, double **m)
{
    for (int r = 0; r < n; ++r)
        clearVector(n, m[r]);
}

void MatrixSolver::clearVector(int n, double *v)
{
    for (int i = 0; i < n; ++i)
        v[i] = 0;
}

void MatrixSolver::newMatrixAndVector(int n, double **&m, double *&v)
{
    m = newMatrix(n);
    v = newVector(n);
}

void MatrixSolver::deleteMatrixAndVector(int n, double **m, double *v)
{
    deleteMatrix(n, m);
    deleteVector(v);
}

bool MatrixSolver::makeLU(int n, const double *const *a, double **l, double **u, int *perm)
{
    bool result = true;
    for (int i = 0; i < n; ++i) {
        perm[i] = i;
        for (int c = 0; c < n; ++c)
            l[i][c] = a[i][c];
    }

    for (int k = 0; k < n; ++k) {
        int pivot = k;
        double largest = 0;
        // The pivot is the first row from k on with the largest magnitude in column k. When every
        // entry is 0, pivot stays at k and the swap does nothing.
        for (int m = k; m < n; ++m) {
            const double v = std::fabs(l[perm[m]][k]);
            if (v > largest) {
                largest = v;
                pivot = m;
            }
        }
        const int swapped = perm[k];
        perm[k] = perm[pivot];
        perm[pivot] = swapped;

        const double *pivotRow = l[perm[k]];
        const double p = pivotRow[k];
        // A zero pivot marks failure, but elimination moves on to the next column and leaves this
        // column below it unreduced.
        if (p == 0) {
            result = false;
            continue;
        }
        for (int j = k + 1; j < n; ++j) {
            double *row = l[perm[j]];
            const double f = row[k] / p;
            // The multiplier is stored where the eliminated entry was, so l holds both factors
            // until the split below.
            row[k] = f;
            for (int c = k + 1; c < n; ++c)
                row[c] -= f * pivotRow[c];
        }
    }

    // Split: for logical row lr, entries from column lr on move to u, earlier ones stay in l as
    // multipliers, and l's diagonal becomes 1. Example with n = 2 and perm {1, 0}: physical row 1
    // goes wholly to u with l[1][0] = 1; row 0 keeps l[0][0] as its multiplier and gets u[0][1]
    // and l[0][1] = 1.
    for (int lr = 0; lr < n; ++lr) {
        const int r = perm[lr];
        for (int m = 0; m < n; ++m) {
            if (m < lr) {
                u[r][m] = 0;
            } else {
                u[r][m] = l[r][m];
                l[r][m] = 0;
            }
        }
        l[r][lr] = 1;
    }
    return result;
}

bool MatrixSolver::solveLV(int n, const double *const *l, const double *b, double *y, const int *perm)
{
    bool result = true;
    for (int i = 0; i < n; ++i)
        y[i] = b[i];
    // Stops at logical row n - 2, since the last row has nothing below it. After makeLU, L's
    // diagonal is 1, so the division leaves y unchanged.
    for (int i = 0; i < n - 1; ++i) {
        const int r = perm[i];
        const double d = l[r][i];
        if (d == 0) {
            result = false;
            continue;
        }
        y[r] /= d;
        for (int j = i + 1; j < n; ++j)
            y[perm[j]] -= y[r] * l[perm[j]][i];
    }
    return result;
}

bool MatrixSolver::solveUV(int n, const double *const *u, const double *y, double *x, const int *perm)
{
    bool result = true;
    for (int i = 0; i < n; ++i)
        x[i] = y[i];
    // Back substitution from the last logical row; unknown k ends up in x[perm[k]].
    for (int k = n - 1; k >= 0; --k) {
        const int r = perm[k];
        const double d = u[r][k];
        if (d == 0) {
            result = false;
            continue;
        }
        x[r] /= d;
        for (int j = k - 1; j >= 0; --j)
            x[perm[j]] -= x[r] * u[perm[j]][k];
    }
    return result;
}

bool MatrixSolver::solveLU(int n, const double *const *a, const double *b, double *x, int *perm)
{
    double **l = newMatrix(n);
    double **u = newMatrix(n);
    double *work = newVector(n);
    bool result = makeLU(n, a, l, u, perm);
    if (result) {
        result = solveLV(n, l, b, work, perm);
        // solveUV copies y into x first, so passing x for both of its vectors works as in-place
        // back substitution.
        for (int i = 0; i < n; ++i)
            x[i] = work[i];
        // The "&& result" keeps a failure of the forward step from being overwritten by the back
        // step's result.
        result = solveUV(n, u, x, x, perm) && result;
    }
    deleteVector(work);
    deleteMatrix(n, u);
    deleteMatrix(n, l);
    return result;
}

bool MatrixSolver::solve(int n, const double *const *a, double *b)
{
    double *solution = newVector(n);
    int *perm = newIndexVector(n);
    const bool result = solveLU(n, a, b, solution, perm);
    if (result) {
        for (int i = 0; i < n; ++i)
            b[i] = solution[perm[i]];
    }
    deleteIndexVector(perm);
    deleteVector(solution);
    return result;
}
