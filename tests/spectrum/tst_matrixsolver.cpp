/*
 * Checks MatrixSolver through Qt Test. solve() overwrites b with the solution and leaves A as it
 * was. makeLU, solveLV and solveUV do the same work in three steps, with the row exchanges of
 * partial pivoting recorded in perm. The factors are stored by physical row: logical row k lives
 * at rows[perm[k]], and unknown k comes out at x[perm[k]]. A singular matrix makes makeLU, solveUV
 * and solve return false.
 */
#include "spectrum/matrixsolver.h"

#include <QtTest>

#include <cmath>

using Doubles = QList<double>;

namespace {

// An n x n matrix from row-major values, freed with the solver.
struct Matrix {
    // The size is the square root of the value count, rounded, so 4 values give 2 x 2 and 9 give 3
    // x 3. The count must therefore be a perfect square.
    explicit Matrix(const Doubles &values)
        : n(int(std::lround(std::sqrt(double(values.size())))))
        , rows(MatrixSolver::newMatrix(n))
    {
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                rows[r][c] = values[r * n + c];
    }
    ~Matrix() { MatrixSolver::deleteMatrix(n, rows); }
    // Copies are deleted so that rows is never freed twice.
    Matrix(const Matrix &) = delete;
    Matrix &operator=(const Matrix &) = delete;

    int n;
    double **rows;
};

} // namespace

class TestMatrixSolver : public QObject
{
    Q_OBJECT

private slots:
    void solve_data();
    void solve();
    void threeStepsLeaveUnknownsPermuted();
    void equalPivotsKeepEarlierRow();
    void singular_data();
    void singular();
    void largerSystem();
};

void TestMatrixSolver::solve_data()
{
    QTest::addColumn<Doubles>("a");
    QTest::addColumn<Doubles>("b");
    QTest::addColumn<Doubles>("expected");

    QTest::newRow("2x2") << Doubles{2, 1, 1, 3} << Doubles{3, 5} << Doubles{0.8, 1.4};
    QTest::newRow("1x1") << Doubles{4} << Doubles{8} << Doubles{2};
    // The first pivot is 0, so the rows must be exchanged. Then 2y = 4 and 3x + y = 5 give y = 2
    // and x = 1.
    QTest::newRow("zero in first pivot") << Doubles{0, 2, 3, 1} << Doubles{4, 5} << Doubles{1, 2};
    QTest::newRow("3x3 needing row exchanges") << Doubles{1, 2, 3, 4, 5, 6, 7, 8, 10} << Doubles{14, 32, 53}
                                               << Doubles{1, 2, 3};
}

void TestMatrixSolver::solve()
{
    QFETCH(Doubles, a);
    QFETCH(Doubles, b);
    QFETCH(Doubles, expected);

    Matrix m(a);
    const Doubles before = a;
    QVERIFY(MatrixSolver::solve(m.n, m.rows, b.data()));
    for (int i = 0; i < m.n; ++i)
        QVERIFY2(std::fabs(b[i] - expected[i]) < 1e-12, qPrintable(QString::number(b[i], 'g', 17)));
    for (int i = 0; i < a.size(); ++i)
        QCOMPARE(m.rows[i / m.n][i % m.n], before[i]); // A is read only
}

void TestMatrixSolver::threeStepsLeaveUnknownsPermuted()
{
    Matrix a({0, 2, 3, 1});
    Matrix l({0, 0, 0, 0});
    Matrix u({0, 0, 0, 0});
    int perm[2];
    const double b[2] = {4, 5};
    double y[2];
    double x[2];

    QVERIFY(MatrixSolver::makeLU(2, a.rows, l.rows, u.rows, perm));
    // Row 1 goes first because |3| in column 0 beats |0|.
    QCOMPARE(perm[0], 1);
    QCOMPARE(perm[1], 0);
    QVERIFY(MatrixSolver::solveLV(2, l.rows, b, y, perm));
    QVERIFY(MatrixSolver::solveUV(2, u.rows, y, x, perm));
    // Unknown k is found at x[perm[k]]: x[1] holds 1 and x[0] holds 2.
    QCOMPARE(x[perm[0]], 1.0);
    QCOMPARE(x[perm[1]], 2.0);

    // L is unit lower and U upper triangular in logical order, stored by physical row.
    QCOMPARE(l.rows[perm[0]][0], 1.0);
    QCOMPARE(l.rows[perm[0]][1], 0.0);
    QCOMPARE(l.rows[perm[1]][1], 1.0);
    QCOMPARE(u.rows[perm[1]][0], 0.0);
    QCOMPARE(u.rows[perm[0]][0], 3.0);
}

void TestMatrixSolver::equalPivotsKeepEarlierRow()
{
    Matrix a({2, 1, -2, 3});
    Matrix l({0, 0, 0, 0});
    Matrix u({0, 0, 0, 0});
    int perm[2];
    QVERIFY(MatrixSolver::makeLU(2, a.rows, l.rows, u.rows, perm));
    // |2| and |-2| tie, and the tie leaves the rows in place.
    QCOMPARE(perm[0], 0);
    QCOMPARE(perm[1], 1);
}

void TestMatrixSolver::singular_data()
{
    QTest::addColumn<Doubles>("a");

    QTest::newRow("zero matrix") << Doubles{0, 0, 0, 0};
    QTest::newRow("dependent rows") << Doubles{1, 2, 2, 4};
    // The middle column is all zeros, so no row exchange can find a nonzero pivot there.
    QTest::newRow("zero column") << Doubles{1, 0, 2, 3, 0, 4, 5, 0, 6};
}

void TestMatrixSolver::singular()
{
    QFETCH(Doubles, a);

    Matrix m(a);
    Matrix l(Doubles(a.size(), 0.0));
    Matrix u(Doubles(a.size(), 0.0));
    QList<int> perm(m.n);
    QVERIFY(!MatrixSolver::makeLU(m.n, m.rows, l.rows, u.rows, perm.data()));
    for (int k = 0; k < m.n; ++k)
        QCOMPARE(l.rows[perm[k]][k], 1.0); // the factors are complete all the same

    // solve() reports the failure and leaves b as it was.
    Doubles b(m.n, 7.0);
    QVERIFY(!MatrixSolver::solve(m.n, m.rows, b.data()));
    QCOMPARE(b, Doubles(m.n, 7.0));

    // The substitutions skip the zero diagonal and say so.
    Doubles y(m.n);
    Doubles x(m.n);
    QVERIFY(!MatrixSolver::solveUV(m.n, u.rows, b.constData(), x.data(), perm.constData()));
    QVERIFY(MatrixSolver::solveLV(m.n, l.rows, b.constData(), y.data(), perm.constData()));
}

void TestMatrixSolver::largerSystem()
{
    // A well-conditioned 6 x 6 system against its residual.
    const int n = 6;
    double **a = nullptr;
    double *b = nullptr;
    // The matrix and the vector both come back through the reference arguments, and they are freed
    // together at the end.
    MatrixSolver::newMatrixAndVector(n, a, b);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            a[r][c] = std::sin(1.3 * r + 0.7 * c + 0.2) + (r == c ? 4 : 0);
        b[r] = std::cos(0.9 * r);
    }
    // The solver works on a copy of b, so b stays intact for the residual check.
    Doubles x(b, b + n);
    QVERIFY(MatrixSolver::solve(n, a, x.data()));
    for (int r = 0; r < n; ++r) {
        double sum = 0;
        for (int c = 0; c < n; ++c)
            sum += a[r][c] * x[c];
        // Rereading a after solve relies on solve leaving A untouched, as solve() checks.
        QVERIFY(std::fabs(sum - b[r]) < 1e-12);
    }
    MatrixSolver::deleteMatrixAndVector(n, a, b);
}

QTEST_GUILESS_MAIN(TestMatrixSolver)
#include "tst_matrixsolver.moc"
