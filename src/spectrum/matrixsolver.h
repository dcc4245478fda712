#pragma once

// Solver of small dense systems A x = b by LU decomposition with partial
// pivoting. Rows are never moved: perm[k] names the physical row that holds
// logical row k, and every factor and vector stays in physical row order.
// After makeLU / solveLV / solveUV, unknown k sits at x[perm[k]]; only solve()
// returns the unknowns in natural order.
//
// The class is stateless. Whoever allocates through new... frees through the
// matching delete...; the solver keeps nothing.
class MatrixSolver
{
public:
    static double **newMatrix(int n);
    static void deleteMatrix(int n, double **m);
    static double *newVector(int n);
    static void deleteVector(double *v);
    static int *newIndexVector(int n);
    static void deleteIndexVector(int *perm);
    static void clearMatrix(int n, double **m);
    static void clearVector(int n, double *v);
    static void newMatrixAndVector(int n, double **&m, double *&v);
    static void deleteMatrixAndVector(int n, double **m, double *v);

    // False when a pivot was exactly 0; the factors are complete even then
    // (a column with a zero pivot is left uneliminated).
    static bool makeLU(int n, const double *const *a, double **l, double **u, int *perm);
    // Forward substitution; false when a diagonal element of L was 0 (that row is skipped).
    static bool solveLV(int n, const double *const *l, const double *b, double *y, const int *perm);
    // Back substitution; false when a diagonal element of U was 0 (that row is skipped).
    static bool solveUV(int n, const double *const *u, const double *y, double *x, const int *perm);
    // All three steps with factors of its own; x in permuted layout, untouched on failure.
    static bool solveLU(int n, const double *const *a, const double *b, double *x, int *perm);
    // On success b holds the unknowns in natural order; on failure b is left as it was.
    static bool solve(int n, const double *const *a, double *b);
};

// The same three steps on an N x N system held on the stack, for the small
// fits that run once per spectrum (no allocation; results identical to the
// heap form). Fill `a` and `b`, call solve(), read unknown(k).
template <int N>
class SmallSystem
{
public:
    SmallSystem()
    {
        for (int r = 0; r < N; ++r) {
            aRows[r] = a[r];
            lRows[r] = l[r];
            uRows[r] = u[r];
        }
    }
    SmallSystem(const SmallSystem &) = delete;
    SmallSystem &operator=(const SmallSystem &) = delete;

    // The logical AND of the three steps; all three always run.
    bool solve()
    {
        bool ok = MatrixSolver::makeLU(N, aRows, lRows, uRows, perm);
        ok = MatrixSolver::solveLV(N, lRows, b, y, perm) && ok;
        ok = MatrixSolver::solveUV(N, uRows, y, x, perm) && ok;
        return ok;
    }
    double unknown(int k) const { return x[perm[k]]; }

    double a[N][N];
    double b[N];

private:
    double l[N][N];
    double u[N][N];
    double *aRows[N];
    double *lRows[N];
    double *uRows[N];
    double y[N];
    double x[N];
    int perm[N];
};
